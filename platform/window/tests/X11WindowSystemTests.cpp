/*
 * Drives the X11 backend on a virtual X server and checks it from outside, through command line
 * tools and extra Xlib connections that see only what the server holds. A fixture owns the server
 * per suite and opens one backend connection per test; derived fixtures add clipboard owners, a
 * drag and drop peer and window states. Inputs come out of dispatch() into a sink, so a test acts,
 * pumps until a condition holds, then looks at the recorded inputs. Helper clients that must
 * answer while the backend waits run on threads of their own. A few tests at the start need no
 * server, and two start one without a window manager.
 */
#include "platform/window/ClipboardTargets.h"
#include "platform/window/DoubleClick.h"
#include "platform/window/x11/X11WindowSystem.h"
// After the window system's header: Xlib's macros clash with its names (undefined below).
#include "platform/window/x11/X11Clipboard.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/XvfbSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#undef CursorShape

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OV::Platform {
namespace {

using TestSupport::XvfbSession;

// A fresh detector per case gets its first press at (100, 100) at time 1000, and the second press
// is judged against it. The limits are inclusive: 500 ms and 2 pixels on each axis still pair, 501
// ms or 3 pixels do not. A time before the first press is no pair either.
TEST(DoubleClickDetectorTests, SecondPressNearAndSoonIsADoubleClick) {
    struct Case {
        const char* name;
        PointerButton secondButton;
        ScreenPoint second;
        int64_t secondTime;
        ClickKind expected;
    };
    const Case cases[] = {
        {"same place at once", PointerButton::Left, {100, 100}, 1000, ClickKind::DoubleClick},
        {"500 ms later", PointerButton::Left, {100, 100}, 1500, ClickKind::DoubleClick},
        {"501 ms later", PointerButton::Left, {100, 100}, 1501, ClickKind::Press},
        {"2 pixels off both ways", PointerButton::Left, {102, 98}, 1100, ClickKind::DoubleClick},
        {"3 pixels off", PointerButton::Left, {103, 100}, 1100, ClickKind::Press},
        {"other button", PointerButton::Right, {100, 100}, 1100, ClickKind::Press},
        {"clock went back", PointerButton::Left, {100, 100}, 900, ClickKind::Press},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleClickDetector detector;
        EXPECT_EQ(detector.press(PointerButton::Left, {100, 100}, 1000), ClickKind::Press);
        EXPECT_EQ(detector.press(c.secondButton, c.second, c.secondTime), c.expected);
    }
    // A third quick press starts over.
    DoubleClickDetector detector;
    detector.press(PointerButton::Left, {5, 5}, 0);
    EXPECT_EQ(detector.press(PointerButton::Left, {5, 5}, 100), ClickKind::DoubleClick);
    EXPECT_EQ(detector.press(PointerButton::Left, {5, 5}, 200), ClickKind::Press);
    // The press at 200 did not pair, so it counts as the first of a new pair and the one at 300
    // completes it. Without that restart the presses at 100, 200 and 300 would all be double
    // clicks.
    EXPECT_EQ(detector.press(PointerButton::Left, {5, 5}, 300), ClickKind::DoubleClick);
}

// The density is pixels * 25.4 / millimetres, taken to the nearest step of 24 and held at 96 or
// more. For 2560 pixels on 600 mm that is 108.4, just past the midpoint 108 between 96 and 120, so
// 120. A width of 0 mm must give 96 rather than a division by zero.
TEST(X11DpiTests, MonitorSizeGivesStepsOf24FromNinetySix) {
    struct Case {
        int32_t pixels;
        int32_t millimetres;
        uint32_t dpi;
    };
    const Case cases[] = {
        {1920, 508, 96},                    // 96 per inch
        {1920, 339, 144},                   // 143.9
        {3840, 508, 192}, {2560, 600, 120}, // 108.4 is nearer 120 than 96
        {1280, 0, 96},                      // no size reported
        {1024, 1000, 96},                   // below 96 stays 96
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels) + "/" + std::to_string(c.millimetres));
        EXPECT_EQ(dpiFromMonitorSize(c.pixels, c.millimetres), c.dpi);
    }
}

// The answer 0 stands for "no usable value": the entry is missing, is no number or is negative. A
// fraction is dropped, so 120.4 gives 120, and the entry is found between other lines as well as
// at the end of a text that has no final newline.
TEST(X11DpiTests, XftDpiIsReadFromTheResources) {
    struct Case {
        const char* resources;
        uint32_t dpi;
    };
    const Case cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"Xft.antialias:\t1\nXft.dpi:\t120.4\nXft.hinting:\t1\n", 120},
        {"Xft.dpi: 192", 192},
        {"Xcursor.size:\t24\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t-96\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources);
        EXPECT_EQ(xftDpiFromResources(c.resources), c.dpi);
    }
}

// Keeps the inputs in the order dispatch() delivers them. Nothing is removed by itself, so a test
// that waits for a second input of the same kind has to clear the vector first, or it finds the
// old one at once.
class RecordingSink : public WindowInputSink {
public:
    void onWindowInput(const WindowInput& input) override { inputs.push_back(input); }
    std::vector<WindowInput> inputs;

    // Gives the first match, with window 0 meaning any window. The pointer goes into the vector:
    // it is valid only until the next dispatch adds an input or the test clears the list.
    const WindowInput* find(WindowInputKind kind, NativeWindow window = 0) const {
        for (const auto& input : inputs) {
            if (input.kind == kind && (window == 0 || input.window == window)) {
                return &input;
            }
        }
        return nullptr;
    }
};

// One X server with a window manager for the whole suite; each test has its own connection.
class X11WindowSystemTests : public ::testing::Test {
protected:
    // googletest runs this for each suite whose fixture inherits it, so the derived fixtures get
    // servers of their own, one after the other, and s_session holds the one of the suite that is
    // running. The argument true asks for a window manager as well.
    static void SetUpTestSuite() { s_session = std::make_unique<XvfbSession>(true); }
    static void TearDownTestSuite() { s_session.reset(); }

    // The manager's list is noted before the connection opens, so that TearDown() can tell windows
    // of this test from ones that were there already. When there is no server the test is skipped
    // and m_system stays null.
    void SetUp() override {
        if (!s_session->ready()) {
            GTEST_SKIP() << "no X server for the test: " << s_session->why();
        }
        m_managedBefore = managedWindows();
        m_system = X11WindowSystem::open(s_session->display().c_str());
        ASSERT_NE(m_system, nullptr);
    }
    // The server hands a closed connection's window ids to the next connection. A window manager still busy with
    // this test's windows would resize or frame the next test's windows that carry the same ids: the next test
    // starts only once the manager has let go of every window that came up during this one.
    void TearDown() override {
        // Closing the connection comes first, as the server destroys the test's windows with it.
        // Only then can the window manager drop them from its list, which the loop below waits
        // for.
        m_system.reset();
        // googletest calls TearDown() after a skipped SetUp() too, and then there is no server to
        // ask for a client list.
        if (!s_session->ready()) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (true) {
            const std::vector<std::string> managed = managedWindows();
            // The test is one of subset: each window listed now must have been listed before.
            // Windows that left the list in the meantime do not hold up the end of the test.
            const bool released = std::all_of(managed.begin(), managed.end(), [&](const std::string& window) {
                return std::find(m_managedBefore.begin(), m_managedBefore.end(), window) != m_managedBefore.end();
            });
            if (released) {
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << "the window manager still manages windows of the test:\n"
                              << run("xprop -root _NET_CLIENT_LIST").output;
                return;
            }
            // The backend's connection is closed by now, so no event can announce the change and
            // the list is asked for again every 20 ms, for up to 10 seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The ids of the window manager's client list.
    static std::vector<std::string> managedWindows() {
        const std::string text = run("xprop -root _NET_CLIENT_LIST").output;
        std::vector<std::string> windows;
        // Picks out each token that starts with 0x, up to a comma, a space or the line's end:
        // "0x1400003, 0x1600007" gives two ids. If the last id ends the text, end is npos,
        // substr() takes the rest, and the next search from npos finds nothing and ends the loop.
        // Text without ids, such as an error message, gives an empty list.
        for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at)) {
            const size_t end = text.find_first_of(", \n", at);
            windows.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end;
        }
        return windows;
    }

    // Runs the backend as the UI loop would until the condition holds or 5 s pass.
    bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
        // A steady clock keeps the limit right if the system time is changed during the run. The
        // limit bounds the waiting, not a condition that is slow itself, such as one that runs a
        // command.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            // Input is dispatched before the condition is tested, so what is already queued
            // counts, and the condition is tested at least once even with a limit that has run
            // out.
            m_system->dispatch(m_sink);
            if (condition()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            // The backend gets its chance to prepare before the thread sleeps on its descriptor.
            // The sleep ends after 50 ms even in silence, because many conditions ask xprop or
            // xwininfo, whose answers can change without any event on this connection.
            m_system->prepareToWait();
            pollfd watch{m_system->fd(), POLLIN, 0};
            ::poll(&watch, 1, 50);
        }
    }
    // A mapped top-level window, once the window manager has shown it.
    NativeWindow mapped(NativeWindowOptions options) {
        const NativeWindow window = m_system->createNativeWindow(options);
        // An EXPECT, since googletest's ASSERT macros return without a value and cannot be used in
        // a function that returns one. A failure here is recorded and the test goes on with window
        // 0.
        EXPECT_NE(window, 0u);
        m_system->show(window, true);
        if (options.layered) {
            // A layered window draws its picture again by itself: no expose input to wait for.
            EXPECT_TRUE(pumpUntil(
                [&] { return run("xwininfo -id " + hex(window)).output.find("IsViewable") != std::string::npos; }));
        } else {
            // The first exposure is used as the sign that the window is really on the screen. It
            // stays in m_sink with whatever else arrived, so tests that look for later inputs of a
            // kind clear the sink after this call.
            EXPECT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::Exposed, window) != nullptr; }));
        }
        return window;
    }
    // Writes the id as xprop, xwininfo and the manager's client list print it, in lower case with
    // 0x and no leading zeros, so ids can be compared as text and pasted into commands.
    static std::string hex(NativeWindow window) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(window));
        return text;
    }
    static TestSupport::CommandResult run(const std::string& command) { return s_session->run(command); }

    static std::unique_ptr<XvfbSession> s_session;
    // One connection per test; null when SetUp() skipped the test.
    std::unique_ptr<X11WindowSystem> m_system;
    RecordingSink m_sink;
    // Client list as it was before the test, the base line for the wait in TearDown().
    std::vector<std::string> m_managedBefore;
};

std::unique_ptr<XvfbSession> X11WindowSystemTests::s_session;

// Each case shows one window and searches the whole xprop dump for texts that must and must not be
// there. The rectangles are edges, not sizes: {100, 100, 400, 300} is 300 wide and 200 high, which
// is what the size hints of the fixed window have to say.
TEST_F(X11WindowSystemTests, TopLevelWindowsCarryTitleProtocolsAndHints) {
    struct Case {
        const char* name;
        NativeWindowOptions options;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    NativeWindowOptions plain;
    plain.rect = {100, 100, 400, 300};
    // The title holds an en dash as three UTF-8 bytes, so it only survives if it is stored as
    // UTF8_STRING; xprop prints it back unescaped.
    plain.title = "Assignery \xE2\x80\x93 Template.ncm*";
    NativeWindowOptions fixed = plain;
    fixed.fixedSize = true;
    NativeWindowOptions tool = plain;
    tool.utility = true;
    tool.topmost = true;
    // Seen below as Motif hints 0x2, 0x0, 0x0: the flags say that the decorations field counts,
    // and that field asks for none.
    tool.frameless = true;
    NativeWindowOptions overlay = plain;
    overlay.noFocusOnClick = true;
    // The process id is written into the window's properties by the backend, so the expected text
    // has to be put together at run time.
    const std::string pid = std::to_string(::getpid());
    std::vector<Case> cases{
        {"plain",
         plain,
         {"_NET_WM_NAME(UTF8_STRING) = \"Assignery \xE2\x80\x93 Template.ncm*\"", "WM_DELETE_WINDOW",
          "_NET_WM_PID(CARDINAL) = " + pid, "_NET_WM_WINDOW_TYPE_NORMAL", "program specified location"},
         {"_NET_WM_STATE_ABOVE", "program specified minimum size", "_MOTIF_WM_HINTS"}},
        {"fixed size",
         fixed,
         {"program specified minimum size: 300 by 200", "program specified maximum size: 300 by 200"},
         {}},
        {"tool, topmost and frameless",
         tool,
         {"_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_STATE_ABOVE", "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0"},
         {"_NET_WM_WINDOW_TYPE_NORMAL"}},
        {"never focused by a click", overlay, {"Client accepts input or input focus: False"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NativeWindow window = mapped(c.options);
        // One dump serves both lists, so a text that is missing and one that should be missing are
        // judged on the same moment of the window.
        const std::string properties = run("xprop -id " + hex(window)).output;
        for (const std::string& text : c.present) {
            EXPECT_NE(properties.find(text), std::string::npos) << text << "\n" << properties;
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(properties.find(text), std::string::npos) << text << "\n" << properties;
        }
        m_system->destroyWindow(window);
    }
}

// A window the user cannot resize is still resized by its program (the editor fits its window to a device picture):
// the hints follow, and the window hears of its new size.
TEST_F(X11WindowSystemTests, AFixedSizeWindowResizedByItsProgramHearsOfItsNewSize) {
    // Starts at 300 by 200. The new rectangle {100, 100, 400, 480} keeps the width and makes it
    // 380 high, which is what both the input and the maximum size hint must show.
    NativeWindowOptions options;
    options.rect = {100, 100, 400, 300};
    options.fixedSize = true;
    const NativeWindow window = mapped(options);
    // Coming up may already have reported a size, and find() returns the first match, so the old
    // inputs have to go before the resize is asked for.
    m_sink.inputs.clear();
    ASSERT_TRUE(m_system->setWindowRect(window, {100, 100, 400, 480}));
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::Resized, window) != nullptr; }))
        << "no resize reported";
    const WindowInput* resized = m_sink.find(WindowInputKind::Resized, window);
    EXPECT_EQ(resized->area.right - resized->area.left, 300);
    EXPECT_EQ(resized->area.bottom - resized->area.top, 380);
    const std::string properties = run("xprop -id " + hex(window)).output;
    EXPECT_NE(properties.find("program specified maximum size: 300 by 380"), std::string::npos) << properties;
    m_system->destroyWindow(window);
}

// The focus asked for a window before it is shown is given once it can take it, without an error from the server.
TEST_F(X11WindowSystemTests, FocusAskedBeforeTheWindowIsShownComesWithItsFirstExposure) {
    // mapped() is of no use here: the focus must be asked for between creating the window and
    // showing it.
    NativeWindowOptions options;
    options.rect = {100, 100, 400, 300};
    const NativeWindow window = m_system->createNativeWindow(options);
    ASSERT_NE(window, 0u);
    // X refuses the focus for a window that is not viewable with a BadMatch error, which reaches
    // the client later than the call. Comparing the error count after the focus has arrived shows
    // that no such request was sent too early.
    const uint64_t errorsBefore = m_system->errorCount();
    m_sink.inputs.clear();
    // The answer is true although the window cannot have the focus yet: the wish is accepted and
    // kept until the window can take it.
    EXPECT_TRUE(m_system->setFocus(window));
    m_system->show(window, true);
    EXPECT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::FocusGained, window) != nullptr; }))
        << "the window never got the focus";
    EXPECT_EQ(m_system->errorCount(), errorsBefore);
    m_system->destroyWindow(window);
}

// The same options are used twice, the second time with the owner filled in, and xprop must name
// the first window's id in the hint of the second.
TEST_F(X11WindowSystemTests, OwnedWindowIsTransientForItsOwner) {
    NativeWindowOptions options;
    options.rect = {0, 0, 200, 100};
    const NativeWindow owner = mapped(options);
    options.owner = owner;
    const NativeWindow owned = mapped(options);
    EXPECT_NE(run("xprop -id " + hex(owned) + " WM_TRANSIENT_FOR").output.find(hex(owner)), std::string::npos);
}

// A dialog made at once after its owner was shown finds the owner among the top-level windows before the window
// manager has listed it (it was made without an owner, so without its transient hint).
TEST_F(X11WindowSystemTests, AWindowJustShownIsATopLevelWindowBeforeTheManagerListsIt) {
    NativeWindowOptions options;
    options.rect = {0, 0, 200, 100};
    const NativeWindow window = m_system->createNativeWindow(options);
    ASSERT_NE(window, 0u);
    m_system->show(window, true);
    // No dispatch happens between show() and this call, so the answer cannot rest on news from the
    // window manager that came in as an event.
    const auto windows = m_system->topLevelWindows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), window), windows.end());
    // The connection closes only once the manager has taken the window up: a window destroyed while the manager
    // is still framing it may stay on the manager's client list for good, which the next test would then meet.
    const std::string id = hex(window);
    // Compares ids as text in the form of hex(). The limit is 20 seconds instead of the usual 5,
    // because giving up early would leave the window half managed for the next test.
    EXPECT_TRUE(pumpUntil(
        [&] {
            const std::vector<std::string> managed = managedWindows();
            return std::find(managed.begin(), managed.end(), id) != managed.end();
        },
        20000));
}

TEST_F(X11WindowSystemTests, SizesAndSubwindowsAsXwininfoSeesThem) {
    NativeWindowOptions options;
    // Written as position plus size: the client area has to be 1266 by 625, whatever frame the
    // manager puts around it.
    options.rect = {50, 60, 50 + 1266, 60 + 625};
    options.title = "Sized";
    const NativeWindow window = mapped(options);
    NativeWindowOptions childOptions;
    childOptions.parent = window;
    childOptions.rect = {10, 20, 110, 60};
    const NativeWindow child = m_system->createNativeWindow(childOptions);
    ASSERT_NE(child, 0u);
    // xwininfo uses a connection of its own and sees only requests the server has handled, so the
    // child's creation must have gone through before it is asked.
    m_system->sync();
    const std::string top = run("xwininfo -id " + hex(window)).output;
    EXPECT_NE(top.find("Width: 1266"), std::string::npos) << top;
    EXPECT_NE(top.find("Height: 625"), std::string::npos) << top;
    const std::string sub = run("xwininfo -id " + hex(child)).output;
    EXPECT_NE(sub.find("Width: 100"), std::string::npos) << sub;
    EXPECT_NE(sub.find("Relative upper-left X:  10"), std::string::npos) << sub;
    // The test never shows the child: a window made with a parent comes up mapped, and as its
    // parent is on the screen it is viewable at once.
    EXPECT_NE(sub.find("Map State: IsViewable"), std::string::npos) << sub;
    EXPECT_EQ(m_system->parentOf(child), window);
    const auto origin = m_system->clientOrigin(window);
    const auto childOrigin = m_system->clientOrigin(child);
    ASSERT_TRUE(origin && childOrigin);
    // Both origins are screen points, so their difference is the child's place in its parent, 10
    // and 20, wherever the manager has put the top-level window.
    EXPECT_EQ(childOrigin->x - origin->x, 10);
    EXPECT_EQ(childOrigin->y - origin->y, 20);

    m_system->setSizeLimits(window, 300, 200, 16000, 16000);
    m_system->sync();
    EXPECT_NE(run("xprop -id " + hex(window) + " WM_NORMAL_HINTS").output.find("minimum size: 300 by 200"),
              std::string::npos);

    // The icons as _NET_WM_ICON: width, height and the pixels of each, one after the other.
    ASSERT_TRUE(
        m_system->setIcons(window, {WindowPicture{2, 1, {0xFF102030u, 0x80FFFFFFu}}, WindowPicture{1, 1, {7}}}));
    m_system->sync();
    // The format 32c makes xprop print the values as unsigned decimals: 0xFF102030 is 4279246896
    // and 0x80FFFFFF is 2164260863. The numbers 2, 1 and 1, 1 in front of the pixels are the sizes
    // of the two pictures.
    const std::string icon = run("xprop -notype -id " + hex(window) + " 32c _NET_WM_ICON").output;
    EXPECT_NE(icon.find("_NET_WM_ICON = 2, 1, 4279246896, 2164260863, 1, 1, 7"), std::string::npos) << icon;
    // An empty list takes the icons away. Only the absence of the old pixels is checked
    // afterwards.
    ASSERT_TRUE(m_system->setIcons(window, {}));
    m_system->sync();
    const std::string removed = run("xprop -notype -id " + hex(window) + " 32c _NET_WM_ICON").output;
    // The window manager may put its own default icon in place of ours.
    EXPECT_EQ(removed.find("_NET_WM_ICON = 2, 1, 4279246896"), std::string::npos) << removed;
}

// Sends real pointer input with xdotool and checks kind, order and coordinates of what arrives.
// All commands run before the first pump, so the inputs are taken from one queue.
TEST_F(X11WindowSystemTests, ClicksDoubleClicksWheelAndMovesArrive) {
    NativeWindowOptions options;
    options.rect = {200, 200, 600, 500};
    options.title = "Pointer";
    const NativeWindow window = mapped(options);
    const auto origin = m_system->clientOrigin(window);
    ASSERT_TRUE(origin);
    // A point 30 right and 40 down from the client's corner, in screen coordinates as xdotool
    // wants them. The backend has to turn it back into (30, 40) for position and keep the screen
    // point in root.
    const std::string at = std::to_string(origin->x + 30) + " " + std::to_string(origin->y + 40);
    ASSERT_EQ(run("xdotool mousemove --sync " + at).status, 0);
    ASSERT_EQ(run("xdotool click 1").status, 0);
    // Two right clicks 80 ms apart at one place pair up. The left click just before them does not
    // count towards the pair, being of another button.
    ASSERT_EQ(run("xdotool click --repeat 2 --delay 80 3").status, 0);
    // X reports the wheel as buttons 4 for up and 5 for down. They must arrive as wheel inputs of
    // +120 and -120 and not show up among the buttons.
    ASSERT_EQ(run("xdotool click 4 click 5").status, 0);
    ASSERT_EQ(run("xdotool mousemove_relative --sync 7 3").status, 0);
    auto buttons = [&] {
        std::vector<std::pair<PointerButton, ClickKind>> seen;
        for (const auto& input : m_sink.inputs) {
            if (input.kind == WindowInputKind::Button && input.window == window) {
                seen.emplace_back(input.button, input.click);
            }
        }
        return seen;
    };
    auto wheels = [&] {
        std::vector<int32_t> deltas;
        for (const auto& input : m_sink.inputs) {
            if (input.kind == WindowInputKind::Wheel && input.window == window) {
                deltas.push_back(input.delta);
            }
        }
        return deltas;
    };
    // The relative move was made last, and inputs keep their order, so once a motion at 30 + 7 =
    // 37 is there, all clicks before it have been delivered too.
    ASSERT_TRUE(pumpUntil([&] {
        const WindowInput* last = nullptr;
        for (const auto& input : m_sink.inputs) {
            if (input.kind == WindowInputKind::Motion) {
                last = &input;
            }
        }
        return wheels().size() == 2 && last != nullptr && last->position.x == 37;
    }));
    using B = PointerButton;
    using K = ClickKind;
    EXPECT_EQ(buttons(), (std::vector<std::pair<B, K>>{{B::Left, K::Press},
                                                       {B::Left, K::Release},
                                                       {B::Right, K::Press},
                                                       {B::Right, K::Release},
                                                       {B::Right, K::DoubleClick},
                                                       {B::Right, K::Release}}));
    EXPECT_EQ(wheels(), (std::vector<int32_t>{120, -120}));
    // The first button input is the left press, made before the relative move, so it still has the
    // first point.
    const WindowInput* press = m_sink.find(WindowInputKind::Button, window);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->position, (ScreenPoint{30, 40}));
    EXPECT_EQ(press->root, (ScreenPoint{origin->x + 30, origin->y + 40}));
}

// Motion events may be merged to save work. This checks that merging stops at a button change: a
// move made after the release must not be reported before it, or a drag would end at the wrong
// place.
TEST_F(X11WindowSystemTests, DragKeepsMovesAndReleaseInOrder) {
    NativeWindowOptions options;
    options.rect = {200, 200, 600, 500};
    const NativeWindow window = mapped(options);
    const auto origin = m_system->clientOrigin(window);
    ASSERT_TRUE(origin);
    ASSERT_EQ(
        run("xdotool mousemove --sync " + std::to_string(origin->x + 50) + " " + std::to_string(origin->y + 50)).status,
        0);
    // A condition that never holds turns the pump into a plain wait of 100 ms. It takes in the
    // move to the start point, which the clear after it then removes.
    pumpUntil([] { return false; }, 100);
    m_sink.inputs.clear();
    // Everything is queued before the backend reads any of it.
    ASSERT_EQ(run("xdotool mousedown 1 mousemove_relative --sync 5 0 mousemove_relative --sync 5 0 mouseup 1 "
                  "mousemove_relative --sync 5 0 mousemove_relative --sync 5 0")
                  .status,
              0);
    // The pointer starts at 50 and makes four moves of 5, two before the release and two after, so
    // the last motion is at 70.
    ASSERT_TRUE(pumpUntil([&] {
        return !m_sink.inputs.empty() && m_sink.inputs.back().kind == WindowInputKind::Motion &&
               m_sink.inputs.back().position.x == 70;
    }));
    // Flattens the inputs to words. Without merging they read down, 55, 60, up, 65, 70; with
    // merging down, 60, up, 70. Both satisfy the checks below.
    std::vector<std::string> seen;
    for (const auto& input : m_sink.inputs) {
        if (input.kind == WindowInputKind::Button) {
            seen.push_back(input.click == ClickKind::Release ? "up" : "down");
        } else if (input.kind == WindowInputKind::Motion) {
            seen.push_back(std::to_string(input.position.x));
        }
    }
    // Moves on either side of the release may merge, but none crosses it.
    const auto up = std::find(seen.begin(), seen.end(), "up");
    ASSERT_NE(up, seen.end());
    ASSERT_NE(up, seen.begin());
    // The button goes up at 50 + 5 + 5 = 60. A value of 65 or 70 here would mean that a later move
    // had been pulled in front of the release, and 55 that the last move before it was lost.
    EXPECT_EQ(*(up - 1), "60");
    EXPECT_EQ(seen.back(), "70");
    EXPECT_EQ(seen.front(), "down");
}

// A close request is only a question. The window lives on until destroyWindow() is called, so a
// program can refuse, for example to keep unsaved work.
TEST_F(X11WindowSystemTests, CloseRequestLeavesTheWindowUntilItIsDestroyed) {
    NativeWindowOptions options;
    options.rect = {0, 0, 200, 100};
    options.title = "Closable";
    const NativeWindow window = mapped(options);
    ASSERT_EQ(run("wmctrl -i -c " + hex(window)).status, 0);
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::CloseRequest, window) != nullptr; }));
    // Refused: nothing happens to the window.
    EXPECT_EQ(run("xwininfo -id " + hex(window)).status, 0);
    EXPECT_TRUE(m_system->exists(window));
    // Obeyed: the layer destroys it.
    ASSERT_EQ(run("wmctrl -i -c " + hex(window)).status, 0);
    // The second request has been sent but not dispatched yet, so clearing now removes only the
    // first one, and the wait below cannot be satisfied by it.
    m_sink.inputs.clear();
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::CloseRequest, window) != nullptr; }));
    m_system->destroyWindow(window);
    // The end of the window is reported through the queue like other input; the server and
    // exists() are asked after it has come.
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::Destroyed, window) != nullptr; }));
    EXPECT_FALSE(m_system->exists(window));
    EXPECT_NE(run("xwininfo -id " + hex(window)).status, 0);
}

// Checks the three properties that make a window a modal dialog for the window manager: its type,
// its state and the owner it is transient for. After that it checks what the Escape key and the
// close box do.
TEST_F(X11WindowSystemTests, DialogIsAModalDialogOfItsOwnerAndEscapeCancelsIt) {
    NativeWindowOptions options;
    options.rect = {0, 0, 300, 200};
    const NativeWindow owner = mapped(options);
    options.owner = owner;
    options.dialog = true;
    options.fixedSize = true;
    options.rect = {100, 100, 500, 400};
    const NativeWindow dialog = mapped(options);
    const std::string properties = run("xprop -id " + hex(dialog)).output;
    for (const std::string& text : {std::string("_NET_WM_WINDOW_TYPE_DIALOG"), std::string("_NET_WM_STATE_MODAL"),
                                    "WM_TRANSIENT_FOR(WINDOW): window id # " + hex(owner)}) {
        EXPECT_NE(properties.find(text), std::string::npos) << text << "\n" << properties;
    }
    EXPECT_NE(run("xwininfo -id " + hex(dialog)).output.find("Width: 400"), std::string::npos);

    // Escape in the dialog is its cancel command; in an ordinary window it is nothing of the kind.
    ASSERT_EQ(run("xdotool key --window " + hex(dialog) + " Escape").status, 0);
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::Command, dialog) != nullptr; }));
    // Escape arrives as a command of the dialog, not as a close request, so the two ways of
    // leaving a dialog can be told apart.
    EXPECT_EQ(m_sink.find(WindowInputKind::Command, dialog)->command, kDialogCancelCommand);
    ASSERT_EQ(run("xdotool key --window " + hex(owner) + " Escape").status, 0);
    // The close box asks as for any window.
    ASSERT_EQ(run("wmctrl -i -c " + hex(dialog)).status, 0);
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::CloseRequest, dialog) != nullptr; }));
    // The owner's Escape was sent before the close request that has just arrived, so a command
    // made from it would be in the sink by now.
    EXPECT_EQ(m_sink.find(WindowInputKind::Command, owner), nullptr);
    m_system->destroyWindow(dialog);
    m_system->destroyWindow(owner);
}

// Another client that owns CLIPBOARD (or another selection) and serves its requests on a thread of its own. A
// derived owner answers the events and calls start() once it is made and stop() before it goes.
class ForeignOwner {
public:
    // Connection, window and atoms are set up on the test's thread; the serving thread does not
    // exist yet, so the two do not use the display at once. If the display does not open, m_owns
    // stays false and start() does nothing, which is why tests check owns() first.
    explicit ForeignOwner(const std::string& display, const char* selection = "CLIPBOARD") {
        m_display = XOpenDisplay(display.c_str());
        if (m_display == nullptr) {
            return;
        }
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(m_display, selection, False);
        XSetSelectionOwner(m_display, clipboard, m_window, CurrentTime);
        // Asking the server who owns the selection is the only way to know, as setting the owner
        // returns no result. The round trip also means that the selection is taken before the
        // constructor returns.
        m_owns = XGetSelectionOwner(m_display, clipboard) == m_window;
        XSync(m_display, False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    }
    // A derived class has stopped the thread already, and this call then finds nothing to join.
    // Closing the display destroys the window and with it gives up the selection.
    virtual ~ForeignOwner() {
        stop();
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    ForeignOwner(const ForeignOwner&) = delete;
    ForeignOwner& operator=(const ForeignOwner&) = delete;
    bool owns() const { return m_owns; }
    Window window() const { return m_window; }

protected:
    // Called by a derived constructor as its last step. The thread calls onEvent(), which is pure
    // virtual here and uses members of the derived class, so it must not run before that class is
    // complete.
    void start() {
        if (m_display != nullptr) {
            m_thread = std::thread([this] { serve(); });
        }
    }
    // Derived destructors call this before their members go, since the thread may be inside their
    // onEvent(). A second call is harmless, because the thread is no longer joinable after the
    // first.
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    virtual void onEvent(const XEvent& event) = 0;
    // Tells the requestor that the answer is in the property (None: refused).
    void notify(const XSelectionRequestEvent& request, Atom property) {
        // Selection, target and time are copied from the request, so that the requestor can see
        // which of its requests is answered. The property either names the place of the data or is
        // None for a refusal.
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = property;
        reply.xselection.time = request.time;
        // With an empty event mask the server delivers the event to the client that created the
        // requestor window, whatever that client has selected. The data must be in the property
        // before this is sent.
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }
    // Answers TARGETS with TARGETS and UTF8_STRING.
    void offerText(const XSelectionRequestEvent& request) {
        // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the atoms
        // are copied into longs rather than passed as 32-bit numbers.
        const long list[] = {long(m_targets), long(m_utf8)};
        XChangeProperty(m_display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list), 2);
        notify(request, request.property);
    }

    // Belongs to the serving thread from start() until stop() has joined it; the test's thread
    // uses it only before and after that.
    Display* m_display = nullptr;
    Atom m_targets = 0;
    Atom m_utf8 = 0;

private:
    // Events are drained before the thread sleeps, since those Xlib has already read would not
    // wake the poll. The poll ends after 20 ms at the latest, which bounds how long stop() waits
    // for the thread to notice the flag.
    void serve() {
        while (!m_stop) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                onEvent(event);
            }
            XFlush(m_display);
            pollfd watch{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&watch, 1, 20);
        }
    }

    Window m_window = 0;
    bool m_owns = false;
    // Written by the test's thread and read by the serving one, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Answers UTF8_STRING in INCR steps of 64 KiB.
class IncrOwner : public ForeignOwner {
public:
    // Whole sends the data to its end; StallAfterFirstStep delivers one piece and then leaves the
    // reader waiting for the second.
    enum class Mode { Whole, StallAfterFirstStep };
    // The data and the mode are in place before start() in the body, as the thread may get a
    // request immediately.
    IncrOwner(const std::string& display, std::string data, Mode mode)
        : ForeignOwner(display), m_data(std::move(data)), m_mode(mode) {
        m_incr = m_display != nullptr ? XInternAtom(m_display, "INCR", False) : 0;
        start();
    }
    ~IncrOwner() override { stop(); }
    // Counts the pieces written, including the empty one that ends a transfer. It is not reset
    // between requests, and it is atomic because tests read it while the thread runs.
    int steps() const { return m_steps; }

private:
    void onEvent(const XEvent& event) override {
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            if (request.target == m_targets) {
                offerText(request);
            } else if (request.target == m_utf8) {
                // The transfer is driven by the reader deleting the property, so this client has
                // to listen for property changes on the reader's window. It does so before it
                // writes anything there, or the first deletion could be missed.
                XSelectInput(m_display, request.requestor, PropertyChangeMask);
                // An INCR answer starts with a property of type INCR that holds the size instead
                // of the data. The value is a long because of the property's format 32.
                const long size = long(m_data.size());
                XChangeProperty(m_display, request.requestor, request.property, m_incr, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                m_requestor = request.requestor;
                m_property = request.property;
                m_offset = 0;
                // From here on, each deletion of this property on this window asks for the next
                // piece. The first deletion is that of the INCR announcement itself.
                m_sending = true;
                notify(request, request.property);
            } else {
                notify(request, None);
            }
        } else if (event.type == PropertyNotify && m_sending && event.xproperty.window == m_requestor &&
                   event.xproperty.atom == m_property && event.xproperty.state == PropertyDelete) {
            // One piece is out and its deletion is ignored, so the transfer is open but makes no
            // progress: the reader must give up by its own time limit.
            if (m_mode == Mode::StallAfterFirstStep && m_steps == 1) {
                return;
            }
            // When all data is sent, step becomes 0 and an empty property is written, which is how
            // INCR marks the end. For 1 MiB that makes 16 pieces of 64 KiB and one empty piece, 17
            // steps; for 300 KiB four full pieces, one of 44 KiB and the empty one, 6 steps.
            const size_t step = std::min<size_t>(64 * 1024, m_data.size() - m_offset);
            XChangeProperty(m_display, m_requestor, m_property, m_utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_data.data() + m_offset), int(step));
            m_offset += step;
            ++m_steps;
            // Cleared by the empty piece, so the reader's deletion of that one does not start
            // another round.
            m_sending = step != 0;
        }
    }

    std::string m_data;
    Mode m_mode;
    Atom m_incr = 0;
    Window m_requestor = 0;
    Atom m_property = 0;
    size_t m_offset = 0;
    bool m_sending = false;
    std::atomic<int> m_steps{0};
};

// Answers its first UTF8_STRING request only when the next one comes, late ("old", or a refusal), and the next one
// a moment after that ("new").
class LateOwner : public ForeignOwner {
public:
    // What the held request gets when its time has long passed: the text "old" or a refusal.
    enum class LateAnswer { Text, Refusal };
    LateOwner(const std::string& display, LateAnswer late) : ForeignOwner(display), m_late(late) { start(); }
    ~LateOwner() override { stop(); }

private:
    void answer(const XSelectionRequestEvent& request, const char* text) {
        // A null text means a refusal: no property is written and None is reported.
        if (text == nullptr) {
            notify(request, None);
            return;
        }
        XChangeProperty(m_display, request.requestor, request.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
        notify(request, request.property);
    }
    void onEvent(const XEvent& event) override {
        if (event.type != SelectionRequest) {
            return;
        }
        const XSelectionRequestEvent& request = event.xselectionrequest;
        if (request.target == m_targets) {
            offerText(request);
        } else if (request.target != m_utf8) {
            notify(request, None);
        } else if (!m_held) {
            // Keeps a copy, since the event itself is a local of the serving loop and is gone
            // after this call. The reader gets no answer at all and runs into its time limit.
            m_held = request;
        } else {
            // Reached by the second text request. The first one is answered now, to the window and
            // property it named, while the reader is waiting for the second.
            answer(*m_held, m_late == LateAnswer::Text ? "old" : nullptr);
            // A pause, not a wait: the reader must see the late answer alone before the new one replaces what it
            // would read (the order holds at any load; a shorter gap only lets a faulty reader pass by luck).
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            answer(request, "new");
        }
    }

    LateAnswer m_late;
    std::optional<XSelectionRequestEvent> m_held;
};

// The clipboard against other X programs. A command that reads what this process owns runs beside the loop, which
// answers it.
class X11ClipboardTests : public X11WindowSystemTests {
protected:
    void SetUp() override {
        X11WindowSystemTests::SetUp();
        // A skip in the base's SetUp() returns only from that function, so it has to be looked at
        // here. m_folder then stays empty, by which TearDown() knows there is nothing to remove.
        if (IsSkipped()) {
            return;
        }
        for (const char* tool : {"xclip", "xsel"}) {
            if (TestSupport::findProgram(tool).empty()) {
                GTEST_SKIP() << tool << " is not installed (Debian package " << tool << ")";
            }
        }
        // The process id in the name keeps test programs that run at the same time out of each
        // other's files.
        m_folder = std::filesystem::temp_directory_path() / ("ovclip-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
        X11WindowSystemTests::TearDown();
    }
    TestSupport::CommandResult runBeside(const std::string& command) {
        // The command asks this process for the clipboard, so the thread that owns the connection
        // must keep dispatching. Run on that thread, the command would wait for an answer that
        // only the blocked thread could give.
        auto result = std::async(std::launch::async, [command] { return run(command); });
        EXPECT_TRUE(
            pumpUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
        // Fetched even after the wait has run out: get() then blocks until the command ends, so
        // that it does not outlive the test.
        return result.get();
    }
    // Another program takes the clipboard with the file's bytes under the target; it serves until it loses it.
    void foreignOwner(const std::string& target, const std::string& bytes) {
        const std::filesystem::path file = m_folder / "offer";
        // The stream is a temporary and is closed at the end of the statement, so the file is
        // complete when xclip opens it. Binary mode and an explicit length keep zero bytes and
        // line ends as they are.
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        ASSERT_EQ(
            run("xclip -selection clipboard -t '" + target + "' -i '" + file.string() + "' >/dev/null 2>&1").status, 0);
        // xclip owns the selection once it runs in the background; it offers no TIMESTAMP, which this process does.
        ASSERT_TRUE(pumpUntil([&] {
            const std::string targets = run("xclip -selection clipboard -o -t TARGETS 2>/dev/null").output;
            return targets.find(target) != std::string::npos && targets.find("TIMESTAMP") == std::string::npos;
        }));
    }
    std::string readFile(const std::string& name) {
        // A file that cannot be opened reads as an empty string, which the comparisons of the
        // tests then report.
        std::ifstream in(m_folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_folder;
};

TEST_F(X11ClipboardTests, TextAndFileListsGoToOtherPrograms) {
    // The literal is split before the e, because e is a hexadecimal digit and would otherwise be
    // taken into the escape \x9F.
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x9C\x93";
    ASSERT_TRUE(m_system->setClipboard({{kClipboardTextName, textBlockFromUtf8(text)}}));
    // The same text is asked for under two names and by two programs, all through runBeside(),
    // since the answers have to come from this process.
    EXPECT_EQ(runBeside("xclip -selection clipboard -o -t UTF8_STRING").output, text);
    EXPECT_EQ(runBeside("xclip -selection clipboard -o -t 'text/plain;charset=utf-8'").output, text);
    EXPECT_EQ(runBeside("xsel --clipboard --output").output, text);
    const std::string targets = runBeside("xclip -selection clipboard -o -t TARGETS").output;
    for (const char* target : {"TARGETS", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8"}) {
        EXPECT_NE(targets.find(target), std::string::npos) << target << "\n" << targets;
    }
    // Only targets that follow from what was set are offered: with text alone there is no file
    // list.
    EXPECT_EQ(targets.find("text/uri-list"), std::string::npos);
    // This process reads its own content without asking the server.
    EXPECT_EQ(m_system->clipboardData(kClipboardTextName), textBlockFromUtf8(text));

    // In the URI list the space becomes %20 and the two bytes of the umlaut %C3%BC, and each entry
    // ends with a carriage return and a line feed, the last one too.
    ASSERT_TRUE(
        m_system->setClipboard({{kClipboardFileListName, fileListBlockFromPaths({"/tmp/a b", "/x/\xC3\xBC"})}}));
    EXPECT_EQ(runBeside("xclip -selection clipboard -o -t text/uri-list").output,
              "file:///tmp/a%20b\r\nfile:///x/%C3%BC\r\n");
    // Setting the clipboard replaces all of its content, so the text set before is no longer there
    // and xclip reports failure.
    EXPECT_NE(runBeside("xclip -selection clipboard -o -t UTF8_STRING").status, 0) << "no text was offered";
}

TEST_F(X11ClipboardTests, TextAndFileListsComeFromOtherPrograms) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x9C\x93";
    foreignOwner("UTF8_STRING", text);
    const auto block = m_system->clipboardData(kClipboardTextName);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(utf8FromTextBlock(*block), text);
    // The owner offers text only, so asking for files gives no value rather than an empty list.
    EXPECT_FALSE(m_system->clipboardData(kClipboardFileListName).has_value());

    // Of the four lines only one is a usable file: the first is a comment, the third is not a file
    // URI, and the last has a broken escape. What is left is /tmp/x%20y, decoded to "/tmp/x y".
    foreignOwner("text/uri-list", "# copied\r\nfile:///tmp/x%20y\r\nhttp://h/z\r\nfile:///bad%zz\r\n");
    const auto files = m_system->clipboardData(kClipboardFileListName);
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(pathsFromFileListBlock(*files), std::vector<std::string>{"/tmp/x y"});
}

TEST_F(X11ClipboardTests, AMebibyteGoesBothWaysInSteps) {
    std::string big(1024 * 1024, 'a');
    // Every 997th byte gets a letter that changes with its position. As 997 does not divide the 64
    // KiB of a piece, a piece that is lost, repeated or swapped does not look like its neighbour.
    for (size_t i = 0; i < big.size(); i += 997) {
        big[i] = char('b' + i % 20);
    }
    ASSERT_TRUE(m_system->setClipboard({{kClipboardTextName, textBlockFromUtf8(big)}}));
    const std::string out = (m_folder / "out").string();
    ASSERT_EQ(runBeside("xclip -selection clipboard -o -t UTF8_STRING > '" + out + "'").status, 0);
    // Compared inside EXPECT_TRUE, so that a failure prints the size and not two strings of a
    // mebibyte.
    EXPECT_TRUE(readFile("out") == big) << "size " << readFile("out").size();

    // xclip sends a mebibyte whole (the server takes big requests); an owner of the test's sends it in steps.
    foreignOwner("UTF8_STRING", big);
    auto block = m_system->clipboardData(kClipboardTextName);
    ASSERT_TRUE(block.has_value());
    EXPECT_TRUE(utf8FromTextBlock(*block) == big);
    {
        // The owner lives only in this block, so its thread is joined and its connection closed
        // before the result is examined.
        IncrOwner owner(s_session->display(), big, IncrOwner::Mode::Whole);
        ASSERT_TRUE(owner.owns());
        block = m_system->clipboardData(kClipboardTextName);
        // The data takes 16 pieces of 64 KiB and an empty one. More than ten steps prove that it
        // really came piece by piece.
        EXPECT_GT(owner.steps(), 10);
    }
    ASSERT_TRUE(block.has_value());
    const std::string got = utf8FromTextBlock(*block);
    // Finds the first byte that differs instead of comparing the strings, so a failure names the
    // position, from which the piece at fault follows.
    size_t firstDifference = 0;
    while (firstDifference < std::min(got.size(), big.size()) && got[firstDifference] == big[firstDifference]) {
        ++firstDifference;
    }
    EXPECT_EQ(got.size(), big.size());
    EXPECT_EQ(firstDifference, big.size());
}

// Of 512 KiB only the first 64 KiB arrive. The read must return no value, not the part it has, and
// must do so by itself within 10 seconds. No loop is set here, so the backend does its own
// waiting.
TEST_F(X11ClipboardTests, AnAnswerThatStallsIsNoAnswer) {
    IncrOwner owner(s_session->display(), std::string(512 * 1024, 'x'), IncrOwner::Mode::StallAfterFirstStep);
    ASSERT_TRUE(owner.owns());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_system->clipboardData(kClipboardTextName).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// A UI loop for reads that wait: it hands the backend's input to the sink, runs work at its time, and ends the turn
// with a quit once one is asked for.
class TurningLoop {
public:
    // Registers itself as the backend's loop for the time of its life. The callback holds this
    // object's address, which is why the destructor takes it out again; the object must go before
    // the backend does.
    explicit TurningLoop(X11WindowSystem& system, WindowInputSink& sink) : m_system(system), m_sink(sink) {
        m_system.setLoopTurner([this](const std::function<bool()>& done,
                                      std::chrono::steady_clock::time_point deadline) { return turn(done, deadline); });
    }
    ~TurningLoop() { m_system.setLoopTurner({}); }
    // The work runs inside a turn, on the thread that reads. Without a read in progress nothing
    // runs it.
    void after(std::chrono::milliseconds delay, std::function<void()> work) {
        m_timers.emplace_back(std::chrono::steady_clock::now() + delay, std::move(work));
    }
    // Stays set, so that turns that are nested in one another all end, not just the innermost.
    void quit() { m_quit = true; }
    int turns() const { return m_turns; }

private:
    // Returns false only for a quit. True means that the read is done or that its time is up, and
    // the caller finds out which.
    bool turn(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            ++m_turns;
            m_system.dispatch(m_sink);
            // Due work is moved out of m_timers before any of it runs. Work may start a read of
            // its own, which enters turn() again: that call must not find the same work still
            // listed, nor change the vector while this one walks through it.
            std::vector<std::function<void()>> due;
            const auto now = std::chrono::steady_clock::now();
            for (auto it = m_timers.begin(); it != m_timers.end();) {
                if (it->first <= now) {
                    due.push_back(std::move(it->second));
                    it = m_timers.erase(it);
                } else {
                    ++it;
                }
            }
            for (auto& work : due) {
                work();
            }
            // Looked at right after the work, as a quit asked for there must end the read even if
            // its answer has just come in.
            if (m_quit) {
                return false;
            }
            // Tested after the dispatch, which is what can make done() true. A deadline in the
            // past still allows one full round.
            if (done() || std::chrono::steady_clock::now() >= deadline) {
                return true;
            }
            // As in pumpUntil(), but with 20 ms, so that timers run close to their time even when
            // the connection is silent.
            m_system.prepareToWait();
            pollfd watch{m_system.fd(), POLLIN, 0};
            ::poll(&watch, 1, 20);
        }
    }

    X11WindowSystem& m_system;
    WindowInputSink& m_sink;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> m_timers;
    bool m_quit = false;
    int m_turns = 0;
};

// Two reads overlap: the outer one hangs on a stalled owner, and 300 ms into it a timer changes
// the owner and reads again. The inner read must get the new text quickly, and the outer one must
// still run to its own limit and end with nothing.
TEST_F(X11ClipboardTests, AStalledReadTurnsTheLoopUntilItsLimitAndReadsMayNest) {
    IncrOwner owner(s_session->display(), std::string(512 * 1024, 'x'), IncrOwner::Mode::StallAfterFirstStep);
    ASSERT_TRUE(owner.owns());
    TurningLoop loop(*m_system, m_sink);
    bool fired = false;
    std::optional<std::vector<uint8_t>> inner;
    std::chrono::steady_clock::duration innerTook{};
    // Work set before the read runs during it; a read started there takes the clipboard's new owner's answer.
    loop.after(std::chrono::milliseconds(300), [&] {
        fired = true;
        // Offers the text only as text/plain, so the inner read cannot rely on UTF8_STRING. Taking
        // the clipboard away from the stalled owner does not answer the outer read.
        foreignOwner("text/plain;charset=utf-8", "inner");
        const auto started = std::chrono::steady_clock::now();
        inner = m_system->clipboardData(kClipboardTextName);
        innerTook = std::chrono::steady_clock::now() - started;
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_system->clipboardData(kClipboardTextName).has_value());
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(fired);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(utf8FromTextBlock(*inner), "inner");
    // Well below the limit of a step, so the inner read did not have to wait for the outer one to
    // end first.
    EXPECT_LT(innerTook, std::chrono::seconds(2));
    EXPECT_GE(owner.steps(), 1);
    // The lower bound shows that the inner success neither ended the outer read nor was taken for
    // its answer; the upper bound shows that nesting does not prolong it without end.
    EXPECT_GE(took, X11Clipboard::kStepTimeout);
    EXPECT_LT(took, std::chrono::seconds(10));
    // At 20 ms a turn a wait of this length makes many turns. A backend that waited by itself
    // instead of turning the loop would leave the count low.
    EXPECT_GT(loop.turns(), 10);
}

// The owner stalls, so without the quit the read would last for the full step limit. Ending
// earlier than that limit, with no value, shows that the quit was passed on to the read.
TEST_F(X11ClipboardTests, AQuitDuringAReadEndsItWithNothing) {
    IncrOwner owner(s_session->display(), std::string(512 * 1024, 'x'), IncrOwner::Mode::StallAfterFirstStep);
    ASSERT_TRUE(owner.owns());
    TurningLoop loop(*m_system, m_sink);
    loop.after(std::chrono::milliseconds(200), [&] { loop.quit(); });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_system->clipboardData(kClipboardTextName).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, X11Clipboard::kStepTimeout);
}

TEST_F(X11ClipboardTests, ReadsThroughTheLoopTakeWholeAnswersInSteps) {
    std::string big(300 * 1024, 'q');
    // A single odd byte inside the first 64 KiB, so the text is not the same all over.
    big[12345] = 'z';
    IncrOwner owner(s_session->display(), big, IncrOwner::Mode::Whole);
    ASSERT_TRUE(owner.owns());
    TurningLoop loop(*m_system, m_sink);
    const auto block = m_system->clipboardData(kClipboardTextName);
    ASSERT_TRUE(block.has_value());
    EXPECT_TRUE(utf8FromTextBlock(*block) == big);
    // 300 KiB need six steps: four full pieces, a rest of 44 KiB and the empty end piece.
    EXPECT_GT(owner.steps(), 4);
}

// A read that gave up on a slow owner is answered late, while a newer read of the same text waits for its own
// answer: the late answer, text or refusal, is not the newer read's.
TEST_F(X11ClipboardTests, ALateAnswerToAnEndedReadIsNotTheNextReadsAnswer) {
    // A new owner for each kind of late answer, since an owner holds back only the first text
    // request it gets.
    for (const LateOwner::LateAnswer late : {LateOwner::LateAnswer::Text, LateOwner::LateAnswer::Refusal}) {
        SCOPED_TRACE(late == LateOwner::LateAnswer::Text ? "late text" : "late refusal");
        LateOwner owner(s_session->display(), late);
        ASSERT_TRUE(owner.owns());
        // This read uses up its whole time limit. Its request stays with the owner and is answered
        // during the next read.
        EXPECT_FALSE(m_system->clipboardData(kClipboardTextName).has_value()) << "the first read's answer stalls";
        // The owner first sends the late answer and 300 ms later the right one. A read that took
        // any answer for its own would return "old" or nothing here.
        const auto block = m_system->clipboardData(kClipboardTextName);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(utf8FromTextBlock(*block), "new");
    }
}

// Reads wait on the connection or turn the UI loop: only the UI thread may read.
TEST_F(X11ClipboardTests, ReadsOffTheUiThreadAreRefused) {
    foreignOwner("UTF8_STRING", "shared");
    // Starts with a value, an empty block, so that finding no value afterwards proves that the
    // read returned that and the variable was not just left alone.
    std::optional<std::vector<uint8_t>> offThread = std::vector<uint8_t>{};
    std::thread([&] { offThread = m_system->clipboardData(kClipboardTextName); }).join();
    EXPECT_FALSE(offThread.has_value());
    // The same clipboard read on this thread does give the text, so the refusal was due to the
    // thread and not to missing content.
    const auto onThread = m_system->clipboardData(kClipboardTextName);
    ASSERT_TRUE(onThread.has_value());
    EXPECT_EQ(utf8FromTextBlock(*onThread), "shared");
}

// A name outside the known formats is for blocks this process set itself. Such a block is read
// back as it is, but the same name offered by another program gives nothing, even when the size
// fits.
TEST_F(X11ClipboardTests, ForeignBlocksUnderOtherNamesAreRefused) {
    const std::string internalName = "orvanta.3f1e0c4a-5b6d-4e7f-8a9b-0c1d2e3f4a5b";
    ASSERT_TRUE(m_system->setClipboard({{internalName, std::vector<uint8_t>(16, 7)}}));
    EXPECT_EQ(m_system->clipboardData(internalName), std::vector<uint8_t>(16, 7));
    // Another program offering the same name with 16 junk bytes is never believed.
    foreignOwner(internalName, std::string(16, '\x5A'));
    EXPECT_FALSE(m_system->clipboardData(internalName).has_value());
    EXPECT_FALSE(m_system->clipboardData(kClipboardTextName).has_value()) << "no text was offered";
}

// Sends the XDND message of the type to the target over the display, from the source window, with the rest of its
// data after the source.
void sendXdndMessage(Display* display, Window target, Window source, const char* type,
                     const std::array<long, 4>& rest) {
    // All fields start at zero. XDND messages carry five longs: the sender's window comes first
    // and the four of rest follow in l[1] to l[4].
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(source);
    for (size_t i = 0; i < rest.size(); ++i) {
        event.xclient.data.l[i + 1] = rest[i];
    }
    // Only put into Xlib's buffer. The caller decides when it goes out, by XFlush or XSync, and
    // can so send several messages together.
    XSendEvent(display, target, False, NoEventMask, &event);
}

// Drag and drop against a GTK 3 program (the peer script) and a hostile client.
class X11DragDropTests : public X11WindowSystemTests {
protected:
    // Answers drag inputs as a drop target of the layer would, and reads the data at the drop.
    class AnsweringSink : public WindowInputSink {
    public:
        // Not owned. Set by the fixture's SetUp() once the connection is open, and needed before
        // the first drag input is dispatched.
        X11WindowSystem* system = nullptr;
        // The answer given to moves and drops alike; 1 is copy.
        uint32_t effect = 1;
        std::vector<WindowInput> inputs;
        std::optional<std::vector<uint8_t>> dropped;
        // Whether moves read the file list too, as a target that looks at the paths before it answers; what they read.
        bool readWhileOver = false;
        std::vector<std::optional<std::vector<uint8_t>>> readOver;
        void onWindowInput(const WindowInput& input) override {
            // Recorded before anything is read: data() may turn the loop and bring further inputs
            // to this sink before it returns, and they must be listed after the one they came
            // after.
            inputs.push_back(input);
            switch (input.kind) {
            case WindowInputKind::DragEnter:
            case WindowInputKind::DragOver:
                // The target reads first and answers afterwards, which leaves a span in which the
                // source can go on sending.
                if (readWhileOver && input.drag) {
                    readOver.push_back(input.drag->data(kClipboardFileListName));
                }
                system->answerDrag(input.window, effect);
                break;
            case WindowInputKind::Drop:
                if (input.drag) {
                    // The data is taken before the answer, because the answer tells the source
                    // that the drop is over and it need not serve the data any longer.
                    dropped = input.drag->data(kClipboardFileListName);
                }
                system->answerDrag(input.window, effect);
                break;
            default:
                break;
            }
        }
        const WindowInput* find(WindowInputKind kind) const {
            for (const auto& input : inputs) {
                if (input.kind == kind) {
                    return &input;
                }
            }
            return nullptr;
        }
    };

    void SetUp() override {
        X11WindowSystemTests::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Only a process that loads GTK 3 can tell whether it is installed, so the import is tried
        // once and the test skipped if it fails.
        if (run("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gtk\", \"3.0\"); from gi.repository import Gtk'")
                .status != 0) {
            GTEST_SKIP() << "GTK 3 for Python is not installed (Debian packages python3-gi and gir1.2-gtk-3.0)";
        }
        m_answers.system = m_system.get();
        m_folder = std::filesystem::temp_directory_path() / ("ovdnd-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void stopPeer() {
        // The check matters for more than an unset id, as kill() with 0 would signal the whole
        // process group. The id is cleared afterwards, so a second call cannot hit a process that
        // has since got the same number.
        if (m_peer > 0) {
            ::kill(m_peer, SIGTERM);
            m_peer = 0;
        }
    }
    void TearDown() override {
        // Runs for tests that ended early as well. The peer goes first, then the mouse button is
        // released, as it would otherwise stay pressed on the server that the next test shares.
        stopPeer();
        run("xdotool mouseup 1 >/dev/null 2>&1");
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
        X11WindowSystemTests::TearDown();
    }
    bool pumpAnswering(const std::function<bool()>& condition, int timeoutMs = 5000) {
        // pumpUntil() with the answering sink in place of the recording one. Windows are still
        // brought up through mapped() and m_sink, which answers no drags, so a drag has to start
        // after that.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            m_system->dispatch(m_answers);
            if (condition()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            m_system->prepareToWait();
            pollfd watch{m_system->fd(), POLLIN, 0};
            ::poll(&watch, 1, 20);
        }
    }
    void pumpFor(int ms) {
        pumpAnswering([] { return false; }, ms);
    }
    // Starts the peer in the background; its output goes to a file read by peerOutput().
    void startPeer(const std::string& arguments) {
        const std::string script = std::string(OV_TEST_DATA_DIR) + "/xdnd_peer.py";
        const std::string out = (m_folder / "peer.out").string();
        // The shell puts the peer in the background and prints its process id. The peer's output
        // goes to a file, so the command ends at once instead of waiting for the peer.
        const auto started =
            run("/usr/bin/python3 '" + script + "' " + arguments + " > '" + out + "' 2>/dev/null & echo $!");
        ASSERT_EQ(started.status, 0);
        m_peer = ::pid_t(std::atoi(started.output.c_str()));
        ASSERT_GT(m_peer, 0);
        // The peer writes "ready" itself, which is the sign that its window is up; starting Python
        // and GTK can take a while, hence 15 seconds.
        ASSERT_TRUE(pumpAnswering([&] { return peerOutput().find("ready") != std::string::npos; }, 15000));
        pumpFor(200);
    }
    std::string peerOutput() const {
        std::ifstream in(m_folder / "peer.out");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Moves the pointer in steps while the loop answers.
    void glide(int fromX, int fromY, int toX, int toY) {
        // Eight equal steps, the last of which lands exactly on the goal: from 800 to 200 they are
        // 725, 650 and so on. A drag needs moves in between, and the pump after each lets both
        // sides exchange their messages before the next one.
        for (int step = 1; step <= 8; ++step) {
            const int x = fromX + (toX - fromX) * step / 8;
            const int y = fromY + (toY - fromY) * step / 8;
            run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
            pumpFor(40);
        }
    }
    // A mapped drop target whose client area starts at the returned screen point.
    NativeWindow dropTarget(ScreenPoint& origin) {
        NativeWindowOptions options;
        options.rect = {50, 50, 350, 350};
        options.title = "Drop here";
        const NativeWindow window = mapped(options);
        EXPECT_TRUE(m_system->setDropTarget(window, true));
        // Falls back to the corner that was asked for if the origin is not known, so the caller
        // has a point in either case.
        origin = m_system->clientOrigin(window).value_or(ScreenPoint{50, 50});
        return window;
    }

    // The top-left pixel of the mapped override-redirect window of the size, read by another connection.
    static std::optional<uint32_t> dragPicturePixel(int width, int height) {
        // Uses another connection, so it sees what the server really holds and not what the
        // backend believes to have drawn.
        Display* display = XOpenDisplay(s_session->display().c_str());
        if (display == nullptr) {
            return std::nullopt;
        }
        std::optional<uint32_t> pixel;
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) {
            // Goes through the children of the root window, where override-redirect windows sit
            // directly, and stops at the first visible one of the right size.
            for (unsigned i = 0; i < count && !pixel; ++i) {
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
                    attributes.map_state == IsViewable && attributes.width == width && attributes.height == height) {
                    if (XImage* image = XGetImage(display, children[i], 0, 0, 1, 1, AllPlanes, ZPixmap)) {
                        // Only a window of depth 32 has an alpha of its own. For other depths the
                        // top byte is set to opaque, so the result cannot be mistaken for one with
                        // alpha.
                        pixel = uint32_t(XGetPixel(image, 0, 0)) | (attributes.depth == 32 ? 0u : 0xFF000000u);
                        XDestroyImage(image);
                    }
                }
            }
            // The list belongs to the caller of XQueryTree and is null when there are no children.
            if (children != nullptr) {
                XFree(children);
            }
        }
        XCloseDisplay(display);
        return pixel;
    }

    AnsweringSink m_answers;
    std::filesystem::path m_folder;
    ::pid_t m_peer = 0;
};

TEST_F(X11DragDropTests, AFileListDraggedFromGtkIsDroppedHere) {
    ScreenPoint origin;
    const NativeWindow window = dropTarget(origin);
    // Version 5 is announced.
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A client of its own reads the property, as a drag source would before it starts to send
    // messages.
    Display* peer = XOpenDisplay(s_session->display().c_str());
    ASSERT_NE(peer, nullptr);
    ASSERT_EQ(XGetWindowProperty(peer, Window(window), XInternAtom(peer, "XdndAware", False), 0, 1, False, XA_ATOM,
                                 &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    // Format 32 data comes back from Xlib as longs, so the pointer is read as one.
    EXPECT_EQ(*reinterpret_cast<const long*>(data), 5);
    XFree(data);
    XCloseDisplay(peer);

    startPeer("source 700 100 'file:///tmp/a%20b' 'file:///data/Gr%C3%BC%C3%9Fe.ncm'");
    run("xdotool mousemove 800 200 mousedown 1");
    pumpFor(100);
    // Goes to the middle of the target, which is 300 by 300, so small differences in placement do
    // not matter.
    glide(800, 200, origin.x + 150, origin.y + 150);
    ASSERT_TRUE(pumpAnswering([&] { return m_answers.find(WindowInputKind::DragEnter) != nullptr; }));
    // A reference into the sink's vector. It is used only up to the next pump, which may add
    // inputs and move the elements.
    const WindowInput& enter = *m_answers.find(WindowInputKind::DragEnter);
    EXPECT_EQ(enter.window, window);
    EXPECT_EQ(enter.effects & 1u, 1u);
    ASSERT_TRUE(enter.drag);
    // The drag comes from the GTK peer, so its data has to be fetched through the selection rather
    // than taken from memory.
    EXPECT_FALSE(enter.drag->fromThisProcess());
    const auto names = enter.drag->formatNames();
    EXPECT_NE(std::find(names.begin(), names.end(), std::string(kClipboardFileListName)), names.end());
    run("xdotool mouseup 1");
    ASSERT_TRUE(pumpAnswering([&] { return m_answers.find(WindowInputKind::Drop) != nullptr; }));
    ASSERT_TRUE(m_answers.dropped.has_value());
    EXPECT_EQ(pathsFromFileListBlock(*m_answers.dropped),
              (std::vector<std::string>{"/tmp/a b", "/data/Gr\xC3\xBC\xC3\x9F"
                                                    "e.ncm"}));
    // The source has to hear that the drop is finished, or it would keep waiting: it prints "end"
    // when its own drag is over.
    EXPECT_TRUE(pumpAnswering([&] { return peerOutput().find("end") != std::string::npos; }));
    m_system->destroyWindow(window);
}

TEST_F(X11DragDropTests, DragsStartedHereReachGtkOrEndByEscapeOrOverNothing) {
    struct Case {
        const char* name;
        const char* finish; // what the user does at the end
        bool overPeer;
        // What DragFinished must report: 1 when the peer took the copy, 64 when Escape ended the
        // drag, 0 when nothing took it.
        uint32_t effect;
        const char* peer = "target";
    };
    const std::vector<Case> cases{
        {"dropped on the peer", "mouseup 1", true, 1},
        {"escape over the peer", "key Escape", true, 64},
        {"released over the desktop", "mouseup 1", false, 0},
        // The drag waits for the target's answer only so long, then nothing took it.
        {"dropped on a peer that never answers", "mouseup 1", true, 0, "silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenPoint origin;
        const NativeWindow window = dropTarget(origin);
        startPeer(std::string(c.peer) + " 700 100");
        // The cases share the sink, and DragFinished of the case before would satisfy the wait of
        // this one.
        m_answers.inputs.clear();
        // The button goes down inside our own window, and that pressed button is what the drag
        // then follows.
        run("xdotool mousemove " + std::to_string(origin.x + 20) + " " + std::to_string(origin.y + 20) +
            " mousedown 1");
        pumpFor(100);
        const std::string text = "Gr\xC3\xBC\xC3\x9F"
                                 "e";
        // A picture under the pointer that must not hide the peer from the drag.
        DragPicture picture;
        picture.picture.width = 40;
        picture.picture.height = 30;
        // The picture is given with straight alpha and shown premultiplied: with alpha 0x80, that
        // is 128 of 255, 0x33 becomes 25 or 0x19, 0x66 becomes 51 or 0x33, and 0xCC becomes 102 or
        // 0x66. This gives the pixel 0x80193366 expected below.
        picture.picture.pixels.assign(40 * 30, 0x803366CC); // half transparent
        picture.hotspot = {20, 15};
        m_system->setDragPicture(picture);
        // Copy only: the peer takes what is proposed.
        ASSERT_TRUE(m_system->startDrag({{kClipboardTextName, textBlockFromUtf8(text)}}, 1));
        // A second drag is refused while one is running, and the refusal must leave the first as
        // it was; the rest of the case depends on it.
        EXPECT_FALSE(m_system->startDrag({{kClipboardTextName, textBlockFromUtf8(text)}}, 1)) << "one at a time";
        if (c.overPeer) {
            glide(origin.x + 20, origin.y + 20, 800, 200);
        } else {
            glide(origin.x + 20, origin.y + 20, 1100, 900);
        }
        // Time for the last moves to be answered, so that the drag knows what is under the pointer
        // when the user ends it.
        pumpFor(200);
        // The picture keeps its alpha, premultiplied as compositors take it.
        EXPECT_EQ(dragPicturePixel(40, 30), std::optional<uint32_t>(0x80193366u));
        run(std::string("xdotool ") + c.finish);
        const auto released = std::chrono::steady_clock::now();
        // The silent peer uses up the time the drag waits for an answer, so the limit is longer
        // than usual.
        ASSERT_TRUE(pumpAnswering([&] { return m_answers.find(WindowInputKind::DragFinished) != nullptr; }, 15000));
        EXPECT_EQ(m_answers.find(WindowInputKind::DragFinished)->effects, c.effect);
        if (std::string(c.peer) == "silent") {
            // The drop did reach this peer, so the result 0 comes from the missing answer and not
            // from a drop that was never sent.
            EXPECT_NE(peerOutput().find("dropped"), std::string::npos) << peerOutput();
            // Nothing may be reported before the drag has given the target several seconds to
            // answer.
            EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::seconds(4));
        } else if (c.effect == 1) {
            EXPECT_TRUE(pumpAnswering([&] { return peerOutput().find("text") != std::string::npos; }));
            EXPECT_NE(peerOutput().find("text " + text), std::string::npos) << peerOutput();
        } else {
            EXPECT_EQ(peerOutput().find("text"), std::string::npos) << peerOutput();
        }
        // The Escape case leaves the button pressed; without this the next case would start with
        // it down.
        run("xdotool mouseup 1 >/dev/null 2>&1");
        stopPeer();
        m_system->destroyWindow(window);
        pumpFor(100);
    }
}

// Both ways a drop can die while its data is being read: the source sends a leave, or the target
// is taken out of service here. In both the read must end early and without data.
TEST_F(X11DragDropTests, ADragThatEndsWhileItsDataIsOnTheWayEndsTheRead) {
    for (const bool revoke : {false, true}) {
        SCOPED_TRACE(revoke ? "the drop target goes" : "the source leaves");
        m_answers.inputs.clear();
        m_answers.dropped.reset();
        ScreenPoint origin;
        const NativeWindow window = dropTarget(origin);
        // A source that owns XdndSelection and never answers for it.
        Display* source = XOpenDisplay(s_session->display().c_str());
        ASSERT_NE(source, nullptr);
        // This client takes the selection but its selection requests are not handled anywhere, so
        // a request for the data stays open until something else ends it.
        const Window sourceWindow = XCreateSimpleWindow(source, DefaultRootWindow(source), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(source, XInternAtom(source, "XdndSelection", False), sourceWindow, CurrentTime);
        const auto message = [&](const char* type, long l1, long l2, long l3, long l4) {
            sendXdndMessage(source, Window(window), sourceWindow, type, {l1, l2, l3, l4});
            XFlush(source);
        };
        // XDND packs a screen point into one long, x in the upper 16 bits and y in the lower: (61,
        // 80) is 61 * 65536 + 80 = 3997776.
        const long here = (long(origin.x + 10) << 16) | long(origin.y + 10);
        // The version is in the top byte of the first value. Its lowest bit is clear, which says
        // that the types follow in the message itself, here a single one.
        message("XdndEnter", 5L << 24, long(XInternAtom(source, "text/uri-list", False)), 0, 0);
        message("XdndPosition", 0, here, CurrentTime, long(XInternAtom(source, "XdndActionCopy", False)));
        // The drag has to be known to the target before the drop is sent, so the enter is waited
        // for.
        ASSERT_TRUE(pumpAnswering([&] { return m_answers.find(WindowInputKind::DragEnter) != nullptr; }));

        // Set up only now, so the 300 ms count from just before the drop. The timer fires while
        // the sink's data() turns this loop.
        TurningLoop loop(*m_system, m_answers);
        loop.after(std::chrono::milliseconds(300), [&] {
            if (revoke) {
                m_system->setDropTarget(window, false);
            } else {
                message("XdndLeave", 0, 0, 0, 0);
            }
        });
        message("XdndDrop", 0, CurrentTime, 0, 0);
        const auto started = std::chrono::steady_clock::now();
        // The sink records the drop before it reads, but the condition is tested only after
        // dispatch has returned. The time measured therefore covers the whole read, and staying
        // below the step limit shows that it was cut short.
        ASSERT_TRUE(pumpAnswering([&] { return m_answers.find(WindowInputKind::Drop) != nullptr; }));
        EXPECT_LT(std::chrono::steady_clock::now() - started, X11Clipboard::kStepTimeout);
        EXPECT_FALSE(m_answers.dropped.has_value());
        if (revoke) {
            // The source hears that nothing took the drop.
            const Atom finished = XInternAtom(source, "XdndFinished", False);
            std::optional<XClientMessageEvent> answer;
            // The condition also empties the source's own queue, as the answer arrives on that
            // connection and not on the backend's. The result is judged by the assertion that
            // follows.
            pumpAnswering([&] {
                XEvent event;
                while (XCheckTypedWindowEvent(source, sourceWindow, ClientMessage, &event)) {
                    if (event.xclient.message_type == finished) {
                        answer = event.xclient;
                    }
                }
                return answer.has_value();
            });
            ASSERT_TRUE(answer.has_value());
            // The lowest bit of this value says whether the drop was accepted.
            EXPECT_EQ(answer->data.l[1] & 1, 0);
        } else {
            EXPECT_NE(m_answers.find(WindowInputKind::DragLeave), nullptr);
        }
        XDestroyWindow(source, sourceWindow);
        XCloseDisplay(source);
        m_system->destroyWindow(window);
    }
}

// The source of a drag on a connection of its own: owns XdndSelection, answers text/uri-list with a file list and
// keeps the XDND messages its window gets.
class UriListSource : public ForeignOwner {
public:
    // Takes XdndSelection instead of the clipboard. The three atoms are set before start(),
    // because the thread compares against them.
    explicit UriListSource(const std::string& display) : ForeignOwner(display, "XdndSelection") {
        if (m_display != nullptr) {
            m_uriList = XInternAtom(m_display, "text/uri-list", False);
            m_status = XInternAtom(m_display, "XdndStatus", False);
            m_finished = XInternAtom(m_display, "XdndFinished", False);
        }
        start();
    }
    ~UriListSource() override { stop(); }
    // "status 1" / "status 0" and "finished 1" / "finished 0" (accepted or not), in the order they came.
    std::vector<std::string> answers() const {
        // Returns a copy made under the lock, so the caller can look at it while the thread goes
        // on adding.
        std::lock_guard lock(m_mutex);
        return m_answers;
    }

private:
    void onEvent(const XEvent& event) override {
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            if (request.target != m_uriList) {
                notify(request, None);
                return;
            }
            static constexpr char kList[] = "file:///tmp/held%20back\r\n";
            // The size without the terminating zero, which is part of the array but not of the
            // list.
            XChangeProperty(m_display, request.requestor, request.property, m_uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(kList), int(sizeof kList - 1));
            notify(request, request.property);
        } else if (event.type == ClientMessage &&
                   (event.xclient.message_type == m_status || event.xclient.message_type == m_finished)) {
            std::lock_guard lock(m_mutex);
            // The lowest bit of l[1] means accepted in both messages, so one expression serves for
            // the two.
            m_answers.push_back(std::string(event.xclient.message_type == m_status ? "status " : "finished ") +
                                std::to_string(event.xclient.data.l[1] & 1));
        }
    }

    Atom m_uriList = 0;
    Atom m_status = 0;
    Atom m_finished = 0;
    // Guards m_answers alone: the serving thread appends to it and the test's thread reads it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_answers;
};

// A drag over a window with a menu bar's strip, whose source releases the button while the target reads the paths
// for its answer to the move (the read turns the loop): the move and the drop name client points, the drop comes
// after the move's answer and finds the paths.
TEST_F(X11DragDropTests, ADropDuringTheAnswerToAMoveWaitsForItAndDragsNameClientPoints) {
    ScreenPoint origin;
    const NativeWindow window = dropTarget(origin);
    // The strip takes 24 pixels above the client area, so the client's origin moves down by as
    // much. That new origin is the base for the points below.
    ASSERT_TRUE(m_system->setTopStrip(window, 24));
    ASSERT_TRUE(pumpAnswering([&] {
        const auto moved = m_system->clientOrigin(window);
        return moved && moved->y == origin.y + 24;
    }));
    origin = *m_system->clientOrigin(window);
    // The drop's point is where the pointer is when it comes.
    ASSERT_EQ(
        run("xdotool mousemove --sync " + std::to_string(origin.x + 30) + " " + std::to_string(origin.y + 10)).status,
        0);
    // Its window is named as the source in the messages, so the answers go to its thread, while
    // the messages themselves are sent through a separate connection below.
    UriListSource source(s_session->display());
    ASSERT_TRUE(source.owns());
    m_answers.readWhileOver = true;
    TurningLoop loop(*m_system, m_answers);

    Display* sender = XOpenDisplay(s_session->display().c_str());
    ASSERT_NE(sender, nullptr);
    const auto message = [&](const char* type, long l1, long l2, long l3, long l4) {
        sendXdndMessage(sender, Window(window), source.window(), type, {l1, l2, l3, l4});
    };
    // All three are queued before the target reads anything: the drop is there while the move's read waits.
    message("XdndEnter", 5L << 24, long(XInternAtom(sender, "text/uri-list", False)), 0, 0);
    message("XdndPosition", 0, (long(origin.x + 30) << 16) | long(origin.y + 10), CurrentTime,
            long(XInternAtom(sender, "XdndActionCopy", False)));
    message("XdndDrop", 0, CurrentTime, 0, 0);
    // The three messages have only been buffered so far. After this they are all at the server and
    // in order, and the sender can be closed.
    XSync(sender, False);
    XCloseDisplay(sender);

    ASSERT_TRUE(pumpAnswering([&] { return m_answers.find(WindowInputKind::Drop) != nullptr; }));
    // The two answers arrive on the source's thread, independent of the inputs here, and so need a
    // wait of their own.
    ASSERT_TRUE(pumpAnswering([&] { return source.answers().size() >= 2; }));
    const WindowInput& enter = *m_answers.find(WindowInputKind::DragEnter);
    // The message named the screen point (origin.x + 30, origin.y + 10). With the client's origin
    // below the strip taken off, (30, 10) is left; counted from the window's top it would be (30,
    // 34).
    EXPECT_EQ(enter.position, (ScreenPoint{30, 10})) << "below the strip";
    EXPECT_EQ(m_answers.find(WindowInputKind::Drop)->position, (ScreenPoint{30, 10}));
    // One position message makes one read, and that read gets its full answer although the drop
    // was waiting behind it.
    ASSERT_EQ(m_answers.readOver.size(), 1u);
    ASSERT_TRUE(m_answers.readOver[0].has_value()) << "the move's read was not cut short by the drop";
    EXPECT_EQ(pathsFromFileListBlock(*m_answers.readOver[0]), (std::vector<std::string>{"/tmp/held back"}));
    ASSERT_TRUE(m_answers.dropped.has_value());
    EXPECT_EQ(pathsFromFileListBlock(*m_answers.dropped), (std::vector<std::string>{"/tmp/held back"}));
    // The status comes before the finish: the drop was held back until the move had been answered,
    // and both were accepted.
    EXPECT_EQ(source.answers(), (std::vector<std::string>{"status 1", "finished 1"}));
    m_system->destroyWindow(window);
}

TEST_F(X11DragDropTests, HostileMessagesLeaveTheTargetAlive) {
    ScreenPoint origin;
    const NativeWindow window = dropTarget(origin);
    Display* hostile = XOpenDisplay(s_session->display().c_str());
    ASSERT_NE(hostile, nullptr);
    const Window stranger = XCreateSimpleWindow(hostile, DefaultRootWindow(hostile), 0, 0, 1, 1, 0, 0, 0);
    // Like sendXdndMessage(), but with a free choice of format and source, so that messages can be
    // malformed.
    const auto message = [&](const char* type, int format, long l0, long l1, long l2, long l3, long l4) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(window);
        event.xclient.message_type = XInternAtom(hostile, type, False);
        event.xclient.format = format;
        event.xclient.data.l[0] = l0;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(hostile, Window(window), False, NoEventMask, &event);
    };
    const long here = (long(origin.x + 10) << 16) | long(origin.y + 10);
    // Position, drop and leave come from a window that has not sent an enter, so there is no drag
    // they could belong to.
    message("XdndPosition", 32, long(stranger), 0, here, 0, long(XInternAtom(hostile, "XdndActionCopy", False)));
    message("XdndDrop", 32, long(stranger), 0, 0, 0, 0);
    message("XdndLeave", 32, long(stranger), 0, 0, 0, 0);
    // An enter in format 8, whose data is bytes and not longs, so its fields cannot be read as a
    // version and a source.
    message("XdndEnter", 8, 0x7FFFFFFF, -1, -1, -1, -1);
    // An enter that claims a type list the source does not have, from a window that is gone, then a drop from
    // another window.
    message("XdndEnter", 32, 0x0BADF00D, (5L << 24) | 1, 0, 0, 0);
    // The enter above it sets the lowest bit of its second value, which says that the types are to
    // be read from a property of the source; that window does not exist, so the list stays empty.
    message("XdndPosition", 32, 0x0BADF00D, 0, here, 0, 0);
    // Comes from a window other than the one that entered and so must not drop anything.
    message("XdndDrop", 32, long(stranger), 0, 0, 0, 0);
    // Status and finish are answers to a drag started here. None is running, so they must not
    // produce a DragFinished input.
    message("XdndStatus", 32, long(stranger), 1, 0, 0, 0);
    message("XdndFinished", 32, long(stranger), 1, 0, 0, 0);
    XFlush(hostile);
    pumpFor(300);
    // At most the gone window's enter and position reached the layer, never a drop.
    EXPECT_EQ(m_answers.find(WindowInputKind::Drop), nullptr);
    EXPECT_EQ(m_answers.find(WindowInputKind::DragFinished), nullptr);
    // The enter may or may not have been passed on; both are accepted. If it was, its drag object
    // has to cope with a source that is gone, with no formats and no data.
    if (const WindowInput* enter = m_answers.find(WindowInputKind::DragEnter)) {
        ASSERT_TRUE(enter->drag);
        EXPECT_TRUE(enter->drag->formatNames().empty());
        EXPECT_FALSE(enter->drag->data(kClipboardTextName).has_value());
    }
    XDestroyWindow(hostile, stranger);
    XCloseDisplay(hostile);
    EXPECT_TRUE(m_system->exists(window));
    m_system->destroyWindow(window);
}

TEST_F(X11WindowSystemTests, PixelsPutAreReadBack) {
    NativeWindowOptions options;
    options.rect = {0, 0, 64, 32};
    options.background = 0x00FF00;
    const NativeWindow window = mapped(options);
    std::vector<uint32_t> pixels(20 * 10);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Each pixel has its own colour, as 199 * 997 is far below 24 bits, so a shift by one
        // column or row is noticed.
        pixels[i] = 0xFF000000u | uint32_t(i * 997);
    }
    // A source rectangle partly outside the pixels: only the pixels' part is drawn.
    ASSERT_TRUE(m_system->putPixels(window, {pixels.data(), 20, 10, 20}, {5, 2, 40, 40}, {1, 1}));
    ASSERT_TRUE(m_system->fillRect(window, {60, 0, 64, 4}, 0x102030));
    const auto picture = m_system->picture(window);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 64);
    // Leaves out the top byte, so only the colours are compared. The index takes the width checked
    // just before.
    auto at = [&](int x, int y) { return picture->pixels[size_t(y) * 64 + size_t(x)] & 0xFFFFFFu; };
    // The source starts at column 5 and row 2 and has 20 by 10 pixels, so 15 columns and 8 rows
    // are left. They land at x 1 to 15 and y 1 to 8: (1, 1) shows source (5, 2) and (15, 8) shows
    // the last pixel (19, 9).
    EXPECT_EQ(at(1, 1), pixels[2 * 20 + 5] & 0xFFFFFFu);
    EXPECT_EQ(at(15, 8), pixels[9 * 20 + 19] & 0xFFFFFFu);
    EXPECT_EQ(at(16, 8), 0x00FF00u); // past the pixels: the background
    EXPECT_EQ(at(1, 9), 0x00FF00u);
    EXPECT_EQ(at(62, 2), 0x102030u);
}

// Pictures taller than a band of the shared-memory path arrive whole: every row in its place, from a source row
// offset and to a destination offset that cross band edges.
TEST_F(X11WindowSystemTests, TallPicturesArriveInEveryRow) {
    NativeWindowOptions options;
    options.rect = {0, 0, 40, 200};
    options.background = 0x00FF00;
    const NativeWindow window = mapped(options);
    // 190 rows of eight pixels, from which the call below takes rows 3 to 189 and puts them at y 5
    // to 191.
    std::vector<uint32_t> rows(8 * 190);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = 0xFF000000u | uint32_t(i / 8) * 0x0101u; // row r is 0x00rrrr
    }
    ASSERT_TRUE(m_system->putPixels(window, {rows.data(), 8, 190, 8}, {0, 3, 8, 190}, {2, 5}));
    const auto picture = m_system->picture(window);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 40);
    auto at = [&](int x, int y) { return picture->pixels[size_t(y) * 40 + size_t(x)] & 0xFFFFFFu; };
    // Checks the first and the last column of each row. At y = 5 the source row is 3, at y = 191
    // it is 189; a band drawn at the wrong offset would show a different row number from its edge
    // on.
    for (int y = 5; y < 192; ++y) {
        ASSERT_EQ(at(2, y), uint32_t(y - 5 + 3) * 0x0101u) << "row " << y;
        ASSERT_EQ(at(9, y), uint32_t(y - 5 + 3) * 0x0101u) << "row " << y;
    }
    // The neighbours just outside the picture, above, below and to the right, must still have the
    // background.
    EXPECT_EQ(at(2, 4), 0x00FF00u);
    EXPECT_EQ(at(2, 192), 0x00FF00u);
    EXPECT_EQ(at(10, 50), 0x00FF00u);
}

TEST_F(X11WindowSystemTests, LayeredWindowHasAlphaAndTakesThePictureSize) {
    NativeWindowOptions options;
    options.rect = {0, 0, 10, 10};
    options.layered = true;
    options.frameless = true;
    const NativeWindow window = mapped(options);
    EXPECT_NE(run("xwininfo -id " + hex(window)).output.find("Depth: 32"), std::string::npos);
    // These pixels are already premultiplied: no colour exceeds its alpha of 0x80. The first one
    // is opaque and different, so the corner can be recognised.
    WindowPicture picture{4, 3, std::vector<uint32_t>(12, 0x80800000u)};
    picture.pixels[0] = 0xFF0000FFu;
    ASSERT_TRUE(m_system->setPicture(window, picture));
    // The window was made 10 by 10 and has to take the picture's 4 by 3. The new size is known
    // only after the events for it have been dispatched.
    ASSERT_TRUE(pumpUntil([&] {
        const auto rect = m_system->windowRect(window);
        return rect && rect->right - rect->left == 4 && rect->bottom - rect->top == 3;
    }));
    ASSERT_TRUE(m_system->setPicture(window, picture)); // drawn again at the new size
    const auto shown = m_system->picture(window);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixels[0], 0xFF0000FFu);
    // Index 5 is column 1 of row 1 in a picture four wide, so a wrong row length would show here
    // or in the first pixel.
    EXPECT_EQ(shown->pixels[5], 0x80800000u);
}

// A backend may leave out rows that did not change since the last picture. Each case shows a first
// picture, changes some rows and compares all pixels, so a changed row that was left out is found.
TEST_F(X11WindowSystemTests, StraightPicturesArePremultipliedAndEveryChangedRowIsShown) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint32_t>&)> change; // of the second picture, 6 x 70 (rows go in bands)
        bool drawnBetween;                                  // other pixels put into the window in between
    };
    const std::vector<Case> cases{
        {"the same picture", [](std::vector<uint32_t>&) {}, false},
        {"one middle row", [](std::vector<uint32_t>& p) { p[2 * 6 + 3] = 0xFF00FF00u; }, false},
        {"the first and the last row",
         [](std::vector<uint32_t>& p) {
             // The very first pixel and the very last, at index 69 * 6 + 5 = 419, so a range of
             // changed rows has to include both ends.
             p[0] = 0x40FFFFFFu;
             p[69 * 6 + 5] = 0xFF0000FFu;
         },
         false},
        {"rows on both sides of a band's edge",
         [](std::vector<uint32_t>& p) {
             // Rows 31 and 32, the last of one band and the first of the next, so the changes have
             // to be sent in two bands.
             p[31 * 6] = 0xFF123456u;
             p[32 * 6 + 1] = 0x10FFFFFFu;
         },
         false},
        {"the same picture after other pixels", [](std::vector<uint32_t>&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window per case, so that no picture remembered from the case before has an
        // influence.
        NativeWindowOptions options;
        options.rect = {0, 0, 6, 70};
        options.layered = true;
        options.frameless = true;
        const NativeWindow window = mapped(options);
        std::vector<uint32_t> first(6 * 70, 0x80804020u);
        ASSERT_TRUE(m_system->showStraightPicture(window, {first.data(), 6, 70, 6}));
        ASSERT_TRUE(pumpUntil([&] {
            const auto rect = m_system->windowRect(window);
            return rect && rect->right - rect->left == 6 && rect->bottom - rect->top == 70;
        }));
        // The same picture once more, with nothing changed. What follows is then compared with a
        // picture that is known to be on the screen.
        ASSERT_TRUE(m_system->showStraightPicture(window, {first.data(), 6, 70, 6}));
        // These pixels reach the window by another way than the pictures. The same picture shown
        // next must be drawn in full, although it equals the last one shown.
        if (c.drawnBetween) {
            const std::vector<uint32_t> black(6 * 70, 0xFF000000u);
            ASSERT_TRUE(m_system->putPixels(window, {black.data(), 6, 70, 6}, {0, 0, 6, 70}, {0, 0}));
        }
        std::vector<uint32_t> second = first;
        c.change(second);
        ASSERT_TRUE(m_system->showStraightPicture(window, {second.data(), 6, 70, 6}));
        const auto shown = m_system->picture(window);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->pixels.size(), second.size());
        for (size_t i = 0; i < second.size(); ++i) {
            // The expected value, with division rounding down: for 0x80804020 the alpha is 128,
            // 0x80 becomes 64, 0x40 becomes 32 and 0x20 becomes 16, so 0x80402010.
            const uint32_t p = second[i];
            const uint32_t a = p >> 24;
            const uint32_t expected = (a << 24) | ((((p >> 16) & 0xFF) * a / 255) << 16) |
                                      ((((p >> 8) & 0xFF) * a / 255) << 8) | ((p & 0xFF) * a / 255);
            EXPECT_EQ(shown->pixels[i], expected) << "pixel " << i;
        }
        m_system->destroyWindow(window);
    }
}

TEST_F(X11WindowSystemTests, JunkMessagesAndForeignDestructionLeaveTheSystemAlive) {
    NativeWindowOptions options;
    options.rect = {0, 0, 100, 100};
    const NativeWindow window = mapped(options);
    const NativeWindow victim = mapped(options);
    Display* other = XOpenDisplay(s_session->display().c_str());
    ASSERT_NE(other, nullptr);
    const Atom protocols = XInternAtom(other, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(other, "WM_DELETE_WINDOW", False);
    // Builds a client message with free format and type and leaves it in the buffer; the XSync
    // further down sends them all.
    auto send = [&](Window target, Atom type, int format, long first) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = format;
        event.xclient.data.l[0] = first;
        event.xclient.data.l[1] = 0x7fffffff;
        XSendEvent(other, target, False, NoEventMask, &event);
    };
    send(Window(window), protocols, 8, long(deleteWindow)); // the wrong format
    send(Window(window), protocols, 32, 12345);             // an unknown protocol
    send(Window(window), XInternAtom(other, "JUNK", False), 32, long(deleteWindow));
    send(Window(window), 0, 16, -1);
    // The window is destroyed after the junk was sent on the same connection, so its end reaches
    // the backend behind those messages.
    XDestroyWindow(other, Window(victim)); // a second connection destroys one of our windows
    XSync(other, False);
    XCloseDisplay(other);
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::Destroyed, victim) != nullptr; }));
    // The junk came before the end of the victim that has just been seen. Had one of the messages
    // been taken for a close request, it would be recorded by now.
    EXPECT_EQ(m_sink.find(WindowInputKind::CloseRequest), nullptr);
    EXPECT_FALSE(m_system->exists(victim));
    // Calls on the lost window fail cleanly; X errors they may cause are only logged.
    EXPECT_FALSE(m_system->setTitle(victim, "gone"));
    EXPECT_FALSE(m_system->putPixels(victim, {nullptr, 0, 0, 0}, {}, {}));
    // The other window works as before, so a failed call on the lost one has no effect beyond it.
    EXPECT_TRUE(m_system->setTitle(window, "still here"));
    m_system->sync();
    EXPECT_NE(run("xprop -id " + hex(window) + " _NET_WM_NAME").output.find("still here"), std::string::npos);
}

TEST_F(X11WindowSystemTests, XftDpiChangeReachesTheWindows) {
    NativeWindowOptions options;
    options.rect = {0, 0, 50, 50};
    const NativeWindow window = mapped(options);
    const uint32_t before = m_system->dpi(window);
    EXPECT_EQ(before, 96u); // no Xft.dpi and Xvfb's monitor is about 96 per inch
    // Changes the resource text on the root window, as a desktop's settings program does. The tab
    // and the newline are real characters in the command, inside the single quotes.
    ASSERT_EQ(run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t144\n'").status, 0);
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::DpiChanged, window) != nullptr; }));
    EXPECT_EQ(m_sink.find(WindowInputKind::DpiChanged, window)->dpi, 144u);
    EXPECT_EQ(m_system->dpi(window), 144u);
    // The root window belongs to the whole suite, so the property is taken away again, and the
    // wait makes sure that the backend has gone back to 96 too.
    run("xprop -root -remove RESOURCE_MANAGER");
    ASSERT_TRUE(pumpUntil([&] { return m_system->dpi(window) == 96u; }));
}

TEST_F(X11WindowSystemTests, GrabCursorPointerAndMonitors) {
    NativeWindowOptions options;
    options.rect = {0, 0, 100, 100};
    const NativeWindow window = mapped(options);
    // The grab is reported by window and is released again right away, so the pointer tests after
    // it run without one.
    EXPECT_TRUE(m_system->grabPointer(window));
    EXPECT_EQ(m_system->pointerGrab(), window);
    m_system->ungrabPointer();
    EXPECT_EQ(m_system->pointerGrab(), 0u);
    // The middle of the 1280 by 1024 screen, set by the backend itself and read back from it.
    m_system->setPointerPosition({640, 512});
    EXPECT_EQ(m_system->pointerPosition(), (ScreenPoint{640, 512}));
    m_system->setCursor(CursorShape::Hidden);
    EXPECT_EQ(m_system->cursor(), CursorShape::Hidden);
    m_system->setCursor(CursorShape::Arrow);
    EXPECT_EQ(m_system->screenArea(), (ScreenRect{0, 0, 1280, 1024}));
    const auto monitors = m_system->monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(monitors.front().bounds, (ScreenRect{0, 0, 1280, 1024}));
    // The window manager lists our window among the top-level windows, and posted commands come through.
    const auto windows = m_system->topLevelWindows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), window), windows.end());
    // A command posted by the program comes back through the sink like any other input, with its
    // number unchanged.
    m_system->postCommand(window, 30002);
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::Command, window) != nullptr; }));
    EXPECT_EQ(m_sink.find(WindowInputKind::Command, window)->command, 30002u);
}

TEST_F(X11WindowSystemTests, RawMotionArrivesWhileAsked) {
    NativeWindowOptions options;
    options.rect = {0, 0, 100, 100};
    const NativeWindow window = mapped(options);
    // The pointer is placed before raw motion is asked for, so this jump is not part of what is
    // added up.
    ASSERT_EQ(run("xdotool mousemove --sync 300 300").status, 0);
    ASSERT_TRUE(m_system->startRawMotion(window));
    // xdotool is another client, so the request for raw motion has to be at the server before it
    // moves the pointer.
    m_system->sync();
    ASSERT_EQ(run("xdotool mousemove_relative --sync 10 4").status, 0);
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::RawMotion, window) != nullptr; }));
    double dx = 0;
    double dy = 0;
    // One move may come as several events, so the parts are added. Only the direction is checked,
    // as raw values are taken before the server applies its acceleration.
    for (const auto& input : m_sink.inputs) {
        if (input.kind == WindowInputKind::RawMotion) {
            dx += input.dx;
            dy += input.dy;
        }
    }
    EXPECT_GT(dx, 0);
    EXPECT_GT(dy, 0);
    m_system->stopRawMotion();
    m_system->sync();
    m_sink.inputs.clear();
    ASSERT_EQ(run("xdotool mousemove_relative --sync 10 4").status, 0);
    // Waits 200 ms for something that must not come. The clear before it removed the motion from
    // the first half.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(m_sink.find(WindowInputKind::RawMotion), nullptr);
}

TEST_F(X11WindowSystemTests, RawMotionKeepsComingWhileOurGrabHoldsThePointer) {
    NativeWindowOptions options;
    options.rect = {0, 0, 100, 100};
    const NativeWindow window = mapped(options);
    // The pointer is put inside the window first, then grabbed. The move that follows goes
    // straight up by 6, so it stays within the window.
    ASSERT_EQ(run("xdotool mousemove --sync 50 50").status, 0);
    ASSERT_TRUE(m_system->grabPointer(window));
    ASSERT_TRUE(m_system->startRawMotion(window));
    m_system->sync();
    ASSERT_EQ(run("xdotool mousemove_relative --sync 0 -6").status, 0);
    EXPECT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::RawMotion, window) != nullptr; }))
        << "no raw motion during the grab";
    m_system->stopRawMotion();
    m_system->ungrabPointer();
}

TEST_F(X11WindowSystemTests, TopStripSitsAboveTheClientAreaAndKeepsItsSize) {
    NativeWindowOptions options;
    options.rect = {100, 100, 400, 300};
    options.title = "Strip";
    options.background = 0x0000FF;
    const NativeWindow window = mapped(options);
    const auto before = m_system->clientOrigin(window);
    ASSERT_TRUE(before);
    // Reads the height of the outer window, strip included, from xwininfo: the number starts 7
    // characters after the start of "Height:". The answer -1 stands for no such line.
    auto height = [&] {
        const std::string info = run("xwininfo -id " + hex(window)).output;
        const size_t at = info.find("Height:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 7);
    };

    ASSERT_TRUE(m_system->setTopStrip(window, 20));
    EXPECT_EQ(m_system->topStrip(window), 20);
    // The outer window grows from 200 to 220, while the client area keeps its 300 by 200, as
    // checked next.
    ASSERT_TRUE(pumpUntil([&] { return height() == 220; }));
    const auto rect = m_system->windowRect(window);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->right - rect->left, 300);
    EXPECT_EQ(rect->bottom - rect->top, 200);
    const auto origin = m_system->clientOrigin(window);
    ASSERT_TRUE(origin);
    EXPECT_EQ(*origin, (ScreenPoint{before->x, before->y + 20})) << "the window keeps its place";
    EXPECT_EQ(rect->top, origin->y);

    // The strip shows its own pixels; client drawing above the client's top never reaches it.
    std::vector<uint32_t> red(300 * 20, 0xFFFF0000u);
    ASSERT_TRUE(m_system->putStripPixels(window, {red.data(), 300, 20, 300}));
    std::vector<uint32_t> rows(10 * 10);
    // Each of the ten rows has its own blue value, 0x10 more than the one before, so a row can be
    // told by its colour.
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = 0xFF000000u | uint32_t(i / 10) * 0x10; // row r is 0x0000r0
    }
    // The picture starts 5 pixels above the client's top. Rows 0 to 4 must be cut off rather than
    // drawn on the strip, row 5 comes to y = 0 and row 9 to y = 4.
    ASSERT_TRUE(m_system->putPixels(window, {rows.data(), 10, 10, 10}, {0, 0, 10, 10}, {0, -5}));
    // Reaches from y = -3 to 3. Inside the client that leaves four rows of green, so y = 4 already
    // has the blue background.
    ASSERT_TRUE(m_system->fillRect(window, {20, -3, 30, 4}, 0x00FF00));
    const auto client = m_system->picture(window);
    ASSERT_TRUE(client);
    ASSERT_EQ(client->height, 200);
    auto at = [&](int x, int y) { return client->pixels[size_t(y) * size_t(client->width) + size_t(x)] & 0xFFFFFFu; };
    EXPECT_EQ(at(1, 0), 0x000050u) << "source row 5 at the client's top";
    EXPECT_EQ(at(1, 4), 0x000090u);
    EXPECT_EQ(at(25, 3), 0x00FF00u);
    EXPECT_EQ(at(25, 4), 0x0000FFu);

    const TestSupport::ScratchFolder folder;
    const std::string shot = (folder.path() / "strip.png").string();
    // Takes a picture of the window through the server, strip and client together, which the
    // backend's own picture() does not give.
    ASSERT_EQ(run("import -window " + hex(window) + " png:" + shot).status, 0);
    auto shown = [&](int x, int y) {
        // Prints one pixel as hexadecimal digits and keeps the first six, red, green and blue; an
        // alpha behind them is dropped.
        return run("convert " + shot + " -format '%[hex:p{" + std::to_string(x) + "," + std::to_string(y) + "}]' info:")
            .output.substr(0, 6);
    };
    // Counted from the strip's top here. At 17 and 18 the two drawings above would have shown,
    // being 3 and 2 pixels above the client's top at 20, if they had not been cut off.
    EXPECT_EQ(shown(1, 17), "FF0000");
    EXPECT_EQ(shown(25, 18), "FF0000");
    EXPECT_EQ(shown(1, 20), "000050");

    // Pointer input over the strip comes with a negative y.
    ASSERT_EQ(run("xdotool mousemove --sync " + std::to_string(origin->x + 10) + " " + std::to_string(origin->y - 8) +
                  " click 1")
                  .status,
              0);
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::Button, window) != nullptr; }));
    EXPECT_EQ(m_sink.find(WindowInputKind::Button, window)->position, (ScreenPoint{10, -8}));

    // Taking the strip away gives the room back; subwindows have none.
    ASSERT_TRUE(m_system->setTopStrip(window, 0));
    // The outer window is back to the height of its client area.
    EXPECT_TRUE(pumpUntil([&] { return height() == 200; }));
    NativeWindowOptions sub;
    sub.parent = window;
    sub.rect = {0, 0, 20, 20};
    const NativeWindow child = m_system->createNativeWindow(sub);
    ASSERT_NE(child, 0u);
    // The strip is for top-level windows; for a child the call must fail.
    EXPECT_FALSE(m_system->setTopStrip(child, 10));
}

TEST_F(X11WindowSystemTests, PopupMenuWindowIsOverrideRedirect) {
    NativeWindowOptions options;
    options.popupMenu = true;
    options.rect = {321, 123, 421, 173};
    const NativeWindow window = m_system->createNativeWindow(options);
    ASSERT_NE(window, 0u);
    m_system->show(window, true);
    std::string info;
    // Such a window is not taken up by the window manager, so the wait is for the server's own
    // word that it can be seen. The last answer is kept in info for the checks after it.
    ASSERT_TRUE(pumpUntil([&] {
        info = run("xwininfo -id " + hex(window)).output;
        return info.find("IsViewable") != std::string::npos;
    }));
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left X:  321"), std::string::npos) << "placed exactly, never by a manager";
    EXPECT_NE(info.find("Absolute upper-left Y:  123"), std::string::npos) << info;
}

// Window-manager states under openbox, on a display of their own (struts and monitors change in these tests).
class X11WindowStateTests : public X11WindowSystemTests {
protected:
    NativeWindow normalWindow(const ScreenRect& rect) {
        NativeWindowOptions options;
        options.rect = rect;
        options.title = "States";
        const NativeWindow window = mapped(options);
        // Static gravity: the client area is where it was asked to be, the frame around it.
        EXPECT_TRUE(pumpUntil([&] { return m_system->windowRect(window) == rect; })) << hex(window);
        // Placement and framing arrive as separate events. Tests of state changes start only when
        // both are in, or a late one could be taken for an effect of the change.
        EXPECT_TRUE(pumpUntil([&] { return m_system->frameExtents(window) != ScreenRect{}; }));
        return window;
    }
    std::string property(NativeWindow window, const std::string& name) {
        return run("xprop -id " + hex(window) + " " + name).output;
    }
};

TEST_F(X11WindowStateTests, FrameExtentsAreTheWindowManagersFrame) {
    const NativeWindow window = normalWindow({100, 120, 500, 420});
    const ScreenRect extents = m_system->frameExtents(window);
    unsigned long left = 0, right = 0, top = 0, bottom = 0;
    const std::string text = property(window, "_NET_FRAME_EXTENTS");
    // The property lists left, right, top, bottom, while ScreenRect has left, top, right, bottom.
    // The comparison below has to put them into that order.
    ASSERT_EQ(
        std::sscanf(text.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %lu, %lu, %lu, %lu", &left, &right, &top, &bottom), 4)
        << text;
    EXPECT_EQ(extents, (ScreenRect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)}));
    EXPECT_GT(extents.top, 0);
    // The window manager's frame window (the client's ancestor below the root) starts the frame's widths before
    // the client area and ends them after it.
    Display* display = XOpenDisplay(s_session->display().c_str());
    ASSERT_NE(display, nullptr);
    Window frame = Window(window);
    // Climbs from the client to the ancestor whose parent is the root, which is the manager's
    // frame. Eight levels are more than enough, and the limit keeps a failure from looping.
    for (int depth = 0; depth < 8; ++depth) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, frame, &rootReturn, &parent, &children, &count)) {
            break;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == rootReturn) {
            break;
        }
        frame = parent;
    }
    ASSERT_NE(frame, Window(window));
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, frame, &attributes));
    XCloseDisplay(display);
    // The client area was asked for at (100, 120) with 400 by 300. The frame's corner lies its
    // left and top width before that point, and its size is the client's plus both sides.
    EXPECT_EQ(attributes.x, 100 - extents.left);
    EXPECT_EQ(attributes.y, 120 - extents.top);
    // X reports a width without the border, so the border is added on both sides.
    EXPECT_EQ(attributes.width + 2 * attributes.border_width, 400 + extents.left + extents.right);
    EXPECT_EQ(attributes.height + 2 * attributes.border_width, 300 + extents.top + extents.bottom);
    // A subwindow has no frame.
    NativeWindowOptions childOptions;
    childOptions.parent = window;
    childOptions.rect = {0, 0, 10, 10};
    EXPECT_EQ(m_system->frameExtents(m_system->createNativeWindow(childOptions)), ScreenRect{});
    m_system->destroyWindow(window);
}

// The window manager's frame is known as soon as the window exists, before it is shown or placed, and it is the
// frame the window then has: a frame rectangle taken at once and one taken later agree.
TEST_F(X11WindowStateTests, ANewWindowKnowsItsFrameBeforeItIsShown) {
    NativeWindowOptions options;
    options.rect = {100, 120, 500, 420};
    options.title = "Frame";
    const NativeWindow window = m_system->createNativeWindow(options);
    ASSERT_NE(window, 0u);
    // Asked before show(), so a value above 0 must have come from the manager for a window that is
    // not yet on the screen.
    const ScreenRect early = m_system->frameExtents(window);
    EXPECT_GT(early.top, 0) << "no frame before the window was shown";
    m_system->show(window, true);
    ASSERT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::Exposed, window) != nullptr; }));
    EXPECT_EQ(m_system->frameExtents(window), early);
    m_system->destroyWindow(window);
}

// A window's rectangle and frame are asked of the server once and then known from its events: asking again costs no
// request until the window changes, and a move by another program is known once its configure event came.
TEST_F(X11WindowStateTests, TheRectangleAndFrameAreKnownFromEventsWithoutAskingTheServerAgain) {
    const ScreenRect placed{120, 140, 520, 440};
    const NativeWindow window = normalWindow(placed);
    const ScreenRect frame = m_system->frameExtents(window);
    // Takes in what is still queued from placing the window, so no late event falls into the
    // stretch in which requests are counted.
    m_system->dispatch(m_sink);
    // Requests are counted on the backend's connection, so one that goes out for any of the twenty
    // questions below makes the numbers differ.
    const uint64_t before = m_system->requestsSent();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m_system->windowRect(window), placed);
        EXPECT_EQ(m_system->frameExtents(window), frame);
    }
    EXPECT_EQ(m_system->requestsSent(), before) << "the rectangle and frame asked of the server again";

    // The manager may apply the position to its frame rather than to the client area. The wait
    // therefore only asks for a new left edge and the old size, and the exact place is compared
    // with xwininfo afterwards.
    run("xdotool windowmove --sync " + hex(window) + " 300 200");
    EXPECT_TRUE(pumpUntil([&] {
        const auto rect = m_system->windowRect(window);
        return rect && rect->right - rect->left == 400 && rect->bottom - rect->top == 300 && rect->left != placed.left;
    })) << "the move seen";
    const ScreenRect moved = *m_system->windowRect(window);
    const std::string shown = run("xwininfo -id " + hex(window)).output;
    EXPECT_EQ(moved.left, TestSupport::xwininfoField(shown, "Absolute upper-left X:")) << shown;
    EXPECT_EQ(moved.top, TestSupport::xwininfoField(shown, "Absolute upper-left Y:")) << shown;
    m_system->destroyWindow(window);
}

// Each change is made once by the backend and once by another program, since the normal rectangle
// has to be kept in both cases, also when the backend learns of the change only by events.
TEST_F(X11WindowStateTests, MinimisedOrMaximisedWindowsKeepTheirNormalRectangle) {
    struct Case {
        const char* name;
        std::function<void(X11WindowSystem&, NativeWindow)> change;
        bool maximised;
        const char* property; // what the window manager shows
        const char* shown;
    };
    const Case cases[] = {
        {"maximised by the layer", [](X11WindowSystem& system, NativeWindow w) { system.maximise(w); }, true,
         "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ"},
        {"maximised by wmctrl",
         [](X11WindowSystem&, NativeWindow w) {
             run("wmctrl -i -r " + hex(w) + " -b add,maximized_vert,maximized_horz");
         },
         true, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ"},
        {"minimised by the layer", [](X11WindowSystem& system, NativeWindow w) { system.minimise(w); }, false,
         "WM_STATE", "window state: Iconic"},
        {"minimised by xdotool", [](X11WindowSystem&, NativeWindow w) { run("xdotool windowminimize " + hex(w)); },
         false, "WM_STATE", "window state: Iconic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect before{200, 150, 600, 450};
        const NativeWindow window = normalWindow(before);
        c.change(*m_system, window);
        ASSERT_TRUE(
            pumpUntil([&] { return c.maximised ? m_system->isMaximised(window) : m_system->isMinimised(window); }));
        // The backend's answer could run ahead of the manager, so the property that the manager
        // itself sets is waited for as well.
        EXPECT_TRUE(pumpUntil([&] { return property(window, c.property).find(c.shown) != std::string::npos; }))
            << property(window, c.property);
        // A maximised window has another rectangle for the moment, while normalRect() still gives
        // the old one. A minimised one does not have to change its rectangle.
        if (c.maximised) {
            EXPECT_TRUE(pumpUntil([&] { return m_system->windowRect(window) != before; }));
        }
        EXPECT_EQ(m_system->normalRect(window), before);
        // A new normal rectangle is kept until the window is normal again.
        const ScreenRect moved{250, 180, 650, 480};
        // Given while the window is not in its normal state, the rectangle is only remembered.
        ASSERT_TRUE(m_system->setNormalRect(window, moved));
        EXPECT_EQ(m_system->normalRect(window), moved);
        // The window must come back at the new rectangle, {250, 180, 650, 480}, and not at the one
        // it had before the change.
        m_system->restore(window);
        EXPECT_TRUE(pumpUntil([&] {
            return !m_system->isMaximised(window) && !m_system->isMinimised(window) &&
                   m_system->windowRect(window) == moved;
        })) << c.name;
        EXPECT_EQ(m_system->normalRect(window), moved);
        m_system->destroyWindow(window);
    }
}

TEST_F(X11WindowStateTests, FullScreenFillsTheScreenAndLeavesIt) {
    const ScreenRect before{200, 150, 600, 450};
    const NativeWindow window = normalWindow(before);
    const ScreenRect screen = m_system->screenArea();
    ASSERT_TRUE(m_system->setFullScreen(window, true, screen));
    EXPECT_TRUE(pumpUntil([&] { return m_system->windowRect(window) == screen; }));
    EXPECT_TRUE(pumpUntil(
        [&] { return property(window, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos; }));
    EXPECT_TRUE(m_system->isFullScreen(window));
    // The full-screen rectangle must not become the normal one, or leaving full screen would have
    // nothing to go back to.
    EXPECT_EQ(m_system->normalRect(window), before);
    // No rectangle is needed to leave: the window goes back to the one it had.
    ASSERT_TRUE(m_system->setFullScreen(window, false, {}));
    EXPECT_TRUE(pumpUntil(
        [&] { return property(window, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") == std::string::npos; }));
    EXPECT_TRUE(pumpUntil([&] { return m_system->windowRect(window) == before; }));
    EXPECT_FALSE(m_system->isFullScreen(window));
    m_system->destroyWindow(window);
}

TEST_F(X11WindowStateTests, AStrutOfAnotherWindowShrinksTheWorkAreaAndTheMaximisedWindow) {
    NativeWindowOptions options;
    options.rect = {0, 0, 1280, 40};
    options.title = "Panel";
    const NativeWindow panel = mapped(options);
    // The twelve numbers are the widths kept at left, right, top and bottom, followed by a start
    // and an end for each side. Here the top keeps 40 pixels, from x = 0 to x = 1279, the full
    // width of the screen.
    ASSERT_EQ(run("xprop -id " + hex(panel) +
                  " -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL 0,0,40,0,0,0,0,0,0,1279,0,0")
                  .status,
              0);
    EXPECT_TRUE(pumpUntil([&] { return m_system->workArea().top == 40; }));
    const auto monitors = m_system->monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(monitors.front().workArea.top, 40);

    const NativeWindow window = normalWindow({200, 150, 600, 450});
    m_system->maximise(window);
    EXPECT_TRUE(pumpUntil([&] {
        const auto rect = m_system->windowRect(window);
        // The client area starts below the title bar, so the frame's top width is taken off: it is
        // the frame that has to touch the panel's lower edge at 40.
        return m_system->isMaximised(window) && rect && rect->top - m_system->frameExtents(window).top == 40;
    }));
    m_system->destroyWindow(window);
    m_system->destroyWindow(panel);
    // With the panel gone its strut no longer counts. Waiting for that leaves the full work area
    // to the next test on this server.
    EXPECT_TRUE(pumpUntil([&] { return m_system->workArea().top == 0; }));
}

TEST_F(X11WindowStateTests, TwoMonitorsOfRandRAndFullScreenOnTheSecond) {
    // Two monitors side by side, as `xrandr --setmonitor` makes them: the left one takes the screen's output.
    Display* display = XOpenDisplay(s_session->display().c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    ASSERT_NE(resources, nullptr);
    ASSERT_GE(resources->noutput, 1);
    // Room for one output, which is filled in below. The right monitor is made without any, since
    // the virtual screen's output is already given to the left one.
    XRRMonitorInfo* left = XRRAllocateMonitor(display, 1);
    left->name = XInternAtom(display, "LEFT", False);
    left->x = 0;
    left->y = 0;
    left->width = 640;
    left->height = 1024;
    left->mwidth = 170;
    left->mheight = 270;
    left->outputs[0] = resources->outputs[0];
    XRRMonitorInfo* right = XRRAllocateMonitor(display, 0);
    right->name = XInternAtom(display, "RIGHT", False);
    right->x = 640;
    right->y = 0;
    right->width = 640;
    right->height = 1024;
    right->mwidth = 170;
    right->mheight = 270;
    XRRSetMonitor(display, root, left);
    XRRSetMonitor(display, root, right);
    // The backend asks over another connection, so the monitors must exist at the server before
    // that.
    XSync(display, False);

    const auto monitors = m_system->monitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].bounds, (ScreenRect{0, 0, 640, 1024}));
    EXPECT_EQ(monitors[1].bounds, (ScreenRect{640, 0, 1280, 1024}));

    // Lies to the right of x = 640 and so on the second monitor from the start.
    const ScreenRect before{700, 150, 1000, 450};
    const NativeWindow window = normalWindow(before);
    // The window has to fill the given monitor, from x = 640 to 1280, and not the whole screen or
    // the first monitor.
    ASSERT_TRUE(m_system->setFullScreen(window, true, monitors[1].bounds));
    EXPECT_TRUE(pumpUntil([&] { return m_system->windowRect(window) == monitors[1].bounds; }))
        << m_system->windowRect(window)->left << " " << m_system->windowRect(window)->right;
    m_system->setFullScreen(window, false, {});
    EXPECT_TRUE(pumpUntil([&] { return m_system->windowRect(window) == before; }));
    m_system->destroyWindow(window);

    // The monitors belong to the server, not to this connection, and would stay for the other
    // tests of the suite. The names are taken from the structures, so these are freed afterwards.
    XRRDeleteMonitor(display, root, right->name);
    XRRDeleteMonitor(display, root, left->name);
    XRRFreeMonitors(left);
    XRRFreeMonitors(right);
    XRRFreeScreenResources(resources);
    XCloseDisplay(display);
}

TEST_F(X11WindowStateTests, StateChangesArriveAsResizesWithTheirState) {
    struct Case {
        const char* name;
        // Plain function pointers, to which the lambdas of the table convert because they capture
        // nothing. They return the command for a window id.
        std::string (*change)(const std::string& id);
        std::string (*undo)(const std::string& id);
        WindowSizeState state;
    };
    const Case cases[] = {
        {"minimised by xdotool", [](const std::string& id) { return "xdotool windowminimize " + id; },
         [](const std::string& id) { return "wmctrl -i -a " + id; }, WindowSizeState::Minimised},
        {"maximised by wmctrl",
         [](const std::string& id) { return "wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz"; },
         [](const std::string& id) { return "wmctrl -i -r " + id + " -b remove,maximized_vert,maximized_horz"; },
         WindowSizeState::Maximised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NativeWindow window = normalWindow({200, 150, 600, 450});
        // The state is part of the match, since a change can report several sizes and an early one
        // may still have the old state.
        const auto toldState = [&](WindowSizeState state) {
            for (const WindowInput& input : m_sink.inputs) {
                if (input.kind == WindowInputKind::Resized && input.window == window && input.sizeState == state) {
                    return true;
                }
            }
            return false;
        };
        // Coming up may already have told a normal size. The sink is cleared before each step, so
        // only inputs caused by that step can satisfy the wait.
        m_sink.inputs.clear();
        run(c.change(hex(window)));
        EXPECT_TRUE(pumpUntil([&] { return toldState(c.state); }));
        m_sink.inputs.clear();
        run(c.undo(hex(window)));
        EXPECT_TRUE(pumpUntil([&] { return toldState(WindowSizeState::Normal); }));
        m_system->destroyWindow(window);
    }
}

TEST_F(X11WindowStateTests, AWindowRaisedOverAnotherIsToldItIsOnTop) {
    const NativeWindow first = normalWindow({100, 100, 400, 300});
    const NativeWindow second = normalWindow({150, 150, 450, 350});
    // The list starts with the topmost window. The second window has to be on top first, so that
    // bringing up the first one is a real change.
    ASSERT_TRUE(pumpUntil([&] { return m_system->topLevelWindows().front() == second; }));
    m_sink.inputs.clear();
    run("wmctrl -i -a " + hex(first)); // the window manager raises it
    EXPECT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::BroughtToTop, first) != nullptr; }));
    EXPECT_EQ(m_sink.find(WindowInputKind::BroughtToTop, second), nullptr);
    // A raise asked here is known to the caller: not told again.
    m_system->raise(second);
    EXPECT_TRUE(pumpUntil([&] { return m_system->topLevelWindows().front() == second; }));
    // Gives a wrong BroughtToTop input 300 ms to arrive, as the stacking order may be known before
    // the matching input would be.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(m_sink.find(WindowInputKind::BroughtToTop, second), nullptr);
    m_system->destroyWindow(first);
    m_system->destroyWindow(second);
}

TEST(X11WindowStatesWithoutManagerTests, TheLayerSizesAndUndecoratesTheWindowItself) {
    // A server of its own, without a window manager. The backend then has to do by itself what it
    // would otherwise ask the manager for.
    XvfbSession session(false);
    if (!session.ready()) {
        GTEST_SKIP() << "no X server for the test: " << session.why();
    }
    auto system = X11WindowSystem::open(session.display().c_str());
    ASSERT_NE(system, nullptr);
    NativeWindowOptions options;
    options.rect = {100, 80, 500, 380};
    const NativeWindow window = system->createNativeWindow(options);
    ASSERT_NE(window, 0u);
    system->show(window, true);
    // With no manager in between, a request has taken effect as soon as the server has handled it.
    // sync() is therefore enough here, where the other tests have to wait for a condition.
    system->sync();
    EXPECT_EQ(system->frameExtents(window), ScreenRect{});
    const ScreenRect before{100, 80, 500, 380};
    ASSERT_EQ(system->windowRect(window), before);

    ASSERT_TRUE(system->maximise(window));
    system->sync();
    EXPECT_TRUE(system->isMaximised(window));
    // Nobody else sets the size, so the window must fill the work area exactly, with no frame to
    // take off.
    EXPECT_EQ(system->windowRect(window), system->workArea());
    EXPECT_EQ(system->normalRect(window), before);
    system->restore(window);
    system->sync();
    EXPECT_FALSE(system->isMaximised(window));
    EXPECT_EQ(system->windowRect(window), before);

    const ScreenRect bounds{0, 0, 640, 512};
    ASSERT_TRUE(system->setFullScreen(window, true, bounds));
    system->sync();
    EXPECT_EQ(system->windowRect(window), bounds);
    // The fixture's hex() is not at hand in a plain TEST, so the id is written out here.
    const std::string id = "0x" + [&] {
        char text[32];
        std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(window));
        return std::string(text);
    }();
    // Without a manager's full-screen state the decorations are switched off through the Motif
    // hints, which a manager started later could still read.
    EXPECT_NE(session.run("xprop -id " + id + " _MOTIF_WM_HINTS").output.find("0x2, 0x0, 0x0"), std::string::npos);
    ASSERT_TRUE(system->setFullScreen(window, false, {}));
    system->sync();
    EXPECT_EQ(system->windowRect(window), before);
    // The window had no such hints before, so leaving full screen must remove the property and not
    // just change its values.
    EXPECT_NE(session.run("xprop -id " + id + " _MOTIF_WM_HINTS").output.find("not found"), std::string::npos);
    system->destroyWindow(window);
}

TEST(X11WindowStatesWithoutManagerTests, RaisesAndStateChangesAreToldWithoutAWindowManager) {
    XvfbSession session(false);
    if (!session.ready()) {
        GTEST_SKIP() << "no X server for the test: " << session.why();
    }
    auto system = X11WindowSystem::open(session.display().c_str());
    ASSERT_NE(system, nullptr);
    RecordingSink sink;
    // The round trip of sync() makes the server handle all requests and send the events they
    // cause. One dispatch after it then delivers them, without any waiting.
    const auto settle = [&] {
        system->sync();
        system->dispatch(sink);
    };
    NativeWindowOptions options;
    options.rect = {100, 80, 500, 380};
    const NativeWindow first = system->createNativeWindow(options);
    const NativeWindow second = system->createNativeWindow(options);
    system->show(first, true);
    system->show(second, true);
    settle();
    sink.inputs.clear();
    // Another program raises the first window.
    Display* other = XOpenDisplay(session.display().c_str());
    ASSERT_NE(other, nullptr);
    // The second window was shown last and covers the first. The raise comes from another client,
    // so the backend can learn of it only from an event.
    XRaiseWindow(other, Window(first));
    XSync(other, False);
    XCloseDisplay(other);
    settle();
    const WindowInput* raised = sink.find(WindowInputKind::BroughtToTop);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->window, first);

    // The changes below are checked by the first resize found, so what came before has to go.
    sink.inputs.clear();
    system->maximise(first);
    settle();
    const WindowInput* resized = sink.find(WindowInputKind::Resized, first);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->sizeState, WindowSizeState::Maximised);
    sink.inputs.clear();
    system->restore(first);
    settle();
    resized = sink.find(WindowInputKind::Resized, first);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->sizeState, WindowSizeState::Normal);
    system->destroyWindow(first);
    system->destroyWindow(second);
}

// Windows hosted for other programs: a parent given by another client's window id, one that is gone or never was a
// window (refused, its X error taken by the backend), chosen decorations as Motif hints, and raising without
// activation.
TEST_F(X11WindowSystemTests, ForeignParentsDecorationsAndQuietRaises) {
    // Stands for another program: its connection makes the host window and later destroys it,
    // without the backend being told by anything but events.
    Display* other = XOpenDisplay(s_session->display().c_str());
    ASSERT_NE(other, nullptr);
    const Window host = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(other, host);
    XSync(other, False);

    // isWindow() is true for a window of any client, exists() only for windows this backend made.
    EXPECT_TRUE(m_system->isWindow(host));
    EXPECT_FALSE(m_system->exists(host));
    NativeWindowOptions childOptions;
    childOptions.parent = host;
    childOptions.rect = {5, 6, 105, 56};
    const NativeWindow child = m_system->createNativeWindow(childOptions);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(m_system->parentOf(child), NativeWindow(host));
    EXPECT_NE(run("xwininfo -children -id " + hex(host)).output.find(hex(child)), std::string::npos);

    // The other program's window goes, and the child with it.
    XDestroyWindow(other, host);
    XSync(other, False);
    // The server destroys children with their parent. The child is ours, so its end must be
    // reported although destroyWindow() was not called for it.
    EXPECT_TRUE(pumpUntil([&] { return m_sink.find(WindowInputKind::Destroyed, child) != nullptr; }));
    EXPECT_FALSE(m_system->exists(child));
    EXPECT_FALSE(m_system->isWindow(host));
    // First the id of a window that has existed, then one that no window has. Both must give 0 and
    // leave the connection working, as the rest of the test goes on with it.
    childOptions.parent = host;
    EXPECT_EQ(m_system->createNativeWindow(childOptions), 0u);
    childOptions.parent = 0x1ffffff0;
    EXPECT_EQ(m_system->createNativeWindow(childOptions), 0u);
    // X ids have 32 bits. Cut down to that size this number would be 0, so it must be refused
    // before it is passed on.
    EXPECT_FALSE(m_system->isWindow(NativeWindow(1) << 40));
    XCloseDisplay(other);

    struct Case {
        const char* name;
        WindowDecorations decorations;
        bool fixedSize;
        const char* hints; // flags, functions, decorations
    };
    // The values are Motif's bits. Among the functions 0x2 is resize, 0x4 move and 0x20 close;
    // among the decorations 0x2 is the border, 0x4 the resize handles, 0x8 the title and 0x10 the
    // menu. The flags 0x3 say that both fields count. The resizable case therefore adds 0x2 to
    // 0x24 and 0x4 to 0x1a.
    const Case cases[] = {
        {"caption and system menu", {true, true, true, true}, true, "0x3, 0x24, 0x1a"},
        {"resizable", {true, true, true, true}, false, "0x3, 0x26, 0x1e"},
        {"no close button", {true, true, false, false}, true, "0x3, 0x4, 0xa"},
        {"border only", {false, true, false, true}, true, "0x3, 0x24, 0x2"},
        {"nothing", {false, false, false, false}, true, "0x3, 0x4, 0x0"},
    };
    NativeWindowOptions front;
    front.rect = {0, 0, 100, 100};
    // Stays for all cases, as the window that must keep the activation while others are raised
    // above it.
    const NativeWindow active = mapped(front);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeWindowOptions options;
        options.rect = {20, 20, 220, 120};
        options.decorations = c.decorations;
        options.fixedSize = c.fixedSize;
        const NativeWindow window = mapped(options);
        EXPECT_NE(run("xprop -id " + hex(window) + " _MOTIF_WM_HINTS").output.find(c.hints), std::string::npos);
        // The other window is the active one on top; this one comes on top and leaves it active.
        m_system->raise(active);
        // Both must hold before the raise: if the new window were still active or on top, the
        // checks after it would pass or fail for the wrong reason.
        ASSERT_TRUE(pumpUntil(
            [&] { return m_system->foregroundWindow() == active && m_system->topLevelWindows().front() == active; }));
        EXPECT_TRUE(m_system->raiseWithoutActivation(window));
        EXPECT_TRUE(pumpUntil([&] { return m_system->topLevelWindows().front() == window; }));
        // Asked after the new order has been seen, so the raise is complete and has still left the
        // other window active.
        EXPECT_EQ(m_system->foregroundWindow(), active);
        m_system->destroyWindow(window);
    }
    m_system->destroyWindow(active);
}

} // namespace
} // namespace OV::Platform
