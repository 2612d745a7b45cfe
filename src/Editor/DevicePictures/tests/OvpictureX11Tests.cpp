// End to end on a real display: ovpicture (tools/ovpicture) showing the Brakka MK2's own picture and the keyboard's
// key bed under a private Xvfb with openbox, clicked and dragged over with xdotool; the program prints the model's
// selection after each change. A failed run keeps a screenshot of the screen in a folder of its own under the
// temporary folder.

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace {

using TestSupport::ProgramPeer;
using TestSupport::XvfbSession;

constexpr int kLineTimeoutMs = 30'000;
const std::string kProgram = std::string(OV_TEST_BIN_DIR) + "/ovpicture";

class OvpictureX11Tests : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestSupport::findProgram("xdotool").empty() || TestSupport::findProgram("import").empty())
            GTEST_SKIP() << "xdotool or ImageMagick is not installed";
        session = std::make_unique<XvfbSession>(true);
        if (!session->ready())
            GTEST_SKIP() << "no X server for the test: " << session->why();
    }
    void TearDown() override {
        if (HasFailure() && session != nullptr && session->ready())
            session->keepScreenshot("ovpicture-failure");
    }
    // Finds the picture's window by its title: its client area's top-left corner on the screen.
    bool findWindow(const std::string& title) {
        const std::string ids = session->run("xdotool search --name '^" + title + "$'").output;
        const std::string id = ids.substr(0, ids.find('\n'));
        if (id.empty())
            return false;
        const std::string info = session->run("xwininfo -id " + id).output;
        x = TestSupport::xwininfoField(info, "Absolute upper-left X:");
        y = TestSupport::xwininfoField(info, "Absolute upper-left Y:");
        return x >= 0 && y >= 0;
    }
    // Clicks the client-area point with the keys held ("shift", "ctrl", "shift+ctrl" or none).
    void click(int px, int py, const std::string& keys = {}, int button = 1) {
        std::string command = "xdotool mousemove --sync " + std::to_string(x + px) + " " + std::to_string(y + py);
        const std::string press = " click " + std::to_string(button);
        command += keys.empty() ? press : " keydown " + keys + press + " keyup " + keys;
        ASSERT_EQ(session->run(command).status, 0) << command;
    }
    // Presses the first button at the client-area point, moves with it held through the points and releases it.
    void band(int fromX, int fromY, const std::vector<std::pair<int, int>>& through) {
        std::string command =
            "xdotool mousemove --sync " + std::to_string(x + fromX) + " " + std::to_string(y + fromY) + " mousedown 1";
        for (const auto& [px, py] : through)
            command += " mousemove --sync " + std::to_string(x + px) + " " + std::to_string(y + py);
        command += " mouseup 1";
        ASSERT_EQ(session->run(command).status, 0) << command;
    }
    // Reads lines until the wanted one; other selection lines may come between (a click may change it twice).
    void expectLine(ProgramPeer& program, const std::string& wanted) {
        while (true) {
            const std::string got = program.line(kLineTimeoutMs);
            ASSERT_FALSE(got.empty()) << "no line \"" << wanted << "\" from ovpicture";
            if (got == wanted)
                return;
            EXPECT_EQ(got.rfind("selection", 0), 0u) << "unexpected \"" << got << "\"";
        }
    }

    std::unique_ptr<XvfbSession> session;
    int x = -1;
    int y = -1;
};

// Two runs that fail at once (or the same run as root and as a user) keep two pictures: each in a folder of its own
// under the temporary folder, which only its maker may enter.
TEST_F(OvpictureX11Tests, AFailureScreenshotIsKeptInAFolderOfItsOwn) {
    const TestSupport::ScratchFolder temporary;
    TestSupport::ScopedEnvironment environment;
    environment.set("TMPDIR", temporary.path().string());
    const std::filesystem::path first = session->keepScreenshot("ovpicture-failure");
    const std::filesystem::path second = session->keepScreenshot("ovpicture-failure");
    const std::filesystem::path parameterised = session->keepScreenshot("Cases/Brakka");
    for (const std::filesystem::path& shot : {first, second, parameterised}) {
        SCOPED_TRACE(shot.string());
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(shot.parent_path().parent_path(), temporary.path());
        EXPECT_EQ(TestSupport::readTextFile(shot).substr(0, 4), "\x89PNG");
        const auto rights = std::filesystem::status(shot.parent_path()).permissions();
        EXPECT_EQ(rights & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    }
    EXPECT_NE(first.parent_path(), second.parent_path());
    EXPECT_EQ(first.filename(), "ovpicture-failure.png");
    EXPECT_EQ(parameterised.filename(), "Cases-Brakka.png");
}

TEST_F(OvpictureX11Tests, ClicksWithModifiersSelectTheControls) {
    ASSERT_EQ(session->run("xdotool mousemove --sync 1270 1010").status, 0);
    ProgramPeer program(session->display(), kProgram, {"--family", "Brakka Controller MK2"});
    ASSERT_EQ(program.line(kLineTimeoutMs), "ready 656x575");
    ASSERT_TRUE(findWindow("Brakka Controller MK2"));

    // The transport's second row holds PLAY, REC and ERASE: their faces from y 533 to 547 (x 11, 73 and 135, 56
    // wide), their labels from y 547 to 564.
    click(38, 540);
    expectLine(program, "selection Play");
    click(100, 540, "shift");
    expectLine(program, "selection Play Rec");
    click(162, 556, "ctrl");
    expectLine(program, "selection Play Rec Erase");
    click(38, 556, "shift+ctrl");
    expectLine(program, "selection Rec Erase");
    click(162, 540);
    expectLine(program, "selection Erase");
}

TEST_F(OvpictureX11Tests, ABandOverFourPadsSelectsThem) {
    ASSERT_EQ(session->run("xdotool mousemove --sync 1270 1010").status, 0);
    ProgramPeer program(session->display(), kProgram, {"--family", "Brakka Controller MK2"});
    ASSERT_EQ(program.line(kLineTimeoutMs), "ready 656x575");
    ASSERT_TRUE(findWindow("Brakka Controller MK2"));

    // The bottom row of pads holds PAD1 to PAD4, faces from y 477 to 533 and labels from y 535 to 556, 56 wide every
    // 68 pixels from x 349. The band starts in the gap before PAD2 (x 408 to 414) and ends on PAD4's label.
    band(411, 520, {{480, 530}, {580, 545}});
    expectLine(program, "selection Pad2 Pad3 Pad4");
}

// The keyboard's key bed (its keys from (20, 559), C of note 60 at x 468, A of note 69 at 535, A of note 9 at 70,
// all 85 high): a right click opens the zone menu, whose first item splits the template's one zone at the key under
// the pointer; clicks then select the zones, Shift extends and Ctrl toggles.
TEST_F(OvpictureX11Tests, TheKeyBedSplitsAZoneFromItsMenuAndClicksSelectTheZones) {
    ASSERT_EQ(session->run("xdotool mousemove --sync 1270 1010").status, 0);
    ProgramPeer program(session->display(), kProgram, {"--family", "Plenara Dirix S"});
    ASSERT_EQ(program.line(kLineTimeoutMs), "ready 1045x723");
    ASSERT_TRUE(findWindow("Plenara Dirix S"));
    const int keysY = 559 + 70;

    click(20 + 474, keysY, {}, 3);
    expectLine(program, "selection KeyZone 1");
    // The menu opens 6 pixels up and left of the pointer; its first row is "Split key zone".
    click(20 + 474 + 20, keysY + 6);
    expectLine(program, "selection KeyZone 2");
    click(20 + 75, keysY);
    expectLine(program, "selection KeyZone 1");
    click(20 + 541, keysY, "shift");
    expectLine(program, "selection KeyZone 1 KeyZone 2");
    click(20 + 75, keysY, "ctrl");
    expectLine(program, "selection KeyZone 2");
}

} // namespace
} // namespace OV
