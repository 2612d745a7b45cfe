// End to end on a real display: a program of this layer (WindowPeer.cc) under a private Xvfb with a window manager
// at 144 DPI, seen from outside with the X tools.

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace OV::UIA {
namespace {

using TestSupport::XvfbSession;

// The peer program of this layer on the session's display.
class Peer : public TestSupport::ProgramPeer {
public:
    explicit Peer(const std::string& display, const std::string& name = "ovuia_window_peer",
                  const std::string& argument = {})
        : ProgramPeer(display, std::string(OV_TEST_BIN_DIR) + "/" + name,
                      argument.empty() ? std::vector<std::string>{} : std::vector<std::string>{argument}) {}
};

TEST(X11WindowTests, ProgramWindowsShowTheirPicturesAt144DpiAndTakePointerAndClose) {
    XvfbSession session(true);
    if (!session.ready()) {
        GTEST_SKIP() << "no X server for the test: " << session.why();
    }
    ASSERT_EQ(session.run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t144\n'").status, 0);
    Peer peer(session.display());
    ASSERT_EQ(peer.line(), "ready 2");

    // The main window: its title with the modified marker, its client area 400 x 300 logical at 1.5.
    const std::string id = session.run("xdotool search --name '^Window Peer[*]$'").output;
    ASSERT_FALSE(id.empty());
    const std::string window = id.substr(0, id.find('\n'));
    EXPECT_NE(session.run("xprop -id " + window + " _NET_WM_NAME").output.find("\"Window Peer*\""), std::string::npos);
    const std::string info = session.run("xwininfo -id " + window).output;
    EXPECT_EQ(TestSupport::xwininfoField(info, "Width:"), 600) << info;
    EXPECT_EQ(TestSupport::xwininfoField(info, "Height:"), 450) << info;
    const int x = TestSupport::xwininfoField(info, "Absolute upper-left X:");
    const int y = TestSupport::xwininfoField(info, "Absolute upper-left Y:");

    // The layered popup: the one 200 x 120 window of the tree.
    const std::string tree = session.run("xwininfo -root -tree").output;
    const size_t popupAt = tree.find("200x120+");
    ASSERT_NE(popupAt, std::string::npos) << tree;
    int popupX = 0;
    int popupY = 0;
    std::sscanf(tree.c_str() + popupAt, "200x120+%*d+%*d  +%d+%d", &popupX, &popupY);

    const TestSupport::ScratchFolder folder;
    const std::string shot = (folder.path() / "shot.png").string();
    ASSERT_EQ(session.run("import -window root png:" + shot).status, 0);
    auto pixel = [&](int px, int py) {
        const std::string text = session
                                     .run("convert " + shot + " -format '%[hex:p{" + std::to_string(px) + "," +
                                          std::to_string(py) + "}]' info:")
                                     .output;
        return text.substr(0, 6);
    };
    EXPECT_EQ(pixel(x + 10, y + 10), "FF0000");            // the back buffer's left half, stretched
    EXPECT_EQ(pixel(x + 590, y + 10), "0000FF");           // its right half
    EXPECT_EQ(pixel(x + 35, y + 305), "00FF00");           // the child at (20, 200) logical
    EXPECT_EQ(pixel(popupX + 5, popupY + 5), "808000");    // half-transparent yellow, premultiplied
    EXPECT_EQ(pixel(popupX + 100, popupY + 60), "00FFFF"); // opaque cyan

    // Buttons report logical points, the wheel physical ones.
    ASSERT_EQ(session
                  .run("xdotool mousemove --sync " + std::to_string(x + 150) + " " + std::to_string(y + 90) +
                       " click 1 click 4")
                  .status,
              0);
    EXPECT_EQ(peer.line(), "button 100 60 1 1");
    EXPECT_EQ(peer.line(), "button 100 60 1 2");
    EXPECT_EQ(peer.line(), "wheel 150 90 120");

    // Closing the main window ends the program.
    ASSERT_EQ(session.run("wmctrl -i -c " + window).status, 0);
    EXPECT_EQ(peer.waitExit(), 0);
}

// The menu program's geometry lines: "title <i> <x0> <x1>", "row <menu> <i> <x0> <y0> <x1> <y1>", "bar <height>".
struct MenuGeometry {
    std::map<std::string, std::vector<int>> rows; // "menu i" -> x0 y0 x1 y1
    std::vector<std::pair<int, int>> titles;
    int barHeight = 0;
};

bool readMenuGeometry(Peer& peer, MenuGeometry& geometry) {
    for (std::string line = peer.line(); !line.empty(); line = peer.line()) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "title") {
            int index = 0, x0 = 0, x1 = 0;
            in >> index >> x0 >> x1;
            geometry.titles.emplace_back(x0, x1);
        } else if (kind == "row") {
            std::string menu;
            int index = 0;
            std::vector<int> rect(4);
            in >> menu >> index >> rect[0] >> rect[1] >> rect[2] >> rect[3];
            geometry.rows[menu + " " + std::to_string(index)] = rect;
        } else if (kind == "bar") {
            in >> geometry.barHeight;
            return true;
        }
    }
    return false;
}

TEST(X11WindowTests, MenuBarKeepsTheClientSizeAndItsDropDownsWorkWithThePointer) {
    XvfbSession session(true);
    if (!session.ready()) {
        GTEST_SKIP() << "no X server for the test: " << session.why();
    }
    ASSERT_EQ(session.run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t96\n'").status, 0);
    Peer peer(session.display(), "ovuia_menu_peer");
    ASSERT_EQ(peer.line(30'000), "ready 400 300");
    const std::string id = session.run("xdotool search --name '^Menu Peer$'").output;
    ASSERT_FALSE(id.empty());
    const std::string window = id.substr(0, id.find('\n'));
    std::string info = session.run("xwininfo -id " + window).output;
    EXPECT_EQ(TestSupport::xwininfoField(info, "Width:"), 400) << info;
    EXPECT_EQ(TestSupport::xwininfoField(info, "Height:"), 300) << info;
    const int x = TestSupport::xwininfoField(info, "Absolute upper-left X:");
    const int y = TestSupport::xwininfoField(info, "Absolute upper-left Y:");
    auto run = [&](const std::string& command) { return session.run(command).status; };
    auto at = [](int px, int py) { return std::to_string(px) + " " + std::to_string(py); };

    // A click in the client area attaches the first bar: the window grows by the strip, the client keeps its size.
    ASSERT_EQ(run("xdotool mousemove --sync " + at(x + 200, y + 150) + " click 1"), 0);
    MenuGeometry geometry;
    ASSERT_TRUE(readMenuGeometry(peer, geometry));
    const int bar = geometry.barHeight;
    ASSERT_GT(bar, 10);
    EXPECT_EQ(peer.line(30'000), "client 400 300") << "the program sees its client size once the window grew";
    TestSupport::waitUntil(
        [&] {
            info = session.run("xwininfo -id " + window).output;
            return TestSupport::xwininfoField(info, "Height:") == 300 + bar;
        },
        std::chrono::seconds(30));
    EXPECT_EQ(TestSupport::xwininfoField(info, "Width:"), 400) << info;
    EXPECT_EQ(TestSupport::xwininfoField(info, "Height:"), 300 + bar) << info;
    EXPECT_EQ(TestSupport::xwininfoField(info, "Absolute upper-left Y:"), y) << "the window keeps its place";
    ASSERT_EQ(geometry.titles.size(), 2u);

    // Pressing "&File" asks for the menu, then each of its items but the submenu entry.
    const auto [fileX0, fileX1] = geometry.titles[0];
    ASSERT_EQ(run("xdotool mousemove --sync " + at(x + (fileX0 + fileX1) / 2, y + bar / 2) + " click 1"), 0);
    for (const char* expected :
         {"event 1202 file", "event 1201 101", "event 1201 0", "event 1201 103", "event 1201 102"}) {
        EXPECT_EQ(peer.line(), expected);
    }

    // Over "&Recent" its submenu opens beside it.
    const int fileLeft = x + fileX0;
    const int fileTop = y + bar;
    const std::vector<int> recentRow = geometry.rows["file 2"];
    ASSERT_EQ(recentRow.size(), 4u);
    ASSERT_EQ(run("xdotool mousemove --sync " +
                  at(fileLeft + (recentRow[0] + recentRow[2]) / 2, fileTop + (recentRow[1] + recentRow[3]) / 2)),
              0);
    for (const char* expected : {"event 1202 recent", "event 1201 301", "event 1201 302"}) {
        EXPECT_EQ(peer.line(), expected);
    }
    const int recentLeft = fileLeft + recentRow[2];
    const int recentTop = fileTop + recentRow[1] - 1;
    const std::vector<int> one = geometry.rows["recent 0"];
    const std::vector<int> two = geometry.rows["recent 1"];
    ASSERT_EQ(one.size(), 4u);
    ASSERT_EQ(two.size(), 4u);

    // The screen with the submenu open. The program names the submenu's items before its window is mapped and
    // painted: the screen is taken again until the submenu's frame shows, up to a deadline.
    const TestSupport::ScratchFolder folder;
    const std::string shot = (folder.path() / "menu.png").string();
    auto pixel = [&](const std::string& file, int px, int py) {
        const std::string text = session
                                     .run("convert " + file + " -format '%[hex:p{" + std::to_string(px) + "," +
                                          std::to_string(py) + "}]' info:")
                                     .output;
        return text.substr(0, 6);
    };
    const auto shotDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        ASSERT_EQ(run("import -window root png:" + shot), 0);
    } while (pixel(shot, recentLeft, recentTop + one[1] + 2) != "808080" &&
             std::chrono::steady_clock::now() < shotDeadline);
    // A copy for a person to look at, where the variable says.
    if (const char* keep = std::getenv("OV_KEEP_MENU_SCREENSHOT")) {
        std::error_code ignored;
        std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing, ignored);
    }
    EXPECT_EQ(pixel(shot, x + 395, y + 2), "F0F0F0");         // the bar beyond its titles
    EXPECT_EQ(pixel(shot, x + fileX0 + 2, y + 3), "3070C0");  // "&File", open
    EXPECT_EQ(pixel(shot, x + 395, y + bar + 295), "2060A0"); // the client area below the bar
    EXPECT_EQ(pixel(shot, fileLeft + recentRow[0] + 2, fileTop + recentRow[1] + 2), "3070C0"); // "&Recent", hot
    EXPECT_EQ(pixel(shot, recentLeft + one[0] + 2, recentTop + one[1] + 2), "F0F0F0");         // "One", not hot
    EXPECT_EQ(pixel(shot, recentLeft, recentTop + one[1] + 2), "808080");                      // the submenu's frame

    // The greyed "Two" does nothing; "One" sends its command once and closes everything.
    ASSERT_EQ(run("xdotool mousemove --sync " +
                  at(recentLeft + (two[0] + two[2]) / 2, recentTop + (two[1] + two[3]) / 2) + " click 1"),
              0);
    ASSERT_EQ(run("xdotool mousemove --sync " +
                  at(recentLeft + (one[0] + one[2]) / 2, recentTop + (one[1] + one[3]) / 2) + " click 1"),
              0);
    EXPECT_EQ(peer.line(), "event 1200 301");
    const std::string after = (folder.path() / "after.png").string();
    std::string uncovered;
    TestSupport::waitUntil(
        [&] {
            if (run("import -window root png:" + after) == 0)
                uncovered = pixel(after, fileLeft + recentRow[0] + 2, fileTop + recentRow[1] + 2);
            return uncovered == "2060A0";
        },
        std::chrono::seconds(30));
    EXPECT_EQ(uncovered, "2060A0") << "the drop-downs are gone and the client drew again";

    ASSERT_EQ(run("wmctrl -i -c " + window), 0);
    EXPECT_EQ(peer.waitExit(), 0);
    EXPECT_EQ(peer.line(1000), "") << "nothing further was sent";
}

// The key peer's window on a fresh display with a window manager, focused; empty when that did not work.
std::string focusedKeyPeerWindow(const XvfbSession& session, Peer& peer) {
    if (peer.line() != "ready") {
        return {};
    }
    std::string id;
    for (int i = 0; i < 100 && id.empty(); ++i) {
        id = session.run("xdotool search --name '^Key Peer$'").output;
        if (id.empty()) {
            ::usleep(50'000);
        }
    }
    id = id.substr(0, id.find('\n'));
    if (!id.empty()) {
        session.run("xdotool windowactivate --sync " + id);
        session.run("xdotool windowfocus --sync " + id);
    }
    return id;
}

// The last keycode of the server's keymap that has no symbols ("keycode 248 =" in xmodmap's list), empty if none.
std::string spareKeycode(const XvfbSession& session) {
    std::istringstream list(session.run("xmodmap -pke").output);
    std::string spare;
    for (std::string row; std::getline(list, row);) {
        std::istringstream words(row);
        std::string keycode;
        std::string number;
        std::string equals;
        std::string symbol;
        if (words >> keycode >> number >> equals && keycode == "keycode" && equals == "=" && !(words >> symbol)) {
            spare = number;
        }
    }
    return spare;
}

TEST(X11KeyTests, KeysOfTheServersLayoutGiveCodesTextAndCommands) {
    XvfbSession session(true);
    if (!session.ready()) {
        GTEST_SKIP() << "no X server for the test: " << session.why();
    }
    if (TestSupport::findProgram("setxkbmap").empty()) {
        GTEST_SKIP() << "setxkbmap is not installed (Debian package x11-xkb-utils)";
    }
    if (TestSupport::findProgram("xmodmap").empty()) {
        GTEST_SKIP() << "xmodmap is not installed (Debian package x11-xserver-utils)";
    }
    ASSERT_EQ(session.run("setxkbmap -rules evdev -model pc105 -layout us").status, 0);
    Peer peer(session.display(), "ovuia_key_peer");
    ASSERT_FALSE(focusedKeyPeerWindow(session, peer).empty());

    struct Case {
        const char* name;
        std::string command; // a shell command on the display
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"keypad 7 with Num Lock on",
         "xdotool key 77 79 77",
         {"down 12 id -1", "down 800037 id 800037", "text 7", "down 12 id -1"}},
        {"keypad 7 with Num Lock off", "xdotool key 79", {"down 80000A id 800037"}},
        {"Home", "xdotool key 110", {"down A id A"}},
        {"keypad decimal",
         "xdotool key 77 91 77",
         {"down 12 id -1", "down 80002C id 80002C", "text .", "down 12 id -1"}},
        {"Shift alone", "xdotool key 50", {"down 10000000 id -1"}},
        {"Ctrl+S", "xdotool key 37+39", {"down 20000000 id -1", "down 20000053 id 53", "command 7001"}},
        {"bare letter", "xdotool key 56", {"down 42 id 42", "text b", "command 7002"}},
        {"French at run time: scan 0x10",
         "sh -c 'setxkbmap -layout fr && xdotool key 24'",
         {"down 41 id 51", "text a"}},
        {"dead circumflex then e", "xdotool key 34 26", {"down 5E id 5B", "dead ^", "down 45 id 45", "text \u00EA"}},
        {"AltGr is neither Ctrl nor Alt", "xdotool key 108+26", {"down 0 id -1", "down 45 id 45", "text \u20AC"}},
        {"back to US", "sh -c 'setxkbmap -layout us && xdotool key 24'", {"down 51 id 51", "text q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(session.run(c.command).status, 0);
        for (const std::string& expected : c.lines) {
            EXPECT_EQ(peer.line(), expected);
        }
    }

    // A key held past the repeat delay repeats without releases between (detectable auto-repeat).
    ASSERT_EQ(session.run("xdotool keydown 38 sleep 1.2 keyup 38").status, 0);
    for (const char* expected : {"down 41 id 41", "text a", "down 41 id 41 repeat", "text a"}) {
        EXPECT_EQ(peer.line(), expected);
    }
    std::string repeated = peer.line(500);
    while (repeated == "down 41 id 41 repeat" || repeated == "text a") {
        repeated = peer.line(500);
    }
    EXPECT_EQ(repeated, ""); // nothing else came, no release-and-press pairs

    // A character outside 16 bits, typed through a spare key bound to it: one text event with all of it. The
    // binding stays until the text came: the program reads the keymap when it gets to the change, and a binding
    // undone by then (as a typing tool's own is, a moment after its key) would leave the key without a symbol.
    const std::string spare = spareKeycode(session);
    ASSERT_FALSE(spare.empty()) << "no keycode without symbols";
    ASSERT_EQ(session.run("xmodmap -e 'keycode " + spare + " = U1F600'").status, 0);
    ASSERT_EQ(session.run("xdotool key " + spare).status, 0);
    std::string line;
    for (int i = 0; i < 4 && line.rfind("text ", 0) != 0; ++i) {
        line = peer.line();
    }
    EXPECT_EQ(line, "text \U0001F600");
    session.run("xmodmap -e 'keycode " + spare + " ='");
}

TEST(X11KeyTests, AShortcutSwitchesFullScreenOnTheMonitorAndBack) {
    XvfbSession session(true);
    if (!session.ready()) {
        GTEST_SKIP() << "no X server for the test: " << session.why();
    }
    ASSERT_EQ(session.run("setxkbmap -rules evdev -model pc105 -layout us").status, 0);
    Peer peer(session.display(), "ovuia_key_peer");
    const std::string window = focusedKeyPeerWindow(session, peer);
    ASSERT_FALSE(window.empty());
    const auto geometry = [&] {
        const std::string info = session.run("xwininfo -id " + window).output;
        return std::to_string(TestSupport::xwininfoField(info, "Absolute upper-left X:")) + "," +
               std::to_string(TestSupport::xwininfoField(info, "Absolute upper-left Y:")) + " " +
               std::to_string(TestSupport::xwininfoField(info, "Width:")) + "x" +
               std::to_string(TestSupport::xwininfoField(info, "Height:"));
    };
    // A loaded machine's window manager can take seconds to place the window or to carry out a state.
    const auto waitFor = [&](const std::string& expected) {
        for (int i = 0; i < 300 && geometry() != expected; ++i) {
            ::usleep(50'000);
        }
        return geometry();
    };
    // The client area where it was made: a position is the client area's, the frame goes around it.
    EXPECT_EQ(waitFor("40,40 300x200"), "40,40 300x200");
    ASSERT_EQ(session.run("xdotool key F11").status, 0);
    for (const char* expected : {"down 1000B id 1000B", "command 7003", "fullscreen 1"}) {
        EXPECT_EQ(peer.line(), expected);
    }
    EXPECT_EQ(waitFor("0,0 1280x1024"), "0,0 1280x1024");
    EXPECT_NE(session.run("xprop -id " + window + " _NET_WM_STATE").output.find("_NET_WM_STATE_FULLSCREEN"),
              std::string::npos);
    ASSERT_EQ(session.run("xdotool key F11").status, 0);
    for (const char* expected : {"down 1000B id 1000B", "command 7003", "fullscreen 0"}) {
        EXPECT_EQ(peer.line(), expected);
    }
    EXPECT_EQ(waitFor("40,40 300x200"), "40,40 300x200");
}

TEST(X11KeyTests, APlugInHostFiresNoAccelerator) {
    XvfbSession session(true);
    if (!session.ready()) {
        GTEST_SKIP() << "no X server for the test: " << session.why();
    }
    ASSERT_EQ(session.run("setxkbmap -rules evdev -model pc105 -layout us").status, 0);
    Peer peer(session.display(), "ovuia_key_peer", "plugin");
    ASSERT_FALSE(focusedKeyPeerWindow(session, peer).empty());
    ASSERT_EQ(session.run("xdotool key 37+39 56 Escape").status, 0);
    for (const char* expected :
         {"down 20000000 id -1", "down 20000053 id 53", "down 42 id 42", "text b", "down 1 id 1"}) {
        EXPECT_EQ(peer.line(), expected);
    }
}

} // namespace
} // namespace OV::UIA
