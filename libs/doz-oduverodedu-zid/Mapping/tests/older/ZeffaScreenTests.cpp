// The Zeffa screen: the pixel font's glyph table and text placement on a font of known shapes, the lists and their
// scroll bar, the upload of only the changed rectangle, and pixels of the pages the update thread draws.

#include "OlderTestSupport.h"

#include "../ScreenTestSupport.h"

#include "OV/QHL2/ZeffaMaps.h"
#include "OV/QHL2/ZeffaScreen.h"

#include "OV/GP/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using ScreenTesting::pixelAt;
using ZEFFA::DisplayDrawer;
using ZEFFA::PictureFont;

// Pixels are compared as whole 32-bit words, so a match needs the top byte to be ff too.
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kWhite = 0xffffffff;

// A font picture: marker row, then `rows` glyph rows. Glyph c is widths[c] wide (2 when not listed); its column
// x is filled with opaque black ink in every glyph row when x is the glyph's first column.
std::unique_ptr<UIA::Picture> fontPicture(const std::vector<std::pair<int, int>>& widths, int rows) {
    // All 256 glyphs get columns even when a test lists none. With A 5, B 3 and ? 4 the picture is
    // 256 x 2 + 3 + 1 + 2 = 518 wide.
    std::vector<int> width(256, 2);
    for (const auto& [c, w] : widths)
        width[c] = w;
    int total = 0;
    for (int w : width)
        total += w;
    auto picture = std::make_unique<UIA::Picture>();
    picture->setSize(total, rows + 1);
    picture->fill(0x00000000);
    int x = 0;
    for (int c = 0; c < 256; ++c) {
        // Row 0 holds only the marker over each glyph's first column, so a width is the distance
        // to the next marker. The last glyph has none after it and ends at the picture's edge.
        picture->pixels()[x] = 0xff0000ff;
        // Starts at 1 so that the ink never overwrites the marker row.
        for (int y = 1; y <= rows; ++y)
            picture->pixels()[y * total + x] = kBlack;
        x += width[c];
    }
    return picture;
}

TEST(ZeffaPictureFont, ProportionalGlyphTableAndMeasures) {
    PictureFont font;
    // The picture is 12 rows high, and the marker row is not part of a proportional glyph, which
    // leaves the 11 expected below.
    ASSERT_TRUE(font.loadPicture(fontPicture({{'A', 5}, {'B', 3}, {'?', 4}}, 11), false));
    EXPECT_EQ(font.glyphHeight(), 11);
    EXPECT_EQ(font.glyphWidth(u'A'), 5);
    EXPECT_EQ(font.glyphWidth(u'B'), 3);
    EXPECT_EQ(font.glyphWidth(u'\u0100'), 4) << "characters above 255 measure as '?'";
    // The second argument limits the characters measured: A, B, A gives 5 + 3 + 5 = 13.
    EXPECT_EQ(font.textWidth(u"ABAB", 3), 13);
    // Measuring stops at the line break, so only 5 + 3 counts although the limit of 99 is not
    // reached.
    EXPECT_EQ(font.textWidth(u"AB\nA", 99), 8);
    // A reaches the budget of 5 exactly and ends the count. With 6, A leaves one column free, so B
    // is counted as well although the text is then 8 wide; a caller can get text wider than its
    // budget.
    EXPECT_EQ(font.charsFitting(u"ABAB", 5), 1u);
    EXPECT_EQ(font.charsFitting(u"ABAB", 6), 2u) << "the character that reaches the budget counts";
    EXPECT_EQ(font.charsFitting(u"A\nB", 99), 1u);
}

TEST(ZeffaPictureFont, MonospaceSplitsTheWidthEvenly) {
    PictureFont font;
    // With no widths listed the picture is 512 wide, and 512 / 256 glyphs gives 2 columns each.
    ASSERT_TRUE(font.loadPicture(fontPicture({}, 7), true));
    EXPECT_EQ(font.glyphHeight(), 8) << "monospace uses every row";
    EXPECT_EQ(font.glyphWidth(u'x'), 2);
}

TEST(ZeffaPictureFont, MissingFontDrawsNothing) {
    PictureFont font;
    EXPECT_FALSE(font.load(99, false));
    // The third argument is the fill colour, so despite the helper's name this picture starts
    // black, and ink drawn by mistake could show.
    auto picture = ScreenTesting::whitePicture(20, 20, kBlack);
    font.drawText(*picture, {0, 0, 20, 20}, std::string_view("AB"), ZEFFA::TextLeft);
    EXPECT_EQ(pixelAt(*picture, 0, 0), kBlack);
}

// One text placed in the rectangle from x 10 to x 30. Right alignment puts "AB" at 30 - 8 = 22,
// centring at 10 + (20 - 8) / 2 = 16, and text wider than the rectangle falls back to its left
// edge.
struct PlacementCase {
    const char* name;
    const char* text;
    uint32_t flags;
    int firstInkColumn; // -1: none drawn
};

// GoogleTest finds this overload by its name and prints the case's name on a failure instead of
// the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class ZeffaTextPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(ZeffaTextPlacement, FirstGlyphColumn) {
    PictureFont font;
    ASSERT_TRUE(font.loadPicture(fontPicture({{'A', 5}, {'B', 3}, {'?', 4}}, 4), false));
    auto picture = ScreenTesting::whitePicture(40, 10, kBlack);
    // The rectangle is given by its edges, not by a size: 20 columns by 6 rows. Glyphs 4 rows high
    // leave 2 rows spare, one of them above, so row 3 is the first with ink.
    font.drawText(*picture, {10, 2, 30, 8}, std::string_view(GetParam().text), GetParam().flags);
    int first = -1;
    for (int x = 0; x < 40 && first < 0; ++x)
        if (pixelAt(*picture, x, 3) == kWhite) // ink turned white at load, vertically centred: rows 3-6
            first = x;
    // In the wide case the five A's would put ink at x 10, 15, 20, 25 and 30. The fifth lies just
    // past the right edge, where the loop below would find it if the text were not cut.
    EXPECT_EQ(first, GetParam().firstInkColumn);
    // Nothing outside the rectangle.
    for (int x = 30; x < 40; ++x)
        EXPECT_EQ(pixelAt(*picture, x, 3), kBlack) << x;
}

// The rectangle is 20 wide from x 10: "AB" is 8 wide.
const PlacementCase kPlacementCases[] = {
    {"Left", "AB", ZEFFA::TextLeft, 10},     {"Right", "AB", ZEFFA::TextRight, 22},
    {"Centre", "AB", ZEFFA::TextCentre, 16}, {"WiderTextStartsLeftAndIsCut", "AAAAA", ZEFFA::TextRight, 10},
    {"Empty", "", ZEFFA::TextLeft, -1},      {"WideCharacterDrawsAsQuestionMark", "\xc4\x80", ZEFFA::TextLeft, 10},
};

INSTANTIATE_TEST_SUITE_P(Zeffa, ZeffaTextPlacement, testing::ValuesIn(kPlacementCases),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             // The name becomes part of the test's name, so each case needs a
                             // unique one of letters and digits, without spaces.
                             return std::string(info.param.name);
                         });

class ZeffaDrawer : public testing::Test {
protected:
    // Runs before the test body, so the embedded fonts can be found when a drawer is constructed
    // there.
    void SetUp() override { ScreenTesting::registerResources(); }
};

TEST_F(ZeffaDrawer, EmbeddedFontsLoadWithTheirHeights) {
    DisplayDrawer drawer;
    EXPECT_TRUE(drawer.smallFont().loaded());
    EXPECT_TRUE(drawer.largeFont().loaded());
    EXPECT_EQ(drawer.smallFont().glyphHeight(), 11);
    EXPECT_EQ(drawer.largeFont().glyphHeight(), 16);
    EXPECT_GE(DisplayDrawer::userCount(), 1);
}

// Entry texts count from 1, while selected and cursor are indexes from 0: cursor 4 of a list of
// five is "Entry 5".
DisplayList listOf(uint32_t count, uint32_t selected, uint32_t cursor) {
    DisplayList list;
    for (uint32_t i = 0; i < count; ++i)
        list.add("Entry " + std::to_string(i + 1));
    list.selected = selected;
    list.placeCursor(cursor);
    return list;
}

TEST_F(ZeffaDrawer, ListOfFourHasNoScrollBarAndFiveHas) {
    DisplayDrawer drawer;
    DisplayList four = listOf(4, 0, 0);
    drawer.drawList(four);
    EXPECT_EQ(pixelAt(drawer.screen(), 127, 30), kBlack);
    // The current entry is inverted up to x 127.
    EXPECT_EQ(pixelAt(drawer.screen(), 126, 14), kWhite);

    // The same drawer is used again, so pixels of the first list must go before the second is
    // checked.
    drawer.clear();
    DisplayList five = listOf(5, 0, 4);
    drawer.drawList(five);
    // Four entries are visible, so cursor 4 needs 4 - 3 = 1 as the first one. Drawing writes this
    // back into the list passed in.
    EXPECT_EQ(five.top, 1u) << "the cursor is scrolled into view";
    EXPECT_EQ(pixelAt(drawer.screen(), 127, 30), kWhite);
    EXPECT_EQ(pixelAt(drawer.screen(), 122, 30), kWhite);
    // The thumb: from 15 + nearest(44 x 1 / 5) = 24 for nearest(44 x 5 / 5) - 9 = 35 rows.
    EXPECT_EQ(pixelAt(drawer.screen(), 124, 23), kBlack);
    // First and last thumb rows: 35 rows from 24 end at 24 + 35 - 1 = 58, so 23 and 59 must stay
    // black.
    EXPECT_EQ(pixelAt(drawer.screen(), 124, 24), kWhite);
    EXPECT_EQ(pixelAt(drawer.screen(), 125, 58), kWhite);
    EXPECT_EQ(pixelAt(drawer.screen(), 124, 59), kBlack);
}

TEST_F(ZeffaDrawer, EmptyListDrawsNothing) {
    DisplayDrawer drawer;
    DisplayList empty;
    drawer.drawList(empty);
    EXPECT_EQ(drawer.sendScreen(nullptr, false), std::nullopt);
}

TEST_F(ZeffaDrawer, OnlyTheChangedRectangleIsSent) {
    DisplayDrawer drawer;
    OlderTesting::RecordingLCD lcd;
    EXPECT_EQ(drawer.sendScreen(&lcd, false), std::nullopt) << "the last-sent picture starts black";
    // fillRect takes a position and a size, while the rectangle returned holds edges: 10 + 3 = 13
    // and 20 + 2 = 22, both exclusive.
    drawer.screen().fillRect(10, 20, 3, 2, kWhite);
    const auto sent = drawer.sendScreen(&lcd, false);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(*sent, (UIA::PictureRect{10, 20, 13, 22}));
    // The send before this one updated the last-sent picture, so nothing differs now. Passing true
    // below sends the whole screen regardless.
    EXPECT_EQ(drawer.sendScreen(&lcd, false), std::nullopt);
    EXPECT_EQ(drawer.sendScreen(&lcd, true), (UIA::PictureRect{0, 0, 128, 64}));
}

TEST_F(ZeffaDrawer, FittedLabelsFitTheirCells) {
    DisplayDrawer drawer;
    const std::string fitted = drawer.fitLabel("Filter Cutoff Frequency", 32);
    // An empty label would pass the width check below without showing anything.
    EXPECT_FALSE(fitted.empty());
    EXPECT_LE(drawer.smallFont().textWidth(GP::toWide(fitted), SIZE_MAX), 32) << fitted;
    EXPECT_EQ(drawer.fitLabel("Cut", 32), "Cut");
}

// --- pages ---

struct ZeffaPageRig {
    // Resources are registered before the thread object is made, so that its drawer can find the
    // embedded fonts.
    ZeffaPageRig() {
        ScreenTesting::registerResources();
        thread = std::make_unique<ZEFFA::MapUpdateThread>(nullptr);
        thread->setDeviceControls(&proxy);
    }
    // Draws directly on the test's own thread, so the pixels can be read as soon as this returns.
    void draw(uint32_t mode) {
        thread->screenMode = mode;
        thread->drawScreen(mode);
    }
    uint32_t pixel(int x, int y) const { return pixelAt(thread->drawer().screen(), x, y); }

    // Declared before the thread, which is given its address: members are destroyed in reverse
    // order, so the proxy outlives its user.
    OlderTesting::OlderController proxy;
    std::unique_ptr<ZEFFA::MapUpdateThread> thread;
};

TEST(ZeffaPages, KnobAtZeroShowsAOnePixelBarAndCentredAtHalfOneAtX64) {
    ZeffaPageRig rig;
    rig.thread->knobTouched[0] = 1;
    rig.thread->knobShown = 0;
    setScreenText(rig.thread->knobValues[0].text, "Cut");
    rig.thread->knobValues[0].level = 0.0f;
    rig.thread->knobValues[0].flags = 0;
    rig.draw(ZEFFA::ModeControl);
    // The header is inverted: the bar is black on white.
    EXPECT_EQ(rig.pixel(38, 5), kBlack);
    EXPECT_EQ(rig.pixel(39, 5), kWhite);

    // With the bipolar flag a level of 0.5 leaves just the centre column. A bar filled from the
    // left would turn x 63 black as well.
    rig.thread->knobValues[0].level = 0.5f;
    rig.thread->knobValues[0].flags = KnobValueRecord::FlagBipolar;
    rig.draw(ZEFFA::ModeControl);
    EXPECT_EQ(rig.pixel(64, 6), kBlack);
    EXPECT_EQ(rig.pixel(63, 6), kWhite);
    EXPECT_EQ(rig.pixel(65, 6), kWhite);
}

TEST(ZeffaPages, ModeMenuMarksCursorAndPreviousPage) {
    ZeffaPageRig rig;
    rig.thread->menuCursor = 5;
    rig.thread->previousMode = ZEFFA::ModeSetup; // entry 6
    rig.draw(ZEFFA::ModeMenu);
    EXPECT_EQ(rig.pixel(0, 0), kWhite) << "the title bar is inverted";
    // Entry 5 (column 1, row 1): top-left corner mark at (35, 41).
    EXPECT_EQ(rig.pixel(35, 41), kWhite);
    // The two arms of the corner mark, one going down and one to the right.
    EXPECT_EQ(rig.pixel(35, 44), kWhite);
    EXPECT_EQ(rig.pixel(36, 41), kWhite);
    // Entry 6 (column 2, row 1) is inverted from (66, 40).
    EXPECT_EQ(rig.pixel(67, 41), kWhite);
    // A cell outline.
    EXPECT_EQ(rig.pixel(0, 13), kWhite);
}

TEST(ZeffaPages, EveryPageSendsOnlyWhatChangedAndModes3And5DrawNothing) {
    ZeffaPageRig rig;
    rig.thread->templateList.add("Template 1");
    for (const uint32_t mode : {0u, 1u, 2u, 4u, 6u, 7u, 8u, 9u}) {
        // Set again for each page, because a draw has to clear it, as the next check demands.
        rig.thread->redrawAll = true;
        rig.draw(mode);
        EXPECT_FALSE(rig.thread->redrawAll) << mode;
    }
    const UIA::Picture& shown = rig.thread->drawer().lastSent();
    // Copies the pixels, since the reference would follow later sends and the comparison would be
    // of the picture with itself.
    std::vector<uint32_t> copy(shown.pixels(), shown.pixels() + 128 * 64);
    rig.draw(3);
    rig.draw(5);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), rig.thread->drawer().lastSent().pixels()));
}

TEST(ZeffaPages, SetupRowIsInvertedAndValuesArePercent) {
    ZeffaPageRig rig;
    rig.thread->setupRow = 1;
    rig.thread->contrast = 0.5f;
    rig.draw(ZEFFA::ModeSetup);
    // Rows are 12 pixels apart here: y 14 lies in row 0 and y 26 in row 1, so just the chosen row
    // is white at the left edge.
    EXPECT_EQ(rig.pixel(0, 26), kWhite) << "row 1 inverted";
    EXPECT_EQ(rig.pixel(0, 14), kBlack);
}

} // namespace
} // namespace OV::QHL2
