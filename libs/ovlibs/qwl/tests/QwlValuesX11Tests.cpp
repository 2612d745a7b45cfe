// End to end on a real display: the demo's "values" page under a private Xvfb with openbox. A vertical value edit
// dragged with the first button held, one in relative mode driven by raw motion, values typed into the edits, and
// the widget and progress dialogs, seen with xwininfo, xprop, xdotool and the XFixes cursor image.

#include "X11CursorProbe.h"

#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::CursorImage;
using Testing::X11CursorProbe;
using TestSupport::ProgramPeer;
using TestSupport::XvfbSession;

constexpr int kLineTimeoutMs = 30'000;
constexpr auto kDeadline = std::chrono::seconds(20);
// XC_sb_v_double_arrow of the core cursor font: the north-south resize cursor.
constexpr unsigned kFontVerticalDoubleArrow = 116;
const std::string kDemo = std::string(OV_TEST_BIN_DIR) + "/qwldemo";

// The number after the name in xwininfo's or xdotool's output; -1 when it is missing.
long numberAfter(const std::string& text, const std::string& name) {
    const size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + name.size(), nullptr, 0);
}

struct ScreenPoint {
    long x = -1;
    long y = -1;
    bool operator==(const ScreenPoint&) const = default;
};

class QwlValuesX11Tests : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestSupport::findProgram("xdotool").empty() || TestSupport::findProgram("xprop").empty() ||
            TestSupport::findProgram("xwininfo").empty())
            GTEST_SKIP() << "xdotool, xprop or xwininfo is not installed";
        session = std::make_unique<XvfbSession>(true);
        if (!session->ready())
            GTEST_SKIP() << "no X server for the test: " << session->why();
        ASSERT_EQ(session->run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t96\n'").status, 0);
        ASSERT_EQ(session->run("xdotool mousemove --sync 1270 1010").status, 0);
    }
    // Starts the demo on the values page and finds its window and client origin.
    void startDemo() {
        demo = std::make_unique<ProgramPeer>(session->display(), kDemo, std::vector<std::string>{"--page", "values"});
        ASSERT_EQ(demo->line(kLineTimeoutMs), "ready 1 480x320");
        const std::string ids = session->run("xdotool search --name '^QWL Demo$'").output;
        mainId = std::strtol(ids.c_str(), nullptr, 10);
        ASSERT_GT(mainId, 0);
        const std::string info = session->run("xwininfo -id " + std::to_string(mainId)).output;
        origin = {numberAfter(info, "Absolute upper-left X:"), numberAfter(info, "Absolute upper-left Y:")};
    }
    ScreenPoint onScreen(int x, int y) const { return {origin.x + x, origin.y + y}; }
    void xdotool(const std::string& commands) { ASSERT_EQ(session->run("xdotool " + commands).status, 0) << commands; }
    std::string at(const ScreenPoint& p) const { return std::to_string(p.x) + " " + std::to_string(p.y); }
    ScreenPoint pointer() const {
        const std::string location = session->run("xdotool getmouselocation").output;
        return {numberAfter(location, "x:"), numberAfter(location, "y:")};
    }
    // Reads lines up to the wanted one (a regular expression); the lines before it are answered, its first group
    // goes to group.
    std::vector<std::string> linesUntil(const std::string& wanted, std::string* group = nullptr) {
        const std::regex pattern(wanted);
        std::vector<std::string> before;
        while (true) {
            const std::string got = demo->line(kLineTimeoutMs);
            if (got.empty()) {
                ADD_FAILURE() << "no line \"" << wanted << "\" from the demo";
                return before;
            }
            std::smatch found;
            if (std::regex_match(got, found, pattern)) {
                if (group != nullptr && found.size() > 1)
                    *group = found[1].str();
                return before;
            }
            before.push_back(got);
        }
    }
    // The values of the lines "<name> value <v> <real>" among the lines.
    static std::vector<long> valuesOf(const std::vector<std::string>& lines, const std::string& name) {
        std::vector<long> values;
        const std::regex pattern(name + R"( value (-?\d+) \S+)");
        for (const std::string& line : lines) {
            std::smatch m;
            if (std::regex_match(line, m, pattern))
                values.push_back(std::stol(m[1]));
        }
        return values;
    }
    // A dialog's window id from its "shown" line, its client size and its transient-for window.
    void expectDialog(const std::string& shownLine, long width, long height) {
        std::string id;
        linesUntil(shownLine + " (0x[0-9a-f]+)", &id);
        ASSERT_FALSE(id.empty());
        std::string info;
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                info = session->run("xwininfo -id " + id).output;
                return info.find("IsViewable") != std::string::npos && numberAfter(info, "Width:") == width &&
                       numberAfter(info, "Height:") == height;
            },
            kDeadline))
            << info;
        const std::string transient = session->run("xprop -id " + id + " WM_TRANSIENT_FOR").output;
        EXPECT_EQ(numberAfter(transient, "window id # "), mainId) << transient;
        // Escape goes to the window that has the keyboard focus: the dialog or its content window.
        EXPECT_TRUE(waitForKeyboardFocus(id)) << "the dialog never took the keyboard focus";
    }
    // Waits until the window (its id as xwininfo takes it) or one of its children has the keyboard focus.
    bool waitForKeyboardFocus(const std::string& id) {
        return TestSupport::waitUntil(
            [&] {
                const long focus = std::strtol(session->run("xdotool getwindowfocus").output.c_str(), nullptr, 10);
                const std::string tree = session->run("xwininfo -children -id " + id).output;
                return focus > 0 && (focus == std::strtol(id.c_str(), nullptr, 16) ||
                                     tree.find(hex(focus) + " ") != std::string::npos);
            },
            kDeadline);
    }
    static std::string hex(long id) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", id);
        return text;
    }

    std::unique_ptr<XvfbSession> session;
    std::unique_ptr<ProgramPeer> demo;
    long mainId = 0;
    ScreenPoint origin;
};

// "gain" spans (8, 160) to (128, 184): a vertical dragger whose drag starts at the press, a value every two pixels.
TEST_F(QwlValuesX11Tests, AVerticalDraggerRisesAndFallsWithTheHeldPointerWhichEndsWhereItWasPressed) {
    X11CursorProbe probe(session->display());
    ASSERT_TRUE(probe.ready()) << "no XFixes on the display";
    const CursorImage sizeNS = probe.reference(kFontVerticalDoubleArrow, 1200, 900);
    ASSERT_NO_FATAL_FAILURE(startDemo());
    const ScreenPoint press = onScreen(68, 172);
    xdotool("mousemove --sync " + at(press) + " mousedown 1");
    for (int up = 10; up <= 40; up += 10)
        xdotool("mousemove --sync " + at({press.x, press.y - up}));
    std::vector<long> rising = valuesOf(linesUntil(R"(gain value 20 \S+)"), "gain");
    rising.push_back(20);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return probe.current() == sizeNS; }, kDeadline))
        << "the north-south resize cursor while dragging";
    for (int up = 30; up >= 10; up -= 10)
        xdotool("mousemove --sync " + at({press.x, press.y - up}));
    const std::vector<long> falling = valuesOf(linesUntil(R"(gain value 5 \S+)"), "gain");
    xdotool("mouseup 1");
    linesUntil("gain released");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pointer() == press; }, kDeadline))
        << "the pointer is back at the press point, not at " << at(pointer());
    EXPECT_GE(rising.size(), 2u);
    for (std::size_t i = 1; i < rising.size(); ++i)
        EXPECT_GT(rising[i], rising[i - 1]) << "rising";
    for (std::size_t i = 1; i < falling.size(); ++i)
        EXPECT_LT(falling[i], falling[i - 1]) << "falling";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return probe.current() != sizeNS; }, kDeadline))
        << "the cursor is reset after the drag";
    demo.reset();
}

// "relative" spans (8, 64) to (128, 88): a value edit in relative mode. Its drag starts at the first move (the
// edit's dragger waits for one); from then on raw motion drives it, and the pointer stays there, unseen.
TEST_F(QwlValuesX11Tests, InRelativeModeTheCursorIsHiddenAndThePointerStaysPut) {
    X11CursorProbe probe(session->display());
    ASSERT_TRUE(probe.ready()) << "no XFixes on the display";
    ASSERT_NO_FATAL_FAILURE(startDemo());
    const ScreenPoint press = onScreen(68, 76);
    xdotool("mousemove --sync " + at(press) + " mousedown 1");
    xdotool("mousemove_relative 0 -4");
    linesUntil("relative drag started");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return probe.current().transparent(); }, kDeadline))
        << "no cursor while dragging in relative mode";
    // Raw motion comes from the pointer device; the demo puts the pointer back after each.
    for (int i = 0; i < 6; ++i)
        xdotool("mousemove_relative 0 -10");
    linesUntil(R"(relative value (1[5-9]|[2-9]\d) \S+)");
    // The drag started at the press (from raw motion) or at the first move (from the pointer's), and the pointer
    // stays there.
    ScreenPoint held;
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            held = pointer();
            return held.x == press.x && (held.y == press.y || held.y == press.y - 4);
        },
        kDeadline))
        << "the pointer stays where the drag started, not at " << at(pointer());
    xdotool("mouseup 1");
    linesUntil("relative released");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pointer() == held; }, kDeadline));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !probe.current().transparent(); }, kDeadline))
        << "the cursor shows again";
    demo.reset();
}

// "value", "relative" and "note" span (8, 32) to (128, 56), (8, 64) to (128, 88) and (8, 96) to (128, 120). A double
// click opens an edit's text with it selected, so that what is typed replaces it. Return commits ("value"), Escape
// puts the text back ("relative"), an invalid text keeps the value ("note"), and a press elsewhere commits too
// ("value" again): only the first and the last set a value. Each edit is opened once between the others, so that
// the demo has shown the dragger again before the next double click on it.
TEST_F(QwlValuesX11Tests, ValuesTypedIntoTheEditsAreCommittedByReturnOrAPressElsewhere) {
    ASSERT_NO_FATAL_FAILURE(startDemo());
    ASSERT_TRUE(waitForKeyboardFocus(hex(mainId))) << "the demo never took the keyboard focus";
    const auto typeInto = [this](int y, const std::string& text) {
        xdotool("mousemove --sync " + at(onScreen(68, y)) + " click --repeat 2 --delay 60 1");
        xdotool("type --delay 30 '" + text + "'");
    };
    typeInto(44, "77");
    xdotool("key Return");
    EXPECT_TRUE(valuesOf(linesUntil(R"(value value 77 \S+)"), "value").empty());

    typeInto(76, "5");
    xdotool("key Escape");
    typeInto(108, "4x");
    xdotool("key Return");
    typeInto(44, "33");
    xdotool("mousemove --sync " + at(onScreen(68, 290)) + " click 1");
    const std::vector<std::string> before = linesUntil(R"(value value 33 \S+)");
    EXPECT_TRUE(valuesOf(before, "relative").empty()) << "Escape sets no value";
    EXPECT_TRUE(valuesOf(before, "note").empty()) << "an invalid text keeps the value";
    EXPECT_TRUE(valuesOf(before, "value").empty());
    demo.reset();
}

// "open-dialog" at (312, 200) and "open-progress" at (312, 232), 140 x 24 each.
TEST_F(QwlValuesX11Tests, BothDialogsAreSizedKeptWithTheDemoAndEndOnEscape) {
    ASSERT_NO_FATAL_FAILURE(startDemo());
    xdotool("mousemove --sync " + at(onScreen(380, 212)) + " click 1");
    ASSERT_NO_FATAL_FAILURE(expectDialog("dialog shown", 300, 200));
    xdotool("key Escape");
    linesUntil("dialog ended");

    xdotool("mousemove --sync " + at(onScreen(380, 244)) + " click 1");
    ASSERT_NO_FATAL_FAILURE(expectDialog("progress shown", 400, 100));
    linesUntil(R"(progress step \d+)");
    xdotool("key Escape");
    const std::vector<std::string> before = linesUntil("progress ended");
    EXPECT_NE(std::find(before.begin(), before.end(), "progress cancelled"), before.end());

    // The demo runs on: its window closes normally.
    ASSERT_EQ(session->run("wmctrl -i -c " + std::to_string(mainId)).status, 0);
    EXPECT_EQ(demo->waitExit(kLineTimeoutMs), 0);
}

} // namespace
} // namespace OV::QWL
