/*
 * Checks the device screen pages at three depths. The golden tests draw each page case into a
 * picture and compare it pixel by pixel with a stored PNG of the same name. The send-step tests
 * call drawScreen() on the test's own thread and read from a recording display what was uploaded:
 * whole pictures while redrawAll is set, otherwise the rectangle in which the drawer's screen
 * differs from its lastSent picture, or nothing. The last test lets a running update thread go
 * through the same steps. Resources are registered before anything is drawn.
 */
#include "OV/GP/FileStream.h"
#include "OV/QHL2/MonoScreenPages.h"
#include "OV/TestSupport/TestPaths.h"
#include "ScreenPageFixtures.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace OV::ScreenPages {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PageCase. Elsewhere it would be ignored, and a failing case would be printed as raw bytes
// instead of its name.
void PrintTo(const PageCase& pageCase, std::ostream* out) {
    *out << pageCase.name;
}
} // namespace OV::ScreenPages

namespace OV::QHL2 {
namespace {

using namespace ScreenTesting;
using ScreenPages::FixtureState;
using ScreenPages::PageCase;

std::filesystem::path goldenFolder() {
    return std::filesystem::path(OV_TEST_DATA_DIR) / "screenpages";
}

// Null stands both for a file that cannot be opened and for one that does not load as a PNG, so
// the test reports the two alike.
std::unique_ptr<UIA::Picture> loadGolden(const std::string& name) {
    GP::FileStream stream;
    if (!stream.fileStorage()->open(goldenFolder() / (name + ".png"), GP::kStorageRead))
        return nullptr;
    auto picture = std::make_unique<UIA::Picture>();
    if (!picture->loadPNG(stream, false))
        return nullptr;
    return picture;
}

// Where two pictures of the same size differ: the count and the first pixel.
std::string differences(const UIA::Picture& got, const UIA::Picture& golden) {
    // The loops run over the size of the first picture and read the second at the same places, so
    // the caller must have compared the sizes already. The count goes up only where pixels differ,
    // and the position is kept for the first of them in row order: differences at (3, 0) and (1,
    // 2) give "2 pixels differ first at (3, 0)".
    size_t count = 0;
    std::string first;
    for (int32_t y = 0; y < got.height(); ++y)
        for (int32_t x = 0; x < got.width(); ++x)
            if (pixelAt(got, x, y) != pixelAt(golden, x, y) && count++ == 0)
                first = " first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return std::to_string(count) + " pixels differ" + first;
}

class GoldenPages : public ::testing::TestWithParam<PageCase> {
protected:
    static void SetUpTestSuite() { registerResources(); }
};

TEST_P(GoldenPages, DrawsThePictureLookedAt) {
    const PageCase& pageCase = GetParam();
    const auto golden = loadGolden(pageCase.name);
    ASSERT_NE(golden, nullptr) << "no picture " << pageCase.name << ".png in " << goldenFolder()
                               << "; make it with ovscreenpages, look at it, then add it";
    UIA::Picture drawn;
    ScreenPages::drawCase(pageCase, drawn);
    // The sizes end the test when they differ, because differences() below would otherwise read
    // outside the golden picture.
    ASSERT_EQ(drawn.width(), golden->width());
    ASSERT_EQ(drawn.height(), golden->height());
    EXPECT_TRUE(samePixels(drawn, *golden)) << differences(drawn, *golden);
}

INSTANTIATE_TEST_SUITE_P(ScreenPages, GoldenPages, ::testing::ValuesIn(ScreenPages::pageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique. Two cases named "a-b" and "a_b"
                             // would therefore clash, although their pictures have different file
                             // names.
                             std::string name;
                             for (const char c : info.param.name)
                                 name += c == '-' ? '_' : c;
                             return name;
                         });

// --- pages drawn on a thread of their own family, with a recording display ---

class MonoSendStep : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerResources(); }
    void SetUp() override { ScreenPages::fillSampleState(m_state); }

    FixtureState m_state;
    Brakka::DisplayDrawer m_drawer{255};
    RecordingDisplay m_display;
    // Declared last because it is built from the three members above. It works on them directly,
    // which is why SetUp() and the tests can change m_state afterwards and see the change in the
    // next drawing.
    Brakka::MonoScreenPages m_pages{m_state.thread, m_state.mono, m_drawer, &m_display};
};

TEST_F(MonoSendStep, AFullRefreshUploadsWholeScreensAndClearsTheFlag) {
    ASSERT_TRUE(m_state.thread.redrawAll) << "set at construction";
    m_pages.drawScreen(ScreenValues);
    ASSERT_EQ(m_display.uploads.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(m_display.uploads[i].screen, i);
        EXPECT_FALSE(m_display.uploads[i].direct);
        EXPECT_FALSE(m_display.uploads[i].rect.has_value()) << "the whole picture";
        EXPECT_FALSE(m_display.uploads[i].withPrevious);
        EXPECT_TRUE(samePixels(m_drawer.lastSent(i), m_drawer.screen(i)));
    }
    EXPECT_FALSE(m_state.thread.redrawAll);
}

// The first drawing leaves lastSent equal to the screen and the flag cleared, so the second finds
// no difference to send.
TEST_F(MonoSendStep, TheSamePageAgainSendsNothing) {
    m_pages.drawScreen(ScreenValues);
    m_display.uploads.clear();
    m_pages.drawScreen(ScreenValues);
    EXPECT_TRUE(m_display.uploads.empty());
}

TEST_F(MonoSendStep, OneChangedKnobSendsOneRectangleAroundItsCell) {
    m_pages.drawScreen(ScreenValues);
    m_display.uploads.clear();
    m_state.thread.knobValues[5].value = 12; // right screen, column 1
    m_pages.drawScreen(ScreenValues);
    ASSERT_EQ(m_display.uploads.size(), 1u);
    const RecordingDisplay::Upload& upload = m_display.uploads[0];
    EXPECT_EQ(upload.screen, 1u);
    EXPECT_TRUE(upload.withPrevious);
    ASSERT_TRUE(upload.rect.has_value());
    // The rectangle encloses just the changed pixels, so the cell gives limits rather than exact
    // values. Right and lower edges lie outside a Rect: the cell covers columns 66 to 122 and rows
    // 52 to 63.
    EXPECT_GE(upload.rect->x0, 66);
    EXPECT_LE(upload.rect->x1, 66 + 57);
    EXPECT_GE(upload.rect->y0, 52);
    EXPECT_LE(upload.rect->y1, 64);
    EXPECT_TRUE(samePixels(m_drawer.lastSent(1), m_drawer.screen(1))) << "the rectangle was taken over";
}

TEST_F(MonoSendStep, AFreshDrawerComparesAgainstWhite) {
    // With the flag off the drawer compares from the start, and its lastSent pictures begin white.
    // The rectangle must therefore be the bounds of whatever the page drew.
    m_state.thread.redrawAll = false;
    m_pages.drawScreen(ScreenValues);
    ASSERT_EQ(m_display.uploads.size(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_display.uploads[i].rect.has_value());
        Rect expected;
        auto white = whitePicture(255, 64);
        ASSERT_TRUE(differenceBounds(*white, m_drawer.screen(i), expected));
        EXPECT_EQ(*m_display.uploads[i].rect, expected) << "every non-white pixel of screen " << i;
    }
}

TEST_F(MonoSendStep, AModeWithoutAPageLeavesThePicturesButStillSendsAFullRefresh) {
    m_pages.drawScreen(ScreenValues);
    // A copy is needed because screen(0) is the drawer's live picture, which would later be
    // compared with itself.
    const auto before = copyOf(m_drawer.screen(0));
    m_display.uploads.clear();
    m_state.thread.redrawAll = true;
    m_pages.drawScreen(ScreenCalibration);
    EXPECT_TRUE(samePixels(m_drawer.screen(0), *before));
    EXPECT_EQ(m_display.uploads.size(), 2u);
}

TEST(QuillSendStep, UploadsThroughTheDirectUpload) {
    registerResources();
    FixtureState state;
    ScreenPages::fillSampleState(state);
    BrakkaQuill::DisplayDrawer drawer;
    RecordingDisplay display;
    BrakkaQuill::QuillScreenPages pages(state.thread, state.quill, drawer, &display);

    pages.drawScreen(ScreenValues);
    ASSERT_EQ(display.uploads.size(), 1u);
    // Here the upload goes through sendPicture(), which carries no previous picture, and there is
    // one screen instead of two.
    EXPECT_TRUE(display.uploads[0].direct);
    EXPECT_EQ(display.uploads[0].screen, 0u);
    EXPECT_FALSE(display.uploads[0].rect.has_value());
    EXPECT_FALSE(state.thread.redrawAll);

    pages.drawScreen(ScreenValues);
    EXPECT_EQ(display.uploads.size(), 1u) << "nothing changed";

    state.thread.knobValues[0].value = 7;
    pages.drawScreen(ScreenValues);
    ASSERT_EQ(display.uploads.size(), 2u);
    EXPECT_TRUE(display.uploads[1].direct);
    ASSERT_TRUE(display.uploads[1].rect.has_value());
    EXPECT_GE(display.uploads[1].rect->x0, 96);
    EXPECT_GE(display.uploads[1].rect->y0, 55);
    EXPECT_TRUE(samePixels(drawer.lastSent(), drawer.screen()));
}

TEST(QuillSendStep, TheMK3DrawsItsBannerOnlyInTheValuesMode) {
    registerResources();
    FixtureState state;
    BrakkaQuill::DisplayDrawer drawer;
    RecordingDisplay display;
    BrakkaQuillMK3::QuillBannerPages pages(state.thread, drawer, &display);
    pages.drawScreen(ScreenTemplateList);
    EXPECT_EQ(rowsOf(drawer.screen(), Rect(0, 0, 128, 64)).find('#'), std::string::npos);
    EXPECT_EQ(display.uploads.size(), 1u) << "the full refresh still goes out";
    pages.drawScreen(ScreenValues);
    // The banner fills rows 0 to 31 across the full width of 128, so both of its outer corners are
    // black and row 32 is still white.
    EXPECT_EQ(pixelAt(drawer.screen(), 0, 0), kScreenBlack);
    EXPECT_EQ(pixelAt(drawer.screen(), 127, 31), kScreenBlack);
    EXPECT_EQ(pixelAt(drawer.screen(), 0, 32), kScreenWhite);
}

// --- the pages on a running update thread ---

// A display that counts uploads from the update thread.
class CountingDisplay : public RecordingDisplay {
public:
    bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                            const UIA::Picture* previous) override {
        // The count rises before the base class stores the record, and the list itself has no
        // lock. A count of 3 therefore does not mean that three records can be read yet; the test
        // reads the list only after setRunning(false).
        ++count;
        return RecordingDisplay::sendPictureChanges(screen, picture, rect, previous);
    }
    std::atomic<int> count{0};
};

// An update thread of the Brakka MK1 shape: its drawScreen draws the mono pages.
class MonoUpdateThread : public ScreenPages::FixtureThread {
public:
    explicit MonoUpdateThread(Interfaces::LCDDisplay* display) : pages(*this, family, drawer, display) {
        ScreenPages::FixtureState sample;
        ScreenPages::fillSampleState(sample);
        family = sample.mono;
        buttonValues = sample.thread.buttonValues;
        knobValues = sample.thread.knobValues;
    }
    // Stops the thread while pages, drawer and this class's drawScreen() still exist. By the time
    // the base destructor runs they are gone.
    ~MonoUpdateThread() override { setRunning(false); }

    void drawScreen(uint32_t mode) override { pages.drawScreen(mode); }

    Brakka::MonoFamilyState family;
    Brakka::DisplayDrawer drawer{255};
    Brakka::MonoScreenPages pages;
};

// Polls once a millisecond and gives up after ten seconds, so a thread that never draws fails the
// test instead of hanging it.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(RunningUpdateThread, DrawsTheModeOfItsRequestAndSendsWholeScreensFirst) {
    registerResources();
    // Declared before the thread, so it is destroyed after it; the thread's pages keep using the
    // pointer until then.
    CountingDisplay display;
    MonoUpdateThread thread(&display);
    thread.screenMode = ScreenValues;
    thread.setRunning(true);
    thread.wake();
    ASSERT_TRUE(waitFor([&] { return display.count.load() >= 2; })) << "the first cycle draws and sends";

    thread.knobValues[0].value = 3;
    thread.knobValues[0].level = 3.0f / 127.0f;
    thread.requestUpdate(0);
    thread.wake();
    ASSERT_TRUE(waitFor([&] { return display.count.load() >= 3; }));
    UIA::Picture shot;
    thread.drawer.copyScreens(shot, false);
    thread.setRunning(false);

    ASSERT_EQ(display.uploads.size(), 3u);
    EXPECT_FALSE(display.uploads[0].rect.has_value()) << "whole screens after the start";
    EXPECT_FALSE(display.uploads[1].rect.has_value());
    EXPECT_EQ(display.uploads[2].screen, 0u);
    EXPECT_TRUE(display.uploads[2].rect.has_value()) << "then the changed knob's rectangle";
    EXPECT_TRUE(samePixels(thread.drawer.lastSent(0), thread.drawer.screen(0)));
    // Two screens of 255 pixels side by side.
    EXPECT_EQ(shot.width(), 510);
}

} // namespace
} // namespace OV::QHL2
