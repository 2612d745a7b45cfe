// The text forms of the settings' numbers and flags, at the edges of their ranges.

#include "ScalarText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using namespace OV::hw::plenara_dirix::mk1_am::cmm::detail;

// Blanks around the number, one plus sign and leading zeros are accepted, but a minus sign is
// refused even for "-0". The "-1" row with the largest maximum catches a parser that wraps:
// converted to uint64_t, -1 equals UINT64_MAX and would pass the range check.
TEST(ScalarText, UnsignedIsStrictDecimalWithinItsRange) {
    const struct {
        const char* text;
        uint64_t max;
        std::optional<uint64_t> value;
    } cases[] = {
        {"0", 255, 0},
        {"255", 255, 255},
        {"256", 255, std::nullopt},
        {"-1", 255, std::nullopt},
        {"-0", 255, std::nullopt},
        {" 7\t\n", 255, 7},
        {"+5", 255, 5},
        {"007", 255, 7},
        {"", 255, std::nullopt},
        {" ", 255, std::nullopt},
        {"1 2", 255, std::nullopt},
        {"0x10", 255, std::nullopt},
        {"1e2", 255, std::nullopt},
        {"7.0", 255, std::nullopt},
        {"++5", 255, std::nullopt},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, std::nullopt},
        {"99999999999999999999999", UINT64_MAX, std::nullopt},
        {"-1", UINT64_MAX, std::nullopt},
    };
    // The quotes in the failure message make empty and blank texts visible.
    for (const auto& c : cases)
        EXPECT_EQ(parseUnsigned(c.text, c.max), c.value) << '"' << c.text << '"';
}

// Unlike the unsigned form, "-0" is read here, as 0. A blank may stand around the number but not
// between sign and digits.
TEST(ScalarText, SignedTakesItsSignWithinItsRange) {
    const struct {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {"-128", -128}, {"-129", std::nullopt}, {"127", 127},        {"128", std::nullopt}, {"-0", 0},
        {" -64 ", -64}, {"--1", std::nullopt},  {"-", std::nullopt}, {"- 1", std::nullopt}, {"+3", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSigned(c.text, -128, 127), c.value) << '"' << c.text << '"';
    // The magnitude of INT64_MIN is one more than INT64_MAX, so reading the digits as a positive
    // int64_t before negating would overflow.
    EXPECT_EQ(parseSigned("-9223372036854775808", INT64_MIN, INT64_MAX), INT64_MIN);
    EXPECT_EQ(parseSigned("9223372036854775808", INT64_MIN, INT64_MAX), std::nullopt);
}

TEST(ScalarText, BoolIsTheWordsOrTheDigits) {
    EXPECT_EQ(parseBool("true"), true);
    EXPECT_EQ(parseBool(" 1 "), true);
    EXPECT_EQ(parseBool("false"), false);
    EXPECT_EQ(parseBool("0"), false);
    // Matching is exact after trimming: "01" is refused, although parseUnsigned takes "007".
    for (const char* text : {"True", "yes", "2", "", "01", "truex"})
        EXPECT_EQ(parseBool(text), std::nullopt) << text;
    EXPECT_EQ(boolText(true), "true");
    EXPECT_EQ(boolText(false), "false");
}

} // namespace
