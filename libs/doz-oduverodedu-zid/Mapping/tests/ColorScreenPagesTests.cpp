/*
 * Checks what the colour screen pages draw and what they send to the display. The first fixture
 * draws into a drawer with a recording display, so a test can count uploads and compare the
 * drawer's pictures with ones it builds from the ColorScreen helpers. The second attaches a model
 * controller and reads the messages that drawScreen causes, decodes them and compares the result
 * with the drawer's pictures. In both, state is changed first, then drawScreen runs, then pictures
 * or uploads are examined. Uploads and messages accumulate over draws, so counts are totals unless
 * a test clears the list.
 */
#include "OV/GP/FileStream.h"
#include "OV/QHL2/ColorScreenPages.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/TestSupport/ColourScreenFrames.h"
#include "OV/TestSupport/InterfacesTestSupport.h"
#include "ScreenPageFixtures.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace OV::QHL2 {

// One knob record with the cell it should lead to. In the table below kind 0 is the number or an
// empty cell, 1 the vertical bar, 2 the plain bar and 3 the bar filled from its centre.
struct KnobCase {
    const char* name;
    int32_t flags;
    int32_t value;
    float level;
    bool bars;
    int32_t kind; // the knob cell the page draws
    const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of KnobCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const KnobCase& c, std::ostream* out) {
    *out << c.name;
}

struct PadCase {
    const char* name;
    uint32_t colour;
    bool lit;
    uint32_t cell;       // the cell's colour, 0 for none
    uint32_t textColour; // the name's
    const char* text;
};

void PrintTo(const PadCase& c, std::ostream* out) {
    *out << c.name;
}

namespace {

using namespace ScreenTesting;
using ScreenPages::FixtureState;

// The pixels of a rectangle of two pictures are the same.
bool sameRegion(const UIA::Picture& a, const UIA::Picture& b, const Rect& rect) {
    // The far edges are exclusive, so Rect(0, 212, 126, 272) covers columns 0 to 125 and rows 212
    // to 271. An empty rectangle counts as equal.
    for (int32_t y = rect.y0; y < rect.y1; ++y)
        for (int32_t x = rect.x0; x < rect.x1; ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y))
                return false;
    return true;
}

class ColorPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerResources(); }
    void SetUp() override {
        ScreenPages::fillSampleState(*m_state);
        // The search result is dereferenced directly, so pageCases() must keep at least one
        // BrakkaMK3 case. Its setUp goes on top of the sample state, hence the order of the two
        // calls.
        const ScreenPages::PageCase& anyColourCase =
            *std::find_if(ScreenPages::pageCases().begin(), ScreenPages::pageCases().end(),
                          [](const ScreenPages::PageCase& c) { return c.family == ScreenPages::Family::BrakkaMK3; });
        anyColourCase.setUp(*m_state); // the colour threads' pad colours
        // Set last so that tests start with numbers in the knob cells; bars need knobMode 1.
        m_state->thread.knobMode = 0;
    }

    // Declaration order matters: m_pages is built from the state, drawer and display above it, and
    // members are constructed from top to bottom.
    std::unique_ptr<FixtureState> m_state = std::make_unique<FixtureState>();
    BrakkaStudio::DisplayDrawer m_drawer;
    RecordingDisplay m_display;
    BrakkaStudio::ColorScreenPages m_pages{m_state->thread, m_state->colour, m_drawer, &m_display};
};

TEST_F(ColorPages, AFullRefreshUploadsBothScreensWholeThenTheSamePageSendsNothing) {
    m_pages.drawScreen(ScreenValues);
    ASSERT_EQ(m_display.uploads.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(m_display.uploads[i].screen, i);
        // An upload without a rectangle stands for the whole screen, which is what a full refresh
        // has to send.
        EXPECT_FALSE(m_display.uploads[i].rect.has_value());
        EXPECT_FALSE(m_display.uploads[i].withPrevious);
        EXPECT_TRUE(samePixels(m_drawer.lastSent(i), m_drawer.screen(i)));
    }
    EXPECT_FALSE(m_state->thread.redrawAll);
    m_pages.drawScreen(ScreenValues);
    EXPECT_EQ(m_display.uploads.size(), 2u) << "an identical redraw sends nothing";
}

TEST_F(ColorPages, OneChangedKnobSendsItsCellOnItsScreenOnly) {
    m_pages.drawScreen(ScreenValues);
    m_display.uploads.clear();
    // Each screen shows four knobs, so index 6 is column 6 - 4 = 2 of the right one. The test
    // needs records 0 and 6 to differ in the sample state, or there would be no upload.
    m_state->thread.knobValues[6] = m_state->thread.knobValues[0]; // right screen, column 2
    m_pages.drawScreen(ScreenValues);
    ASSERT_EQ(m_display.uploads.size(), 1u);
    const RecordingDisplay::Upload& upload = m_display.uploads[0];
    EXPECT_EQ(upload.screen, 1u);
    EXPECT_TRUE(upload.withPrevious);
    ASSERT_TRUE(upload.rect.has_value());
    EXPECT_GE(upload.rect->x0, ColorScreen::ColorColumns[2]);
    EXPECT_LE(upload.rect->x1, ColorScreen::ColorColumns[2] + 111);
    EXPECT_GE(upload.rect->y0, 212);
    EXPECT_TRUE(samePixels(m_drawer.lastSent(1), m_drawer.screen(1)));
}

TEST_F(ColorPages, AModeWithoutAPageKeepsThePicturesAndStillRefreshes) {
    BrakkaMK3::ColorScreenPages mk3(m_state->thread, m_state->colour, m_drawer, &m_display);
    mk3.drawScreen(ScreenMonitor);
    // A copy is needed because later draws work on the drawer's own picture, and comparing that
    // with itself would prove nothing.
    const auto before = copyOf(m_drawer.screen(1));
    for (const uint32_t mode : {ScreenInstances, ScreenPads, ScreenCalibration, ScreenDeviceSettings}) {
        m_display.uploads.clear();
        // With the flag set both screens go out even though their pixels stay the same. The draw
        // after the loop leaves it alone, and there the unchanged pictures send nothing.
        m_state->thread.redrawAll = true;
        mk3.drawScreen(mode);
        EXPECT_TRUE(samePixels(m_drawer.screen(1), *before)) << "mode " << mode;
        EXPECT_EQ(m_display.uploads.size(), 2u) << "mode " << mode;
    }
    m_display.uploads.clear();
    mk3.drawScreen(ScreenHardwareInfo);
    EXPECT_TRUE(m_display.uploads.empty()) << "nothing changed, nothing sent";
}

class ColorKnobRow : public ColorPages, public ::testing::WithParamInterface<KnobCase> {};

TEST_P(ColorKnobRow, ShowsTheNumberOrBarOfTheRecord) {
    const KnobCase& c = GetParam();
    KnobValueRecord& knob = m_state->thread.knobValues[0];
    setScreenText(knob.text, "Knob");
    knob.flags = c.flags;
    knob.value = c.value;
    // Matters to the centred cases: value 40 reads 40 - 64 = -24.
    knob.centre = 64;
    knob.level = c.level;
    m_state->thread.knobMode = c.bars ? 1 : 0;
    m_pages.drawScreen(ScreenValues);

    // The expected cell is drawn by the same helper with the kind, colour and text given by the
    // case. The test therefore checks which of these the page picks for a record, not how a cell
    // looks. Black is the ground because the knob cells lie in the footer band.
    auto expected = whitePicture(480, 272, ColorScreen::kBlack);
    std::lock_guard<std::mutex> fonts(m_drawer.fontMutex());
    const uint32_t colour = (c.flags & 0x01) != 0 ? m_state->colour.knobColours[0] : ColorScreen::kUnassignedGrey;
    ColorScreen::drawKnobCell(m_drawer, *expected, 0, c.kind, colour, "Knob", c.level, c.text);
    EXPECT_TRUE(sameRegion(m_drawer.screen(0), *expected, Rect(0, 212, 126, 272)))
        << rowsOf(m_drawer.screen(0), Rect(8, 250, 118, 252));
}

// Bit 0x01 marks an assigned knob; without it the cell stays empty in both modes. With it, 0x02
// subtracts the centre, unless 0x100 is also set: 64 then reads 64 instead of 0. 0x04 reads 8192
// as 0.00 and 16383 as 1.00, and 0x10 shows the level with two decimals. In bar mode 0x02 and 0x04
// give the centred bar, 0x40 the vertical one, and 0x80 keeps the number.
INSTANTIATE_TEST_SUITE_P(
    NumbersAndBars, ColorKnobRow,
    ::testing::Values(KnobCase{"pitch_bend_at_centre_reads_0_00", 0x05, 8192, 0.5f, false, 0, "0.00"},
                      KnobCase{"pitch_bend_at_top_reads_1_00", 0x05, 16383, 1.0f, false, 0, "1.00"},
                      KnobCase{"pitch_bend_bar", 0x05, 8192, 0.5f, true, 3, ""},
                      KnobCase{"centred_at_centre_reads_0", 0x03, 64, 64.0f / 127.0f, false, 0, "0"},
                      KnobCase{"centred_below_centre_is_negative", 0x03, 40, 40.0f / 127.0f, false, 0, "-24"},
                      KnobCase{"no_centre_subtraction_shows_the_raw_value", 0x103, 64, 64.0f / 127.0f, false, 0, "64"},
                      KnobCase{"fraction", 0x11, 32, 0.25f, false, 0, "0.25"},
                      KnobCase{"fraction_bar", 0x11, 32, 0.25f, true, 2, ""},
                      KnobCase{"number_only_keeps_its_number_in_bars", 0x81, 90, 90.0f / 127.0f, true, 0, "90"},
                      KnobCase{"vertical_bar", 0x41, 90, 90.0f / 127.0f, true, 1, ""},
                      KnobCase{"centred_bar", 0x03, 40, 40.0f / 127.0f, true, 3, ""},
                      KnobCase{"plain_bar", 0x01, 40, 40.0f / 127.0f, true, 2, ""},
                      KnobCase{"unassigned_has_no_value", 0x00, 40, 0.3f, false, 0, ""},
                      KnobCase{"unassigned_has_no_bar", 0x00, 40, 0.3f, true, 0, ""}),
    [](const ::testing::TestParamInfo<KnobCase>& info) { return std::string(info.param.name); });

class ColorPadGrid : public ColorPages, public ::testing::WithParamInterface<PadCase> {};

TEST_P(ColorPadGrid, ShowsThePadsColourStateAndName) {
    const PadCase& c = GetParam();
    setScreenText(m_state->thread.padNames[0], "Kick");
    m_state->thread.padColours[0] = c.colour;
    m_state->thread.padLit[0] = c.lit ? 1 : 0;
    m_pages.drawScreen(ScreenValues);

    auto expected = whitePicture(480, 272, ColorScreen::kBackground);
    std::lock_guard<std::mutex> fonts(m_drawer.fontMutex());
    // Colour 0 can't simply be passed on: drawValueBar takes it as the neutral skin frame, whereas
    // here no cell at all is expected.
    if (c.cell != 0)
        ColorScreen::drawValueBar(m_drawer, *expected, Rect(8, 98, 118, 119), c.cell);
    ColorScreen::drawButtonLabel(*expected, m_drawer.font(0), Rect(13, 99, 113, 118), c.text, c.textColour,
                                 kTextCentred);
    // One pixel more to the right and below than the cell's rectangle, because the skin frames are
    // copied one pixel larger each way.
    EXPECT_TRUE(sameRegion(m_drawer.screen(1), *expected, Rect(8, 98, 119, 120)));
}

// The name is black on a lit coloured pad and grey everywhere else, including on a lit black pad,
// where black text would vanish. Colour 0 replaces the name with Off whether lit or not.
INSTANTIATE_TEST_SUITE_P(
    ColourAndState, ColorPadGrid,
    ::testing::Values(
        PadCase{"lit_coloured_pad_black_name", 0xffe84a5f, true, 0xffe84a5f, ColorScreen::kBlack, "Kick"},
        PadCase{"unlit_pad_black_cell_grey_name", 0xffe84a5f, false, ColorScreen::kBlack, ColorScreen::kGrey, "Kick"},
        PadCase{"colour_0_lit_reads_Off_without_a_cell", 0, true, 0, ColorScreen::kGrey, "Off"},
        PadCase{"colour_0_unlit_reads_Off_on_a_black_cell", 0, false, ColorScreen::kBlack, ColorScreen::kGrey, "Off"},
        PadCase{"lit_black_pad_grey_name", ColorScreen::kBlack, true, ColorScreen::kBlack, ColorScreen::kGrey, "Kick"}),
    [](const ::testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

TEST_F(ColorPages, CalibrationValuesRoundToWholePercents) {
    const auto drawn = [&](float red) {
        m_state->colour.calibration[0][0] = red;
        m_pages.drawScreen(ScreenCalibration);
        return copyOf(m_drawer.screen(0));
    };
    // The pictures for 0 and 100 percent serve as references, so no text has to be rebuilt. 0.004
    // is 0.4 percent and matches the first, 0.006 is 0.6 and becomes 1, and 0.996 is 99.6 and
    // matches the second.
    const auto zero = drawn(0.0f);
    const auto full = drawn(1.0f);
    const Rect cell(8, 212, 126, 272);
    EXPECT_TRUE(sameRegion(*drawn(0.004f), *zero, cell)) << "0.004 shows 0";
    EXPECT_FALSE(sameRegion(*drawn(0.006f), *zero, cell)) << "0.006 shows 1";
    EXPECT_TRUE(sameRegion(*drawn(0.996f), *full, cell)) << "0.996 shows 100";
    EXPECT_TRUE(sameRegion(*drawn(0.995f), *full, cell)) << "99.5 rounds to the even 100";
    EXPECT_FALSE(sameRegion(*drawn(0.985f), *full, cell)) << "98.5 rounds to the even 98";
}

TEST_F(ColorPages, TheServiceVersionReadsMajorMinorPatch) {
    // One byte for each part, shown in decimal: 0x02, 0x0A and 0x03 give 2, 10 and 3.
    m_state->thread.serviceVersion = 0x00020A03;
    m_pages.drawScreen(ScreenDeviceSettings);
    auto expected = whitePicture(480, 272, ColorScreen::kBackground);
    std::lock_guard<std::mutex> fonts(m_drawer.fontMutex());
    ColorScreen::drawButtonLabel(*expected, m_drawer.font(0), Rect(256, 153, 466, 183), "v2.10.3", ColorScreen::kGrey,
                                 kTextLeft);
    EXPECT_TRUE(sameRegion(m_drawer.screen(1), *expected, Rect(240, 153, 480, 183)));
}

TEST_F(ColorPages, TheTouchSensitivityTurnsCyanWhileAKnobIsTouched) {
    m_pages.drawScreen(ScreenDeviceSettings);
    const auto untouched = copyOf(m_drawer.screen(0));
    m_state->colour.knobTouched[2] = true;
    m_pages.drawScreen(ScreenDeviceSettings);
    const auto cyanPixels = [](const UIA::Picture& picture) {
        int count = 0;
        for (int32_t y = 244; y < 272; ++y)
            for (int32_t x = 139; x < 232; ++x) {
                const uint32_t p = pixelAt(picture, x, y);
                // Red must be low while green and blue are high, so 0xff00ffff counts, but a grey
                // never does, as its channels are equal.
                count += ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ(cyanPixels(*untouched), 0);
    EXPECT_GT(cyanPixels(m_drawer.screen(0)), 10);
    EXPECT_TRUE(sameRegion(m_drawer.screen(0), *untouched, Rect(0, 0, 139, 272))) << "only the touch value changes";
}

// --- the frames as the device gets them ---

using Testing::AttachedModel;

using Testing::ColourScreenFrames;
using Testing::rgb565Of;

// A 'dsD' message's colour frame: the bytes behind the message's head.
std::span<const uint8_t> colourFrameOf(const std::vector<uint8_t>& wire) {
    // A message shorter than the head gives an empty span. The span points into the caller's
    // vector, which has to outlive it.
    constexpr size_t kHead = 20;
    return wire.size() < kHead ? std::span<const uint8_t>() : std::span<const uint8_t>(wire).subspan(kHead);
}

class ColourFramesSent : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerResources(); }
    void SetUp() override {
        ScreenPages::fillSampleState(*m_state);
        // The display is fetched from the proxy after attaching, and the pages need that pointer,
        // so they are built last. The macro stops SetUp if an assertion inside attach() fails,
        // since such an assertion leaves just attach() itself.
        ASSERT_NO_FATAL_FAILURE(m_model.attach());
        m_display = m_model.proxy.getLCDDisplay();
        ASSERT_NE(m_display, nullptr);
        ASSERT_EQ(m_display->getPixelFormat(), 96u);
        m_pages =
            std::make_unique<BrakkaStudio::ColorScreenPages>(m_state->thread, m_state->colour, m_drawer, m_display);
    }
    std::vector<std::vector<uint8_t>> sent() const { return m_model.sent(Codes::DisplayData); }

    std::unique_ptr<FixtureState> m_state = std::make_unique<FixtureState>();
    AttachedModel<BrakkaStudio::Controller> m_model;
    Interfaces::LCDDisplay* m_display = nullptr;
    BrakkaStudio::DisplayDrawer m_drawer;
    // Declared last so that it is destroyed first, while the state, model and drawer it was built
    // from still exist.
    std::unique_ptr<BrakkaStudio::ColorScreenPages> m_pages;
};

#ifdef OV_FFMPEG_PROGRAM
// The screen's values as ffmpeg reads them as rgb565be and writes them as PNG, loaded again.
std::unique_ptr<UIA::Picture> throughFfmpeg(const std::vector<uint16_t>& screen, const std::string& folder) {
    // The names are fixed, so a second call with the same folder overwrites the first call's
    // files; the -y option lets ffmpeg do so without asking. Null is returned if ffmpeg, the
    // opening or the decoding fails.
    const std::string raw = folder + "/frame.rgb565", png = folder + "/frame.png";
    std::vector<uint8_t> frame;
    // High byte first to match rgb565be: 0xF81F is written as F8 1F.
    for (const uint16_t value : screen) {
        frame.push_back(uint8_t(value >> 8));
        frame.push_back(uint8_t(value));
    }
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before ffmpeg reads it.
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
    const std::string command = std::string(OV_FFMPEG_PROGRAM) +
                                " -loglevel error -y -f rawvideo -pix_fmt rgb565be -s 480x272 -i '" + raw +
                                "' -pix_fmt rgb24 '" + png + "'";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    GP::FileStream stream;
    if (!stream.fileStorage()->open(png, GP::kStorageRead))
        return nullptr;
    auto picture = std::make_unique<UIA::Picture>();
    if (!picture->loadPNG(stream, false))
        return nullptr;
    return picture;
}
#endif

TEST_F(ColourFramesSent, TheDecodedFramesEqualThePagesAndOnlyChangesAreSent) {
    // Keeps both screens between messages. The third message carries just a rectangle, so the
    // comparison at the end holds only if the two full frames were applied before it.
    ColourScreenFrames frames;
    m_pages->drawScreen(ScreenValues);
    ASSERT_TRUE(m_model.waitFor(Codes::DisplayData, 2));
    for (const auto& message : sent())
        ASSERT_TRUE(frames.apply(colourFrameOf(message)));

    m_pages->drawScreen(ScreenValues);
    EXPECT_EQ(sent().size(), 2u) << "an identical redraw sends no 'dsD'";

    m_state->thread.knobValues[1].value = 100; // left screen, column 1
    m_pages->drawScreen(ScreenValues);
    ASSERT_TRUE(m_model.waitFor(Codes::DisplayData, 3));
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 3u) << "one message for the one changed screen";
    const std::vector<uint8_t>& change = messages[2];
    ASSERT_GE(change.size(), 40u);
    EXPECT_EQ(change[22], 0) << "screen 0";
    // Offsets count from the start of the message, with its 20 byte head included, so byte 28 is
    // byte 8 of the colour frame. Bytes 01 2C read as 300.
    const auto be16 = [&](size_t at) { return int32_t(change[at]) << 8 | change[at + 1]; };
    // The frame holds position and size, while Rect wants exclusive far edges, so width and height
    // are added to the corner.
    const Rect rect(be16(28), be16(30), be16(28) + be16(32), be16(30) + be16(34));
    EXPECT_GE(rect.x0, ColorScreen::ColorColumns[1] - 1);
    EXPECT_LE(rect.x1, ColorScreen::ColorColumns[2]);
    EXPECT_GE(rect.y0, 212);
    ASSERT_TRUE(frames.apply(colourFrameOf(change)));

    for (size_t screen = 0; screen < 2; ++screen)
        EXPECT_EQ(frames.screen(screen), rgb565Of(m_drawer.screen(screen))) << "screen " << screen;
#ifdef OV_FFMPEG_PROGRAM
    IPCTesting::TempFolder scratch;
    for (size_t screen = 0; screen < 2; ++screen) {
        const auto read = throughFfmpeg(frames.screen(screen), scratch.path());
        ASSERT_NE(read, nullptr) << "ffmpeg turns the frame into a PNG";
        ASSERT_EQ(read->width(), 480);
        // The PNG has 8 bits per channel, so it is reduced to 565 again before comparing.
        EXPECT_EQ(rgb565Of(*read), rgb565Of(m_drawer.screen(screen))) << "screen " << screen;
    }
#else
    // Comes after the comparisons above, so a wrong frame still fails the test when ffmpeg is
    // absent.
    GTEST_SKIP() << "ffmpeg is not installed: the decoded frames were compared without it";
#endif
}

} // namespace
} // namespace OV::QHL2
