/*
 * Draws parts of the screens, or whole pages, into in-memory pictures and checks chosen pixels for
 * colour and position. Each test starts from a new sample state, changes the model where needed,
 * and gives a display drawer a pointer to it; the drawer's font mutex is held while anything is
 * drawn or a font is used. Where single pixels are not enough, the expected picture is drawn
 * beside it with the same basic drawing calls and compared pixel by pixel. The last test goes one
 * step further and counts what sendChanges uploads to a recording display.
 */
#include "OV/QHL2/DirixScreen.h"
#include "ScreenPageFixtures.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace OV::QHL2 {

struct DirixPadCase {
    // Also becomes the end of the test's name, so it must be unique and made only of letters,
    // digits and underscores.
    const char* name;
    // The first three values are what the test puts into the model, the on colour among them; fill
    // and text are the colours it then expects.
    uint32_t flags;
    uint32_t lit;
    uint32_t on;
    uint32_t fill;
    uint32_t text;
};

// Has to stay in the namespace of the type, outside the unnamed one, because GoogleTest finds it
// by argument-dependent lookup. It makes a failure show the case's name instead of the bytes of
// the struct.
void PrintTo(const DirixPadCase& c, std::ostream* out) {
    *out << c.name;
}

namespace {

using namespace ScreenTesting;
using Spindra::DirixScreen;
using Spindra::DirixScreenModel;
using Thread = ScreenPages::DirixFixtureThread;

// The colours of the pixels of a rectangle.
std::set<uint32_t> coloursIn(const UIA::Picture& picture, const Rect& rect) {
    std::set<uint32_t> colours;
    // The right and lower edges are not part of the rectangle, so Rect(3, 116, 118, 152) covers
    // columns 3 to 117 and rows 116 to 151.
    for (int32_t y = rect.y0; y < rect.y1; ++y)
        for (int32_t x = rect.x0; x < rect.x1; ++x)
            colours.insert(pixelAt(picture, x, y));
    return colours;
}

class DirixScreens : public ::testing::Test {
protected:
    // DirixPads inherits this and counts as a suite of its own, so the resources are registered
    // once for each suite and registering them again in one process has to be harmless.
    static void SetUpTestSuite() { registerResources(); }
    void SetUp() override { ScreenPages::fillDirixSample(*m_state); }

    // GoogleTest builds a new fixture for each test, so changes to the model never reach the next
    // one.
    std::unique_ptr<ScreenPages::FixtureState> m_state = std::make_unique<ScreenPages::FixtureState>();
    Thread& thread() { return m_state->dj; }
    DirixScreenModel& model() { return m_state->dj.model; }
};

class DirixPads : public DirixScreens, public ::testing::WithParamInterface<DirixPadCase> {};

TEST_P(DirixPads, FillAndTextColourFollowFlagLitAndBrightness) {
    const DirixPadCase& c = GetParam();
    model().pads[0].flags = c.flags;
    model().pads[0].lit = c.lit;
    model().padColours[0] = c.on;
    // Entry 16 is the off colour of pad 0, 16 places behind its on colour. It is the fill expected
    // in the cases where the pad is unlit or not shown.
    model().padColours[16] = 0xFF203040;
    Spindra::DirixD2::DisplayDrawer<Thread> drawer(&thread());
    // Held to the end of the test, since the expected picture below uses the drawer's font as
    // well.
    std::lock_guard<std::mutex> fonts(drawer.fontMutex());
    drawer.drawPadRow(drawer.screen(0), Rect(0, 116, 480, 152), 0);
    // A point near the cell's corner, away from the label, gives the plain fill before the text is
    // compared.
    EXPECT_EQ(pixelAt(drawer.screen(0), 5, 118), c.fill);
    UIA::Picture expected;
    expected.setSize(480, 272);
    expected.fill(DirixScreen::kBlack);
    DirixScreen::drawValueCell(expected, Rect(3, 116, 118, 152), c.fill, 0);
    // The text rectangle lies one row lower than the cell, 117 to 153 against 116 to 152. "Cue 1"
    // is the label of pad 0 in the sample state, so a change of the sample must be followed here.
    DirixScreen::drawFittedText(expected, drawer.font(0), Rect(3, 117, 118, 153), "Cue 1", c.text, 0);
    // Comparing the sets of colours first gives a short message when a colour is wrong; the loop
    // below then finds wrong positions and stops at the first of the 4140 pixels that differs.
    EXPECT_EQ(coloursIn(drawer.screen(0), Rect(3, 116, 118, 152)), coloursIn(expected, Rect(3, 116, 118, 152)));
    for (int32_t y = 116; y < 152; ++y)
        for (int32_t x = 3; x < 118; ++x)
            ASSERT_EQ(pixelAt(drawer.screen(0), x, y), pixelAt(expected, x, y)) << x << ", " << y;
}

// On a shown, lit pad the text is dark over a bright on colour and white over a dark one:
// 0xFF000100 already counts as bright, 0xFF000001 does not. A pad that is not shown turns this
// round, with white text for a bright on colour and dark text for black, over the off colour.
// Shown but unlit, the text takes the on colour itself.
INSTANTIATE_TEST_SUITE_P(
    Pads, DirixPads,
    ::testing::Values(DirixPadCase{"shown_lit_red_dark_text", 1, 1, 0xFFFF0000, 0xFFFF0000, 0xFF101010},
                      DirixPadCase{"shown_lit_black_white_text", 1, 1, 0xFF000000, 0xFF000000, 0xFFFFFFFF},
                      DirixPadCase{"shown_unlit_off_colour_text_in_on_colour", 1, 0, 0xFF00FF00, 0xFF203040,
                                   0xFF00FF00},
                      DirixPadCase{"not_shown_bright_white_text", 0, 1, 0xFF00FF00, 0xFF203040, 0xFFFFFFFF},
                      DirixPadCase{"not_shown_black_dark_text", 0, 1, 0xFF000000, 0xFF203040, 0xFF101010},
                      DirixPadCase{"green_1_counts_as_bright", 1, 1, 0xFF000100, 0xFF000100, 0xFF101010},
                      DirixPadCase{"blue_1_stays_dark", 1, 1, 0xFF000001, 0xFF000001, 0xFFFFFFFF}),
    [](const ::testing::TestParamInfo<DirixPadCase>& info) { return std::string(info.param.name); });

// The white columns of the knob bar's value row.
std::string whiteColumns(const UIA::Picture& picture, int32_t y, int32_t from, int32_t to) {
    // One character for each column from the first up to, but not including, the last: W for
    // white, = for the bar's fill and a dot for anything else. The position in the string is
    // therefore the distance from the left end.
    std::string columns;
    for (int32_t x = from; x < to; ++x)
        columns += pixelAt(picture, x, y) == DirixScreen::kWhite     ? 'W'
                   : pixelAt(picture, x, y) == DirixScreen::kBarFill ? '='
                                                                     : '.';
    return columns;
}

TEST_F(DirixScreens, BipolarKnobShowsTheCentreMarkAtHalfAndFillsToTheEndAtOne) {
    Spindra::DirixD2::DisplayDrawer<Thread> drawer(&thread());
    UIA::Picture& picture = drawer.screen(0);
    std::lock_guard<std::mutex> fonts(drawer.fontMutex());
    const Rect element(8, 246, 110, 272);
    // Gives left 9, centre 60 and row 265; the bar is 102 columns wide, so it ends at column 110.
    const int32_t left = 9, centre = left + 51, y = 246 + 17 + 2;

    drawer.drawKnobValue(picture, element, "", true, 0.5f, 0);
    const std::string half = whiteColumns(picture, y, left, left + 102);
    // The mark is two columns wide and sits at 50 and 51 of the string, which are x 59 and 60 on
    // the screen.
    EXPECT_EQ(half, std::string(50, '.') + "WW" + std::string(50, '.'));

    // Drawn over the earlier value without clearing, so the old mark has to be painted out: column
    // 50 was white and must now read as a dot.
    drawer.drawKnobValue(picture, element, "", true, 1.0f, 0);
    const std::string full = whiteColumns(picture, y, left, left + 102);
    EXPECT_EQ(full.substr(0, 51), std::string(51, '.'));
    EXPECT_EQ(full.substr(51, 50), std::string(50, '='));
    EXPECT_EQ(full[101], 'W') << "the white end at c + d - 1; c + d lies just past the bar";
    EXPECT_EQ(pixelAt(picture, centre + 51, y), DirixScreen::kWhite);
}

TEST_F(DirixScreens, FaderCapCentreLineOnTheScaleTopAtOneAndFortyThreeBelowAtZero) {
    Spindra::DirixS8::DisplayDrawer<Thread> drawer(&thread());
    UIA::Picture& picture = drawer.screen(0);
    std::lock_guard<std::mutex> fonts(drawer.fontMutex());
    const Rect field(121, 55, 238, 113);
    // The scale of 43 rows is centred in the 58 rows of the field: 55 + 7 + 1 = 63, with 15 / 2
    // rounded down. At value 0 the line is therefore expected at row 106.
    const int32_t scaleTop = 55 + (58 - 43) / 2 + 1;
    const int32_t capX = 121 + (117 - 96) / 2 + 63;
    for (const auto& [value, row] : {std::pair{1.0f, scaleTop}, {0.0f, scaleTop + 43}}) {
        drawer.drawFaderField(picture, field, "Fader", value, 1);
        EXPECT_EQ(pixelAt(picture, capX + 10, row), DirixScreen::kFaderCapOutline) << value;
        // The cap reaches four rows to either side of its centre line, so at value 1 its outline
        // lies at rows 59 and 67, with the dark fill between.
        EXPECT_EQ(pixelAt(picture, capX + 10, row - 4), DirixScreen::kFaderCapOutline) << value << " cap top";
        EXPECT_EQ(pixelAt(picture, capX + 10, row + 4), DirixScreen::kFaderCapOutline) << value << " cap bottom";
        EXPECT_EQ(pixelAt(picture, capX + 10, row - 2), DirixScreen::kDarkFill) << value;
    }
}

TEST_F(DirixScreens, TouchLevelsAndTheirSegments) {
    Spindra::DirixD2::DisplayDrawer<Thread> drawer(&thread());
    UIA::Picture& picture = drawer.screen(0);
    std::lock_guard<std::mutex> fonts(drawer.fontMutex());
    // Looks at one column in each of the three segments, so "##." means that the first two are
    // lit.
    const auto segments = [&] {
        std::string lit;
        for (const int32_t x : {10, 45, 80})
            lit += pixelAt(picture, x, 262) == DirixScreen::kBarFill ? '#' : '.';
        return lit;
    };
    // Compares only rows 231 to 259 and columns 8 to 69, which leaves out the segments at row 262
    // and the marker near column 90; the expected picture has neither.
    const auto label = [&](const char* text) {
        UIA::Picture expected;
        expected.setSize(480, 272);
        expected.fill(DirixScreen::kBlack);
        drawer.drawFittedText(expected, drawer.font(1), Rect(8, 231, 112, 269), text, DirixScreen::kWhite,
                              kTextLeft | UIA::kAlignTop);
        for (int32_t y = 231; y < 260; ++y)
            for (int32_t x = 8; x < 70; ++x)
                if (pixelAt(expected, x, y) != pixelAt(picture, x, y))
                    return false;
        return true;
    };
    // The steps lie between 0.2 and 0.3 and between 0.3 and 0.75, and a sensitivity above 1 still
    // reads HIGH with no more than three segments.
    for (const auto& [sensitivity, text, lit] :
         {std::tuple{0.2f, "LOW", "#.."}, {0.3f, "MED", "##."}, {0.75f, "HIGH", "###"}, {1.5f, "HIGH", "###"}}) {
        // Cleared before each level, because the label is compared with text on plain black and an
        // earlier, longer word would show through.
        picture.fill(DirixScreen::kBlack);
        drawer.drawTouchLabel(picture, Rect(9, 230, 113, 268), sensitivity, false);
        EXPECT_EQ(segments(), lit) << sensitivity;
        EXPECT_TRUE(label(text)) << sensitivity << " reads " << text;
    }
    drawer.drawTouchLabel(picture, Rect(9, 230, 113, 268), 0.3f, true);
    EXPECT_EQ(pixelAt(picture, 90, 235), DirixScreen::kWhite) << "an active touch group lights the marker";
}

TEST_F(DirixScreens, PageNameBarCutsALongNameAndGreysTheArrowWithoutAPage) {
    Spindra::DirixD2::DisplayDrawer<Thread> drawer(&thread());
    drawer.previousPageExists = false;
    drawer.nextPageExists = true;
    UIA::Picture& picture = drawer.screen(0);
    std::lock_guard<std::mutex> fonts(drawer.fontMutex());
    const std::string name(120, 'W');
    drawer.drawPageNameBar(picture, Rect(3, 203, 477, 231), name, DirixScreen::kWhite);
    EXPECT_EQ(pixelAt(picture, 13, 213), DirixScreen::kInactiveArrow) << "the first page's left arrow";
    EXPECT_EQ(pixelAt(picture, 466, 213), DirixScreen::kWhite) << "a next page";
    // The cut is worked out for 438 pixels, 36 fewer than the width of the bar, and must end in a
    // dot to show that something is missing.
    const std::string fitted = fitScreenText(drawer.font(0), name, 456 - 18);
    EXPECT_TRUE(fitted.ends_with(".")) << fitted;
    EXPECT_LE(drawer.font(0).textWidth(fitted), 456 - 18);
}

TEST_F(DirixScreens, ScreenOneShowsEntriesEightToFifteen) {
    // The two halves differ in everything checked below: buttons 8 to 15 are lit and their pads
    // green, while the first eight are unlit with red pads. A screen reading the wrong half shows
    // the wrong colour at once.
    for (size_t i = 0; i < 16; ++i) {
        model().buttons[i].flags = 1;
        model().buttons[i].lit = i >= 8 ? 1 : 0;
        model().pads[i].flags = 1;
        model().pads[i].lit = 1;
        model().padColours[i] = i >= 8 ? 0xFF00FF00 : 0xFFFF0000;
    }
    Spindra::DirixS5::DisplayDrawer<Thread> drawer(&thread());
    std::lock_guard<std::mutex> fonts(drawer.fontMutex());
    drawer.drawPage(0);
    drawer.drawPage(1);
    EXPECT_EQ(pixelAt(drawer.screen(0), 60, 5), DirixScreen::kDarkFill);
    EXPECT_EQ(pixelAt(drawer.screen(1), 60, 5), DirixScreen::kWhite) << "button 8";
    EXPECT_EQ(pixelAt(drawer.screen(0), 60, 118), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(drawer.screen(1), 60, 118), 0xFF00FF00u) << "pad 8";
}

TEST_F(DirixScreens, OnlyScreenZeroOfTheSettingsPageGetsResetUndoAndTouch) {
    model().screenType = DirixScreenModel::kSettingsPage;
    Spindra::DirixS8::DisplayDrawer<Thread> drawer(&thread());
    // Both flags belong to the drawer and hold for both screens, so only the screen number can
    // keep these parts off screen 1.
    drawer.settingsShowsTouch = true;
    drawer.undoAvailable = true;
    std::lock_guard<std::mutex> fonts(drawer.fontMutex());
    drawer.drawPage(0);
    drawer.drawPage(1);
    EXPECT_EQ(pixelAt(drawer.screen(0), 246, 81), DirixScreen::kWhite) << "Undo active at y 81";
    EXPECT_EQ(pixelAt(drawer.screen(0), 104, 81), DirixScreen::kBarBackground) << "Reset inactive";
    EXPECT_EQ(pixelAt(drawer.screen(0), 5, 200), DirixScreen::kDarkFill) << "touch area filled";
    // The same point as for Undo on screen 0, with Undo still available.
    EXPECT_NE(pixelAt(drawer.screen(1), 246, 81), DirixScreen::kWhite);
    EXPECT_EQ(pixelAt(drawer.screen(1), 120, 230), DirixScreen::kSeparator) << "the colour editor stays";
}

TEST_F(DirixScreens, ARedrawOfTheSamePageSendsNothing) {
    Spindra::DirixS8::DisplayDrawer<Thread> drawer(&thread());
    RecordingDisplay display;
    // Both pages are drawn again for each frame. The inner block gives the font mutex back before
    // sendChanges runs, so sending does not hold it.
    const auto frame = [&](bool full) {
        {
            std::lock_guard<std::mutex> fonts(drawer.fontMutex());
            drawer.drawPage(0);
            drawer.drawPage(1);
        }
        drawer.sendChanges(&display, full);
    };
    frame(true);
    // A full frame uploads each screen once. The count then has to stay at 2 after the same pages
    // are drawn again, and rise by exactly one when a single knob changes.
    ASSERT_EQ(display.uploads.size(), 2u);
    frame(false);
    EXPECT_EQ(display.uploads.size(), 2u);
    model().knobs[5].value = 0.1f; // screen 1
    frame(false);
    ASSERT_EQ(display.uploads.size(), 3u);
    EXPECT_EQ(display.uploads[2].screen, 1u);
    // A changed part comes with a rectangle, which has to be there before its top edge is read.
    // That edge must not lie above row 244, so the upload keeps to the knob area at the bottom of
    // the screen.
    ASSERT_TRUE(display.uploads[2].rect.has_value());
    EXPECT_GE(display.uploads[2].rect->y0, 244);
}

} // namespace
} // namespace OV::QHL2
