/*
 * Checks the drawing helpers that the colour pages are put together from. The tests draw an
 * element into a fresh background picture, or into the drawer's own screens for the header and
 * footer, and then probe single pixels or compare the whole picture with a reference. References
 * are built from lower-level steps such as stretched skin frames, arrow pictures and labels, in
 * the order in which the element has to layer them. The list tests also check state, since drawing
 * a list moves its first row.
 */
#include "OV/QHL2/ColorScreen.h"
#include "OV/QHL2/DisplayDrawers.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::QHL2 {
namespace {

using namespace ScreenTesting;
using namespace ColorScreen;

// GoogleTest calls SetUpTestSuite before it constructs the first fixture object, so the resources
// are registered by the time m_drawer is built. background() returns a new picture on each call,
// which lets the drawn picture and its reference start from identical pixels.
class ColorElements : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerResources(); }

    std::unique_ptr<UIA::Picture> background() { return whitePicture(480, 272, kBackground); }

    BrakkaStudio::DisplayDrawer m_drawer;
};

TEST_F(ColorElements, TheStudioDrawerHasItsPicturesAndFonts) {
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(m_drawer.lastSent(i).width(), 480);
        // The last sent picture starts with the same background as the screen.
        EXPECT_EQ(pixelAt(m_drawer.lastSent(i), 479, 271), kBackground);
        EXPECT_EQ(pixelAt(m_drawer.screen(i), 0, 0), kBackground);
    }
    EXPECT_GT(m_drawer.boxSkin().width(), 0);
    EXPECT_EQ(m_drawer.boxSkin().frameCount(), 6u);
    EXPECT_EQ(m_drawer.boxSkin().fixedLeft(), 3);
    EXPECT_EQ(m_drawer.navigation().frameCount(), 2u);
    EXPECT_GT(m_drawer.calibration().width(), 0);
    for (size_t slot = 0; slot < BrakkaStudio::DisplayDrawer::kFontCount; ++slot)
        EXPECT_GT(m_drawer.font(slot).textWidth("Template"), 0) << "slot " << slot;
    EXPECT_GT(m_drawer.font(1).lineHeight(), m_drawer.font(0).lineHeight()) << "24 pixels against 14";
}

TEST_F(ColorElements, HeaderAndFooterBands) {
    drawHeader(m_drawer, 36);
    clearFooter(m_drawer);
    for (size_t i = 0; i < 2; ++i) {
        const UIA::Picture& screen = m_drawer.screen(i);
        // The header height is exclusive: 36 blackens rows 0 to 35. The footer takes rows 212 to
        // 271, 60 in all.
        EXPECT_EQ(pixelAt(screen, 0, 35), kBlack);
        EXPECT_EQ(pixelAt(screen, 479, 36), kBackground);
        EXPECT_EQ(pixelAt(screen, 5, 211), kBackground);
        EXPECT_EQ(pixelAt(screen, 5, 212), kBlack);
        EXPECT_EQ(pixelAt(screen, 479, 271), kBlack);
    }
}

TEST_F(ColorElements, BarsHaveRoundedCornersInsideTheClip) {
    auto picture = background();
    const uint32_t colour = 0xff2040c0u;
    drawBar(*picture, Rect(10, 10, 30, 20), colour);
    // The far edges 30 and 20 are exclusive, so the corner pixels are at 10 and 29 across and 10
    // and 19 down. They stay untouched.
    for (const auto& [x, y] : {std::pair{10, 10}, {29, 10}, {10, 19}, {29, 19}})
        EXPECT_EQ(pixelAt(*picture, x, y), kBackground) << x << ", " << y;
    // The two neighbours of each corner are blended, so they match neither the bar's colour nor
    // the background.
    for (const auto& [x, y] :
         {std::pair{11, 10}, {10, 11}, {28, 10}, {29, 11}, {11, 19}, {10, 18}, {28, 19}, {29, 18}}) {
        const uint32_t pixel = pixelAt(*picture, x, y);
        EXPECT_NE(pixel, colour) << x << ", " << y;
        EXPECT_NE(pixel, kBackground) << x << ", " << y;
    }
    EXPECT_EQ(pixelAt(*picture, 12, 11), colour);

    auto clipped = background();
    // The clip starts at 11, 11. Pixel 11, 10 would be blended without it, but now lies one row
    // above the clip and must keep the background.
    clipped->setClip(UIA::PictureRect{11, 11, 480, 272});
    drawBar(*clipped, Rect(10, 10, 30, 20), colour);
    EXPECT_EQ(pixelAt(*clipped, 10, 10), kBackground);
    EXPECT_EQ(pixelAt(*clipped, 11, 10), kBackground) << "outside the clip nothing is blended";
}

TEST_F(ColorElements, ValueCellsAndBarsTakeTheirColoursFrame) {
    // The frame alone, drawn to 237 and 29: one pixel more each way than the rectangles ending at
    // 236 and 28 that the bars are given.
    const auto skinOnly = [&](int32_t frame) {
        auto picture = background();
        UIA::copyPictureStretched(*picture, UIA::PictureRect{126, 4, 237, 29}, m_drawer.boxSkin(), frame);
        return picture;
    };
    auto lit = background();
    drawValueCell(m_drawer, *lit, 1, 2, "", kGrey, 0);
    EXPECT_TRUE(samePixels(*lit, *skinOnly(SkinWhite))) << "a lit cell without a colour is white";

    auto neutral = background();
    // Colour 0 means something else here than in the cell above: a bar gets the neutral frame, a
    // lit cell the white one.
    drawValueBar(m_drawer, *neutral, Rect(126, 4, 236, 28), 0);
    EXPECT_TRUE(samePixels(*neutral, *skinOnly(SkinNeutral)));

    auto yellow = background();
    drawValueBar(m_drawer, *yellow, Rect(126, 4, 236, 28), kYellow);
    EXPECT_TRUE(samePixels(*yellow, *skinOnly(SkinYellow)));

    auto other = background();
    drawValueBar(m_drawer, *other, Rect(126, 4, 236, 28), 0xff00ff00u);
    EXPECT_EQ(pixelAt(*other, 130, 10), 0xff00ff00u) << "a colour without a frame is a bar";
}

// The fill grows from the middle towards the value, within columns 22 to 88. Values below the
// centre end at 56 and values above it start at 55, so 0.5 still shows the two columns 55 and 56.
struct BipolarCase {
    const char* name;
    float value;
    int32_t from; // filled columns relative to the cell's x, end exclusive
    int32_t to;
};

void PrintTo(const BipolarCase& c, std::ostream* out) {
    *out << c.name;
}

class ColorBipolarBars : public ColorElements, public ::testing::WithParamInterface<BipolarCase> {};

TEST_P(ColorBipolarBars, FillFromTheMiddle) {
    const BipolarCase& c = GetParam();
    auto picture = background();
    const uint32_t colour = 0xff30c030u;
    drawKnobCell(m_drawer, *picture, 0, 3, colour, "", c.value, "");
    const int32_t x = ColorColumns[0];
    // Runs one column past the widest fill on both sides, so the gaps at 21 and 88 between the
    // fill and the outline are checked as well.
    for (int32_t column = x + 21; column < x + 89; ++column) {
        const bool filled = column >= x + c.from && column < x + c.to;
        // Comparing two booleans catches a column filled by mistake as well as one left out.
        EXPECT_EQ(pixelAt(*picture, column, 260) == colour, filled) << "x + " << column - x;
    }
    EXPECT_EQ(pixelAt(*picture, x + 20, 260), kGrey) << "the outline";
    EXPECT_EQ(pixelAt(*picture, x + 89, 260), kGrey);
}

// For 0.25 the offset is 0.25 x 66 = 16.5, which rounds to the even 16, so the fill starts at 22 +
// 16 = 38. Rounding halves up would give 39.
INSTANTIATE_TEST_SUITE_P(ColorScreen, ColorBipolarBars,
                         ::testing::Values(BipolarCase{"Centre", 0.5f, 55, 57}, BipolarCase{"Lowest", 0.0f, 22, 56},
                                           BipolarCase{"Highest", 1.0f, 55, 88},
                                           BipolarCase{"QuarterRoundsHalfToEven", 0.25f, 38, 56}),
                         [](const ::testing::TestParamInfo<BipolarCase>& info) {
                             return std::string(info.param.name);
                         });

// The cursor counts from 0 while the names count from 1, so cursor 12 is on Entry 13.
DisplayList listOf(uint32_t count, uint32_t cursor) {
    DisplayList list;
    for (uint32_t i = 0; i < count; ++i)
        list.add("Entry " + std::to_string(i + 1));
    list.placeCursor(cursor);
    return list;
}

TEST_F(ColorElements, EightEntriesFillTheRowsAndNineMakeRoomForTheScrollBar) {
    auto eight = background();
    DisplayList eightEntries = listOf(8, 0);
    drawListItems(m_drawer, *eight, 1, "Template", eightEntries, kWhite, false);
    // The cursor row's black frame reaches R = 236 (copied one pixel wider).
    EXPECT_EQ(pixelAt(*eight, 230, 50), kBlack);
    // Column 229 lies inside the thumb that nine entries produce, so grey here would mean a scroll
    // bar.
    EXPECT_NE(pixelAt(*eight, 229, 100), kGrey) << "no thumb";

    auto nine = background();
    DisplayList nineEntries = listOf(9, 0);
    drawListItems(m_drawer, *nine, 1, "Template", nineEntries, kWhite, false);
    // The cursor row's frame now ends near 236 - 16 = 220, which leaves column 222 as background.
    EXPECT_EQ(pixelAt(*nine, 222, 50), kBackground) << "rows end 16 pixels earlier";
    // Thumb at x 227..232 from 43 to rint(8 x 188 / 9) + 43 = 210: 167 pixels.
    int32_t thumb = 0;
    for (int32_t y = 0; y < 272; ++y)
        thumb += pixelAt(*nine, 229, y) == kGrey;
    EXPECT_EQ(thumb, 167);
    // The count doesn't say where the thumb is; its first row 43 and last row 209 do.
    EXPECT_EQ(pixelAt(*nine, 229, 43), kGrey);
    EXPECT_EQ(pixelAt(*nine, 229, 209), kGrey);
    EXPECT_NE(pixelAt(*nine, 226, 100), kBackground) << "the track";
}

TEST_F(ColorElements, ListsMoveTheirFirstRowToTheCursor) {
    auto picture = background();
    DisplayList below = listOf(20, 12);
    drawListItems(m_drawer, *picture, 0, "Knob Page", below, kWhite, false);
    // Eight rows are visible, so the least move that shows entry 12 puts it in the last row: 12 -
    // 7 = 5.
    EXPECT_EQ(below.top, 5u);
    DisplayList above = listOf(20, 3);
    // Starts the list below its cursor. Scrolling up puts the cursor in the first row, so top
    // becomes 3.
    above.top = 10;
    drawListItems(m_drawer, *picture, 0, "Knob Page", above, kWhite, false);
    EXPECT_EQ(above.top, 3u);
}

TEST_F(ColorElements, MonitorValuesJoinWithDashes) {
    auto picture = background();
    drawControlInfo(m_drawer, *picture, 0, "Event:", {"CH. 1", "CC", "74", "100"});
    auto reference = background();
    drawButtonLabel(*reference, m_drawer.font(0), Rect(16, 123, 226, 153), "Event:", kGrey, kTextRight);
    // The first separator has a space on both sides and the later ones just in front: "CH. 1", " -
    // ", "CC", " -", "74", " -", "100". Spacing them all alike would break the comparison.
    drawButtonLabel(*reference, m_drawer.font(0), Rect(256, 123, 466, 153), "CH. 1 - CC -74 -100", kGrey, kTextLeft);
    EXPECT_TRUE(samePixels(*picture, *reference));

    auto empty = background();
    drawControlInfo(m_drawer, *empty, 1, "", {"", "", "", ""});
    EXPECT_TRUE(samePixels(*empty, *background())) << "an empty row draws nothing";
}

TEST_F(ColorElements, HighlightedTitleRowsKeepTheirTextsClearOfTheArrows) {
    const std::string label = "A label much too long for the title row's label column";
    auto highlighted = background();
    drawTitleText(m_drawer, *highlighted, 0, label, "", 0, true);
    auto reference = background();
    // The order counts: the frame first, then the arrows over its two ends, then the label. The
    // right arrow is placed by its own width so that it ends at 473.
    UIA::copyPictureStretched(*reference, UIA::PictureRect{8, 66, 473, 91}, m_drawer.boxSkin(), SkinNeutral);
    UIA::copyPicture(*reference, 8, 66, m_drawer.navigation(), 0);
    UIA::copyPicture(*reference, 473 - m_drawer.navigation().frameWidth(), 66, m_drawer.navigation(), 1);
    drawButtonLabel(*reference, m_drawer.font(0), Rect(16, 63, 210, 93), label, kWhite, kTextRight);
    EXPECT_TRUE(samePixels(*highlighted, *reference));
    // The label's column is 210 - 16 = 194 pixels wide. The closing dot shows that the text really
    // was shortened to fit, so the comparison above covers a label that would otherwise run too
    // far.
    EXPECT_TRUE(fitScreenText(m_drawer.font(0), label, 194).ends_with("."));
}

} // namespace
} // namespace OV::QHL2
