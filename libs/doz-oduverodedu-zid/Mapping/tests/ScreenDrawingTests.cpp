/*
 * Draws frames, lines, texts, bars and lists into small in-memory pictures and checks the
 * resulting pixels, mostly as text rows. In those rows '#' is black, '.' is white and '?' is
 * another colour, and a newline ends each row. Rectangles are left, top, right, bottom, with right
 * and bottom exclusive. Tests that draw text need the resources their fixture registers before the
 * suite's first test, while the frame styles and the bar length table do without. A grey or black
 * background is used where pixels painted white must be told from pixels left alone.
 */
#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/MonoScreen.h"
#include "OV/QHL2/ScreenDrawing.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::QHL2 {
namespace {

using namespace ScreenTesting;

// MonoCells inherits the suite set-up too, so registerResources runs once for this suite and once
// more for that one within the same process, and has to bear the second call.
class ScreenDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerResources(); }
};

// One style with the picture it must give. The name doubles as the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct FrameCase {
    const char* name;
    uint32_t style;
    std::string expected; // the 10 x 5 frame (0, 0, 10, 5) drawn on white
};

// GoogleTest finds this by argument-dependent lookup when it reports a parameter, so it has to
// stay in FrameCase's namespace. Without it a failure would print the raw bytes of the struct.
void PrintTo(const FrameCase& frameCase, std::ostream* out) {
    *out << frameCase.name;
}

class FrameStyles : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameStyles, DrawsTheEdgesAndCornersOfTheStyle) {
    const FrameCase& frameCase = GetParam();
    auto picture = whitePicture(10, 5);
    // The final false keeps the drawing within the picture's clip; passing true ignores the clip,
    // as the clip test below shows.
    drawFrame(*picture, Rect(0, 0, 10, 5), frameCase.style, false);
    EXPECT_EQ(rowsOf(*picture, Rect(0, 0, 10, 5)), frameCase.expected);
}

// Dots count from the pixel beside the cut corner: on the 10 wide edge columns 1, 3, 5 and 7 are
// black, and column 8 and the corner at 9 stay white. Over a fill the gaps of the edge remain
// white, which is why row 2 reads ".########.". Only the band blackens its corners.
INSTANTIATE_TEST_SUITE_P(
    ScreenDrawing, FrameStyles,
    ::testing::Values(FrameCase{"SolidWithCutCorners", 0,
                                rows({".########.", "#........#", "#........#", "#........#", ".########."})},
                      FrameCase{"OpenBottomKeepsItsCorners", kFrameOpenBottom,
                                rows({".########.", "#........#", "#........#", "#........#", "#........#"})},
                      FrameCase{"OpenTopKeepsItsCorners", kFrameOpenTop,
                                rows({"#........#", "#........#", "#........#", "#........#", ".########."})},
                      FrameCase{"Dotted", kFrameDotted,
                                rows({".#.#.#.#..", "#........#", "..........", "#........#", ".#.#.#.#.."})},
                      FrameCase{"DottedOverAFill", kFrameDotted | kFrameFilled,
                                rows({".#.#.#.#..", "##########", ".########.", "##########", ".#.#.#.#.."})},
                      FrameCase{"FilledWithCutCorners", kFrameFilled,
                                rows({".########.", "##########", "##########", "##########", ".########."})},
                      FrameCase{"BandKeepsSquareCorners", kFrameBand,
                                rows({"##########", "##########", "##########", "##########", "##########"})}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// The picture starts black so that the white dots show as painted, not skipped. The alternation
// counts from each line's own start: the vertical line begins at y 1 with black and puts white on
// y 2 and 4, so it doesn't follow odd and even coordinates.
TEST_F(ScreenDrawing, DottedLinesAlternateFromBlack) {
    auto picture = whitePicture(6, 6, kScreenBlack);
    drawDottedLineH(*picture, 0, 0, 4, false);
    drawDottedLineV(*picture, 5, 1, 5, false);
    EXPECT_EQ(rowsOf(*picture, Rect(0, 0, 6, 6)), rows({"#.#.##", "######", "#####.", "######", "#####.", "######"}));
}

// The position is the middle column and the top row: x 4, y 1 gives black on columns 3 to 5, white
// on 2 and 6, over rows 1 to 3. Grey left around it proves that nothing else is touched.
TEST_F(ScreenDrawing, CursorMarkerIsABlockBetweenWhiteLines) {
    auto picture = whitePicture(9, 5, 0xFF808080u);
    drawCursorMarker(*picture, 4, 1, false);
    EXPECT_EQ(rowsOf(*picture, Rect(0, 0, 9, 5)),
              rows({"?????????", "??.###.??", "??.###.??", "??.###.??", "?????????"}));
}

TEST_F(ScreenDrawing, ClippedPrimitivesStayInsideTheClipAndUnclippedOnesDoNot) {
    auto picture = whitePicture(10, 5);
    // The clip ends before column 5. The dotted line asked for columns 0 to 9 therefore leaves
    // only its dots at 0, 2 and 4, while the frame, drawn with true, still reaches column 9.
    picture->setClip(UIA::PictureRect{0, 0, 5, 5});
    drawDottedLineH(*picture, 0, 2, 10, false);
    drawFrame(*picture, Rect(0, 0, 10, 5), 0, true);
    EXPECT_EQ(rowsOf(*picture, Rect(0, 0, 10, 5)),
              rows({".########.", "#........#", "#.#.#....#", "#........#", ".########."}));
}

// Characters other than the key are painted white, not left transparent: on the grey ground a
// skipped 'x' would read '?'. The column and row beyond the 3 x 2 bitmap keep their grey.
TEST_F(ScreenDrawing, BlitMonoMarksTheKeyCharacterBlack) {
    const char* const bitmap[2] = {"BxB", "xBx"};
    auto picture = whitePicture(4, 3, 0xFF808080u);
    blitMono(*picture, bitmap, 'B', 3, 2);
    EXPECT_EQ(rowsOf(*picture, Rect(0, 0, 4, 3)), rows({"#.#?", ".#.?", "????"}));
}

TEST_F(ScreenDrawing, AnEmptyCellShowsItsDottedFrame) {
    Brakka::Graphics drawer;
    auto picture = whitePicture(256, 64);
    // Cells step by 64 columns and 16 rows from (1, 2), so column 1, row 2 starts at (65, 34).
    drawTextAtCell(drawer, *picture, 1, 2, "");
    // The cell (65, 34, 126, 47): edges on columns 65 and 125 and rows 34 and 46, corners white.
    EXPECT_EQ(rowsOf(*picture, Rect(64, 33, 127, 34)), std::string(63, '.') + "\n");
    // The string covers x 65 to 125, so index 57 is x 122 and index 60 is the white corner at 125.
    // Odd indexes are black, and the left edge below follows the same rule from y 34.
    const std::string top = rowsOf(*picture, Rect(65, 34, 126, 35));
    EXPECT_EQ(top.substr(0, 6), ".#.#.#");
    EXPECT_EQ(top.substr(57, 4), "#.#.") << top;
    EXPECT_EQ(rowsOf(*picture, Rect(65, 34, 66, 47)),
              rows({".", "#", ".", "#", ".", "#", ".", "#", ".", "#", ".", "#", "."}));
    EXPECT_EQ(pixelAt(*picture, 125, 46), kScreenWhite);
    EXPECT_EQ(pixelAt(*picture, 125, 45), kScreenBlack);
    std::string blankColumn;
    for (int i = 0; i < 20; ++i)
        blankColumn += ".\n";
    // The columns just outside the cell, 126 here and 64 next, must stay blank above, beside and
    // below it.
    EXPECT_EQ(rowsOf(*picture, Rect(126, 30, 127, 50)), blankColumn);
    EXPECT_EQ(rowsOf(*picture, Rect(64, 30, 65, 50)), blankColumn);
}

TEST_F(ScreenDrawing, ACellWithTextHasASolidFrameWithCutCorners) {
    Brakka::Graphics drawer;
    auto picture = whitePicture(256, 64);
    drawTextAtCell(drawer, *picture, 0, 0, "Kick");
    const Rect cell = characterCell(0, 0);
    EXPECT_EQ(cell, Rect(1, 2, 62, 15));
    EXPECT_EQ(pixelAt(*picture, 1, 2), kScreenWhite);
    EXPECT_EQ(pixelAt(*picture, 2, 2), kScreenBlack);
    EXPECT_EQ(pixelAt(*picture, 61, 14), kScreenWhite);
    EXPECT_EQ(pixelAt(*picture, 61, 13), kScreenBlack);
    int inked = 0;
    // These bounds leave out the frame's columns 1 and 61 and its rows 2 and 14, so the black
    // pixels of the edges can't be counted as text.
    for (int32_t y = 4; y < 14; ++y)
        for (int32_t x = 2; x < 61; ++x)
            inked += pixelAt(*picture, x, y) != kScreenWhite;
    EXPECT_GT(inked, 10) << "the name is drawn inside\n" << rowsOf(*picture, cell);
}

TEST_F(ScreenDrawing, TextsAreFittedWithAFullStopOrCutWithoutIt) {
    Brakka::Graphics drawer;
    const UIA::Font& font = drawer.font(1);
    // With a font of zero width every text would fit and the limits below would prove nothing, so
    // the test stops here.
    ASSERT_GT(font.textWidth("."), 0) << "the display font has a face";

    EXPECT_EQ(fitScreenText(font, "Kick", 200), "Kick");
    const std::string cut = fitScreenText(font, "A name far wider than its column", 40);
    EXPECT_TRUE(cut.ends_with(".")) << cut;
    EXPECT_LE(font.textWidth(cut), 40);
    EXPECT_GT(cut.size(), 1u);

    // One pixel less than the full stop itself: no cut ending in a stop can fit, so the text must
    // be cut without one, even if little or nothing is left.
    const int32_t narrow = font.textWidth(".") - 1;
    const std::string tiny = fitScreenText(font, "iiiiiiii", narrow);
    EXPECT_EQ(tiny.find('.'), std::string::npos) << tiny;
    EXPECT_LE(font.textWidth(tiny), narrow);
}

TEST_F(ScreenDrawing, TextInAFilledStyleIsWhiteOnBlack) {
    Brakka::Graphics drawer;
    auto picture = whitePicture(60, 12);
    drawScreenTextInRect(*picture, drawer.font(2), Rect(1, 1, 59, 10), "Display", kTextCentred, 0, 1, kFrameBand);
    int light = 0;
    // The loops stay inside the rectangle because the white picture around it would count as
    // light. The mask tests the top bit of one colour byte, so a blended glyph pixel counts from
    // 0x80 upwards.
    for (int32_t y = 1; y < 10; ++y)
        for (int32_t x = 1; x < 59; ++x)
            light += (pixelAt(*picture, x, y) & 0x800000u) != 0;
    EXPECT_GT(light, 10) << "glyph pixels that a 1-bit screen shows white\n" << rowsOf(*picture, Rect(0, 0, 60, 12));
    EXPECT_EQ(pixelAt(*picture, 1, 1), kScreenBlack) << "square corners";
}

TEST_F(ScreenDrawing, HighlightedRowsAreABandAcrossTheScreen) {
    Brakka::Graphics drawer;
    auto picture = whitePicture(256, 30);
    // The 22 rows from 4 to 26 make two lines of 11. The band runs past the rectangle's own sides
    // at 8 and 247, and the strings for the bottom line are the empty ones.
    drawFormattedRow2(*picture, drawer.font(1), 64, Rect(8, 4, 247, 26), {"TEMPLATE:", "", "03", "", " - Kit", ""},
                      kHighlightTopLine);
    // The top line's band covers rows 5 to 13 (t + 1 .. t + h - 2) from x 0 to 254.
    EXPECT_EQ(pixelAt(*picture, 0, 5), kScreenBlack);
    EXPECT_EQ(pixelAt(*picture, 254, 13), kScreenBlack);
    EXPECT_EQ(pixelAt(*picture, 255, 9), kScreenWhite);
    EXPECT_EQ(pixelAt(*picture, 0, 4), kScreenWhite);
    EXPECT_EQ(pixelAt(*picture, 0, 14), kScreenWhite);
    EXPECT_EQ(rowsOf(*picture, Rect(0, 15, 256, 26)).find('#'), std::string::npos) << "the empty bottom line";
}

// --- mono elements ---

TEST(MonoScreenBars, LengthsOfTheValueMapping) {
    struct Case {
        int32_t value;
        bool bipolar;
        int32_t length;
    };
    // The result is a signed bar length in pixels, negative to the left. Without a middle it is
    // value / 3 rounded down: 2 gives 0, 3 gives 1, 127 gives 42. The bipolar sides aren't mirror
    // images: 63 gives 0 but 62 gives -2, and the ends are -22 and 20.
    for (const Case& c : {Case{63, true, 0}, Case{64, true, 0}, Case{0, true, -22}, Case{62, true, -2},
                          Case{65, true, 0}, Case{68, true, 1}, Case{127, true, 20}, Case{0, false, 0},
                          Case{2, false, 0}, Case{3, false, 1}, Case{127, false, 42}})
        EXPECT_EQ(valueToColorIndex(c.value, c.bipolar), c.length) << c.value << (c.bipolar ? " bipolar" : "");
}

class MonoCells : public ScreenDrawing {
protected:
    // Row 57, the middle of the bar, of the cell in column 1 (x 66).
    std::string barRow(int32_t kind, float value) {
        auto picture = whitePicture(256, 64);
        MonoScreen::drawCell(m_drawer, *picture, 1, kind, "", value, {});
        // The cell is 57 pixels wide, so an index in the returned row is the offset from the
        // cell's left edge, as the expected rows below are labelled.
        return rowsOf(*picture, Rect(66, 57, 66 + 57, 58));
    }
    Brakka::Graphics m_drawer;
};

TEST_F(MonoCells, BipolarBarsFromTheMiddle) {
    //                          x+0    x+4 outline     x+28 centre line               x+52
    EXPECT_EQ(barRow(MonoScreen::CellKnobBipolar, 0.5f), "....#.......................#.......................#....\n")
        << "n = 64: neither bar nor marker";
    // The marker is drawn over the bar. The bar covers x+6 to x+27, then the marker around x+7
    // whitens x+5 and x+9, which leaves the gap after the first three black pixels.
    EXPECT_EQ(barRow(MonoScreen::CellKnobBipolar, 0.0f), "....#.###.###################.......................#....\n")
        << "n = 0: 22 pixels to the left with the marker at x+7";
    EXPECT_EQ(barRow(MonoScreen::CellKnobBipolar, 1.0f), "....#.......................###################.###.#....\n")
        << "n = 127: 20 pixels to the right with the marker at x+49";
}

TEST_F(MonoCells, UnipolarBarsFromTheLeft) {
    // Unlike the bipolar middle, a length of 0 still shows its marker. At full value the 42 pixels
    // run from x+6 to x+47, and the marker around x+49 whitens the last of them.
    EXPECT_EQ(barRow(MonoScreen::CellKnobUnipolar, 0.0f),
              "....#.###...........................................#....\n");
    EXPECT_EQ(barRow(MonoScreen::CellKnobUnipolar, 1.0f),
              "....#.#########################################.###.#....\n");
}

TEST_F(MonoCells, SoftButtonCellsHaveCutCornersAndTheirFill) {
    auto picture = whitePicture(256, 64);
    MonoScreen::drawCell(m_drawer, *picture, 0, MonoScreen::CellLit, "", 0.0f, {});
    // This grid differs from the character cells: column 1 starts at x 66, and column 0 spans x 0
    // to 56 and y 2 to 12, as the corner checks below show.
    MonoScreen::drawCell(m_drawer, *picture, 1, MonoScreen::CellUnassigned, "", 0.0f, {});
    EXPECT_EQ(rowsOf(*picture, Rect(0, 2, 4, 5)), rows({".###", "####", "####"}));
    EXPECT_EQ(rowsOf(*picture, Rect(66, 2, 70, 5)), rows({".#.#", "#...", "...."}));
    EXPECT_EQ(pixelAt(*picture, 56, 12), kScreenWhite);
    EXPECT_EQ(pixelAt(*picture, 55, 12), kScreenBlack);
}

DisplayList makeList(uint32_t count, uint32_t selected, uint32_t cursor, uint32_t top) {
    DisplayList list;
    for (uint32_t i = 0; i < count; ++i)
        list.add("Entry " + std::to_string(i + 1));
    list.selected = selected;
    // Indexes count from 0 although the labels count from 1. The top row is assigned after the
    // cursor, so a test can start with the cursor outside the visible rows.
    list.placeCursor(cursor);
    list.top = top;
    return list;
}

TEST_F(MonoCells, ListsKeepTheCursorInTheirFiveRows) {
    auto picture = whitePicture(256, 64);
    // drawList itself scrolls and writes the new top back into the list. For cursor 9 in five rows
    // that is 9 - 4 = 5; cursor 6 with top 4 lies within rows 4 to 8, so the top stays.
    DisplayList below = makeList(12, 0, 9, 0);
    MonoScreen::drawList(m_drawer, *picture, below);
    EXPECT_EQ(below.top, 5u) << "the cursor becomes the last visible row";
    DisplayList above = makeList(12, 0, 2, 5);
    MonoScreen::drawList(m_drawer, *picture, above);
    EXPECT_EQ(above.top, 2u) << "the cursor becomes the first visible row";
    DisplayList inside = makeList(12, 0, 6, 4);
    MonoScreen::drawList(m_drawer, *picture, inside);
    EXPECT_EQ(inside.top, 4u);
}

TEST_F(MonoCells, TheScrollThumbShowsTheVisibleShare) {
    auto picture = whitePicture(256, 64);
    DisplayList list = makeList(12, 0, 9, 0);
    MonoScreen::drawList(m_drawer, *picture, list);
    // F = 5, E = 10: from 18 + rint(5 x 43 / 12) = 36 to 18 + rint(10 x 43 / 12) = 54.
    EXPECT_EQ(rowsOf(*picture, Rect(250, 34, 253, 56)),
              rows({"...", "...", "###", "###", "###", "###", "###", "###", "###", "###", "###",
                    "###", "###", "###", "###", "###", "###", "###", "###", "###", "...", "..."}));
    EXPECT_EQ(rowsOf(*picture, Rect(248, 16, 255, 17)), ".#####.\n");

    auto few = whitePicture(256, 64);
    DisplayList five = makeList(5, 0, 0, 0);
    MonoScreen::drawList(m_drawer, *few, five);
    EXPECT_EQ(rowsOf(*few, Rect(248, 14, 256, 64)).find('#'), std::string::npos) << "no scroll bar for five";
}

TEST_F(MonoCells, TheCurrentEntryIsABandAndTheCursorDotted) {
    auto picture = whitePicture(256, 64);
    // Entry 1 is current and the cursor is on entry 2, so both marks show at once. Rows start at y
    // 14 + 10 x index and are 9 pixels high, which puts the third at 34 to 42 and nothing from 43
    // on.
    DisplayList list = makeList(3, 1, 2, 0);
    MonoScreen::drawList(m_drawer, *picture, list);
    EXPECT_EQ(pixelAt(*picture, 0, 24), kScreenBlack) << "row 1 (24..32) filled";
    EXPECT_EQ(pixelAt(*picture, 246, 32), kScreenBlack);
    EXPECT_EQ(rowsOf(*picture, Rect(0, 34, 6, 35)), ".#.#.#\n") << "row 2 dotted";
    EXPECT_EQ(rowsOf(*picture, Rect(0, 43, 256, 64)).find('#'), std::string::npos) << "no rows past the entries";
}

TEST_F(MonoCells, MonitorValuesAreJoinedByDashes) {
    auto picture = whitePicture(256, 12, kScreenBlack);
    MonoScreen::drawMonitorValues(*picture, m_drawer.font(1), Rect(8, 0, 247, 11), 64,
                                  "event:", {"CH. 1", "CC", "74", "100"});
    // The reference starts black like the tested picture, so anything drawn or cleared outside the
    // rectangle makes the two differ. fillRect takes a width: 8 + 239 = 247.
    auto reference = whitePicture(256, 12, kScreenBlack);
    reference->fillRect(8, 0, 239, 11, kScreenWhite);
    const UIA::Font& font = m_drawer.font(1);
    const auto text = [&](int32_t l, int32_t r, const char* what, int32_t flags) {
        drawTextClipped(*reference, font, Rect(l, 0, r, 11), what, kScreenBlack, flags);
    };
    // The label takes the 64 pixels passed in, then come fields of 30, 52, 21 and 21 with 8 for
    // each dash between them: 8 + 64 + 30 + 8 + 52 + 8 + 21 + 8 + 21 = 220.
    text(8, 72, "event:", kTextLeft);
    text(72, 102, "CH. 1", kTextLeft);
    text(102, 110, "-", kTextCentred);
    text(110, 162, "CC", kTextCentred);
    text(162, 170, "-", kTextCentred);
    text(170, 191, "74", kTextCentred);
    text(191, 199, "-", kTextCentred);
    text(199, 220, "100", kTextCentred);
    EXPECT_TRUE(samePixels(*picture, *reference)) << rowsOf(*picture, Rect(0, 0, 256, 12));
}

TEST_F(MonoCells, QuillListLeavesRoomForItsScrollBar) {
    auto picture = whitePicture(128, 64);
    DisplayList five = makeList(5, 0, 0, 0);
    QuillScreen::drawList(m_drawer, *picture, five);
    EXPECT_EQ(pixelAt(*picture, 127, 14), kScreenBlack) << "a current row as wide as the screen";
    auto scrolled = whitePicture(128, 64);
    DisplayList six = makeList(6, 0, 0, 0);
    QuillScreen::drawList(m_drawer, *scrolled, six);
    // A sixth entry brings the scroll bar, so the current row now ends at x 119, and x 120 stays
    // white between them.
    EXPECT_EQ(pixelAt(*scrolled, 119, 14), kScreenBlack);
    EXPECT_EQ(pixelAt(*scrolled, 120, 16), kScreenWhite);
    // The thumb: F = 0, E = 5 of 6 over 45 rows: from 15 to 15 + rint(37.5) = 53.
    EXPECT_EQ(rowsOf(*scrolled, Rect(123, 14, 126, 16)), rows({"...", "###"}));
    // 37.5 lies halfway and rint takes the even 38, so row 52 is the last black one; rounding down
    // would end the thumb a row earlier.
    EXPECT_EQ(rowsOf(*scrolled, Rect(123, 52, 126, 54)), rows({"###", "..."}));
}

} // namespace
} // namespace OV::QHL2
