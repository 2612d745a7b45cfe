// End to end on a real display: the potentiometer wizard of ovcalibrationpeer under a private Xvfb with openbox, run
// through by xdotool clicks on its right-hand footer button (NEXT three times, then FINISH), seen with xwininfo and
// xprop: a 380 x 152 dialog, transient for the owner window, whose calls arrive in order; and the crossfader's
// "Recalibrate" of the S4's and the Z2's preferences pages run to the end.

#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace OV {
namespace {

using TestSupport::ProgramPeer;
using TestSupport::XvfbSession;

constexpr int kLineTimeoutMs = 30'000;
constexpr auto kDeadline = std::chrono::seconds(20);
const std::string kPeer = std::string(OV_TEST_BIN_DIR) + "/ovcalibrationpeer";
const std::string kDeckPreferencesPeer = std::string(OV_TEST_BIN_DIR) + "/ovdeckpreferencespeer";

// The number after the name in xwininfo's or xprop's output; -1 when it is missing.
long numberAfter(const std::string& text, const std::string& name) {
    const std::size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + name.size(), nullptr, 0);
}

// The text after the prefix of a line that starts with it, or empty.
std::string after(const std::string& line, const std::string& prefix) {
    return line.starts_with(prefix) ? line.substr(prefix.size()) : std::string();
}

// Waits until the window is mapped and viewable; info keeps xwininfo's last answer about it.
bool waitUntilViewable(const XvfbSession& session, const std::string& window, std::string& info) {
    return TestSupport::waitUntil(
        [&] {
            info = session.run("xwininfo -id " + window).output;
            return info.find("IsViewable") != std::string::npos;
        },
        kDeadline);
}

// A private Xvfb with openbox and the pointer parked in the screen's corner, away from the windows.
class CalibrationDialogX11 : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xdotool", "xprop", "xwininfo"})
            if (TestSupport::findProgram(tool).empty())
                GTEST_SKIP() << tool << " is not installed";
        m_session.emplace(true);
        if (!m_session->ready())
            GTEST_SKIP() << "no X server for the test: " << m_session->why();
        ASSERT_EQ(m_session->run("xdotool " + away).status, 0);
    }

    const std::string away = "mousemove --sync 1270 1010";
    std::optional<XvfbSession> m_session;
};

TEST_F(CalibrationDialogX11, XdotoolClicksRunThePotentiometerWizardInItsOwnersTransientDialog) {
    XvfbSession& session = *m_session;

    ProgramPeer peer(session.display(), kPeer, {});
    const std::string owner = after(peer.line(kLineTimeoutMs), "owner ");
    ASSERT_FALSE(owner.empty());
    EXPECT_EQ(peer.line(kLineTimeoutMs), "action 1");
    EXPECT_EQ(peer.line(kLineTimeoutMs), "action 3");
    const std::string dialog = after(peer.line(kLineTimeoutMs), "shown ");
    ASSERT_FALSE(dialog.empty());

    std::string info;
    ASSERT_TRUE(waitUntilViewable(session, dialog, info)) << info;
    EXPECT_EQ(numberAfter(info, "Width:"), 380);
    EXPECT_EQ(numberAfter(info, "Height:"), 152);
    const std::string transient = session.run("xprop -id " + dialog + " WM_TRANSIENT_FOR").output;
    EXPECT_EQ(numberAfter(transient, "window id # "), std::strtol(owner.c_str(), nullptr, 16)) << transient;

    // The right-hand footer button (NEXT, then FINISH), inside the client area's bottom right corner.
    const long x = numberAfter(info, "Absolute upper-left X:") + 380 - 18;
    const long y = numberAfter(info, "Absolute upper-left Y:") + 152 - 15;
    // The pointer leaves again after each click: a synchronous move to where it already is waits for a motion that
    // never comes.
    const std::string click =
        "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1 " + away;
    const std::vector<std::vector<std::string>> expected = {
        {"action 4"}, {"query 1 false", "action 5"}, {"action 0"}, {"closed"}};
    for (const std::vector<std::string>& lines : expected) {
        ASSERT_EQ(session.run(click).status, 0);
        for (const std::string& line : lines)
            ASSERT_EQ(peer.line(kLineTimeoutMs), line);
    }
    EXPECT_EQ(peer.line(kLineTimeoutMs), "") << "nothing after the close";
}

// A unit's preferences page shown by ovdeckpreferencespeer over a unit on the recording server (the arguments name
// the family): a click on the "Recalibrate" of its "Crossfader" row opens "Crossfader Calibration", whose NEXT, NEXT
// and FINISH close it; the unit received the frames. A failed run keeps the screen under the name.
void runCrossfaderRecalibration(XvfbSession& session, const std::vector<std::string>& arguments,
                                const std::string& frames, const std::string& screenName, const std::string& away) {
    // A failed run keeps the screen (the scope ends before the peer goes).
    struct KeepScreenOfAFailure {
        const XvfbSession& session;
        const std::string& name;
        ~KeepScreenOfAFailure() {
            if (::testing::Test::HasFailure())
                session.keepScreenshot(name);
        }
    };
    ProgramPeer peer(session.display(), kDeckPreferencesPeer, arguments);
    const KeepScreenOfAFailure keep{session, screenName};
    const std::string first = peer.line(kLineTimeoutMs);
    if (first.starts_with("skip "))
        GTEST_SKIP() << first.substr(5);
    const std::string owner = after(first, "owner ");
    ASSERT_FALSE(owner.empty()) << first;
    std::istringstream place(after(peer.line(kLineTimeoutMs), "recalibrate "));
    long buttonX = -1;
    long buttonY = -1;
    place >> buttonX >> buttonY;
    ASSERT_GE(buttonX, 0);
    std::string ownerInfo;
    ASSERT_TRUE(waitUntilViewable(session, owner, ownerInfo)) << ownerInfo;
    const long clientX = numberAfter(ownerInfo, "Absolute upper-left X:");
    const long clientY = numberAfter(ownerInfo, "Absolute upper-left Y:");
    ASSERT_EQ(session
                  .run("xdotool mousemove --sync " + std::to_string(clientX + buttonX) + " " +
                       std::to_string(clientY + buttonY) + " click 1 " + away)
                  .status,
              0);

    const std::string shown = peer.line(kLineTimeoutMs);
    std::istringstream wizard(after(shown, "shown "));
    std::string dialog;
    long nextX = -1;
    long nextY = -1;
    wizard >> dialog >> nextX >> nextY;
    ASSERT_GE(nextY, 0) << "the wizard opened, not \"" << shown << "\"";
    std::string info;
    ASSERT_TRUE(waitUntilViewable(session, dialog, info)) << info;
    EXPECT_NE(session.run("xprop -id " + dialog + " WM_NAME").output.find("\"Crossfader Calibration\""),
              std::string::npos);
    const long x = numberAfter(info, "Absolute upper-left X:") + nextX;
    const long y = numberAfter(info, "Absolute upper-left Y:") + nextY;
    const std::string click =
        "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1 " + away;
    // NEXT, NEXT, FINISH, all at the footer's right-hand place (the crossfader has no centre page). The clicks queue
    // on the mapped window and each page is built by the click before.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(session.run(click).status, 0);
    EXPECT_EQ(peer.line(kLineTimeoutMs), frames);
    EXPECT_EQ(peer.line(kLineTimeoutMs), "closed");
}

// The S4's crossfader is pot 6: the start, both ends and the end of the calibration go to it.
TEST_F(CalibrationDialogX11, RecalibrateOfTheS4CrossfaderRunsItsWizardToTheEnd) {
    runCrossfaderRecalibration(*m_session, {}, "frames 6:41 6:1 6:2 6:0", "calibration-s4-crossfader", away);
}

// The Z2's crossfader is pot 24: the start and both ends go to it, the end of the calibration to every pot.
TEST_F(CalibrationDialogX11, RecalibrateOfTheZ2CrossfaderRunsItsWizardToTheEnd) {
    runCrossfaderRecalibration(*m_session, {"z2"}, "frames 24:41 24:1 24:2 4294967295:0", "calibration-z2-crossfader",
                               away);
}

} // namespace
} // namespace OV
