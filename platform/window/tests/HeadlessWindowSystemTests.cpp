#include "platform/eventloop/EventLoop.h"
#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace OV::Platform {
namespace {

class RecordingSink : public WindowInputSink {
public:
    void onWindowInput(const WindowInput& input) override { inputs.push_back(input); }
    std::vector<WindowInput> inputs;
};

// The script reaches the UI thread only through the loop.
class HeadlessWindowSystemTests : public ::testing::Test {
protected:
    void SetUp() override { m_loop.watchWindowSystem(m_system.fd()); }

    // Runs the loop until it has nothing more for the window system.
    void pump() {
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
    m_system.scriptKey(HeadlessKey::SuperLeft, true);
    m_system.scriptKey(HeadlessKey::SuperRight, false);
    pump();
    expected.capsLockOn = false;
    EXPECT_EQ(m_system.modifierKeys(), expected);
}

TEST_F(HeadlessWindowSystemTests, DisplayChangeReplacesMonitorsBeforeItsInput) {
    const std::vector<MonitorArea> monitors{{{0, 0, 800, 600}, {0, 0, 800, 570}},
                                            {{800, 0, 1600, 600}, {800, 0, 1600, 600}}};
    m_system.scriptDisplayChange(monitors, {0, 0, 1600, 600}, {0, 0, 1600, 570});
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
    EXPECT_TRUE(m_system.minimise(first));
    EXPECT_TRUE(m_system.restore(first));
    EXPECT_FALSE(m_system.isMinimised(first));
    EXPECT_TRUE(m_system.isVisible(first));
    EXPECT_TRUE(m_system.raise(second));
    EXPECT_EQ(m_system.foregroundWindow(), second);
    EXPECT_EQ(m_system.topLevelWindows(), (std::vector<NativeWindow>{second, first}));

    EXPECT_TRUE(m_system.setPicture(first, {2, 1, {0xFF000000u, 0xFFFFFFFFu}}));
    EXPECT_FALSE(m_system.setPicture(first, {2, 2, {0xFF000000u}})); // size does not match the pixels
    EXPECT_EQ(m_system.picture(first)->pixels.size(), 2u);

    EXPECT_TRUE(m_system.destroyWindow(second));
    EXPECT_FALSE(m_system.destroyWindow(second));
    EXPECT_FALSE(m_system.exists(second));
    EXPECT_EQ(m_system.foregroundWindow(), 0u);
    EXPECT_FALSE(m_system.postCommand(second, 1));
    pump();
    ASSERT_EQ(m_sink.inputs.size(), 1u);
    EXPECT_EQ(m_sink.inputs[0].kind, WindowInputKind::Destroyed);
    EXPECT_EQ(m_sink.inputs[0].window, second);
}

} // namespace
} // namespace OV::Platform
