/*
 * Checks how a drawer's pictures become TGA screenshots. Most tests draw the sample values page
 * into a drawer without a display, point the global screenshot settings at a scratch folder, save,
 * and then look at the file names, sizes and, where an ImageMagick program is configured, the
 * pixels read back. Others cover the choice of folder when the configured one cannot be used. The
 * last two run threads: one takes copies of a drawer while it is being redrawn, the other draws
 * with two drawers at once, and both compare the result with frames drawn undisturbed.
 */
#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/MapHandlerDisplay.h"
#include "OV/QHL2/MonoScreenPages.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "ScreenPageFixtures.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace OV::QHL2 {
namespace {

namespace fs = std::filesystem;
using namespace ScreenTesting;
using TestSupport::ScopedEnvironment;
using TestSupport::ScratchFolder;

// Screenshot settings for the life of the object, put back afterwards.
class ScopedScreenshotFolder {
public:
    explicit ScopedScreenshotFolder(const fs::path& folder) : m_saved(screenshotSettings()) {
        // Starts from a copy of the current settings so that fields not set here keep their
        // values. The destructor puts the saved ones back even when a failed ASSERT leaves the
        // test early.
        ScreenshotSettings settings = m_saved;
        settings.active = true;
        settings.folder = folder;
        setScreenshotSettings(settings);
    }
    ~ScopedScreenshotFolder() { setScreenshotSettings(m_saved); }

private:
    ScreenshotSettings m_saved;
};

class Screenshots : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerResources(); }

    // Draws the values page of the sample state into the drawer.
    void drawValues(Brakka::DisplayDrawer& drawer) {
        ScreenPages::FixtureState state;
        ScreenPages::fillSampleState(state);
        // With a null display the page is drawn but not sent, so the drawer's lastSent pictures
        // stay as they were built.
        Brakka::MonoScreenPages(state.thread, state.mono, drawer, nullptr).drawScreen(ScreenValues);
    }

    ScratchFolder m_folder;
};

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order. Sorted, "screenshot-1.tga" comes before
    // "screenshot.tga", because '-' is a smaller character than '.'.
    std::sort(names.begin(), names.end());
    return names;
}

#ifdef OV_CONVERT_PROGRAM
// The file as ImageMagick reads it, as 0xAARRGGBB pixels.
std::vector<uint32_t> readBackWithImageMagick(const fs::path& tga, const fs::path& scratch) {
    const fs::path raw = scratch / "readback.rgba";
    const std::string command =
        std::string(OV_CONVERT_PROGRAM) + " '" + tga.string() + "' -auto-orient -depth 8 'rgba:" + raw.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(raw, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    // Removed so that a later call with the same scratch folder cannot read the result of an
    // earlier one.
    fs::remove(raw);
    std::vector<uint32_t> pixels;
    // The raw file holds red, green, blue, alpha for each pixel: the bytes 10 20 30 FF become
    // 0xFF102030. When the conversion fails the list stays empty, which cannot equal the pixels of
    // a drawn page.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        pixels.push_back(uint32_t{bytes[i + 3]} << 24 | uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 |
                         bytes[i + 2]);
    return pixels;
}

std::vector<uint32_t> pixelsOf(const UIA::Picture& picture) {
    return {picture.pixels(), picture.pixels() + static_cast<size_t>(picture.width()) * picture.height()};
}
#endif

TEST_F(Screenshots, ThreeInARowTakeTheNextFreeNumbers) {
    ScopedScreenshotFolder location(m_folder.path());
    Brakka::DisplayDrawer drawer(255);
    drawValues(drawer);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(drawer.saveScreenshot(false));
    EXPECT_EQ(namesIn(m_folder.path()),
              (std::vector<std::string>{"screenshot-1.tga", "screenshot-2.tga", "screenshot.tga"}));
    // An 18-byte TGA header and four uncompressed bytes for each pixel of two 255 by 64 screens:
    // 130578 bytes.
    EXPECT_EQ(fs::file_size(m_folder / "screenshot.tga"), 18u + 510u * 64u * 4u);
#ifdef OV_CONVERT_PROGRAM
    UIA::Picture expected;
    drawer.copyScreens(expected, false);
    ScratchFolder scratch;
    for (const char* name : {"screenshot.tga", "screenshot-1.tga", "screenshot-2.tga"})
        EXPECT_EQ(readBackWithImageMagick(m_folder / name, scratch.path()), pixelsOf(expected)) << name;
#endif
}

TEST_F(Screenshots, TheOldScreenshotShowsTheLastSentPicturesSideBySide) {
    ScopedScreenshotFolder location(m_folder.path());
    Brakka::DisplayDrawer drawer(255);
    drawValues(drawer);
    // The mark goes only into the lastSent picture of the right screen. Finding it at x = 265
    // shows both that the sent pictures were saved and that the right one starts at 255.
    drawer.lastSent(1).fillRect(10, 10, 5, 5, kScreenBlack);
    EXPECT_TRUE(drawer.saveScreenshot(true));
    ASSERT_TRUE(fs::exists(m_folder / "screenshotold.tga"));
    UIA::Picture expected;
    drawer.copyScreens(expected, true);
    EXPECT_EQ(expected.width(), 510);
    EXPECT_EQ(expected.height(), 64);
    EXPECT_EQ(pixelAt(expected, 255 + 10, 10), kScreenBlack);
    EXPECT_EQ(pixelAt(expected, 10, 10), kScreenWhite) << "white at construction";
#ifdef OV_CONVERT_PROGRAM
    ScratchFolder scratch;
    EXPECT_EQ(readBackWithImageMagick(m_folder / "screenshotold.tga", scratch.path()), pixelsOf(expected));
#endif
}

TEST_F(Screenshots, APlantedLinkIsLeftAlone) {
    ScopedScreenshotFolder location(m_folder.path());
    ScratchFolder elsewhere;
    const fs::path target = elsewhere / "victim.tga";
    { std::ofstream(target) << "keep"; }
    fs::create_symlink(target, m_folder / "screenshot.tga");
    // This link leads nowhere, so a check that follows links would call the name free. Both names
    // must count as taken, which makes -2 the next number.
    fs::create_symlink(elsewhere / "missing.tga", m_folder / "screenshot-1.tga");

    Brakka::DisplayDrawer drawer(256);
    EXPECT_TRUE(drawer.saveScreenshot(false));
    EXPECT_TRUE(fs::is_symlink(m_folder / "screenshot.tga"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_FALSE(fs::exists(elsewhere / "missing.tga")) << "a dangling link is not written through either";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_folder / "screenshot-2.tga")));
    // Two screens of 256 pixels this time: 18 + 131072 bytes.
    EXPECT_EQ(fs::file_size(m_folder / "screenshot-2.tga"), 18u + 512u * 64u * 4u);
}

TEST_F(Screenshots, WithoutASaveLocationTheDesktopIsUsed) {
    ScopedEnvironment environment;
    fs::create_directories(m_folder / "home" / "Desktop");
    environment.set("HOME", (m_folder / "home").string());
    // Set along with HOME because the desktop folder can be configured below XDG_CONFIG_HOME, and
    // the account running the test may have such a setting.
    environment.set("XDG_CONFIG_HOME", (m_folder / "home" / ".config").string());
    ScopedScreenshotFolder noLocation(m_folder / "does-not-exist");

    UIA::Picture picture;
    picture.setSize(4, 2);
    picture.fill(kScreenBlack);
    EXPECT_TRUE(Display::DataDefs::saveScreenshot(picture, false));
    EXPECT_TRUE(fs::exists(m_folder / "home" / "Desktop" / "screenshot.tga"));
}

TEST_F(Screenshots, WithoutADesktopNothingIsWritten) {
    ScopedEnvironment environment;
    fs::create_directories(m_folder / "home");
    environment.set("HOME", (m_folder / "home").string());
    environment.set("XDG_CONFIG_HOME", (m_folder / "home" / ".config").string());
    // An empty folder counts as no save location, and this home has no Desktop. The save must fail
    // without creating one.
    ScopedScreenshotFolder noLocation{fs::path()};

    UIA::Picture picture;
    picture.setSize(4, 2);
    EXPECT_FALSE(Display::DataDefs::saveScreenshot(picture, false));
    EXPECT_EQ(namesIn(m_folder / "home"), std::vector<std::string>{});
    EXPECT_FALSE(Display::DataDefs::writeImageFile(m_folder / "missing", picture, false));
}

// A screenshot taken while the update thread redraws shows one whole frame, never a mix of two.
TEST_F(Screenshots, AScreenshotNeverShowsHalfARedraw) {
    ScreenPages::FixtureState first;
    ScreenPages::fillSampleState(first);
    ScreenPages::FixtureState second;
    ScreenPages::fillSampleState(second);
    second.thread.knobMode = 1;
    for (auto& knob : second.thread.knobValues)
        setScreenText(knob.text, "Other");

    // Both frames are drawn here on one thread first, the second over the first, as the redraws do
    // later. They have to differ, or a mixed picture could not be told from a whole one.
    Brakka::DisplayDrawer reference(255);
    Brakka::MonoScreenPages(first.thread, first.mono, reference, nullptr).drawScreen(ScreenValues);
    UIA::Picture frameA;
    reference.copyScreens(frameA, false);
    Brakka::MonoScreenPages(second.thread, second.mono, reference, nullptr).drawScreen(ScreenValues);
    UIA::Picture frameB;
    reference.copyScreens(frameB, false);
    ASSERT_FALSE(samePixels(frameA, frameB));

    Brakka::DisplayDrawer drawer(255);
    Brakka::MonoScreenPages pagesA(first.thread, first.mono, drawer, nullptr);
    Brakka::MonoScreenPages pagesB(second.thread, second.mono, drawer, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread redraws([&] {
        for (int i = 0; !stop.load(); ++i) {
            (i % 2 == 0 ? pagesA : pagesB).drawScreen(ScreenValues);
            ++frames;
        }
    });
    // Until the first frame is finished the drawer holds neither frame A nor frame B, and a shot
    // taken then would be counted as mixed.
    while (frames.load() == 0)
        std::this_thread::yield();
    int mixed = 0, shots = 0;
    // Screenshots back to back, with no pause between them: the drawer's lock is fair, so the redraws get their
    // turns between the shots and both sides go on until each has done its share.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((frames.load() < 16 || shots < 20) && std::chrono::steady_clock::now() < deadline) {
        UIA::Picture shot;
        drawer.copyScreens(shot, false);
        if (!samePixels(shot, frameA) && !samePixels(shot, frameB))
            ++mixed;
        ++shots;
    }
    // An EXPECT, not an ASSERT: returning here would skip the join, and destroying a thread that
    // is still joinable ends the process.
    EXPECT_GE(frames.load(), 16) << "the screenshots starved the redraws";
    stop = true;
    redraws.join();
    // Without a single shot, zero mixed pictures would prove nothing.
    EXPECT_GT(shots, 0);
    EXPECT_EQ(mixed, 0);
}

// Two drawers of one class share their class's glyph cache; drawing on two update threads at once renders into it
// one at a time, and both draw the page they would draw alone.
TEST_F(Screenshots, TwoDrawersOfOneClassDrawOnTwoThreads) {
    Brakka::DisplayDrawer alone(255);
    drawValues(alone);
    UIA::Picture expected;
    alone.copyScreens(expected, false);

    std::vector<std::unique_ptr<Brakka::DisplayDrawer>> drawers;
    std::vector<std::thread> threads;
    // The list is complete before any thread starts, since growing it could move its elements
    // while a thread is reading them.
    for (int i = 0; i < 2; ++i)
        drawers.push_back(std::make_unique<Brakka::DisplayDrawer>(255));
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            ScreenPages::FixtureState state;
            ScreenPages::fillSampleState(state);
            Brakka::MonoScreenPages pages(state.thread, state.mono, *drawers[static_cast<size_t>(i)], nullptr);
            for (int frame = 0; frame < 20; ++frame) {
                // The text changes each time so that every frame has something new to draw. The
                // last frame is number 19, which is odd, so both drawers finish with "Cutoff", the
                // text the expected page must show.
                setScreenText(state.thread.knobValues[0].text, frame % 2 == 0 ? "Wobble" : "Cutoff");
                pages.drawScreen(ScreenValues);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& drawer : drawers) {
        UIA::Picture drawn;
        drawer->copyScreens(drawn, false);
        EXPECT_TRUE(samePixels(drawn, expected));
    }
}

} // namespace
} // namespace OV::QHL2
