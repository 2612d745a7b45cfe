// End to end on a real display: the potentiometer wizard of ovcalibrationpeer under a private Xvfb with openbox, run
// through by xdotool clicks on its right-hand footer button (NEXT three times, then FINISH), seen with xwininfo and
// xprop: a 380 x 152 dialog, transient for the owner window, whose calls arrive in order.

#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace OV {
namespace {

using TestSupport::ProgramPeer;
using TestSupport::XvfbSession;

constexpr int kLineTimeoutMs = 30'000;
constexpr auto kDeadline = std::chrono::seconds(20);
const std::string kPeer = std::string(OV_TEST_BIN_DIR) + "/ovcalibrationpeer";

// The number after the name in xwininfo's or xprop's output; -1 when it is missing.
long numberAfter(const std::string& text, const std::string& name) {
    const std::size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + name.size(), nullptr, 0);
}

// The text after the prefix of a line that starts with it, or empty.
std::string after(const std::string& line, const std::string& prefix) {
    return line.starts_with(prefix) ? line.substr(prefix.size()) : std::string();
}

TEST(CalibrationDialogX11, XdotoolClicksRunThePotentiometerWizardInItsOwnersTransientDialog) {
    for (const char* tool : {"xdotool", "xprop", "xwininfo"})
        if (TestSupport::findProgram(tool).empty())
            GTEST_SKIP() << tool << " is not installed";
    XvfbSession session(true);
    if (!session.ready())
        GTEST_SKIP() << "no X server for the test: " << session.why();
    ASSERT_EQ(session.run("xdotool mousemove --sync 1270 1010").status, 0);

    ProgramPeer peer(session.display(), kPeer, {});
    const std::string owner = after(peer.line(kLineTimeoutMs), "owner ");
    ASSERT_FALSE(owner.empty());
    EXPECT_EQ(peer.line(kLineTimeoutMs), "action 1");
    EXPECT_EQ(peer.line(kLineTimeoutMs), "action 3");
    const std::string dialog = after(peer.line(kLineTimeoutMs), "shown ");
    ASSERT_FALSE(dialog.empty());

    std::string info;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            info = session.run("xwininfo -id " + dialog).output;
            return info.find("IsViewable") != std::string::npos;
        },
        kDeadline))
        << info;
    EXPECT_EQ(numberAfter(info, "Width:"), 380);
    EXPECT_EQ(numberAfter(info, "Height:"), 152);
    const std::string transient = session.run("xprop -id " + dialog + " WM_TRANSIENT_FOR").output;
    EXPECT_EQ(numberAfter(transient, "window id # "), std::strtol(owner.c_str(), nullptr, 16)) << transient;

    // The right-hand footer button (NEXT, then FINISH), inside the client area's bottom right corner.
    const long x = numberAfter(info, "Absolute upper-left X:") + 380 - 18;
    const long y = numberAfter(info, "Absolute upper-left Y:") + 152 - 15;
    // The pointer leaves again after each click: a synchronous move to where it already is waits for a motion that
    // never comes.
    const std::string click = "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
                              " click 1 mousemove --sync 1270 1010";
    const std::vector<std::vector<std::string>> expected = {
        {"action 4"}, {"query 1 false", "action 5"}, {"action 0"}, {"closed"}};
    for (const std::vector<std::string>& lines : expected) {
        ASSERT_EQ(session.run(click).status, 0);
        for (const std::string& line : lines)
            ASSERT_EQ(peer.line(kLineTimeoutMs), line);
    }
    EXPECT_EQ(peer.line(kLineTimeoutMs), "") << "nothing after the close";
}

} // namespace
} // namespace OV
