// End to end on a real display: plugview shows VST2 editors and VST3 views under a private Xvfb with openbox, seen from
// outside with the X tools. Every wait has a deadline; a test that fails keeps its screenshot of the screen in $TMPDIR.

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::HOSTING {
namespace {

using namespace std::chrono_literals;
using TestSupport::XvfbSession;

constexpr auto kDeadline = 20s;

std::string plugview() {
    return std::string(OV_TEST_BIN_DIR) + "/plugview";
}

std::string testEditorEffect() {
    return (std::filesystem::path(OV_TEST_PLUGIN_DIR) / "TestEditorEffect.so").string();
}

// The window id and client size of plugview's "open <id> <width>x<height>" line.
struct Opened {
    std::string window;
    int width = 0;
    int height = 0;
};

bool parseOpened(const std::string& line, Opened& opened) {
    char window[32] = {};
    if (std::sscanf(line.c_str(), "open %31s %dx%d", window, &opened.width, &opened.height) != 3) {
        return false;
    }
    opened.window = window;
    return true;
}

class PlugviewX11Tests : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_session.ready()) {
            GTEST_SKIP() << "no X server for the test: " << m_session.why();
        }
        for (const char* tool : {"xdotool", "wmctrl", "xprop", "xwininfo", "import", "convert"}) {
            if (TestSupport::findProgram(tool).empty()) {
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt)";
            }
        }
    }
    // A failing test keeps a picture of the screen.
    void TearDown() override {
        if (HasFailure() && m_session.ready()) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            m_session.keepScreenshot(std::string("plugview-") + test->name());
        }
    }

    std::string info(const std::string& window) const { return m_session.run("xwininfo -id " + window).output; }
    bool waitFor(const std::function<bool()>& condition) const { return TestSupport::waitUntil(condition, kDeadline); }
    bool viewable(const std::string& window) const {
        return info(window).find("Map State: IsViewable") != std::string::npos;
    }
    // The number of colours in a picture of the window.
    int colours(const std::string& window) const {
        const TestSupport::ScratchFolder folder;
        const std::string shot = (folder.path() / "window.png").string();
        if (m_session.run("import -window " + window + " png:" + shot).status != 0) {
            return 0;
        }
        return std::atoi(m_session.run("convert " + shot + " -format '%k' info:").output.c_str());
    }

    XvfbSession m_session{true};
};

TEST_F(PlugviewX11Tests, ATopLevelEditorHasItsSizeAndHintsFollowsTheEffectAndStaysWhenAskedToClose) {
    TestSupport::ProgramPeer peer(m_session.display(), plugview(), {"--keep-open", testEditorEffect()});
    Opened opened;
    ASSERT_TRUE(parseOpened(peer.line(), opened));
    EXPECT_EQ(opened.width, 320);
    EXPECT_EQ(opened.height, 240);
    ASSERT_TRUE(waitFor([&] { return viewable(opened.window); }));
    const std::string geometry = info(opened.window);
    EXPECT_EQ(TestSupport::xwininfoField(geometry, "Width:"), 320) << geometry;
    EXPECT_EQ(TestSupport::xwininfoField(geometry, "Height:"), 240) << geometry;
    const std::string hints =
        m_session.run("xprop -id " + opened.window + " WM_NORMAL_HINTS _NET_WM_WINDOW_TYPE").output;
    EXPECT_NE(hints.find("minimum size: 320 by 240"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 320 by 240"), std::string::npos) << hints;
    EXPECT_NE(hints.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << hints;
    // The effect's own window inside ours shows its picture (drawn when it serves its exposure, on an idle call).
    const std::string children = m_session.run("xwininfo -children -id " + opened.window).output;
    EXPECT_NE(children.find("1 child"), std::string::npos) << children;
    EXPECT_TRUE(waitFor([&] { return colours(opened.window) >= 2; }));

    // A click makes the effect ask for 480 x 360 (audioMasterSizeWindow); it reads its clicks on effEditIdle.
    const int x = TestSupport::xwininfoField(geometry, "Absolute upper-left X:");
    const int y = TestSupport::xwininfoField(geometry, "Absolute upper-left Y:");
    ASSERT_EQ(
        m_session
            .run("xdotool mousemove --sync " + std::to_string(x + 200) + " " + std::to_string(y + 150) + " click 1")
            .status,
        0);
    EXPECT_TRUE(waitFor([&] {
        const std::string now = info(opened.window);
        return TestSupport::xwininfoField(now, "Width:") == 480 && TestSupport::xwininfoField(now, "Height:") == 360;
    })) << info(opened.window);
    EXPECT_NE(m_session.run("xprop -id " + opened.window + " WM_NORMAL_HINTS").output.find("minimum size: 480 by 360"),
              std::string::npos);

    // The close button is reported; the window stays while its owner does not close the editor.
    ASSERT_EQ(m_session.run("wmctrl -i -c " + opened.window).status, 0);
    EXPECT_EQ(peer.line(), "close requested");
    EXPECT_TRUE(viewable(opened.window));
}

TEST_F(PlugviewX11Tests, TheOwnerClosesTheEditorWhenItsCloseButtonIsPressed) {
    TestSupport::ProgramPeer peer(m_session.display(), plugview(), {testEditorEffect()});
    Opened opened;
    ASSERT_TRUE(parseOpened(peer.line(), opened));
    ASSERT_TRUE(waitFor([&] { return viewable(opened.window); }));
    ASSERT_EQ(m_session.run("wmctrl -i -c " + opened.window).status, 0);
    EXPECT_EQ(peer.line(), "close requested");
    EXPECT_EQ(peer.line(), "closed");
    EXPECT_EQ(peer.waitExit(20'000), 0);
    EXPECT_EQ(m_session.run("xwininfo -id " + opened.window).status, 1);
}

TEST_F(PlugviewX11Tests, AChildEditorLivesInsideAnotherProgramsWindow) {
    // The other program: xmessage with a window of its own.
    m_session.run("sh -c 'xmessage -geometry 600x400+300+200 -title ovhost host >/dev/null 2>&1 &'");
    std::string host;
    ASSERT_TRUE(waitFor([&] {
        host = m_session.run("xdotool search --name '^ovhost$'").output;
        return !host.empty();
    }));
    host = host.substr(0, host.find('\n'));
    {
        TestSupport::ProgramPeer peer(m_session.display(), plugview(), {"--parent", host, testEditorEffect()});
        Opened opened;
        ASSERT_TRUE(parseOpened(peer.line(), opened));
        const std::string children = m_session.run("xwininfo -children -id " + host).output;
        EXPECT_NE(children.find(opened.window), std::string::npos) << children;
        EXPECT_EQ(m_session.run("xwininfo -id " + opened.window).output.find("Relative upper-left X:  0") !=
                      std::string::npos,
                  true);
        // The host's window goes, and ours with it: plugview sees its editor gone and ends.
        m_session.run("xdotool search --name '^ovhost$' windowkill");
        EXPECT_EQ(peer.waitExit(20'000), 0);
    }
    // A parent that names no window opens nothing, and the program says so.
    TestSupport::ProgramPeer missing(m_session.display(), plugview(), {"--parent", "0x1ffffff0", testEditorEffect()});
    EXPECT_EQ(missing.line(), "closed");
    EXPECT_EQ(missing.waitExit(20'000), 1);
}

TEST_F(PlugviewX11Tests, AVST3ViewShowsInAPluginWindowAndItsSizeRequestResizesWindowAndView) {
    const std::string module = (std::filesystem::path(OV_TEST_PLUGIN_DIR) / "OvTestModule.vst3").string();
    // The view asks its plug frame for 480 x 360 once it is attached.
    TestSupport::ProgramPeer peer(m_session.display(), "/usr/bin/env",
                                  {"OV_TEST_VST3_VIEW_RESIZE=480x360", plugview(), "--keep-open", module});
    Opened opened;
    ASSERT_TRUE(parseOpened(peer.line(), opened));
    ASSERT_TRUE(waitFor([&] { return viewable(opened.window); }));
    EXPECT_TRUE(waitFor([&] {
        const std::string now = info(opened.window);
        return TestSupport::xwininfoField(now, "Width:") == 480 && TestSupport::xwininfoField(now, "Height:") == 360;
    })) << info(opened.window);
    // The window's resize reached the view (onSize), which resized its own window inside ours.
    std::string children;
    EXPECT_TRUE(waitFor([&] {
        children = m_session.run("xwininfo -children -id " + opened.window).output;
        return children.find("1 child") != std::string::npos && children.find("480x360+0+0") != std::string::npos;
    })) << children;
}

TEST_F(PlugviewX11Tests, ADebianPluginsEditorOpensAsAChildOfOurWindowAndDraws) {
    // Dragonfly draws through GLX (Mesa's software renderer under Xvfb), LSP with cairo; the first installed one.
    std::string file;
    for (const char* candidate :
         {"/usr/lib/lxvst/DragonflyRoomReverb-vst.so", "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so"}) {
        if (std::filesystem::exists(candidate)) {
            file = candidate;
            break;
        }
    }
    if (file.empty()) {
        GTEST_SKIP() << "neither dragonfly-reverb-vst nor lsp-plugins-vst is installed (scripts/packages.txt)";
    }
    TestSupport::ProgramPeer peer(m_session.display(), plugview(), {"--keep-open", file});
    Opened opened;
    ASSERT_TRUE(parseOpened(peer.line(30'000), opened)) << file;
    EXPECT_GT(opened.width, 1);
    EXPECT_GT(opened.height, 1);
    ASSERT_TRUE(waitFor([&] { return viewable(opened.window); }));
    const std::string children = m_session.run("xwininfo -children -id " + opened.window).output;
    EXPECT_NE(children.find("1 child"), std::string::npos) << children;
    // The plug-in draws when it gets to it: many colours, not one blank field.
    EXPECT_TRUE(waitFor([&] { return colours(opened.window) > 16; })) << file;
}

} // namespace
} // namespace OV::HOSTING
