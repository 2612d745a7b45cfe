// Documents built to break a reader: each gives an empty result and the process goes on. These tests also run
// under AddressSanitizer.

#include "OV/Dawlink/Settings/AMSettingsJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace OV::hw::plenara_dirix::mk1_am::cmm;

// The text is made when its test runs: every test process registers all the cases, and the largest texts (ten
// megabytes, a hundred thousand nestings) would otherwise be built and copied at each process's start.
struct HostileCase {
    const char* name;
    std::function<std::string()> text;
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

std::string validTemplate() {
    return templateWithName("\"ok\"");
}

std::vector<HostileCase> hostileCases() {
    return {
        {"Empty", [] { return std::string(); }},
        {"Truncated", [] { return validTemplate().substr(0, validTemplate().size() / 2); }},
        {"TruncatedInAString", [] { return std::string("{\"name\": \"abc"); }},
        {"TruncatedEscape", [] { return std::string("{\"name\": \"\\u00"); }},
        {"HundredThousandNestedArrays", [] { return nested(100000); }},
        {"HundredThousandNestedObjects",
         [] {
             std::string text;
             for (int i = 0; i < 100000; ++i)
                 text += "{\"a\":";
             return text + "1" + std::string(100000, '}');
         }},
        {"SeventeenNestedArrays", [] { return "{\"name\": " + nested(17) + "}"; }},
        {"TenMegabytes", [] { return templateWithName("\"" + std::string(10 * 1000 * 1000, 'x') + "\""); }},
        {"RawControlByte", [] { return templateWithName("\"a\x01z\""); }},
        {"RawLineFeed", [] { return templateWithName("\"a\nz\""); }},
        {"CutUtf8Sequence", [] { return templateWithName("\"a\xC3\""); }},
        {"StrayContinuationByte", [] { return templateWithName("\"a\x80z\""); }},
        {"OverlongSlash", [] { return templateWithName("\"a\xC0\xAFz\""); }},
        {"EncodedSurrogate", [] { return templateWithName("\"a\xED\xA0\x80z\""); }},
        {"PastTheLastCodePoint", [] { return templateWithName("\"a\xF4\x90\x80\x80z\""); }},
        {"TwoObjects", [] { return validTemplate() + validTemplate(); }},
        {"TrailingGarbage", [] { return validTemplate() + " x"; }},
        {"NotAnObject", [] { return std::string("[]"); }},
        {"OnlyAString", [] { return std::string("\"text\""); }},
        {"NulInTheMiddle",
         [] { return validTemplate().substr(0, 5) + std::string(1, '\0') + validTemplate().substr(5); }},
        {"UnpairedSurrogateEscape", [] { return templateWithName("\"\\uD800\""); }},
    };
}

class HostileDocuments : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileDocuments, EveryReaderGivesNothing) {
    const std::string text = GetParam().text();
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
    // The limit counts bytes, whatever they are: a document of three templates padded with blanks to the limit
    // reads, one byte more does not. How many templates the limit holds is a reader test of its own: its 1600
    // templates would cost minutes of allocation bookkeeping under AddressSanitizer and reach no other code.
    Settings settings;
    settings.templates.resize(3);
    std::string text = settingsToJson(settings);
    ASSERT_LT(text.size(), kMaxSettingsDocumentSize);
    text.resize(kMaxSettingsDocumentSize, ' ');
    std::istringstream stream(text);
    const auto read = readAMSettings(stream);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->templates.size(), 3u);

    std::istringstream tooLong(text + ' ');
    EXPECT_FALSE(readAMSettings(tooLong));
}

} // namespace
