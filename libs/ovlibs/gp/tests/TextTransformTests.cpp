#include "OV/GP/KnownFolders.h"
#include "OV/GP/TextTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OV::GP;

namespace {

// A monospaced font: every character is `unit` pixels wide. A character starts at every byte that is not a UTF-8
// continuation byte, so malformed text still measures.
bool startsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

std::int32_t characterCount(const char* text) {
    std::int32_t count = 0;
    for (; *text; ++text)
        count += startsCharacter(*text) ? 1 : 0;
    return count;
}

// How the fit callback answers: exactly, too much (the whole text) or too little (nothing). The transforms must
// correct the last two by stepping through code points.
enum class FitStyle { Exact, Optimistic, Pessimistic };

struct Monospace {
    std::int32_t unit = 1;
    FitStyle style = FitStyle::Exact;

    TextMeasure measure() {
        return [this](const char* text) { return characterCount(text) * unit; };
    }
    TextFit fit() {
        return [this](const char* text, std::int32_t width) -> std::size_t {
            const std::size_t length = std::strlen(text);
            if (style == FitStyle::Optimistic)
                return length;
            if (style == FitStyle::Pessimistic || width <= 0)
                return 0;
            std::int32_t characters = width / unit;
            for (std::size_t i = 0; i < length; ++i) {
                if (startsCharacter(text[i]) && characters-- == 0)
                    return i;
            }
            return length;
        };
    }
    std::string run(const TextTransform& transform, const std::string& text, std::int32_t width) {
        return transform.transform(text, width, measure(), fit());
    }
};

struct Case {
    std::int32_t kind;
    std::string marker;
    std::string text;
    std::int32_t width;
    std::string expected;
};

void expectCases(const std::vector<Case>& cases, Monospace font = {}) {
    for (const Case& c : cases) {
        const TextTransform transform(c.kind, c.marker);
        EXPECT_EQ(font.run(transform, c.text, c.width), c.expected)
            << "kind " << c.kind << ", marker '" << c.marker << "', text '" << c.text << "', width " << c.width;
    }
}

} // namespace

TEST(TextTransform, DefaultsAndSetKind) {
    TextTransform transform;
    EXPECT_EQ(transform.kind(), 0);
    EXPECT_EQ(transform.marker(), "");
    EXPECT_TRUE(transform.replacements().empty());
    EXPECT_TRUE(transform.setKind(kTextTransformCutEnd));
    EXPECT_FALSE(transform.setKind(kTextTransformCutEnd));
    EXPECT_EQ(transform.kind(), kTextTransformCutEnd);
}

TEST(TextTransform, EmptyFittingAndUnknownKindsAreUnchanged) {
    Monospace font;
    for (std::int32_t kind = -1; kind <= 10; ++kind) {
        const TextTransform transform(kind, "...");
        EXPECT_EQ(font.run(transform, "", 0), "") << kind;
        EXPECT_EQ(font.run(transform, "", -5), "") << kind;
        EXPECT_EQ(font.run(transform, "Fits exactly", 12), "Fits exactly") << kind;
    }
    // Kinds 0 and outside 1 to 9 never shorten, whatever the width.
    for (const std::int32_t kind : {0, -1, 10, 1000}) {
        const TextTransform transform(kind, "...");
        EXPECT_EQ(font.run(transform, "A long label", 3), "A long label") << kind;
    }
    // Kind 5 gives nothing for a width of 0 or less, even for a text that measures 0.
    Monospace faceless{0};
    EXPECT_EQ(faceless.run(TextTransform(kTextTransformSqueeze, ""), "abc", 0), "");
    EXPECT_EQ(faceless.run(TextTransform(kTextTransformCutEnd, ""), "abc", 0), "abc");
}

TEST(TextTransform, CutEnd) {
    expectCases({
        {1, "...", "Hello World", 11, "Hello World"},
        {1, "...", "Hello World", 8, "Hello..."},
        {1, "...", "Hello World", 3, "..."},
        {1, "...", "Hello World", 2, "He"}, // marker wider than the width: longest head alone
        {1, "", "Hello World", 4, "Hell"},
        {1, "\u2026", "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc", 5,
         "\u00c4\u00d6\u00dc\u00e4\u2026"},
    });
}

TEST(TextTransform, CutEndStepsByCodePointsWhenFitIsOff) {
    // Too much: step back until head plus marker fits; too little: step forward while one more still fits.
    const std::string text = "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc";
    for (const FitStyle style : {FitStyle::Exact, FitStyle::Optimistic, FitStyle::Pessimistic}) {
        Monospace font{1, style};
        const std::string result = font.run(TextTransform(kTextTransformCutEnd, "\u2026"), text, 5);
        EXPECT_EQ(result, "\u00c4\u00d6\u00dc\u00e4\u2026") << int(style);
    }
}

TEST(TextTransform, CutStart) {
    expectCases({
        {2, "...", "Hello World", 8, "...World"},
        {2, "...", "Hello World", 3, "..."},
        {2, "...", "Hello World", 2, "ld"}, // marker wider than the width: tail alone
        {2, "", "Hello World", 4, "orld"},
        {2, "\u2026", "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc", 5,
         "\u2026\u00df\u00c4\u00d6\u00dc"},
    });
    Monospace pessimistic{1, FitStyle::Pessimistic};
    EXPECT_EQ(pessimistic.run(TextTransform(kTextTransformCutStart, "\u2026"),
                              "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc", 5),
              "\u2026\u00df\u00c4\u00d6\u00dc");
}

TEST(TextTransform, CutPath) {
    expectCases({
        // Windows-style and Linux paths alike.
        {3, "..", "C:\\aaa\\bbb\\ccc\\ddd\\file.txt", 20, "C:\\..\\file.txt"},
        {3, "..", "C:\\aaa\\bbb\\ccc\\ddd\\file.txt", 26, "C:\\..\\ddd\\file.txt"},
        {3, "..", "/home/ann/music/song.wav", 20, "/../song.wav"},
        {3, "..", "/home/ann/music/song.wav", 23, "/../music/song.wav"},
        // No separator, or only one: cut at the start.
        {3, "..", "abcdefghijklmnop", 10, "..ijklmnop"},
        {3, "..", "C:\\abcdefghijklmnop", 10, "..ijklmnop"},
        // A trailing separator belongs to the last part.
        {3, "..", "C:\\aaa\\bbb\\", 10, "C:\\..\\bbb\\"},
        {3, "..", "C:\\aaaaaaaaaa\\", 8, "..aaaaa\\"},
        // An empty marker joins the first folder and the last part: two separators meet.
        {3, "", "C:\\aaa\\bbb\\file.txt", 15, "C:\\\\file.txt"},
        // A marker wider than the width: cut at the start without marker.
        {3, "......", "C:\\aaa\\bbb\\file.txt", 5, "e.txt"},
        // The first candidate is already too wide: cut the whole path at the start.
        {3, "..", "C:\\aaa\\bbbbbbbbbbbbbbbb.txt", 8, "..bb.txt"},
        // Head and tail meet before the candidate gets near the width.
        {3, "..", "C:\\aaaaaaaaaaaaaaaaaaaa\\x", 20, "C:\\..\\x"},
    });
}

TEST(TextTransform, CutPathWidensTailThenHeadAlternately) {
    // Ten pixels a character: the candidate grows while it leaves more than 10 pixels free.
    Monospace font{10};
    const std::string path = "C:\\aaa\\bbb\\ccc\\ddd\\file.txt"; // 270 pixels
    const TextTransform transform(kTextTransformCutPath, "..");
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {150, "C:\\..\\file.txt"},           // 140: within 10 of the width
        {190, "C:\\..\\ddd\\file.txt"},      // tail first: 180
        {240, "C:\\aaa\\..\\ddd\\file.txt"}, // then the head: 220; the next tail step (260) is too wide
        {250, "C:\\aaa\\..\\ddd\\file.txt"}, {260, "C:\\aaa\\..\\ccc\\ddd\\file.txt"}, // 260 reaches the width exactly
    };
    for (const auto& [width, expected] : cases)
        EXPECT_EQ(font.run(transform, path, width), expected) << width;
}

TEST(TextTransform, FolderLabelsReplaceTheOutermostKnownFolder) {
    const FolderLabelTable table(
        {"/home/ann", "/home/ann/Documents", "/home/ann/Music/", "/usr/share/", "/", "", "C:\\Users\\bob\\"});
    EXPECT_EQ(table.labels().size(), 5u);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/ann/Documents/song.mid", "[ann]/Documents/song.mid"}, // the home folder wins over folders inside it
        {"/home/ann", "[ann]"},
        {"/home/ann/Music/a.wav", "[ann]/Music/a.wav"},
        {"/usr/share/x", "[share]/x"},
        {"/home/anna/x", "/home/anna/x"}, // a folder name matches whole
        {"/opt/x", "/opt/x"},
        {"C:\\Users\\bob\\Music\\a.wav", "[bob]\\Music\\a.wav"},
        {"/home", "/home"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(table.replaceLeadingFolder(text), expected) << text;
}

TEST(TextTransform, CutPathWithFolderNamesUsesTheUsersFolders) {
    std::string home;
    try {
        home = homeFolder().string();
    } catch (const std::exception&) {
        GTEST_SKIP() << "no home folder";
    }
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    if (home.size() <= 1)
        GTEST_SKIP() << "the home folder is the root";
    const std::string label = "[" + home.substr(home.rfind('/') + 1) + "]";
    EXPECT_EQ(FolderLabelTable::knownFolders().labels().at(home), label);

    // A path inside the documents folder shows the home folder's label, since the home folder is a prefix of it.
    const std::string rest = "/Documents/Projects/live set.tmpl";
    const std::string path = home + rest;
    Monospace font;
    const TextTransform transform(kTextTransformCutPathFolderNames, "..");
    const auto width = static_cast<std::int32_t>(label.size() + rest.size());
    if (width < static_cast<std::int32_t>(path.size())) {
        EXPECT_EQ(font.run(transform, path, width), label + rest);
    }
    EXPECT_EQ(font.run(transform, path, static_cast<std::int32_t>(label.size()) + 17), label + "/../live set.tmpl");
}

TEST(TextTransform, Squeeze) {
    expectCases({
        {5, "", "The Queue, see", 13, "TheQueue,see"}, // blanks
        {5, "", "The Queue, see", 11, "TheQueuesee"},  // punctuation
        {5, "", "The Queue, see", 10, "TheQueuese"},   // doubled letters
        {5, "", "The Queue, see", 8, "TheQse"},        // both pairs "ue"
        {5, "", "The Queue, see", 5, "ThQs"},          // vowels after the first character
        {5, "", "The Queue, see", 3, "ThQ"},           // final cut
        {5, "", "The Queue, see", 0, ""},
        {5, "", "The Queue, see", -4, ""},
        {5, "", "Reference", 5, "Rfrnc"},
        {5, "", "Reference", 4, "Rfrn"},
        {5, "", "eiXeiY", 4, "eiXY"}, // pairs are searched from the second character on
        {5, "", "Oak apple", 5, "Okpl"},
        {5, "", "Gr\u00fc\u00dfe", 3, "Gre"}, // every byte that is no ASCII letter or digit goes
    });
}

TEST(TextTransform, AbbreviateWords) {
    expectCases({
        {6, "", "midi channel 10", 15, "midi channel 10"},
        {6, "", "midi channel 10", 13, "MidiChannel10"},
        {6, "", "midi channel 10", 12, "MidiChanel10"},
        {6, "", "midi channel 10", 8, "MdChnl10"},
        {6, "", "midi channel 10", 7, "MdChn10"},
        {6, "", "midi channel 10", 6, "MdCh10"},
        {6, "", "midi channel 10", 4, "MdCh"},
        {6, "", "midi channel 10", -3, ""},
        // A word with a digit is never cut by the per-word lengths.
        {6, "", "track 12345678", 10, "Tr12345678"},
        {6, "", "track 12345678", 9, "Tr1234567"},
        {6, "", "  a-b   c.d ", 4, "AbCd"},
    });
}

TEST(TextTransform, ReplaceThenAbbreviate) {
    Monospace font;
    TextTransform transform(kTextTransformReplaceAbbreviate, "");
    transform.setReplacements({{"channel", "Ch"}, {"VOLUME", "Vol"}, {"\u00dcBER", "\u00dc"}});
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {23, "Master Volume channel 1"},
        {20, "Master Volume Ch 1"}, // returns after the first replacement that fits
        {15, "Master Vol Ch 1"},    // found without regard to case
        {10, "MstrVlCh1"},          // then kind 6 on the replaced text
    };
    for (const auto& [width, expected] : cases)
        EXPECT_EQ(font.run(transform, "Master Volume channel 1", width), expected) << width;
    EXPECT_EQ(font.run(transform, "\u00fcber alles", 7), "\u00dc alles");

    // The search goes on after the inserted text, so a replacement that holds the text it replaces ends; an empty
    // text to find is passed over.
    transform.setReplacements({{"a", "aa"}, {"", "x"}});
    EXPECT_EQ(font.run(transform, "a b a", 4), "ABA");
}

TEST(TextTransform, CutMiddle) {
    expectCases({
        {8, "...", "abcdefghijklmnopqrst", 11, "abcd...qrst"},
        {8, "...", "abcdefghijklmnopqrst", 4, "...t"},
        {8, "...", "abcdefghijklmnopqrst", 2, "ab"}, // marker wider than the width: cut at the end
        {8, "", "abcdefghijklmnopqrst", 6, "abcrst"},
        {8, "..", "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8", 5, "\u03b1..\u03b7\u03b8"},
    });
}

TEST(TextTransform, BalancedMiddle) {
    expectCases({
        {9, "..", "abcdefghijklmnopqrst", 11, "abcd..pqrst"},
        // Greek letters: counted in code points, not bytes.
        {9, "..",
         "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03b9\u03ba\u03bb\u03bc\u03bd\u03be\u03bf\u03c0\u03c1\u03c3"
         "\u03c4\u03c5",
         11, "\u03b1\u03b2\u03b3\u03b4..\u03c0\u03c1\u03c3\u03c4\u03c5"},
        // Blanks at the end of the head and the start of the tail go.
        {9, "..", "abc def ghi jkl", 10, "abc..jkl"},
        // The marker shrinks only once head and tail together are down to fewer than 4 code points.
        {9, "..", "abcdef", 5, "..def"},
        {9, "..", "abcdef", 4, ".def"},
        {9, "..", "abcdef", 3, ".ef"},
        {9, "..", "abcdef", 1, "f"},
        {9, "..", "abcdef", 0, ""},
        {9, "..", "abcdef", -5, ""},
        {9, "", "abcdefghij", 4, "ghij"},
    });
}

TEST(TextTransform, BalancedMiddleShortensTheTailOnlyWhileItIsTheLongerPart) {
    // With a long tail the head stays; the tail loses code points until it is no longer than the head or is down to
    // 4 code points, and then the head goes first.
    Monospace font;
    const TextTransform transform(kTextTransformBalancedMiddle, "..");
    const std::string text = "0123456789abcdefghijklmnopqrstuv";
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {20, "012345678..nopqrstuv"},
        {12, "01234..rstuv"},
        {9, "012..stuv"},
        {7, "0..stuv"},
    };
    for (const auto& [width, expected] : cases)
        EXPECT_EQ(font.run(transform, text, width), expected) << width;
}

TEST(TextTransform, MalformedUtf8RaisesOutOfRange) {
    struct ThrowCase {
        std::int32_t kind;
        std::string text;
        FitStyle style;
    };
    const std::vector<ThrowCase> cases = {
        {1,
         "abc\xff\xfe"
         "defgh",
         FitStyle::Optimistic},                              // stepping back over the bad bytes
        {2, "ab\xc3(defghijk", FitStyle::Pessimistic},       // stepping forward over a cut sequence
        {8, "abcdefghijklmnopqrs\xe2\x82", FitStyle::Exact}, // cut short at the end
        {9,
         "abc\xed\xa0\x80"
         "def",
         FitStyle::Exact}, // an encoded surrogate
        {9,
         "abc\xc0\xaf"
         "def",
         FitStyle::Exact}, // an overlong form
        {7, "Mixer \xff volume", FitStyle::Exact},
    };
    for (const ThrowCase& c : cases) {
        Monospace font{1, c.style};
        TextTransform transform(c.kind, "..");
        transform.setReplacements({{"volume", "Vol"}});
        try {
            font.run(transform, c.text, 6);
            ADD_FAILURE() << "no exception for kind " << c.kind;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
        }
    }
}

TEST(TextTransform, MissingCallbackRaisesBadFunctionCall) {
    Monospace font;
    const TextTransform transform(kTextTransformCutEnd, "...");
    EXPECT_THROW(transform.transform("Hello World", 5, TextMeasure(), font.fit()), std::bad_function_call);
    EXPECT_THROW(transform.transform("Hello World", 5, font.measure(), TextFit()), std::bad_function_call);
}
