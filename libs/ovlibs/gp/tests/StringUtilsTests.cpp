/*
 * Exercises string helpers that convert between UTF-8 and UTF-16, format numbers, change case,
 * search, and edit text in place. The tests are mostly tables of input and expected output run
 * through a loop. Two conversion styles are held apart: wideToUtf8, toWide, repairUtf8 and
 * appendWide drop malformed units and carry on, while toUtf8 and toUtf16 throw std::system_error.
 * The case helpers form a third group, which throws std::out_of_range when decoding reaches a
 * malformed byte. No test leaves state behind for another.
 */
#include "OV/GP/StringUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <iconv.h>
#include <stdexcept>
#include <system_error>

using namespace OV::GP;

namespace {

struct Utf16Case {
    std::u16string input;
    std::string expected;
};

struct Utf8Case {
    std::string input;
    std::u16string expected;
};

// The C library's converter as an independent reference.
std::string utf8FromIconv(const std::u16string& wide) {
    // Naming the byte order means iconv expects no byte order mark. It also ties the reference to
    // little-endian hosts, since the units are passed as they lie in memory.
    iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
    std::string in(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    // Four bytes per unit always suffices: a single unit needs at most three bytes in UTF-8, and a
    // surrogate pair needs four for its two units. iconv therefore can't stop for lack of room.
    std::string out(wide.size() * 4, '\0');
    char* inPointer = in.data();
    char* outPointer = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    // iconv moves both pointers and lowers both counts as it works, and returns size_t(-1) on
    // failure.
    const size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    EXPECT_NE(converted, size_t(-1));
    // What is left of outLeft is unused space. For "ab" the buffer has 8 bytes, 6 stay free, and
    // the result is cut to 2.
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

// Only the unpaired surrogate is lost; its neighbours stay. In D83D D83D DE00 the first unit is
// dropped and the second still pairs, giving U+1F600.
TEST(StringUtilsConversion, LenientUtf16DropsUnpairedSurrogates) {
    const Utf16Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
        {std::u16string{u'a', 0xD800, u'b'}, "ab"},                   // lone high surrogate
        {std::u16string{u'a', 0xDC00, u'b'}, "ab"},                   // lone low surrogate
        {std::u16string{u'a', 0xD83D}, "a"},                          // high surrogate at the end
        {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xf0\x9f\x98\x80"}, // second high pairs with the low
        {std::u16string{0xDE00, 0xD83D}, ""},                         // reversed pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wideToUtf8(c.input), c.expected);
        EXPECT_EQ(wideToUtf8(c.input.data(), c.input.size()), c.expected);
        // The overload without a length relies on the terminator, which works here because no row
        // holds a zero unit.
        EXPECT_EQ(wideToUtf8(c.input.c_str()), c.expected);
    }
    EXPECT_EQ(wideToUtf8(static_cast<const char16_t*>(nullptr)), "");
    // A null pointer gives empty text even with a nonzero count, so the count must not lead to a
    // read.
    EXPECT_EQ(wideToUtf8(nullptr, 5), "");
}

TEST(StringUtilsConversion, LenientUtf8DropsMalformedSequences) {
    // A hex escape swallows all hex digits that follow it, which is why one literal is split
    // before its b; z is no hex digit and needs no split. The last row passes explicit lengths
    // because a plain literal would end at the embedded zero.
    const Utf8Case cases[] = {
        {"", u""},
        {"a\xc0z", u"az"},             // 0xC0 can never start a sequence
        {"a\xc1\xbfz", u"az"},         // overlong two-byte form
        {"a\xe0\x80\xafz", u"az"},     // overlong three-byte form
        {"a\xed\xa0\x80z", u"az"},     // encoded surrogate
        {"a\xf4\x90\x80\x80z", u"az"}, // above U+10FFFF
        {"a\xf5z", u"az"},
        {"a\xe2\x82", u"a"},                 // truncated at the end
        {"\xe2\x82\xe2\x82\xac", u"\u20ac"}, // truncated sequence followed by a whole one
        {"\x80\xbf"
         "b",
         u"b"}, // stray continuation bytes
        {"\xf0\x9f\x98\x80", std::u16string{0xD83D, 0xDE00}},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toWide(c.input), c.expected) << testing::PrintToString(c.input);
    EXPECT_EQ(toWide(static_cast<const char*>(nullptr)), u"");
    EXPECT_EQ(toWide("x\xc0y"), u"xy");
    // The repair keeps the same code points, as UTF-8.
    for (const auto& c : cases)
        EXPECT_EQ(repairUtf8(c.input), wideToUtf8(c.expected)) << testing::PrintToString(c.input);
    // Well-formed text must come through the repair byte for byte.
    EXPECT_EQ(repairUtf8("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");
}

TEST(StringUtilsConversion, EveryCodePointRoundTrips) {
    std::u16string wide;
    // Below U+10000 the loop visits each value from 1. Above that it samples in steps of 0x3FF,
    // one less than the 0x400 code points that share a high surrogate, so both halves of the pair
    // change from sample to sample.
    for (char32_t c = 1; c < 0x110000; c += (c < 0x10000 ? 1 : 0x3FF)) {
        // Surrogate values are not characters, and the strict conversions below would throw on
        // them.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        if (c < 0x10000) {
            wide += char16_t(c);
        } else {
            // The offset from 0x10000 has 20 bits: the upper ten go into the high surrogate, the
            // lower ten into the low one. For 0x107FE the offset is 0x7FE, which gives D801 DFFE.
            wide += char16_t(0xD800 + ((c - 0x10000) >> 10));
            wide += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    const std::string utf8 = toUtf8(wide);
    // The comparison with iconv matters because a round trip alone would also pass if both
    // directions shared the same mistake.
    EXPECT_EQ(utf8, utf8FromIconv(wide));
    EXPECT_EQ(wideToUtf8(wide), utf8);
    EXPECT_EQ(toWide(utf8), wide);
    EXPECT_EQ(toUtf16(utf8), wide);
}

TEST(StringUtilsConversion, StrictConversionsThrowOnMalformedInput) {
    EXPECT_EQ(toUtf8(u""), "");
    EXPECT_EQ(toUtf16(""), u"");
    EXPECT_EQ(toUtf16("\xc3\xa9t\xc3\xa9"), u"\u00e9t\u00e9");

    // Runs the conversion and demands a std::system_error whose text begins with the message.
    // Another exception type is not caught here and fails the test through the framework.
    const auto expectSystemError = [](auto&& convert, const std::string& message) {
        try {
            convert();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const std::system_error& e) {
            // With position 0, rfind can match only at the very start, so a result of 0 means
            // "begins with". The rest of the text comes from the error code and is left open.
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    };
    expectSystemError([] { toUtf8(std::u16string{u'a', 0xD800}); }, "boost::filesystem::path codecvt to string");
    expectSystemError([] { toUtf8(std::u16string{0xDC00}); }, "boost::filesystem::path codecvt to string");
    expectSystemError([] { toUtf16("a\xc0"); }, "boost::filesystem::path codecvt to wstring");
    expectSystemError([] { toUtf16("\xe2\x82"); }, "boost::filesystem::path codecvt to wstring");
}

TEST(StringUtilsConversion, AppendWideCountsAndTerminator) {
    // The lone surrogate at index 2 and the zero at index 4 let one array show both dropping and
    // stopping at a terminator.
    const char16_t text[] = {u'a', u'b', 0xD800, u'c', 0, u'd', 0};
    std::string target = "x";
    appendWide(target, text, kAllUnits);
    EXPECT_EQ(target, "xabc");
    // The count is in input units, and the new text goes after what the target already holds.
    appendWide(target, text, 2);
    EXPECT_EQ(target, "xabcab");
    appendWide(target, text, 6); // an explicit count goes past the terminator
    // Six units are read, but the surrogate yields nothing, so five bytes join the six already
    // there: 11 in total, including the zero.
    EXPECT_EQ(target, std::string("xabcababc\0d", 11));
    target = "x";
    // A null source and a zero count both leave the target as it was.
    appendWide(target, nullptr, kAllUnits);
    appendWide(target, text, 0);
    EXPECT_EQ(target, "x");
}

// The minimum counts digits only, not the sign: -42 with 3 gives "-042". At least one digit is
// written even for a minimum of 0 or below. INT32_MIN is the edge case, because its magnitude
// 2147483648 does not fit in int32_t.
TEST(StringUtilsFormatting, AppendDecimalPadsAndSigns) {
    const struct {
        int32_t value;
        int minDigits;
        const char* expected;
    } cases[] = {
        {7, 3, "007"},
        {-42, 3, "-042"},
        {0, 0, "0"},
        {0, 3, "000"},
        {123, 2, "123"},
        {1000, 4, "1000"},
        {999, 4, "0999"},
        {5, -1, "5"},
        {INT32_MAX, 1, "2147483647"},
        {INT32_MIN, 12, "-002147483648"},
        {INT32_MIN, 0, "-2147483648"},
    };
    for (const auto& c : cases) {
        std::string target = "n=";
        appendDecimal(target, c.value, c.minDigits);
        EXPECT_EQ(target, std::string("n=") + c.expected) << c.value << " min " << c.minDigits;
    }
}

// The filter is all or nothing: one byte above 0x7F or one zero byte empties the whole result
// instead of being cut out. Empty text counts as not ASCII, while 0x7F itself is accepted.
TEST(StringUtilsFormatting, AsciiFilter) {
    const struct {
        std::string input;
        std::string filtered;
        bool ascii;
    } cases[] = {
        {"", "", false},
        {"Hello, World!\x7f", "Hello, World!\x7f", true},
        {"a\x80", "", false},
        {"\xc3\xa9", "", false},
        {std::string("a\0b", 3), "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asciiOnly(c.input), c.filtered);
        EXPECT_EQ(asciiOnly(std::string_view(c.input)), c.filtered);
        EXPECT_EQ(isAscii(c.input), c.ascii);
    }
    // A view need not be terminated: only its bytes count.
    EXPECT_EQ(asciiOnly(std::string_view("ab\x80", 2)), "ab");
}

// Upper-casing can shorten the text, so the bytes behind a converted letter must move up:
// "i\xc4\xb1x" goes from four bytes to three.
TEST(StringUtilsCase, MakeUpperCase) {
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"hello World 1!", "HELLO WORLD 1!"},
        {"caf\xc3\xa9", "CAF\xc3\x89"},                           // same length in place
        {"\xce\xb1\xce\xb2\xcf\x82", "\xce\x91\xce\x92\xce\xa3"}, // greek, final sigma
        {"i\xc4\xb1x", "IIX"},                                    // dotless i: 2 bytes -> 1
        {"a\xe2\xb1\xa5"
         "b\xc3\xa9",
         "A\xc8\xba"
         "B\xc3\x89"},                            // U+2C65 -> U+023A: 3 bytes -> 2
        {"\xc3\x9f", "\xc3\x9f"},                 // sharp s has no single upper case
        {"\xf0\x90\x90\xa8", "\xf0\x90\x90\xa8"}, // above U+FFFF stays unchanged
        {"\xef\xbd\x81", "\xef\xbc\xa1"},         // fullwidth a
    };
    for (const auto& c : cases) {
        std::string text = c.input;
        makeUpperCase(text);
        EXPECT_EQ(text, c.expected) << c.input;
    }
}

TEST(StringUtilsCase, MakeUpperCaseRejectsMalformedInputUnchanged) {
    for (const std::string input : {"abc\xc0", "\xe2\x82", "ab\xed\xa0\x80"}) {
        std::string text = input;
        try {
            makeUpperCase(text);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
        }
        // The letters before the bad byte must stay lower case too: "abc\xc0" may not end up as
        // "ABC\xc0" when the exception leaves the function.
        EXPECT_EQ(text, input);
    }
}

// The result is a count of matching text bytes from start, not an ordering. It can differ from the
// pattern's length even on a full match: the two-byte pattern "Ix" matches three bytes of text,
// because dotless i takes two.
TEST(StringUtilsCase, CompareUtf8) {
    const struct {
        std::string text;
        std::string pattern;
        size_t start;
        bool caseSensitive;
        size_t expected;
    } cases[] = {
        {"Hello world", "hello", 0, false, 5},
        {"Hello world", "hello", 0, true, 0},
        {"Hello world", "Hello", 0, true, 5},
        {"Hello world", "WORLD", 6, false, 5},
        {"Hello world", "help", 0, false, 3}, // common beginning only
        {"Hel", "hello", 0, false, 3},        // text runs out first
        {"Hello", "", 0, false, 0},
        {"Hello", "h", 5, false, 0},      // start at the end
        {"Hello", "h", 9, false, 0},      // start beyond the end
        {"\xc4\xb1x", "Ix", 0, false, 3}, // counts text bytes: dotless i is two
        {"CAF\xc3\x89!", "caf\xc3\xa9", 0, false, 5},
        {"\xce\xa3", "\xcf\x82", 0, false, 2}, // final sigma upper-cases to capital sigma
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareUtf8(c.text, c.pattern, c.start, c.caseSensitive), c.expected)
            << c.text << " / " << c.pattern << " @" << c.start;

    EXPECT_THROW(compareUtf8("a\xc0", "ab", 0, false), std::out_of_range);
    // The pattern is decoded as strictly as the text, and case-sensitive comparison is no
    // exception.
    EXPECT_THROW(compareUtf8("ab", "a\xff", 0, true), std::out_of_range);
    // Decoding stops at the first difference: malformed bytes after it are not reached.
    EXPECT_EQ(compareUtf8("ax\xc0", "ay\xc0", 0, true), 1u);
}

// Offsets are bytes in the original text. An empty pattern is found at start, up to and including
// the end of the text. In "aaab" the attempt at 0 fails on its third letter, and the search must
// resume at 1, not behind the letters already compared.
TEST(StringUtilsCase, FindNoCase) {
    const struct {
        std::string text;
        std::string pattern;
        size_t start;
        size_t expected;
    } cases[] = {
        {"The Quick Brown Fox", "quick", 0, 4},
        {"The Quick Brown Fox", "QUICK", 5, std::string::npos},
        {"abcabc", "BC", 2, 4},
        {"abc", "abcd", 0, std::string::npos},
        {"abc", "", 1, 1},
        {"abc", "", 3, 3},
        {"abc", "a", 4, std::string::npos},
        {"\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89", "\xc3\xa9t\xc3\xa9", 1 + 4, 6}, // byte offsets, not code points
        {"x\xc4\xb1nfo", "INFO", 0, 1},
        {"aaab", "aab", 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findNoCase(c.text, c.pattern, c.start), c.expected) << c.text << " / " << c.pattern;
    // Nothing matches before the bad byte, so the search has to decode it and throws.
    EXPECT_THROW(findNoCase("ab\xc0", "z", 0), std::out_of_range);
    EXPECT_THROW(findNoCase("ab", "\xc0", 0), std::out_of_range);
    // The search stops at the first match, before malformed bytes further on.
    EXPECT_EQ(findNoCase("xAb\xc0", "ab", 0), 1u);
}

// Dropping more than the text holds empties it; size_t(-1) checks that the size arithmetic does
// not wrap.
TEST(StringUtilsEditing, DropFrontAndBack) {
    const struct {
        size_t n;
        const char* front;
        const char* back;
    } cases[] = {{0, "hello", "hello"}, {2, "llo", "hel"}, {5, "", ""}, {9, "", ""}, {size_t(-1), "", ""}};
    for (const auto& c : cases) {
        std::string front = "hello";
        std::string back = "hello";
        dropFront(front, c.n);
        dropBack(back, c.n);
        EXPECT_EQ(front, c.front) << c.n;
        EXPECT_EQ(back, c.back) << c.n;
    }
}

// The count is clipped to what remains, so 99 from position 3 replaces just "lo". A count of 0
// inserts. A position at or past the end changes nothing, so this can't be used to append.
TEST(StringUtilsEditing, ReplaceAt) {
    const struct {
        size_t position;
        size_t count;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {0, 1, "J", "Jello"}, {1, 3, "ipp", "hippo"}, {3, 99, "p!", "help!"},      {2, 0, "--", "he--llo"},
        {5, 1, "x", "hello"}, {7, 1, "x", "hello"},   {4, size_t(-1), "", "hell"},
    };
    for (const auto& c : cases) {
        std::string text = "hello";
        replaceAt(text, c.position, c.count, c.replacement);
        EXPECT_EQ(text, c.expected) << c.position << "," << c.count;
    }
}

// Start and count select a window of the original text, and only commas inside it go: {1, 3}
// covers ",b," and leaves "abc,d,". For start size_t(-2) and count 5 the plain sum would wrap to
// 3, yet the text must stay whole.
TEST(StringUtilsEditing, RemoveAll) {
    const struct {
        size_t start;
        size_t count;
        const char* expected;
    } cases[] = {
        {0, kAllUnits, "abcd"}, {0, 99, "abcd"},    {2, kAllUnits, "a,bcd"},
        {1, 3, "abc,d,"},       {0, 0, "a,b,c,d,"}, {8, kAllUnits, "a,b,c,d,"},
        {20, 1, "a,b,c,d,"},    {7, 1, "a,b,c,d"},  {size_t(-2), 5, "a,b,c,d,"},
    };
    for (const auto& c : cases) {
        std::string text = "a,b,c,d,";
        removeAll(text, ',', c.start, c.count);
        EXPECT_EQ(text, c.expected) << c.start << "," << c.count;
    }
}
