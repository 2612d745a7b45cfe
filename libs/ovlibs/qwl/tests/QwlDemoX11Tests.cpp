// End to end on a real display: the demo program (tools/qwldemo) under a private Xvfb with openbox, worked with
// xdotool and xclip and seen with xwininfo, ImageMagick and the XFixes cursor image.

#include "X11CursorProbe.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
const std::string kDemo = std::string(OV_TEST_BIN_DIR) + "/qwldemo";

// The demo's window and its client area on the screen.
struct DemoWindow {
    std::string id;
    int x = -1;
    int y = -1;
    int width = -1;
    int height = -1;
};

// The window whose title matches the pattern; the demo's own by default.
DemoWindow findWindow(const XvfbSession& session, const std::string& titlePattern = "^QWL Demo$") {
    DemoWindow window;
    const std::string ids = session.run("xdotool search --name '" + titlePattern + "'").output;
    window.id = ids.substr(0, ids.find('\n'));
    if (window.id.empty())
        return window;
    const std::string info = session.run("xwininfo -id " + window.id).output;
    window.x = TestSupport::xwininfoField(info, "Absolute upper-left X:");
    window.y = TestSupport::xwininfoField(info, "Absolute upper-left Y:");
    window.width = TestSupport::xwininfoField(info, "Width:");
    window.height = TestSupport::xwininfoField(info, "Height:");
    return window;
}

// The colour of a point of the window's client area on the screen now ("srgb(r,g,b)"), through a screenshot file.
std::string screenColour(const XvfbSession& session, const DemoWindow& window, const std::filesystem::path& shot, int x,
                         int y) {
    if (session.run("import -window " + window.id + " png:" + shot.string()).status != 0)
        return std::string();
    return session
        .run("convert " + shot.string() + " -format '%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) +
             "}]' info:")
        .output;
}

// Reads the demo's lines until each wanted line has come, in order. Lines between them may only be moves, enters,
// leaves, cursor changes and modifier keys pressed alone: any other code that reached a widget fails the test.
void expectLines(ProgramPeer& demo, const std::vector<std::string>& wanted) {
    static const std::regex passing(R"(^\S+ (1002|1004|1005|cursor) .*|^\S+ key 0 \d+$)");
    for (const std::string& line : wanted) {
        while (true) {
            const std::string got = demo.line(kLineTimeoutMs);
            ASSERT_FALSE(got.empty()) << "no line \"" << line << "\" from the demo";
            if (got == line)
                break;
            EXPECT_TRUE(std::regex_match(got, passing))
                << "unexpected \"" << got << "\" while waiting for \"" << line << "\"";
        }
    }
}

class QwlDemoX11Tests : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestSupport::findProgram("xdotool").empty() || TestSupport::findProgram("xclip").empty() ||
            TestSupport::findProgram("import").empty())
            GTEST_SKIP() << "xdotool, xclip or ImageMagick is not installed";
        session = std::make_unique<XvfbSession>(true);
        if (!session->ready())
            GTEST_SKIP() << "no X server for the test: " << session->why();
    }
    void setDpi(int dpi) {
        ASSERT_EQ(session
                      ->run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t" +
                            std::to_string(dpi) + "\n'")
                      .status,
                  0);
        // The pointer starts outside the demo's window, so that no hover frame shows.
        ASSERT_EQ(session->run("xdotool mousemove --sync 1270 1010").status, 0);
    }
    // Moves the pointer to the logical point of the client area (scale: physical pixels per logical unit).
    void moveTo(const DemoWindow& window, int x, int y, int scale = 1, const std::string& then = {}) {
        ASSERT_EQ(session
                      ->run("xdotool mousemove --sync " + std::to_string(window.x + x * scale) + " " +
                            std::to_string(window.y + y * scale) + " " + then)
                      .status,
                  0);
    }

    std::unique_ptr<XvfbSession> session;
};

TEST_F(QwlDemoX11Tests, PointerWheelKeysCursorsAndClipboardReachTheRightWidgets) {
    setDpi(96);
    X11CursorProbe probe(session->display());
    ASSERT_TRUE(probe.ready()) << "no XFixes on the display";
    const CursorImage hand = probe.reference(Testing::kFontHand2, 1200, 900);
    const CursorImage ibeam = probe.reference(Testing::kFontXterm, 1200, 900);
    const CursorImage sizeWE = probe.reference(Testing::kFontHorizontalDoubleArrow, 1200, 900);
    ASSERT_NE(hand, ibeam);
    ASSERT_EQ(session->run("xdotool mousemove --sync 1270 1010").status, 0);

    ProgramPeer demo(session->display(), kDemo, {});
    ASSERT_EQ(demo.line(kLineTimeoutMs), "ready 1 480x320");
    const DemoWindow window = findWindow(*session);
    ASSERT_FALSE(window.id.empty());
    EXPECT_EQ(window.width, 480);
    EXPECT_EQ(window.height, 320);
    const auto showsCursor = [&](const CursorImage& expected) {
        return TestSupport::waitUntil([&] { return probe.current() == expected; }, std::chrono::seconds(20));
    };

    // The pointer page: "left" at (8, 32), "follow" at (136, 32), "wheel" at (264, 32), "hidden" at (432, 32).
    moveTo(window, 28, 52, 1, "click 1");
    expectLines(demo,
                {"left 1004 20 20", "left cursor 2", "left 100002 20 20", "left 100008 20 20", "left 100014 20 20"});
    EXPECT_TRUE(showsCursor(hand)) << "a hand over \"left\"";

    moveTo(window, 146, 52, 1, "click --repeat 2 --delay 60 1");
    expectLines(demo, {"follow 1004 10 20", "follow cursor 3", "follow 100002 10 20", "follow 100008 10 20",
                       "follow 100014 10 20", "follow 100002 10 20", "follow 100020 10 20", "follow 100008 10 20"});
    EXPECT_TRUE(showsCursor(ibeam)) << "an I-beam over \"follow\"";

    moveTo(window, 300, 100, 1, "click 4 click 5 keydown shift click 5 keyup shift");
    expectLines(demo, {"wheel 1004 36 68", "wheel cursor 9", "wheel wheel -1 1 36 68", "wheel wheel 1 1 36 68",
                       "wheel wheel 1 0 36 68"});
    EXPECT_TRUE(showsCursor(sizeWE)) << "a horizontal double arrow over \"wheel\"";

    moveTo(window, 450, 100);
    expectLines(demo, {"hidden 1004 18 68", "hidden cursor 12"});
    EXPECT_TRUE(TestSupport::waitUntil([&] { return probe.current().transparent(); }, std::chrono::seconds(20)))
        << "no cursor over \"hidden\"";

    // A drag from "follow" (it lets the hover follow the pointer) to "wheel": moves to the pressed widget, no click.
    moveTo(window, 146, 52, 1, "mousedown 1");
    moveTo(window, 300, 100, 1, "mouseup 1");
    expectLines(demo, {"follow 100002 10 20", "follow 100026 164 68", "follow 100008 164 68"});
    moveTo(window, 20, 12);
    expectLines(demo, {"tab-pointer 1004 20 12"});

    // The keys page through its tab; keys go to the input widget, or to the focus widget without one.
    moveTo(window, 122, 12, 1, "click 1");
    expectLines(demo, {"tab-keys 100002 40 12", "tab-keys 100008 40 12", "tab-keys 100014 40 12"});
    moveTo(window, 28, 42, 1, "click 1");
    expectLines(demo, {"field 100002 20 10", "field 100008 20 10", "field 100014 20 10"});
    ASSERT_EQ(session->run("xdotool type --delay 30 a").status, 0);
    expectLines(demo, {"field key 65 0", "field text a"});
    ASSERT_EQ(session->run("xdotool key ctrl+c").status, 0);
    expectLines(demo, {"field key 67 536870912", "field copied qwldemo clipboard"});
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return session->run("xclip -o -selection clipboard").output == "qwldemo clipboard"; },
        std::chrono::seconds(20)));
    // xclip stays behind to serve the selection: it must not hold the output that run() reads to its end.
    ASSERT_EQ(session->run("sh -c 'printf \"from xclip\" | xclip -i -selection clipboard >/dev/null 2>&1'").status, 0);
    ASSERT_EQ(session->run("xdotool key ctrl+v").status, 0);
    expectLines(demo, {"field key 86 536870912", "field pasted from xclip"});

    moveTo(window, 28, 82, 1, "click 1");
    expectLines(demo, {"other 100002 20 10", "other 100008 20 10", "other 100014 20 10"});
    ASSERT_EQ(session->run("xdotool type --delay 30 b").status, 0);
    expectLines(demo, {"other key 66 0", "other text b"});

    ASSERT_EQ(session->run("wmctrl -i -c " + window.id).status, 0);
    EXPECT_EQ(demo.waitExit(kLineTimeoutMs), 0);
}

TEST_F(QwlDemoX11Tests, AtDpi192TheBackBufferIsTwiceTheLogicalSizeAndIsWhatTheWindowShows) {
    setDpi(192);
    const TestSupport::ScratchFolder folder;
    const std::string written = (folder.path() / "buffer.png").string();
    {
        ProgramPeer once(session->display(), kDemo, {"--png", written});
        ASSERT_EQ(once.waitExit(kLineTimeoutMs), 0);
    }
    EXPECT_EQ(session->run("identify -format %wx%h " + written).output, "960x640");

    ProgramPeer demo(session->display(), kDemo, {});
    ASSERT_EQ(demo.line(kLineTimeoutMs), "ready 2 960x640");
    const DemoWindow window = findWindow(*session);
    ASSERT_FALSE(window.id.empty());
    EXPECT_EQ(window.width, 960);
    EXPECT_EQ(window.height, 640);
    const std::string shot = (folder.path() / "window.png").string();
    ASSERT_EQ(session->run("import -window " + window.id + " png:" + shot).status, 0);
    const std::string differing =
        session->run("sh -c 'compare -metric AE -alpha off " + written + " " + shot + " null: 2>&1'").output;
    EXPECT_EQ(differing, "0") << "pixels that differ between the back buffer and the window";

    // Pointer positions reach the widgets in logical units.
    moveTo(window, 28, 52, 2, "click 1");
    expectLines(demo,
                {"left 1004 20 20", "left cursor 2", "left 100002 20 20", "left 100008 20 20", "left 100014 20 20"});
}

TEST_F(QwlDemoX11Tests, StylePanelsChangeColourUnderThePointerAndDesignModeReadsTheSkin) {
    setDpi(96);
    const TestSupport::ScratchFolder folder;
    {
        ProgramPeer once(session->display(), kDemo,
                         {"--page", "styles", "--design", "--png", (folder.path() / "design.png").string()});
        EXPECT_EQ(once.line(kLineTimeoutMs), "styles from " + std::string(OV_TEST_BIN_DIR) + "/skin");
        ASSERT_EQ(once.waitExit(kLineTimeoutMs), 0);
    }

    ProgramPeer demo(session->display(), kDemo, {"--page", "styles"});
    ASSERT_EQ(demo.line(kLineTimeoutMs), "styles from (linked resources)");
    ASSERT_EQ(demo.line(kLineTimeoutMs), "ready 1 480x320");
    const DemoWindow window = findWindow(*session);
    ASSERT_FALSE(window.id.empty());
    const auto colourAt = [&](int x, int y) {
        return screenColour(*session, window, folder.path() / "window.png", x, y);
    };
    // The first panel of the first row spans (8, 32) to (128, 72); its fill shows inside its border.
    EXPECT_EQ(colourAt(12, 36), "srgb(60,64,78)");
    moveTo(window, 60, 50);
    expectLines(demo, {"panel1 1004"});
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return colourAt(12, 36) == "srgb(40,110,200)"; }, std::chrono::seconds(20)))
        << colourAt(12, 36);
    moveTo(window, 60, 100);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return colourAt(12, 36) == "srgb(60,64,78)"; }, std::chrono::seconds(20)))
        << colourAt(12, 36);
    ASSERT_EQ(session->run("wmctrl -i -c " + window.id).status, 0);
    EXPECT_EQ(demo.waitExit(kLineTimeoutMs), 0);
}

// The "drops" page: "opener" at (8, 32), 100 x 40, opens its popup (140 x 60) below itself; "row" at (116, 32);
// the rows panel from (224, 32) to (472, 72); the files panel from (8, 82) to (472, 312). Files come from a GTK
// program; the row is dragged inside the demo.
TEST_F(QwlDemoX11Tests, APopupClosesOnAPressOutsideAndFilesAndRowsAreDroppedOnTheirPanels) {
    if (session
            ->run("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gtk\", \"3.0\"); "
                  "from gi.repository import Gtk'")
            .status != 0)
        GTEST_SKIP() << "GTK 3 for Python is not installed (Debian packages python3-gi and gir1.2-gtk-3.0)";
    setDpi(96);
    ProgramPeer demo(session->display(), kDemo, {"--page", "drops"});
    ASSERT_EQ(demo.line(kLineTimeoutMs), "ready 1 480x320");
    const DemoWindow window = findWindow(*session);
    ASSERT_FALSE(window.id.empty());

    moveTo(window, 30, 50, 1, "click 1");
    expectLines(demo, {"opener 100002 22 18", "opener 100008 22 18", "opener 100014 22 18", "popup open"});
    // Inside the popup its item takes the click and the popup stays.
    moveTo(window, 40, 90, 1, "click 1");
    expectLines(demo, {"popup-item 100002 32 18", "popup-item 100008 32 18", "popup-item 100014 32 18"});
    // A right press on the opener, outside the popup, closes it and reaches nobody: the next lines are the left
    // click that opens it again.
    moveTo(window, 30, 50, 1, "click 3");
    expectLines(demo, {"popup closed"});
    moveTo(window, 32, 50, 1, "click 1");
    expectLines(demo, {"opener 100002 24 18", "opener 100008 24 18", "opener 100014 24 18", "popup open"});
    moveTo(window, 300, 200, 1, "click 1");
    expectLines(demo, {"popup closed"});

    // A GTK program drags two files onto the files panel; the drop waits until the panel has taken the drag.
    const std::string peerScript = std::string(OV_TEST_SOURCE_DIR) + "/platform/window/tests/data/xdnd_peer.py";
    ProgramPeer peer(session->display(), "/usr/bin/python3",
                     {peerScript, "source", "700", "100", "file:///tmp/a%20b", "file:///data/Gr%C3%BC%C3%9Fe.ncm"});
    ASSERT_EQ(peer.line(kLineTimeoutMs), "ready");
    ASSERT_EQ(session->run("xdotool mousemove --sync 800 200 mousedown 1").status, 0);
    std::string glide;
    const int toX = window.x + 240;
    const int toY = window.y + 200;
    for (int step = 1; step <= 12; ++step)
        glide += " mousemove --sync " + std::to_string(800 + (toX - 800) * step / 12) + " " +
                 std::to_string(200 + (toY - 200) * step / 12);
    ASSERT_EQ(session->run("xdotool" + glide).status, 0);
    expectLines(demo, {"files drag over"});
    ASSERT_EQ(
        session->run("xdotool mousemove --sync " + std::to_string(toX + 2) + " " + std::to_string(toY) + " mouseup 1")
            .status,
        0);
    expectLines(demo, {"files 2", "file /tmp/a b",
                       "file /data/Gr\xC3\xBC\xC3\x9F"
                       "e.ncm"});
    EXPECT_EQ(peer.line(kLineTimeoutMs), "end");

    // The row goes from its box to its panel inside the demo, through the same window system drag.
    moveTo(window, 150, 50, 1, "mousedown 1");
    moveTo(window, 160, 50);
    expectLines(demo, {"row drag"});
    moveTo(window, 260, 50);
    moveTo(window, 300, 52);
    expectLines(demo, {"row drag over"});
    moveTo(window, 302, 52, 1, "mouseup 1");
    expectLines(demo, {"row received 7", "row drag ended"});

    ASSERT_EQ(session->run("wmctrl -i -c " + window.id).status, 0);
    EXPECT_EQ(demo.waitExit(kLineTimeoutMs), 0);
}

// Reads the demo's lines until the wanted one; lines before it may only be moves, enters, leaves, cursor changes and
// other positions of the page's range controls (a drag passes through positions, and a held arrow on a busy machine
// may repeat before its release arrives).
void expectPositionLine(ProgramPeer& demo, const std::string& wanted) {
    static const std::regex passing(R"(^\S+ (1002|1004|1005|cursor) .*|^(scroll|eased|slider|bright) position .*)");
    while (true) {
        const std::string got = demo.line(kLineTimeoutMs);
        ASSERT_FALSE(got.empty()) << "no line \"" << wanted << "\" from the demo";
        if (got == wanted)
            return;
        EXPECT_TRUE(std::regex_match(got, passing))
            << "unexpected \"" << got << "\" while waiting for \"" << wanted << "\"";
    }
}

TEST_F(QwlDemoX11Tests, ScrollBarsAndSlidersFollowWheelArrowsDragsAndJumps) {
    setDpi(96);
    const TestSupport::ScratchFolder folder;
    ProgramPeer demo(session->display(), kDemo, {"--page", "lists"});
    ASSERT_EQ(demo.line(kLineTimeoutMs), "ready 1 480x320");
    const DemoWindow window = findWindow(*session);
    ASSERT_FALSE(window.id.empty());

    // "scroll" spans (8, 32) to (26, 312): "dec" on top, "inc" at the bottom, the slider between them.
    moveTo(window, 17, 150, 1, "click 5");
    expectPositionLine(demo, "scroll position 1");
    moveTo(window, 17, 303, 1, "click 1");
    expectPositionLine(demo, "scroll position 2");

    // "slider" spans (68, 32) to (268, 52): 101 positions, an 18-wide thumb that travels 182. A drag by 91 is half.
    moveTo(window, 77, 42, 1, "mousedown 1");
    moveTo(window, 168, 42, 1, "mouseup 1");
    expectPositionLine(demo, "slider position 50 0.50");

    // "bright" (11 positions, jump mode) at (68, 64): the thumb centres on the pointer and the fill follows it.
    moveTo(window, 218, 74, 1, "click 1");
    expectPositionLine(demo, "bright position 7 0.70");
    const auto colourAt = [&](int x, int y) {
        return screenColour(*session, window, folder.path() / "window.png", x, y);
    };
    EXPECT_TRUE(TestSupport::waitUntil([&] { return colourAt(150, 74) == "srgb(40,90,60)"; }, std::chrono::seconds(20)))
        << "the fill up to the thumb: " << colourAt(150, 74);

    // "animate" eases "eased" to its end in 10 ticks, one position a tick, then tells the end.
    moveTo(window, 168, 140, 1, "click 1");
    expectLines(demo, {"animate 100002 100 14", "animate 100008 100 14", "animate 100014 100 14"});
    expectPositionLine(demo, "eased position 900");
    expectLines(demo, {"eased finished"});

    ASSERT_EQ(session->run("wmctrl -i -c " + window.id).status, 0);
    EXPECT_EQ(demo.waitExit(kLineTimeoutMs), 0);
}

} // namespace
} // namespace OV::QWL

namespace OV::QWL {
namespace {

// Reads the demo's lines up to the wanted one and answers those before it; empty when it did not come.
std::vector<std::string> linesUntil(ProgramPeer& demo, const std::string& wanted) {
    std::vector<std::string> before;
    while (true) {
        const std::string got = demo.line(kLineTimeoutMs);
        if (got.empty()) {
            std::string seen;
            for (const std::string& line : before)
                seen += "\n  " + line;
            ADD_FAILURE() << "no line \"" << wanted << "\" from the demo; its lines before:" << seen;
            return {};
        }
        if (got == wanted)
            return before;
        before.push_back(got);
    }
}

long countOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

TEST_F(QwlDemoX11Tests, ButtonsClickOnceAndRepeatWhileHeld) {
    setDpi(96);
    ProgramPeer demo(session->display(), kDemo, {"--page", "buttons"});
    ASSERT_EQ(demo.line(kLineTimeoutMs), "ready 1 480x320");
    const DemoWindow window = findWindow(*session);
    ASSERT_FALSE(window.id.empty());

    // "Click me" at (8, 32), "Hold to repeat" right of it (the page lays them out from its top left corner).
    moveTo(window, 30, 46, 1, "click 1");
    const std::vector<std::string> clickLines = linesUntil(demo, "click clicked 0 1 0");
    EXPECT_EQ(countOf(clickLines, "click pressed 0 1 0 at "), 1);
    EXPECT_EQ(countOf(clickLines, "click released"), 1);
    EXPECT_EQ(countOf(clickLines, "click clicked"), 0);

    moveTo(window, 128, 46, 1, "mousedown 1");
    const std::vector<std::string> held = linesUntil(demo, "hold repeated");
    EXPECT_EQ(countOf(held, "hold pressed 0 1 0 at "), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(linesUntil(demo, "hold repeated").empty()) << "repeats come one after another while held";
    ASSERT_EQ(session->run("xdotool mouseup 1").status, 0);
    const std::vector<std::string> released = linesUntil(demo, "hold clicked 0 1 0");
    EXPECT_EQ(countOf(released, "hold released"), 1);

    // Another click marks the end: after its release the held button repeats no more.
    moveTo(window, 30, 46, 1, "click 1");
    const std::vector<std::string> after = linesUntil(demo, "click clicked 0 1 0");
    EXPECT_EQ(countOf(after, "hold repeated"), 0);
    EXPECT_EQ(countOf(after, "hold clicked"), 0);
}

} // namespace
} // namespace OV::QWL

namespace OV::QWL {
namespace {

// On the "lists" page: the wheel scrolls the list, a row dragged inside the list moves to where it is dropped, a press
// on the button menu, a drag onto its third row and the release choose that row once and close the menu, and a right
// click opens a context menu whose row is chosen.
TEST_F(QwlDemoX11Tests, ListsPageWheelButtonMenuAndContextMenu) {
    setDpi(96);
    const TestSupport::ScratchFolder folder;
    ProgramPeer demo(session->display(), kDemo, {"--page", "lists"});
    ASSERT_EQ(demo.line(kLineTimeoutMs), "ready 1 480x320");
    const DemoWindow window = findWindow(*session);
    ASSERT_FALSE(window.id.empty());
    const auto colourAt = [&](int x, int y) {
        return screenColour(*session, window, folder.path() / "window.png", x, y);
    };

    // "list" spans (280, 32) to (472, 312); one notch down scrolls it by one row.
    moveTo(window, 360, 150, 1, "click 5");
    EXPECT_EQ(countOf(linesUntil(demo, "list position 1"), "list position"), 0);

    // Rows are 20 high from y 32: the second shows item 2. A press on it and moves start its drag (once the
    // gesture's delay has passed); released in the upper half of the sixth row (item 6), it is moved before item 6.
    moveTo(window, 360, 62, 1, "mousedown 1");
    bool dragging = false;
    for (int step = 0; step < 100 && !dragging; ++step) {
        moveTo(window, 360, 66 + step % 2);
        for (std::string got = demo.line(300); !got.empty() && !dragging; got = demo.line(300))
            dragging = got == "list drag 2";
    }
    ASSERT_TRUE(dragging) << "no row drag started";
    moveTo(window, 360, 130);
    moveTo(window, 360, 135, 1, "mouseup 1");
    EXPECT_EQ(countOf(linesUntil(demo, "list moved 2 to 5"), "list moved"), 0);

    // "Choose" spans (68, 166) to (268, 190); its menu opens below it, rows 22 high from y 191: "One", "Two",
    // "Three", the separator and "More".
    const std::string background = "srgb(32,32,32)";
    ASSERT_EQ(colourAt(168, 290), background);
    moveTo(window, 168, 178, 1, "mousedown 1");
    EXPECT_TRUE(linesUntil(demo, "menu shown").empty());
    moveTo(window, 168, 202);
    moveTo(window, 168, 224);
    moveTo(window, 168, 246, 1, "mouseup 1");
    const std::vector<std::string> chosen = linesUntil(demo, "menu chose Three");
    EXPECT_EQ(countOf(chosen, "menu chose"), 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return colourAt(168, 290) == background; }, std::chrono::seconds(20)))
        << "the menu is gone: " << colourAt(168, 290);

    // A right click on "context" (68, 202) to (268, 258) opens its menu at the pointer: "Copy", then "Paste".
    moveTo(window, 168, 230, 1, "click 3");
    const std::vector<std::string> opened = linesUntil(demo, "context shown");
    EXPECT_EQ(countOf(opened, "menu chose"), 0) << "the first choice ran once";
    EXPECT_EQ(countOf(opened, "context open"), 1);
    moveTo(window, 180, 264, 1, "click 1");
    EXPECT_EQ(countOf(linesUntil(demo, "context chose Paste"), "context chose"), 0);

    ASSERT_EQ(session->run("wmctrl -i -c " + window.id).status, 0);
    EXPECT_EQ(demo.waitExit(kLineTimeoutMs), 0);
}

} // namespace
} // namespace OV::QWL

namespace OV::QWL {
namespace {

// The "text" page: "field" at (8, 32), 464 x 28, "name" at (8, 68) and "notes" from (8, 104) to (472, 312). Text
// copied in the demo is read back by xclip and xsel, text put on the clipboard by xclip is pasted, a dead key
// composes on the French layout, a double click renames "name", and a selection dragged out of the field arrives in
// a GTK program.
TEST_F(QwlDemoX11Tests, TextEditsCopyPasteComposeAndDragTextToAnotherProgram) {
    if (TestSupport::findProgram("xsel").empty() || TestSupport::findProgram("setxkbmap").empty())
        GTEST_SKIP() << "xsel or setxkbmap is not installed (Debian packages xsel and x11-xkb-utils)";
    setDpi(96);
    ASSERT_EQ(session->run("setxkbmap -rules evdev -model pc105 -layout us").status, 0);
    ProgramPeer demo(session->display(), kDemo, {"--page", "text"});
    ASSERT_EQ(demo.line(kLineTimeoutMs), "ready 1 480x320");
    const DemoWindow window = findWindow(*session);
    ASSERT_FALSE(window.id.empty());
    const auto clipboardIs = [&](const std::string& command, const std::string& expected) {
        return TestSupport::waitUntil([&] { return session->run(command).output == expected; },
                                      std::chrono::seconds(20));
    };

    moveTo(window, 30, 46, 1, "click 1");
    expectLines(demo, {"field started"});
    ASSERT_EQ(session->run("xdotool type --delay 30 abc").status, 0);
    expectLines(demo, {"field changed a", "field changed ab", "field changed abc"});
    ASSERT_EQ(session->run("xdotool key ctrl+a ctrl+c").status, 0);
    EXPECT_TRUE(clipboardIs("xclip -selection clipboard -o", "abc"));

    // xclip stays behind to serve the selection: it must not hold the output that run() reads to its end.
    ASSERT_EQ(session->run("sh -c 'printf \"line1\\r\\nmore\" | xclip -i -selection clipboard >/dev/null 2>&1'").status,
              0);
    ASSERT_EQ(session->run("xdotool key ctrl+a ctrl+v").status, 0);
    expectLines(demo, {"field changed ", "field changed line1"});

    // The dead circumflex, then e, on the French layout.
    ASSERT_EQ(session->run("setxkbmap -layout fr").status, 0);
    ASSERT_EQ(session->run("xdotool key 34 26").status, 0);
    expectLines(demo, {"field changed line1^", "field changed line1\xC3\xAA"});
    ASSERT_EQ(session->run("setxkbmap -layout us").status, 0);

    // The multi-line edit keeps the line break; what it copies is read back through xsel.
    moveTo(window, 60, 150, 1, "click 1");
    expectLines(demo, {"field committed line1\xC3\xAA", "field ended", "notes started"});
    ASSERT_EQ(session->run("xdotool key ctrl+v").status, 0);
    expectLines(demo, {"notes changed line1\\nmore"});
    ASSERT_EQ(session->run("xdotool key ctrl+a ctrl+c").status, 0);
    EXPECT_TRUE(clipboardIs("xsel --clipboard --output", "line1\nmore"));

    // "name" at (8, 68): a double click swaps in its edit with the text selected; Return gives the new text back.
    moveTo(window, 60, 82, 1, "click --repeat 2 --delay 60 1");
    expectLines(demo, {"notes committed line1\\nmore", "notes ended", "name editStarted"});
    ASSERT_EQ(session->run("xdotool type --delay 30 renamed").status, 0);
    ASSERT_EQ(session->run("xdotool key Return").status, 0);
    expectLines(demo, {"name editFinished renamed"});

    if (session
            ->run("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gtk\", \"3.0\"); "
                  "from gi.repository import Gtk'")
            .status != 0) {
        GTEST_SKIP() << "GTK 3 for Python is not installed (Debian packages python3-gi and gir1.2-gtk-3.0)";
    }
    const std::string peerScript = std::string(OV_TEST_SOURCE_DIR) + "/platform/window/tests/data/xdnd_peer.py";
    ProgramPeer peer(session->display(), "/usr/bin/python3", {peerScript, "watched", "700", "100"});
    ASSERT_EQ(peer.line(kLineTimeoutMs), "ready");
    // Editing the field again, right of its text, then all of it selected.
    moveTo(window, 300, 46, 1, "click 1");
    expectLines(demo, {"field started"});
    ASSERT_EQ(session->run("xdotool key ctrl+a").status, 0);
    // A press inside the selection, held past the field's drag delay of 200 ms (the hold is the user's gesture, not
    // a wait for an event), then a glide onto the peer and the release there once the peer has answered.
    moveTo(window, 20, 46, 1, "mousedown 1 sleep 0.4");
    std::string glide;
    const int fromX = window.x + 20;
    const int fromY = window.y + 46;
    for (int step = 1; step <= 12; ++step)
        glide += " mousemove --sync " + std::to_string(fromX + (800 - fromX) * step / 12) + " " +
                 std::to_string(fromY + (200 - fromY) * step / 12);
    ASSERT_EQ(session->run("xdotool" + glide).status, 0);
    // The drop is sent only once the peer has accepted a move: released before, nothing would be dropped.
    EXPECT_EQ(peer.line(kLineTimeoutMs), "over");
    ASSERT_EQ(session->run("xdotool mousemove --sync 802 200 mouseup 1").status, 0);
    const std::string dropped = peer.line(kLineTimeoutMs);
    EXPECT_EQ(dropped.rfind("text line1\xC3\xAA action", 0), 0u) << dropped;

    ASSERT_EQ(session->run("wmctrl -i -c " + window.id).status, 0);
    EXPECT_EQ(demo.waitExit(kLineTimeoutMs), 0);
}

} // namespace
} // namespace OV::QWL

namespace OV::QWL {
namespace {

// The demo started with --design opens the library's design tool in a second window of the same process: "Show"
// starts picking, a click on a button of the demo's window selects that button instead of pressing it (the tree
// and the state inspector follow, a red frame covers the button), and "Show" pressed twice leaves the demo's
// pointer input alone again.
TEST_F(QwlDemoX11Tests, DesignWindowPicksAWidgetOfTheDemoWindow) {
    setDpi(96);
    const TestSupport::ScratchFolder folder;
    ProgramPeer demo(session->display(), kDemo, {"--page", "buttons", "--design"});
    ASSERT_EQ(demo.line(kLineTimeoutMs), "ready 1 480x320");
    const std::string designReady = demo.line(kLineTimeoutMs);
    std::smatch ready;
    ASSERT_TRUE(std::regex_match(designReady, ready, std::regex(R"(design ready 360x520 show (\d+) (\d+))")))
        << designReady;
    const int showX = std::stoi(ready[1]);
    const int showY = std::stoi(ready[2]);
    const DemoWindow window = findWindow(*session);
    ASSERT_FALSE(window.id.empty());
    DemoWindow design;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            design = findWindow(*session, "^QWL Design Widget$");
            return !design.id.empty() && design.width == 360;
        },
        std::chrono::seconds(20)));
    const auto colourAt = [&](int x, int y) {
        return screenColour(*session, window, folder.path() / "window.png", x, y);
    };

    moveTo(design, showX, showY, 1, "click 1");
    ASSERT_TRUE(linesUntil(demo, "design show 1").empty());
    // "Click me" spans (8, 32) to (71, 64).
    moveTo(window, 30, 46, 1, "click 1");
    const std::string description = "Button#click; pos:0,0; z:0; size:63,32";
    const std::vector<std::string> picking = linesUntil(demo, "design selected " + description);
    EXPECT_EQ(countOf(picking, "click pressed"), 0) << "the button saw no press";
    EXPECT_EQ(demo.line(kLineTimeoutMs), "design state " + description);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return colourAt(8, 48) == "srgb(255,0,0)" && colourAt(70, 48) == "srgb(255,0,0)"; },
        std::chrono::seconds(20)))
        << "the frame covers the button: " << colourAt(8, 48) << " " << colourAt(70, 48);

    // "Show" again, and again: picking ends and the button takes its presses again.
    moveTo(design, showX, showY, 1, "click 1");
    ASSERT_TRUE(linesUntil(demo, "design show 1").empty());
    // Elsewhere on the button: a move to where the pointer is already would wait for motion that never comes.
    moveTo(design, showX + 2, showY, 1, "click 1");
    ASSERT_TRUE(linesUntil(demo, "design show 0").empty());
    moveTo(window, 30, 46, 1, "click 1");
    const std::vector<std::string> pressed = linesUntil(demo, "click clicked 0 1 0");
    EXPECT_EQ(countOf(pressed, "click pressed 0 1 0 at "), 1);
    EXPECT_EQ(countOf(pressed, "design selected"), 0);
}

} // namespace
} // namespace OV::QWL
