// The VST2 editor with the test effect on the headless window system: opening top-level and inside a host window,
// the effect's rectangle and resize requests, closing, the idle tick and the integration-standard requests that the
// effect sends through the host.

#include "OV/HOSTING/VST2/VST2Editor.h"
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/Monitors.h"
#include "TestEffectFixture.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

namespace OV::HOSTING {
namespace {

using namespace VST2;
using UIA::WindowPlacementInfo;
using UIA::WindowSize;

// A tick source the test drives itself.
class ManualTickSource : public UIA::AbstractEventTimerManagerOsBridge {
public:
    // The interval is ignored and no clock runs; ticks happen only when a test calls tick() on the
    // manager.
    void start(std::int32_t) override { m_running = true; }
    void stop() override { m_running = false; }
    bool running() const override { return m_running; }

private:
    bool m_running = false;
};

// In these tests state 0 opens a hidden window and 5 a visible one. The position matters for
// top-level windows only.
WindowPlacementInfo placement(std::int32_t state, std::int32_t x = 0, std::int32_t y = 0) {
    WindowPlacementInfo result;
    result.state = state;
    result.normalPosition = {x, y};
    return result;
}

class VST2EditorTests : public Testing::TestEffectFixture {
protected:
    // The base SetUp comes first because it opens the library and sets control. Everything written
    // here is in place before a test calls load().
    void SetUp() override {
        TestEffectFixture::SetUp();
        UIA::refreshMonitorList(); // as a running application has them
        control->flags |= effFlagsHasEditor;
        control->hasEditRect = true;
        control->editRect = ERect{10, 20, 250, 340}; // top, left, bottom, right: 320 x 240
        m_timers.replaceTickSource(std::make_unique<ManualTickSource>());
    }
    // The window system is shared by the tests, so input still queued at the end of one is drained
    // into a sink that ignores it and cannot reach the next.
    void TearDown() override {
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const Platform::WindowInput&) override {}
        } discard;
        Platform::headlessWindowSystem().dispatch(discard);
    }

    // The editor belongs to the plug-in, so the reference must not be used once the plug-in is
    // destroyed.
    VST2Editor& editorOf(VST2Plugin& plugin) { return *plugin.vst2Editor(); }

    // No editor is handed this manager, yet their idle timers appear in it. As a fixture member it
    // outlives the plug-ins, which are locals of the test bodies, so their editors can still
    // remove their timers when they close.
    UIA::EventTimerManager m_timers;
};

TEST_F(VST2EditorTests, AnEffectWithoutTheEditorFlagOpensNothing) {
    control->flags &= ~effFlagsHasEditor;
    auto plugin = load();
    VST2Editor& editor = editorOf(*plugin);
    EXPECT_FALSE(editor.hasEditor());
    // Opening is refused before anything is created: no window, no effEditOpen to the effect and
    // no timer.
    editor.open(0, placement(5));
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.window(), nullptr);
    EXPECT_EQ(control->calls[effEditOpen], 0);
    EXPECT_TRUE(m_timers.empty());
}

TEST_F(VST2EditorTests, ATopLevelEditorGetsItsWindowItsSizeAndTheIdleTimer) {
    auto plugin = load();
    VST2Editor& editor = editorOf(*plugin);
    EXPECT_TRUE(editor.hasEditor());
    EXPECT_TRUE(editor.hasPluginView());
    // The effect's rectangle starts with top, the window's with left, so 10, 20, 250, 340 turns
    // into 20, 10, 340, 250.
    EXPECT_EQ(editor.rect(), (UIA::WindowRect{20, 10, 340, 250}));
    editor.open(0, placement(5, 100, 50));
    ASSERT_TRUE(editor.isOpen());
    EXPECT_FALSE(editor.isChildWindow());
    EXPECT_TRUE(editor.editorOpen());
    EXPECT_EQ(control->calls[effEditOpen], 1);
    EXPECT_EQ(reinterpret_cast<std::uint64_t>(control->editParent), editor.nativeHandle());
    EXPECT_EQ(editor.size(UIA::kRectClient), (WindowSize{320, 240}));
    // The position comes from the placement; the left 20 and top 10 of the effect's rectangle only
    // serve to work out the size, 340 - 20 by 250 - 10.
    EXPECT_EQ(editor.position(), (UIA::WindowPoint{100, 50}));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.idleTimerRunning());
    ASSERT_FALSE(m_timers.empty());
    EXPECT_EQ(m_timers.first()->interval, 40);
    EXPECT_EQ(m_timers.first()->owner, &editor);

    // The effect asks for another size.
    EXPECT_EQ(ask(plugin->effect(), audioMasterSizeWindow, 400, 300), 1);
    // The request carries the width as index and the height as value, and both measure the client
    // area, not the outer window.
    EXPECT_EQ(editor.size(UIA::kRectClient), (WindowSize{400, 300}));
}

TEST_F(VST2EditorTests, WithoutARectangleTheWindowIsEmptyUntilTheEffectAsksForASize) {
    control->hasEditRect = false;
    auto plugin = load();
    VST2Editor& editor = editorOf(*plugin);
    EXPECT_EQ(editor.rect(), (UIA::WindowRect{}));
    editor.open(0, placement(0));
    ASSERT_TRUE(editor.isOpen());
    // The window system makes no window smaller than one pixel.
    const WindowSize empty = editor.size(UIA::kRectClient);
    EXPECT_LE(empty.width, 1);
    EXPECT_LE(empty.height, 1);
    ask(plugin->effect(), audioMasterSizeWindow, 300, 200);
    EXPECT_EQ(editor.size(UIA::kRectClient), (WindowSize{300, 200}));
}

TEST_F(VST2EditorTests, AChildEditorOpensInsideTheHostWindowAndAParentThatIsNoWindowOpensNothing) {
    const std::uint64_t host = Platform::headlessWindowSystem().createWindow("host");
    auto plugin = load();
    VST2Editor& editor = editorOf(*plugin);
    editor.open(host, placement(1, 30, 30));
    ASSERT_TRUE(editor.isOpen());
    EXPECT_TRUE(editor.isChildWindow());
    EXPECT_EQ(Platform::headlessWindowSystem().parentOf(editor.nativeHandle()), host);
    EXPECT_EQ(reinterpret_cast<std::uint64_t>(control->editParent), editor.nativeHandle());
    // A child fills its host from the corner, so the 30, 30 of the placement is not used.
    EXPECT_EQ(editor.position(), (UIA::WindowPoint{0, 0}));
    editor.close();

    Platform::headlessWindowSystem().destroyWindow(host);
    // Two kinds of bad parent are tried: a handle whose window has just been destroyed, and a
    // number that names no window.
    for (const std::uint64_t gone : {host, std::uint64_t{0x1234567}}) {
        int closed = 0;
        // The callback captures the counter of this round by reference, so each round has to
        // install its own.
        editor.setClosedCallback([&] { ++closed; });
        editor.open(gone, placement(1));
        EXPECT_EQ(closed, 1); // the owner hears of an editor that ends closed
        editor.notifyClosed();
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(editor.isOpen());
        EXPECT_EQ(editor.window(), nullptr);
        EXPECT_FALSE(editor.editorOpen());
        EXPECT_TRUE(m_timers.empty());
    }
    // Both counts stem from the successful child editor above; the two failed attempts sent the
    // effect neither an open nor a close.
    EXPECT_EQ(control->calls[effEditOpen], 1);
    EXPECT_EQ(control->calls[effEditClose], 1);
}

TEST_F(VST2EditorTests, ClosingTwiceIsHarmlessAndReopeningClosesFirst) {
    auto plugin = load();
    VST2Editor& editor = editorOf(*plugin);
    int closed = 0;
    editor.setClosedCallback([&] { ++closed; });
    editor.open(0, placement(5));
    const std::uint64_t first = editor.nativeHandle();
    editor.open(0, placement(5));
    EXPECT_FALSE(Platform::headlessWindowSystem().exists(first));
    // The effect sees its calls in pairs: open, close, open. The close below completes the second
    // pair, and the repeated close adds nothing.
    EXPECT_EQ(control->calls[effEditClose], 1);
    EXPECT_EQ(control->calls[effEditOpen], 2);
    EXPECT_EQ(closed, 2); // the closing callback, and the window's before it was destroyed
    const std::uint64_t second = editor.nativeHandle();

    editor.close();
    editor.close();
    EXPECT_FALSE(Platform::headlessWindowSystem().exists(second));
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.window(), nullptr);
    EXPECT_EQ(control->calls[effEditClose], 2);
    EXPECT_TRUE(m_timers.empty());
    EXPECT_EQ(closed, 2); // the first close cleared the callbacks
}

TEST_F(VST2EditorTests, TheIdleTickSendsEffIdleOnlyBelow2400AndEffEditIdleOnlyWhileShown) {
    struct Case {
        std::intptr_t version;
        int effIdlePerTick;
    };
    // 2400 is the limit itself and already gets no effIdle, while 2300 gets one per tick.
    for (const Case c : {Case{2300, 1}, Case{2400, 0}, Case{2500, 0}}) {
        SCOPED_TRACE(c.version);
        // The reset brings the call counts back to zero for this round, but also clears the editor
        // flag, which therefore has to be set again before loading.
        reset();
        control->flags |= effFlagsHasEditor;
        control->vstVersion = c.version;
        auto plugin = load();
        VST2Editor& editor = editorOf(*plugin);
        editor.open(0, placement(0)); // hidden
        ASSERT_TRUE(editor.isOpen());
        m_timers.tick();
        m_timers.tick();
        EXPECT_EQ(control->calls[effIdle], 2 * c.effIdlePerTick);
        EXPECT_EQ(control->calls[effEditIdle], 0);
        editor.show();
        m_timers.tick();
        // Three ticks have passed, two hidden and one shown. For 2300 that makes three effIdle,
        // while effEditIdle counts only the shown one.
        EXPECT_EQ(control->calls[effIdle], 3 * c.effIdlePerTick);
        EXPECT_EQ(control->calls[effEditIdle], 1);
        // An event with another code than the tick is reported as not handled.
        EXPECT_FALSE(editor.onEvent(UIA::kTickEventCode + 1, nullptr));
        editor.close();
        m_timers.tick();
        EXPECT_EQ(control->calls[effEditIdle], 1);
    }
}

TEST_F(VST2EditorTests, DestroyingThePluginClosesItsEditor) {
    auto plugin = load();
    plugin->vst2Editor()->open(0, placement(5));
    // The handle is copied out first, since the editor can no longer be asked for it after the
    // plug-in is gone.
    const std::uint64_t native = plugin->editor()->nativeHandle();
    ASSERT_NE(native, 0u);
    plugin.reset();
    EXPECT_EQ(control->calls[effEditClose], 1);
    EXPECT_FALSE(Platform::headlessWindowSystem().exists(native));
    EXPECT_TRUE(m_timers.empty());
}

TEST_F(VST2EditorTests, VendorRequestsOfTheEffectReachTheEditorsHandlers) {
    auto plugin = load();
    std::vector<std::string> texts;
    plugin->vst2Editor()->odsHandlers().handler8 = [&](std::uint8_t a, const std::string& text) {
        texts.push_back(std::to_string(a) + text);
    };
    // The first byte becomes the number and the bytes up to the zero become the text: 3, then 0x41
    // and 0x62, arrive as 3Ab.
    std::uint8_t record[] = {3, 0x41, 0x62, 0};
    EXPECT_EQ(ask(plugin->effect(), audioMasterVendorSpecific, odsIndex(kODSFromPlugin, 21), 0, record), 1);
    // Request 18 is answered with 1 as well but does not go to handler8, so the list holds one
    // text, from request 21.
    EXPECT_EQ(ask(plugin->effect(), audioMasterVendorSpecific, odsIndex(kODSFromPlugin, 18), 0, record), 1);
    EXPECT_EQ(texts, std::vector<std::string>{"3Ab"});
}

} // namespace
} // namespace OV::HOSTING
