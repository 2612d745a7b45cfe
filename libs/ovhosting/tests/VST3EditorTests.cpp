// The VST3 editor with the test module's view on the headless window system: the view attached to a plug-in window
// by its window id, size requests through the plug frame, size limits from the view's constraints, closing and
// reopening.

#include "OV/HOSTING/VST3/VST3Editor.h"
#include "OV/UIA/Monitors.h"
#include "TestVST3Fixture.h"
#include "kit/KitInterfaces.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

namespace OV::HOSTING {
namespace {

using UIA::WindowPlacementInfo;
using UIA::WindowSize;

// Only the state is chosen here; the other placement fields keep their defaults, so the window's
// size has to come from the view and not from the placement.
WindowPlacementInfo placementInState(std::int32_t state) {
    WindowPlacementInfo result;
    result.state = state;
    return result;
}

class VST3EditorTests : public Testing::TestVST3Fixture {
protected:
    // The base set-up runs first; the tests then change control before they call load(), because
    // the plug-in and its view read it while they are made.
    void SetUp() override {
        TestVST3Fixture::SetUp();
        UIA::refreshMonitorList();
    }
    // The headless window system outlives a single test, so input that a test's windows left
    // queued is handed to a sink that ignores it. Otherwise the next test could receive it.
    void TearDown() override {
        class Discard : public Platform::WindowInputSink {
            void onWindowInput(const Platform::WindowInput&) override {}
        } discard;
        Platform::headlessWindowSystem().dispatch(discard);
    }
};

TEST_F(VST3EditorTests, TheViewIsAttachedToAWindowOfItsSizeAndFollowsItsSizeRequests) {
    auto plugin = load();
    VST3Editor& editor = *plugin->vst3Editor();
    EXPECT_TRUE(editor.hasEditor());
    // The view and its 320 x 240 size are known before any window exists; open() then makes a
    // window whose client area has that size.
    EXPECT_TRUE(editor.hasPluginView());
    EXPECT_EQ(editor.rect(), (UIA::WindowRect{0, 0, 320, 240}));
    editor.open(0, placementInState(5));
    ASSERT_TRUE(editor.isOpen());
    EXPECT_EQ(control->attachedParent, editor.nativeHandle());
    EXPECT_EQ(editor.size(UIA::kRectClient), (WindowSize{320, 240}));

    EXPECT_EQ(resizeView(400, 300), Steinberg::kResultOk);
    EXPECT_EQ(editor.size(UIA::kRectClient), (WindowSize{400, 300}));
    // The view's resize request has changed only the window so far. The view's onSize and the
    // editor's rect() are checked after this call, which stands in for the window's own report.
    editor.onResized(); // as the window reports it
    EXPECT_EQ(control->lastOnSizeWidth, 400);
    EXPECT_EQ(control->lastOnSizeHeight, 300);
    EXPECT_EQ(editor.rect(), (UIA::WindowRect{0, 0, 400, 300}));

    // A refused request must leave the window at its last good size, here 400 x 300.
    EXPECT_EQ(resizeView(-1, -1), Steinberg::kResultFalse) << "no size";
    EXPECT_EQ(editor.size(UIA::kRectClient), (WindowSize{400, 300}));
}

// The view calls back for 480 x 360 from inside its attachment, while open() is still running. A
// later placement step that applied the view's first size again would bring back 320 x 240.
TEST_F(VST3EditorTests, ASizeTheViewAsksForWhileBeingAttachedOutlastsThePlacement) {
    control->attachResizeWidth = 480;
    control->attachResizeHeight = 360;
    auto plugin = load();
    VST3Editor& editor = *plugin->vst3Editor();
    editor.open(0, placementInState(5));
    ASSERT_TRUE(editor.isOpen());
    EXPECT_EQ(editor.size(UIA::kRectClient), (WindowSize{480, 360}));
}

TEST_F(VST3EditorTests, SizeLimitsComeFromTheViewsConstraints) {
    struct Case {
        const char* what;
        bool canResize;
        std::int32_t minWidth, minHeight, maxWidth, maxHeight;
        // An empty optional means that there is no limit. Zero as the largest or smallest size
        // gives that, and so does a view that cannot resize: the last case sets 200 x 100 and 800
        // x 600 and still expects neither.
        std::optional<WindowSize> minimum, maximum;
    };
    const Case cases[] = {
        {"both limits", true, 200, 100, 800, 600, WindowSize{200, 100}, WindowSize{800, 600}},
        {"a view that leaves the largest size as it is", true, 200, 100, 0, 0, WindowSize{200, 100}, std::nullopt},
        {"no smallest size", true, 0, 0, 800, 600, std::nullopt, WindowSize{800, 600}},
        {"a view that cannot resize", false, 200, 100, 800, 600, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The constraints are set before load(), and the plug-in goes out of scope at the end of
        // each pass, so every case meets a new view with its own limits.
        control->viewCanResize = c.canResize;
        control->minWidth = c.minWidth;
        control->minHeight = c.minHeight;
        control->maxWidth = c.maxWidth;
        control->maxHeight = c.maxHeight;
        auto plugin = load();
        VST3Editor& editor = *plugin->vst3Editor();
        editor.open(0, placementInState(5));
        ASSERT_TRUE(editor.isOpen()) << c.what;
        EXPECT_EQ(editor.canResize(), c.canResize) << c.what;
        EXPECT_EQ(editor.minimumSize(), c.minimum) << c.what;
        EXPECT_EQ(editor.maximumSize(), c.maximum) << c.what;
    }
}

// Follows one editor through opening twice, closing twice, opening as a child and failing to open,
// with the view counters showing that no step leaks a view.
TEST_F(VST3EditorTests, ClosingDropsTheViewAndReopeningAsksForANewOne) {
    auto plugin = load();
    VST3Editor& editor = *plugin->vst3Editor();
    int closed = 0;
    editor.setClosedCallback([&] { ++closed; });
    editor.open(0, placementInState(5));
    const std::uint64_t first = editor.nativeHandle();
    editor.open(0, placementInState(5));
    ASSERT_TRUE(editor.isOpen()) << "an open editor is closed, then opened with a new view";
    EXPECT_FALSE(Platform::headlessWindowSystem().exists(first));
    // Two views cover load() and both opens together; the second open released the first view
    // before it went on with the new one.
    EXPECT_EQ(control->viewsCreated, 2);
    EXPECT_EQ(control->viewsReleased, 1);
    EXPECT_EQ(control->attachedParent, editor.nativeHandle());
    // Only one window has gone so far, yet the callback ran twice. It follows the close step that
    // open() runs, so a callback must not take the count as the number of windows closed.
    EXPECT_EQ(closed, 2);

    editor.close();
    // Closing a closed editor must do nothing to the view: the release count stays at 2, equal to
    // the number created.
    editor.close();
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.window(), nullptr);
    EXPECT_EQ(editor.view(), nullptr);
    EXPECT_EQ(control->viewsReleased, 2);

    const std::uint64_t host = Platform::headlessWindowSystem().createWindow("host");
    editor.open(host, placementInState(1));
    ASSERT_TRUE(editor.isOpen());
    EXPECT_TRUE(editor.isChildWindow());
    EXPECT_EQ(Platform::headlessWindowSystem().parentOf(editor.nativeHandle()), host);
    editor.close();
    Platform::headlessWindowSystem().destroyWindow(host);
    // The host handle is stale now. open() must notice that and leave neither a window nor a view
    // behind, which the equal counters below confirm.
    editor.open(host, placementInState(1));
    EXPECT_FALSE(editor.isOpen()) << "a parent that is gone opens nothing";
    EXPECT_EQ(editor.view(), nullptr);
    EXPECT_EQ(control->viewsCreated, control->viewsReleased);
}

TEST_F(VST3EditorTests, APluginWithoutViewHasNoEditor) {
    control->hasView = false;
    auto plugin = load();
    VST3Editor& editor = *plugin->vst3Editor();
    EXPECT_FALSE(editor.hasEditor());
    // Opening without a view is a quiet no-op: no window appears and rect() stays a default
    // rectangle.
    editor.open(0, placementInState(5));
    EXPECT_FALSE(editor.isOpen());
    EXPECT_EQ(editor.window(), nullptr);
    EXPECT_EQ(editor.rect(), (UIA::WindowRect{}));
}

} // namespace
} // namespace OV::HOSTING
