// V-OZ2 settings files built to break the reader: each raises, and the process goes on. These tests also run under
// AddressSanitizer.

#include "MK2SettingsSamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Inside the records' namespace: the test binary is built as one unit, and the A/M tests' names stay out of sight.
namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {
namespace {

TEST(MK2SettingsReader, HostileTextsRaiseAndNothingElseHappens) {
    const std::string valid = mk2SettingsToJson(samples::richSettings());
    std::vector<std::pair<const char*, std::string>> texts = {
        {"Empty", ""},
        {"Truncated", valid.substr(0, valid.size() / 2)},
        {"TruncatedInAnEscape", valid.substr(0, valid.find("\\/") + 1)},
        {"HundredThousandNestedArrays", std::string(100000, '[') + std::string(100000, ']')},
        {"HundredThousandNestedObjects",
         [] {
             std::string text;
             for (int i = 0; i < 100000; ++i)
                 text += "{\"a\":";
             return text + "1" + std::string(100000, '}');
         }()},
        {"NestedInsideAName",
         samples::replacedOnce(valid, "\"Cut\\/off\"", std::string(20, '[') + std::string(20, ']'))},
        {"FiftyMegabytes", samples::replacedOnce(valid, "\"Cut\\/off\"", "\"" + std::string(50'000'000, 'x') + "\"")},
        {"NulInTheMiddle", valid.substr(0, 9) + std::string(1, '\0') + valid.substr(9)},
        {"EncodedSurrogate", samples::replacedOnce(valid, "\"Cut\\/off\"", "\"a\xED\xA0\x80z\"")},
        {"UnpairedSurrogateEscape", samples::replacedOnce(valid, "\"Cut\\/off\"", "\"\\uD800\"")},
        {"ListAsANumberInPlaceOfAnObject", samples::replacedOnce(valid, "\"pedals\": {", "\"pedals\": 5, \"x\": {")},
    };
    for (const auto& [name, text] : texts) {
        std::istringstream stream(text);
        Settings settings;
        EXPECT_ANY_THROW(readMK2Settings(stream, settings)) << name;
    }
}

} // namespace
} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm
