// The labels of the device screens: the touch-level words and the fitting of a label into its field.

#include "ScreenTestSupport.h"

#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/ScreenDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace OV::QHL2 {
namespace {

// The level is doubled, rounded, and then limited to the three words: 0.74 gives 1.48, rounds to 1
// and reads MED, while 7.5 gives 15 and stays at HIGH. Infinity, -1e30 and NaN are here because
// converting such a float straight to an integer is undefined, so the value has to be limited
// first, with NaN ending at LOW.
TEST(ScreenLabels, TouchLevelsDoubleAndRoundHalvesToEven) {
    struct Case {
        float level;
        const char* label;
    };
    for (const Case& c :
         {Case{0.24f, "LOW"}, Case{0.25f, "LOW"} /* 0.5 rounds to 0 */, Case{0.26f, "MED"}, Case{0.74f, "MED"},
          Case{0.75f, "HIGH"} /* 1.5 rounds to 2 */, Case{1.0f, "HIGH"}, Case{7.5f, "HIGH"}, Case{-0.1f, "LOW"},
          Case{-1e30f, "LOW"}, Case{std::numeric_limits<float>::infinity(), "HIGH"},
          Case{std::numeric_limits<float>::quiet_NaN(), "LOW"}})
        EXPECT_STREQ(touchLevelLabel(c.level), c.label) << c.level;
}

// The length counts bytes, not characters, and stops before the first sequence that is not well
// formed. A sequence can have the right shape and still be refused: C0 AF spells a one-byte
// character in two bytes, ED A0 80 would be U+D800, and F4 90 80 80 would be U+110000.
TEST(ScreenLabels, WellFormedUtf8Prefix) {
    struct Case {
        const char* name;
        std::string text;
        size_t length;
    };
    for (const Case& c : {Case{"plain", "abc", 3}, Case{"two bytes", "a\xC3\xA4", 3}, Case{"cut lead", "a\xC3", 1},
                          Case{"three bytes", "\xE2\x82\xAC!", 4}, Case{"stray continuation", "ab\x80z", 2},
                          Case{"overlong", "\xC0\xAF", 0}, Case{"surrogate", "x\xED\xA0\x80", 1},
                          Case{"past U+10FFFF", "ok\xF4\x90\x80\x80", 2}, Case{"four bytes", "\xF0\x9F\x8E\xB9", 4},
                          Case{"invalid lead", "\xFFok", 0}})
        EXPECT_EQ(wellFormedUtf8Length(c.text), c.length) << c.name;
}

class LabelFitting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ScreenTesting::registerResources(); }

    int32_t width(const std::string& text) const { return font().textWidth(text); }
    const UIA::Font& font() const { return m_graphics.font(1); }

    Brakka::Graphics m_graphics;
};

TEST_F(LabelFitting, ExactFitOnePixelOverAndAFieldNarrowerThanTheMarker) {
    const std::string label = "Volume Left";
    const int32_t whole = width(label);
    // The label has to be clearly wider than the marker, or the cases below would run into each
    // other.
    ASSERT_GT(whole, width(".") + 2);

    EXPECT_EQ(fitScreenText(font(), label, whole), label) << "exactly as wide as its field";

    const std::string shortened = fitScreenText(font(), label, whole - 1);
    ASSERT_FALSE(shortened.empty());
    EXPECT_EQ(shortened.back(), '.');
    EXPECT_LE(width(shortened), whole - 1);
    const std::string head = shortened.substr(0, shortened.size() - 1);
    EXPECT_EQ(label.rfind(head, 0), 0u) << "a beginning of the label";
    // Adding one more byte of the label must overflow the field. One byte is one character here
    // because this label is plain ASCII.
    EXPECT_GT(width(label.substr(0, head.size() + 1) + "."), whole - 1) << "the longest beginning that fits";

    const int32_t narrow = width(".") - 1;
    const std::string cut = fitScreenText(font(), label, narrow);
    EXPECT_EQ(cut.find('.'), std::string::npos) << "no marker when the marker alone does not fit";
    EXPECT_EQ(label.rfind(cut, 0), 0u);
    EXPECT_LE(width(cut), narrow);
}

TEST_F(LabelFitting, CutsFallOnCodePointsAndAMalformedLabelIsCutBeforeTheBadByte) {
    const std::string label = "Gr\xC3\xB6\xC3\x9F\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC";
    // The label mixes one-, two- and three-byte characters, 18 bytes for 9 characters, so a cut
    // made by bytes would split one at some of these widths.
    for (int32_t w = 0; w <= width(label); ++w) {
        const std::string fitted = fitScreenText(font(), label, w);
        EXPECT_EQ(wellFormedUtf8Length(fitted), fitted.size()) << "width " << w;
    }
    // 500 pixels leave ample room, so the bad byte alone causes the cut, and no marker is added
    // for it.
    EXPECT_EQ(fitScreenText(font(), "Vol\xFFume", 500), "Vol");
    EXPECT_EQ(fitScreenText(font(), "Bass\xE2\x82", 500), "Bass");
    EXPECT_EQ(fitScreenText(font(), "\x80", 500), "");
}

} // namespace
} // namespace OV::QHL2
