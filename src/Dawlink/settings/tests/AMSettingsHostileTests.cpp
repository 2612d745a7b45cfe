// Documents built to break a reader: each gives an empty result and the process goes on. These tests also run
// under AddressSanitizer.

#include "OV/Dawlink/Settings/AMSettingsJson.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace OV::hw::plenara_dirix::mk1_am::cmm;

struct HostileCase {
    const char* name;
    std::string text;
    friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }
};

// A template text that is valid but for `inside`, placed as the first knob's name's value.
std::string templateWithName(const std::string& nameValue) {
    return "{\"name\": " + nameValue +
           ", \"pages\": [{\"knobs\": [{\"kind\": \"off\", \"name\": \"a\"}]}], \"keyboard\": {\"midiChannel\": "
           "\"0\"}}";
}

std::string nested(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::vector<HostileCase> hostileCases() {
    const std::string valid = templateWithName("\"ok\"");
    return {
        {"Empty", ""},
        {"Truncated", valid.substr(0, valid.size() / 2)},
        {"TruncatedInAString", "{\"name\": \"abc"},
        {"TruncatedEscape", "{\"name\": \"\\u00"},
        {"HundredThousandNestedArrays", nested(100000)},
        {"HundredThousandNestedObjects",
         [] {
             std::string text;
             for (int i = 0; i < 100000; ++i)
                 text += "{\"a\":";
             return text + "1" + std::string(100000, '}');
         }()},
        {"SeventeenNestedArrays", "{\"name\": " + nested(17) + "}"},
        {"TenMegabytes", templateWithName("\"" + std::string(10 * 1000 * 1000, 'x') + "\"")},
        {"RawControlByte", templateWithName("\"a\x01z\"")},
        {"RawLineFeed", templateWithName("\"a\nz\"")},
        {"CutUtf8Sequence", templateWithName("\"a\xC3\"")},
        {"StrayContinuationByte", templateWithName("\"a\x80z\"")},
        {"OverlongSlash", templateWithName("\"a\xC0\xAFz\"")},
        {"EncodedSurrogate", templateWithName("\"a\xED\xA0\x80z\"")},
        {"PastTheLastCodePoint", templateWithName("\"a\xF4\x90\x80\x80z\"")},
        {"TwoObjects", valid + valid},
        {"TrailingGarbage", valid + " x"},
        {"NotAnObject", "[]"},
        {"OnlyAString", "\"text\""},
        {"NulInTheMiddle", valid.substr(0, 5) + std::string(1, '\0') + valid.substr(5)},
        {"UnpairedSurrogateEscape", templateWithName("\"\\uD800\"")},
    };
}

class HostileDocuments : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileDocuments, EveryReaderGivesNothing) {
    const std::string& text = GetParam().text;
    EXPECT_FALSE(templateFromJson(text));
    EXPECT_FALSE(globalsFromJson(text));
    std::istringstream stream(text);
    EXPECT_FALSE(readAMSettings(stream));
}

INSTANTIATE_TEST_SUITE_P(AMSettingsReader, HostileDocuments, testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(AMSettingsReader, ValidTextNextToTheHostileOnesReads) {
    EXPECT_TRUE(templateFromJson(templateWithName("\"ok\"")));
    EXPECT_TRUE(templateFromJson(templateWithName("\"brackets [[[{{{ in a string are text\"")));
    EXPECT_TRUE(templateFromJson(templateWithName("\"\\uD83C\\uDFB9 and \xF0\x9F\x8E\xB9\"")));
}

TEST(AMSettingsReader, SettingsDocumentUpToItsLimitReads) {
    // Templates up to the document limit read; one byte more does not.
    Settings settings;
    Settings one;
    one.templates.resize(1);
    const size_t base = settingsToJson(settings).size();
    const size_t perTemplate = settingsToJson(one).size() - base + 2;
    settings.templates.resize((kMaxSettingsDocumentSize - base) / perTemplate);
    const std::string text = settingsToJson(settings);
    ASSERT_LE(text.size(), kMaxSettingsDocumentSize);
    std::istringstream stream(text);
    const auto read = readAMSettings(stream);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->templates.size(), settings.templates.size());

    std::istringstream tooLong(text + std::string(kMaxSettingsDocumentSize - text.size() + 1, ' '));
    EXPECT_FALSE(readAMSettings(tooLong));
}

} // namespace
