/*
 * Drives the headless window system the way a display would: a test scripts input, the event loop
 * reports the system's descriptor as ready, and dispatch hands the input to a recording sink.
 * Scripted input changes the system's state only when it is dispatched. Direct calls such as
 * minimise change it at once, and just the notice of the change waits for the loop. Tests
 * therefore pump before they read the sink, and clear it when set-up calls have left notices
 * behind.
 */
#include "platform/eventloop/EventLoop.h"
#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace OV::Platform {
namespace {

// Keeps a copy of each input in order of arrival, so that a test can check order and content after
// the dispatch. Nothing is dropped until the test clears the list.
class RecordingSink : public WindowInputSink {
public:
    void onWindowInput(const WindowInput& input) override { inputs.push_back(input); }
    std::vector<WindowInput> inputs;
};

// The script reaches the UI thread only through the loop.
class HeadlessWindowSystemTests : public ::testing::Test {
protected:
    // Without this the loop would not know the system's descriptor, and pump would have no window
    // event to dispatch.
    void SetUp() override { m_loop.watchWindowSystem(m_system.fd()); }

    // Runs the loop until it has nothing more for the window system.
    void pump() {
        // Stops at the first empty answer, so whatever a test expects to see must be queued before
        // the call. Events of other kinds are taken from the loop and ignored.
        while (const auto event = m_loop.next(0)) {
            if (*event == LoopEvent::WindowSystem) {
                m_system.dispatch(m_sink);
            }
        }
    }

    EventLoop m_loop;
    HeadlessWindowSystem m_system;
    RecordingSink m_sink;
};

TEST_F(HeadlessWindowSystemTests, ScriptedInputArrivesInOrderThroughTheLoop) {
    const NativeWindow window = m_system.createWindow("Main");
    // Scripts from a second thread, as the loop is what carries input across. The join comes
    // before the first check, so all four inputs are queued by then, and the empty sink shows that
    // scripting does not call it directly.
    std::thread script([&] {
        m_system.scriptCommand(window, 30002);
        m_system.scriptCloseRequest(window);
        m_system.scriptSuspend();
        m_system.scriptResume();
    });
    script.join();
    EXPECT_TRUE(m_sink.inputs.empty());
    pump();
    ASSERT_EQ(m_sink.inputs.size(), 4u);
    EXPECT_EQ(m_sink.inputs[0].kind, WindowInputKind::Command);
    EXPECT_EQ(m_sink.inputs[0].window, window);
    EXPECT_EQ(m_sink.inputs[0].command, 30002u);
    EXPECT_EQ(m_sink.inputs[1].kind, WindowInputKind::CloseRequest);
    EXPECT_EQ(m_sink.inputs[2].kind, WindowInputKind::Suspend);
    EXPECT_EQ(m_sink.inputs[3].kind, WindowInputKind::Resume);
}

TEST_F(HeadlessWindowSystemTests, KeysChangeTheModifiersWhenDispatched) {
    m_system.scriptKey(HeadlessKey::Control, true);
    m_system.scriptKey(HeadlessKey::SuperRight, true);
    // The lock turns over on the press, and the release leaves it alone: one press and release
    // leave it on.
    m_system.scriptKey(HeadlessKey::CapsLock, true);
    m_system.scriptKey(HeadlessKey::CapsLock, false);
    EXPECT_EQ(m_system.modifierKeys(), ModifierKeys{});
    pump();
    ModifierKeys expected;
    expected.control = true;
    expected.superKey = true;
    expected.capsLockOn = true;
    EXPECT_EQ(m_system.modifierKeys(), expected);
    // A second press releases the lock; releasing one of the two super keys leaves the other down.
    m_system.scriptKey(HeadlessKey::CapsLock, true);
    // Left goes down while right is still held, then right is released. The super modifier must
    // stay set, so the two sides have to be tracked apart.
    m_system.scriptKey(HeadlessKey::SuperLeft, true);
    m_system.scriptKey(HeadlessKey::SuperRight, false);
    pump();
    expected.capsLockOn = false;
    EXPECT_EQ(m_system.modifierKeys(), expected);
}

TEST_F(HeadlessWindowSystemTests, DisplayChangeReplacesMonitorsBeforeItsInput) {
    // Rectangles are left, top, right, bottom, so the second monitor begins at x = 800 where the
    // first one ends.
    const std::vector<MonitorArea> monitors{{{0, 0, 800, 600}, {0, 0, 800, 570}},
                                            {{800, 0, 1600, 600}, {800, 0, 1600, 600}}};
    m_system.scriptDisplayChange(monitors, {0, 0, 1600, 600}, {0, 0, 1600, 570});
    // The queued change is not visible yet: the system still has the one monitor it started with.
    EXPECT_EQ(m_system.monitors().size(), 1u);
    pump();
    EXPECT_EQ(m_system.monitors(), monitors);
    EXPECT_EQ(m_system.workArea(), (ScreenRect{0, 0, 1600, 570}));
    ASSERT_EQ(m_sink.inputs.size(), 1u);
    EXPECT_EQ(m_sink.inputs[0].kind, WindowInputKind::DisplayChanged);
}

TEST_F(HeadlessWindowSystemTests, WindowsKeepStatesPicturesAndStacking) {
    const NativeWindow first = m_system.createWindow("Assignery - one");
    const NativeWindow second = m_system.createWindow("Other");
    EXPECT_NE(first, second);
    EXPECT_FALSE(m_system.isVisible(first));
    // A window that was never shown can be minimised, and the restore then shows it.
    EXPECT_TRUE(m_system.minimise(first));
    EXPECT_TRUE(m_system.restore(first));
    EXPECT_FALSE(m_system.isMinimised(first));
    EXPECT_TRUE(m_system.isVisible(first));
    EXPECT_TRUE(m_system.raise(second));
    EXPECT_EQ(m_system.foregroundWindow(), second);
    // Listed from the top of the stack down, so the raised window comes first.
    EXPECT_EQ(m_system.topLevelWindows(), (std::vector<NativeWindow>{second, first}));

    EXPECT_TRUE(m_system.setPicture(first, {2, 1, {0xFF000000u, 0xFFFFFFFFu}}));
    EXPECT_FALSE(m_system.setPicture(first, {2, 2, {0xFF000000u}})); // size does not match the pixels
    // Still the two pixels of the accepted picture: the refused one did not replace it.
    EXPECT_EQ(m_system.picture(first)->pixels.size(), 2u);

    EXPECT_TRUE(m_system.destroyWindow(second));
    EXPECT_FALSE(m_system.destroyWindow(second));
    EXPECT_FALSE(m_system.exists(second));
    // The foreground does not pass to the first window; 0 stands for none.
    EXPECT_EQ(m_system.foregroundWindow(), 0u);
    // Refused at the call, so no command for the dead window turns up among the inputs below.
    EXPECT_FALSE(m_system.postCommand(second, 1));
    pump();
    // The minimise and the restore of the first window are told, then the end of the second.
    ASSERT_EQ(m_sink.inputs.size(), 3u);
    EXPECT_EQ(m_sink.inputs[0].kind, WindowInputKind::Resized);
    EXPECT_EQ(m_sink.inputs[1].kind, WindowInputKind::Resized);
    EXPECT_EQ(m_sink.inputs[2].kind, WindowInputKind::Destroyed);
    EXPECT_EQ(m_sink.inputs[2].window, second);
}

TEST_F(HeadlessWindowSystemTests, IconsAreKeptWholeOrRefused) {
    const NativeWindow window = m_system.createWindow("Icons");
    const WindowPicture large{2, 2, {1, 2, 3, 4}};
    const WindowPicture small{1, 1, {5}};
    EXPECT_TRUE(m_system.setIcons(window, {large, small}));
    ASSERT_EQ(m_system.icons(window).size(), 2u);
    EXPECT_EQ(m_system.icons(window)[1].pixels, std::vector<uint32_t>{5});
    EXPECT_FALSE(m_system.setIcons(window, {WindowPicture{2, 2, {1}}})) << "pixels short of the size";
    EXPECT_FALSE(m_system.setIcons(window, {WindowPicture{0, 0, {}}})) << "no pixels";
    EXPECT_EQ(m_system.icons(window).size(), 2u) << "a refused list changes nothing";
    // An empty list is valid and clears the icons, unlike a list that holds a picture without
    // pixels.
    EXPECT_TRUE(m_system.setIcons(window, {}));
    EXPECT_TRUE(m_system.icons(window).empty());
    EXPECT_FALSE(m_system.setIcons(window + 100, {large})) << "no such window";
}

TEST_F(HeadlessWindowSystemTests, ScriptedWindowInputChangesStateBeforeTheSinkSeesIt) {
    const NativeWindow first = m_system.createWindow("one");
    const NativeWindow second = m_system.createWindow("two");
    // A direct call that queues no input: the count of three below covers the scripted inputs
    // alone.
    m_system.setWindowRect(first, {10, 20, 110, 70});
    WindowInput dpi;
    dpi.kind = WindowInputKind::DpiChanged;
    dpi.dpi = 144;
    dpi.window = first;
    m_system.scriptInput(dpi);
    WindowInput resized;
    resized.kind = WindowInputKind::Resized;
    resized.window = first;
    // Only the size of this area is taken. The window keeps its origin at 10, 20, so its right
    // edge becomes 10 + 300 = 310 and its bottom 20 + 200 = 220.
    resized.area = {0, 0, 300, 200};
    m_system.scriptInput(resized);
    WindowInput move;
    move.kind = WindowInputKind::Motion;
    move.window = first;
    move.root = {40, 50};
    m_system.scriptInput(move);
    pump();
    EXPECT_EQ(m_system.dpi(first), 144u);
    EXPECT_EQ(m_system.dpi(second), 96u);
    EXPECT_EQ(m_system.windowRect(first), (ScreenRect{10, 20, 310, 220}));
    EXPECT_EQ(m_system.pointerPosition(), (ScreenPoint{40, 50}));
    ASSERT_EQ(m_sink.inputs.size(), 3u);

    // The system's DPI reaches every window, and each takes it.
    m_sink.inputs.clear();
    // Window 0 addresses the system as a whole. The one scripted input reaches the sink once for
    // each of the two windows; their order is left open, so the check is just that they differ.
    dpi.window = 0;
    dpi.dpi = 192;
    m_system.scriptInput(dpi);
    pump();
    EXPECT_EQ(m_system.dpi(first), 192u);
    EXPECT_EQ(m_system.dpi(second), 192u);
    ASSERT_EQ(m_sink.inputs.size(), 2u);
    EXPECT_NE(m_sink.inputs[0].window, m_sink.inputs[1].window);
    m_system.setSystemDpi(96);
}

TEST_F(HeadlessWindowSystemTests, SubwindowsGoWithTheirParent) {
    const NativeWindow parent = m_system.createWindow("parent");
    NativeWindowOptions options;
    options.parent = parent;
    // A subwindow's rectangle is relative to its parent. The grandchild reuses these options, so
    // its origin is 5 + 5 = 10 across and 6 + 6 = 12 down.
    options.rect = {5, 6, 25, 16};
    const NativeWindow child = m_system.createNativeWindow(options);
    options.parent = child;
    const NativeWindow grandchild = m_system.createNativeWindow(options);
    // Only the parent is replaced, so the refusal, answered with window 0, is due to the unknown
    // parent.
    options.parent = 999;
    EXPECT_EQ(m_system.createNativeWindow(options), 0u); // an unknown parent
    EXPECT_EQ(m_system.topLevelWindows(), std::vector<NativeWindow>{parent});
    EXPECT_EQ(m_system.clientOrigin(grandchild), (ScreenPoint{10, 12}));
    EXPECT_TRUE(m_system.destroyWindow(parent));
    EXPECT_FALSE(m_system.exists(child));
    EXPECT_FALSE(m_system.exists(grandchild));
    pump();
    ASSERT_EQ(m_sink.inputs.size(), 3u);
    EXPECT_EQ(m_sink.inputs[0].window, grandchild); // children first
    EXPECT_EQ(m_sink.inputs[2].window, parent);
}

TEST_F(HeadlessWindowSystemTests, PixelsAreClippedToTheSourceAndTheWindow) {
    const NativeWindow window = m_system.createWindow("w");
    m_system.setWindowRect(window, {0, 0, 4, 3});
    const std::vector<uint32_t> pixels{1, 2, 3, 4, 5, 6}; // 3 x 2
    // The source rectangle is cut to the 3 x 2 pixels, leaving columns 1 and 2 of both rows: 2, 3
    // and 5, 6. Placed at 2, 1 they end exactly at the right and bottom edges of the 4 x 3 window.
    EXPECT_TRUE(m_system.putPixels(window, {pixels.data(), 3, 2, 3}, {1, 0, 9, 9}, {2, 1}));
    // The fill sets the top byte to FF, whereas putPixels stores its values as given. Pixels that
    // neither call touched stay 0.
    EXPECT_TRUE(m_system.fillRect(window, {0, 0, 1, 1}, 0x123456));
    // A stride of 2 is less than the width of 3, so rows would overlap. The picture checked below
    // shows that the refused call drew nothing.
    EXPECT_FALSE(m_system.putPixels(window, {pixels.data(), 3, 2, 2}, {0, 0, 3, 2}, {0, 0})); // stride too short
    const auto picture = m_system.picture(window);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels, (std::vector<uint32_t>{0xFF123456u, 0, 0, 0, //
                                                      0, 0, 2, 3,           //
                                                      0, 0, 5, 6}));
}

TEST_F(HeadlessWindowSystemTests, StateChangesAreToldThroughTheLoop) {
    using State = WindowSizeState;
    struct Told {
        WindowInputKind kind;
        State state;
    };
    // Each case runs act on a window that lies behind another, and told lists exactly what the
    // sink must then receive, in order. An empty list means that the call is silent.
    struct Case {
        const char* name;
        std::function<void(HeadlessWindowSystem&, NativeWindow)> act;
        std::vector<Told> told;
    };
    const Told minimised{WindowInputKind::Resized, State::Minimised};
    const Told maximised{WindowInputKind::Resized, State::Maximised};
    const Told normal{WindowInputKind::Resized, State::Normal};
    const std::vector<Case> cases{
        {"minimise", [](HeadlessWindowSystem& s, NativeWindow w) { s.minimise(w); }, {minimised}},
        {"minimise twice",
         [](HeadlessWindowSystem& s, NativeWindow w) {
             s.minimise(w);
             // The window is already minimised, so this call changes nothing and tells nothing.
             s.minimise(w);
         },
         {minimised}},
        {"minimise and restore",
         [](HeadlessWindowSystem& s, NativeWindow w) {
             s.minimise(w);
             s.restore(w);
         },
         {minimised, normal}},
        {"restore a normal window", [](HeadlessWindowSystem& s, NativeWindow w) { s.restore(w); }, {}},
        {"maximise, minimise, restore",
         [](HeadlessWindowSystem& s, NativeWindow w) {
             s.maximise(w);
             s.minimise(w);
             // Goes back to the state held before the minimise, here maximised, so the window has
             // to remember it.
             s.restore(w);
         },
         {maximised, minimised, maximised}},
        // The caller of raise knows of it.
        {"raise the back window", [](HeadlessWindowSystem& s, NativeWindow w) { s.raise(w); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh pair of windows, because the system and the sink are shared by
        // the whole table.
        const NativeWindow window = m_system.createWindow("Back");
        const NativeWindow front = m_system.createWindow("Front");
        m_system.raise(front);
        // Takes the notices of the set-up out of the queue before the sink is cleared; otherwise
        // they would be counted as the case's own.
        pump();
        m_sink.inputs.clear();
        c.act(m_system, window);
        // Read after the call but before the dispatch, to show below that delivering a Resized
        // notice does not move or size the window again.
        const ScreenRect rect = *m_system.windowRect(window);
        pump();
        ASSERT_EQ(m_sink.inputs.size(), c.told.size());
        for (size_t i = 0; i < c.told.size(); ++i) {
            EXPECT_EQ(m_sink.inputs[i].window, window);
            EXPECT_EQ(m_sink.inputs[i].kind, c.told[i].kind) << i;
            EXPECT_EQ(m_sink.inputs[i].sizeState, c.told[i].state) << i;
        }
        // What was told leaves the window as the calls did.
        EXPECT_EQ(*m_system.windowRect(window), rect);
        // Destroying queues notices as well, so they are pumped and cleared before the next case.
        m_system.destroyWindow(window);
        m_system.destroyWindow(front);
        pump();
        m_sink.inputs.clear();
    }
}

TEST_F(HeadlessWindowSystemTests, ScriptedResizeCarriesTheWindowsStateAndARestackReordersTheWindows) {
    const NativeWindow back = m_system.createWindow("Back");
    const NativeWindow front = m_system.createWindow("Front");
    m_system.raise(front);
    m_system.maximise(back);
    pump();
    m_sink.inputs.clear();
    // The size state is left unset here. The sink still sees Maximised, so it is filled in from
    // the window itself.
    WindowInput resized;
    resized.kind = WindowInputKind::Resized;
    resized.window = back;
    resized.area = {0, 0, 800, 600};
    m_system.scriptInput(resized);
    WindowInput restacked;
    // Starts with the other window in front. The dispatch alone must move this one to the top, as
    // raise is not called for it.
    restacked.kind = WindowInputKind::BroughtToTop;
    restacked.window = back;
    m_system.scriptInput(restacked);
    pump();
    ASSERT_EQ(m_sink.inputs.size(), 2u);
    EXPECT_EQ(m_sink.inputs[0].sizeState, WindowSizeState::Maximised);
    EXPECT_EQ(m_system.topLevelWindows().front(), back);
}

} // namespace
} // namespace OV::Platform
