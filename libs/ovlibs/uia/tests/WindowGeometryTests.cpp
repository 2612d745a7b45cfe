/*
 * Checks, on the headless window system, the rectangles that a window's implementation works out
 * for positions, sizes, zoom and full screen. The tests create a window from a description, drive
 * its WindowImpl directly, and read the outcome back in physical pixels from the window system or
 * as a logical client size from getSize. Two popup subclasses override onEvent to answer or count
 * what the implementation sends to the window's owner. The window system is reached through a
 * global accessor, so SetUp sets its DPI and monitors before each test, and the tests that raise
 * the DPI to 192 set it back to 96 at their end.
 */
#include "../src/Window/WindowImplSystem.h"
#include "AppTestSupport.h"

#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace OV::UIA {
namespace {

using Platform::ScreenRect;

// The cast is to a reference, so a process running on another window system gets std::bad_cast
// here instead of a null pointer.
Platform::HeadlessWindowSystem& headless() {
    return dynamic_cast<Platform::HeadlessWindowSystem&>(Platform::windowSystem());
}

// One 1920 x 1080 monitor whose work area leaves 40 pixels for a panel, with a registered application.
class WindowGeometryTests : public ::testing::Test {
protected:
    void SetUp() override {
        std::unique_ptr<IApplication> application = std::make_unique<Testing::RecordingApplication>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no window is created
        // without a registered application.
        ASSERT_TRUE(m_module.registerApplication(application));
        headless().setSystemDpi(96);
        const ScreenRect screen{0, 0, 1920, 1080};
        const ScreenRect workArea{0, 0, 1920, 1040};
        // Bounds and work area differ in height, 1080 against 1040, so an expected value shows
        // which of the two was used: positions are limited by 1040, full screen covers 1080.
        headless().setMonitors({{screen, workArea}}, screen, workArea);
        // Follows each setMonitors, so that a monitor list taken earlier is not used with the new
        // monitors.
        clearMonitorList();
    }
    void TearDown() override {
        const ScreenRect screen{0, 0, 1920, 1080};
        headless().setMonitors({{screen, screen}}, screen, screen);
        clearMonitorList();
    }

    // Goes from the public window through its native handle to the implementation. The window must
    // have been created already, which is why the tests assert a nonzero handle first.
    static DETAIL::WindowImpl& implOf(const WindowBase& window) {
        auto* impl = DETAIL::WindowImplBase::fromNative(window.nativeHandle());
        EXPECT_NE(impl, nullptr);
        return *impl;
    }
    // The description holds edges, not a size: framed(800, 300) gives left 100, top 100, right
    // 900, bottom 400. These are physical pixels, as the tests at 192 DPI show.
    static WindowDescription framed(int32_t width, int32_t height) {
        WindowDescription description;
        description.flags = kDescSizeGiven | kDescPositionGiven;
        description.left = 100;
        description.top = 100;
        description.right = 100 + width;
        description.bottom = 100 + height;
        return description;
    }

    Testing::TestModule m_module;
};

TEST_F(WindowGeometryTests, TopLevelPositionIsKeptOnTheMonitor) {
    struct Case {
        std::string what;
        int32_t width;
        WindowPoint to;
        uint32_t kind;
        WindowPoint expected;
    };
    // The expected points follow from keeping 250 pixels of the width and 50 pixels of the height
    // reachable. Far left gives 250 - 800 = -550, the right edge 1920 - 250 = 1670, the bottom
    // 1040 - 50 = 990, and the top never goes above 0. A window 100 wide counts as 250 wide, so
    // its leftmost position is 250 - 250 = 0.
    for (const Case& c : {
             Case{"far top-left, 800 wide", 800, {-5000, -5000}, kRectFrame, {-550, 0}},
             Case{"100 wide is kept as 250 wide", 100, {-5000, -5000}, kRectFrame, {0, 0}},
             Case{"inside stays", 800, {300, 200}, kRectFrame, {300, 200}},
             Case{"past the right edge", 800, {5000, 300}, kRectFrame, {1670, 300}},
             Case{"below the work area", 800, {300, 1200}, kRectClient, {300, 990}},
         }) {
        SCOPED_TRACE(c.what);
        PopupWindow window;
        createPopupWindowFromDescription(window, framed(c.width, 300));
        ASSERT_NE(window.nativeHandle(), 0u);
        implOf(window).setPhysicalPosition(c.to, c.kind);
        const auto rect = headless().windowRect(window.nativeHandle());
        ASSERT_TRUE(rect);
        EXPECT_EQ(rect->left, c.expected.x);
        EXPECT_EQ(rect->top, c.expected.y);
        // The 250 enters only the position: the window 100 wide must still be 100 wide after the
        // move.
        EXPECT_EQ(rect->right - rect->left, c.width);
        EXPECT_EQ(rect->bottom - rect->top, 300);
    }
}

// A child may be moved fully out of view, as its position is relative to its parent. The same
// point that is limited for a top-level window must arrive here unchanged, and without the
// parent's 100, 100 added.
TEST_F(WindowGeometryTests, ChildIsNeverKeptOnScreen) {
    PopupWindow parent;
    createPopupWindowFromDescription(parent, framed(400, 300));
    ChildWindow child;
    WindowDescription description;
    description.flags = kDescParentGiven | kDescSizeGiven | kDescPositionGiven;
    description.right = 50;
    description.bottom = 40;
    description.parent = &parent;
    createChildWindowFromDescription(child, description);
    ASSERT_NE(child.nativeHandle(), 0u);
    implOf(child).setPhysicalPosition({-5000, -5000}, kRectFrame);
    const auto rect = headless().windowRect(child.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->left, -5000);
    EXPECT_EQ(rect->top, -5000);
    EXPECT_EQ(rect->right - rect->left, 50);
}

TEST_F(WindowGeometryTests, LogicalClientPositionIsScaledBeforeItIsKept) {
    // Set before the window is created. 192 is twice 96, so the logical client point 400, 100
    // becomes 800, 200 in physical pixels; both lie well inside the work area, so keeping the
    // window on the monitor does not change them.
    headless().setSystemDpi(192);
    PopupWindow window;
    WindowDescription description = framed(800, 300);
    description.dpiAware = 1;
    createPopupWindowFromDescription(window, description);
    ASSERT_NE(window.nativeHandle(), 0u);
    implOf(window).setPosition({400, 100}, kRectClient);
    auto rect = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->left, 800);
    EXPECT_EQ(rect->top, 200);
    // A frame position of a top-level window is physical already.
    implOf(window).setPosition({400, 100}, kRectFrame);
    rect = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->left, 400);
    EXPECT_EQ(rect->top, 100);
    headless().setSystemDpi(96);
}

// Answers the zoom size query with its best size, or leaves it unanswered; counts the queries.
class ZoomingPopup : public PopupWindow {
public:
    // In logical client units, like the result of getSize(kRectClient). Without a value the query
    // is returned as unhandled.
    std::optional<WindowSize> best;
    int queries = 0;
    bool onEvent(uint32_t code, void* data) override {
        if (code == kZoomSizeQueryEventCode) {
            ++queries;
            if (best) {
                *static_cast<WindowSize*>(data) = *best;
                // Returning true marks the size written to data as the answer; the base class does
                // not see this event.
                return true;
            }
            return false;
        }
        return PopupWindow::onEvent(code, data);
    }
};

// A window counts as zoomed when its client size equals the owner's best size, or when the owner
// gives none. Zooming sets the best size, so 400 x 300 becomes 640 x 480 in the third case, while
// an unanswered query leaves the size alone.
TEST_F(WindowGeometryTests, ZoomTakesTheOwnersBestClientSize) {
    struct Case {
        std::string what;
        std::optional<WindowSize> best;
        bool minimised;
        bool zoomedBefore;
        WindowSize clientAfterZoom;
        bool zoomedAfter;
    };
    for (const Case& c : {
             Case{"unanswered query counts as zoomed", std::nullopt, false, true, {400, 300}, true},
             Case{"best size already shown", WindowSize{400, 300}, false, true, {400, 300}, true},
             Case{"other best size", WindowSize{640, 480}, false, false, {640, 480}, true},
             Case{"minimised window is neither zoomed nor resized", WindowSize{640, 480}, true, false, {400, 300},
                  false},
         }) {
        SCOPED_TRACE(c.what);
        headless().setSystemDpi(192);
        ZoomingPopup window;
        window.best = c.best;
        WindowDescription description = framed(800, 600);
        description.dpiAware = 1; // client sizes are logical: half the physical pixels
        createPopupWindowFromDescription(window, description);
        ASSERT_NE(window.nativeHandle(), 0u);
        DETAIL::WindowImpl& impl = implOf(window);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        ASSERT_EQ(impl.getSize(kRectClient), (WindowSize{400, 300}));
        if (c.minimised) {
            impl.minimize();
        }
        EXPECT_EQ(impl.isZoomed(), c.zoomedBefore);
        impl.zoom();
        EXPECT_EQ(impl.getSize(kRectClient), c.clientAfterZoom);
        EXPECT_EQ(impl.isZoomed(), c.zoomedAfter);
        // Three queries match one each for isZoomed, zoom and isZoomed. A minimised window is
        // decided without asking the owner, and the count also shows that creating and minimising
        // ask nothing.
        EXPECT_EQ(window.queries, c.minimised ? 0 : 3);
        headless().setSystemDpi(96);
    }
}

// Counts the size-changed events and keeps the last state.
class SizeWatchingPopup : public PopupWindow {
public:
    int sizeEvents = 0;
    // -1 means that no event has come yet, which keeps it apart from the state 0 the test expects.
    int32_t lastState = -1;
    bool onEvent(uint32_t code, void* data) override {
        if (code == kSizeChangedEventCode) {
            ++sizeEvents;
            lastState = *static_cast<int32_t*>(data);
        }
        // The event is only watched, so it still goes on to the base class.
        return PopupWindow::onEvent(code, data);
    }
};

TEST_F(WindowGeometryTests, SetSizeOfAMinimisedWindowStoresTheRestoreSizeAndTellsTheOwnerOnce) {
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "normal");
        SizeWatchingPopup window;
        createPopupWindowFromDescription(window, framed(800, 600));
        ASSERT_NE(window.nativeHandle(), 0u);
        DETAIL::WindowImpl& impl = implOf(window);
        if (minimised) {
            impl.minimize();
        }
        // Drops events sent while the window was created or minimised, so that only those of
        // setSize are counted.
        window.sizeEvents = 0;
        impl.setSize({500, 400}, kRectClient);
        // Setting the size must not bring a minimised window back.
        EXPECT_EQ(headless().isMinimised(window.nativeHandle()), minimised);
        EXPECT_EQ(window.sizeEvents, minimised ? 1 : 0); // the window system reports a normal window's resize
        if (minimised) {
            // The single event carries state 0 although the window is still minimised at this
            // point.
            EXPECT_EQ(window.lastState, 0);
            impl.restore();
        }
        // In the minimised case this size shows only after restore, which proves that setSize
        // stored it.
        EXPECT_EQ(impl.getSize(kRectClient), (WindowSize{500, 400}));
    }
}

TEST_F(WindowGeometryTests, FullScreenCoversTheMonitorAndLeavingRestoresTheClientRectangle) {
    headless().setSystemDpi(192);
    StandaloneWindow window;
    WindowDescription description = framed(800, 600);
    description.dpiAware = 1;
    createWindowFromDescription(window, description);
    ASSERT_NE(window.nativeHandle(), 0u);
    DETAIL::WindowImpl& impl = implOf(window);
    // Taken before full screen, as the reference for the way back: 100, 100, 900, 700 in physical
    // pixels.
    const auto before = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(before);

    impl.enterFullScreen();
    EXPECT_TRUE(impl.isFullScreen());
    auto rect = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, (ScreenRect{0, 0, 1920, 1080})); // the bounds, not the work area
    impl.enterFullScreen(); // a second call keeps the rectangle saved by the first

    // Had the second enterFullScreen saved again, this would return to 0, 0, 1920, 1080 instead of
    // the rectangle in before.
    impl.exitFullScreen();
    EXPECT_FALSE(impl.isFullScreen());
    EXPECT_FALSE(headless().isMinimised(window.nativeHandle()));
    rect = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, *before);
    EXPECT_EQ(impl.getSize(kRectClient), (WindowSize{400, 300}));
    headless().setSystemDpi(96);
}

// For a popup enterFullScreen does nothing: neither the state nor the width of 800 may change.
TEST_F(WindowGeometryTests, OtherWindowsHaveNoFullScreen) {
    PopupWindow window;
    createPopupWindowFromDescription(window, framed(800, 600));
    ASSERT_NE(window.nativeHandle(), 0u);
    DETAIL::WindowImpl& impl = implOf(window);
    impl.enterFullScreen();
    EXPECT_FALSE(impl.isFullScreen());
    const auto rect = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->right - rect->left, 800);
}

} // namespace
} // namespace OV::UIA
