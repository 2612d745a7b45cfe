/*
 * Checks where windows end up when they are moved, resized, zoomed, minimised, maximised, put in
 * full screen or given a stored placement. Each test sets up the headless window system, creates a
 * window from a description, changes it through its WindowImpl and reads the result back from the
 * headless side, from the WindowImpl or from both. Two distinctions run through the expected
 * numbers: frame against client rectangles, and physical against logical pixels, which differ by
 * DPI / 96. DPI and monitors belong to the shared headless system, so the tests and the fixture
 * put them back.
 */
#include "../src/Window/WindowImplSystem.h"
#include "AppTestSupport.h"
#include "HeadlessTestSupport.h"

#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace OV::UIA {
namespace {

using Platform::ScreenRect;

using Testing::headless;

// One 1920 x 1080 monitor whose work area leaves 40 pixels for a panel, with a registered application.
class WindowGeometryTests : public ::testing::Test {
protected:
    void SetUp() override {
        std::unique_ptr<IApplication> application = std::make_unique<Testing::RecordingApplication>();
        ASSERT_TRUE(m_module.registerApplication(application));
        headless().setSystemDpi(96);
        const ScreenRect screen{0, 0, 1920, 1080};
        const ScreenRect workArea{0, 0, 1920, 1040};
        headless().setMonitors({{screen, workArea}}, screen, workArea);
        // The monitor list is kept between calls, so it has to be dropped after each change of the
        // monitors; otherwise positions would be checked against the old screens.
        clearMonitorList();
    }
    // Leaves one monitor without a panel behind, since the headless system is shared with tests
    // outside this fixture.
    void TearDown() override {
        const ScreenRect screen{0, 0, 1920, 1080};
        headless().setMonitors({{screen, screen}}, screen, screen);
        clearMonitorList();
    }

    // Goes from the native handle back to the implementation object, so the window must have been
    // created before.
    static DETAIL::WindowImpl& implOf(const WindowBase& window) {
        auto* impl = DETAIL::WindowImplBase::fromNative(window.nativeHandle());
        EXPECT_NE(impl, nullptr);
        return *impl;
    }
    // Right and bottom are edges and not sizes: framed(800, 600) covers (100, 100) to (900, 700).
    // The values are physical pixels and describe the client area, so a frame added later lies
    // around them.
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
    // At least 250 pixels of the width stay on the work area. An 800 wide window may go left to
    // 250 - 800 = -550 and right to 1920 - 250 = 1670. A window of 100 counts as 250 wide, so its
    // left limit is 250 - 250 = 0. Upwards the limit is the top of the work area, downwards 1040 -
    // 50 = 990.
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
        // Keeping a window on the monitor moves it without resizing it; the 100 wide one is still
        // 100 wide.
        EXPECT_EQ(rect->right - rect->left, c.width);
        EXPECT_EQ(rect->bottom - rect->top, 300);
    }
}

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
    // The same far position that a top-level window is pulled back from is taken as it stands for
    // a child.
    implOf(child).setPhysicalPosition({-5000, -5000}, kRectFrame);
    const auto rect = headless().windowRect(child.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->left, -5000);
    EXPECT_EQ(rect->top, -5000);
    EXPECT_EQ(rect->right - rect->left, 50);
}

TEST_F(WindowGeometryTests, LogicalClientPositionIsScaledBeforeItIsKept) {
    // 192 DPI is a scale of 2, so the logical client position (400, 100) becomes (800, 200). The
    // limits of the work area apply to the scaled value, which lies inside them here.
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
    std::optional<WindowSize> best;
    int queries = 0;
    bool onEvent(uint32_t code, void* data) override {
        // The size is written through the event's data pointer, and true says that it was
        // answered. With false the buffer stays untouched and the window has no best size to
        // compare with. Other events go on to the base class.
        if (code == kZoomSizeQueryEventCode) {
            ++queries;
            if (best) {
                *static_cast<WindowSize*>(data) = *best;
                return true;
            }
            return false;
        }
        return PopupWindow::onEvent(code, data);
    }
};

TEST_F(WindowGeometryTests, ZoomTakesTheOwnersBestClientSize) {
    struct Case {
        std::string what;
        std::optional<WindowSize> best;
        bool minimised;
        bool zoomedBefore;
        WindowSize clientAfterZoom;
        bool zoomedAfter;
    };
    // Being zoomed means that the client size equals the owner's best size. Without an answer
    // there is nothing to grow to, so the window counts as zoomed and zoom() leaves it at 400 x
    // 300.
    for (const Case& c : {
             Case{"unanswered query counts as zoomed", std::nullopt, false, true, {400, 300}, true},
             Case{"best size already shown", WindowSize{400, 300}, false, true, {400, 300}, true},
             Case{"other best size", WindowSize{640, 480}, false, false, {640, 480}, true},
             Case{"minimised window is neither zoomed nor resized",
                  WindowSize{640, 480},
                  true,
                  false,
                  {400, 300},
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
        ASSERT_EQ(impl.getSize(kRectClient), (WindowSize{400, 300}));
        // Minimised after the size check above, so the 400 x 300 expected later is the size from
        // before.
        if (c.minimised) {
            impl.minimize();
        }
        EXPECT_EQ(impl.isZoomed(), c.zoomedBefore);
        impl.zoom();
        EXPECT_EQ(impl.getSize(kRectClient), c.clientAfterZoom);
        EXPECT_EQ(impl.isZoomed(), c.zoomedAfter);
        // isZoomed, zoom and isZoomed again make three queries in total. A minimised window is
        // settled without asking the owner.
        EXPECT_EQ(window.queries, c.minimised ? 0 : 3);
        headless().setSystemDpi(96);
    }
}

// Counts the size-changed events and keeps the last state.
class SizeWatchingPopup : public PopupWindow {
public:
    int sizeEvents = 0;
    // Starts at -1, so a test can tell "no event yet" from the state 0.
    int32_t lastState = -1;
    bool onEvent(uint32_t code, void* data) override {
        if (code == kSizeChangedEventCode) {
            ++sizeEvents;
            lastState = *static_cast<int32_t*>(data);
        }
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
        // Events from creating or minimising the window are not part of what is checked.
        window.sizeEvents = 0;
        impl.setSize({500, 400}, kRectClient);
        EXPECT_EQ(headless().isMinimised(window.nativeHandle()), minimised);
        // For a minimised window nothing visible changes and the window system has nothing to
        // report, so the implementation sends the event itself. The headless system does not
        // report the resize of a normal window, hence 0 there.
        EXPECT_EQ(window.sizeEvents, minimised ? 1 : 0); // the window system reports a normal window's resize
        if (minimised) {
            EXPECT_EQ(window.lastState, 0);
            impl.restore();
        }
        // Both ways end at the same size: set directly for the normal window, taken from the
        // stored restore size for the other.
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
    // Taken from the window system before the change, as the exact physical rectangle that leaving
    // full screen has to bring back.
    const auto before = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(before);

    impl.enterFullScreen();
    EXPECT_TRUE(impl.isFullScreen());
    auto rect = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, (ScreenRect{0, 0, 1920, 1080})); // the bounds, not the work area
    // If it saved again, the stored rectangle would be the whole monitor and the exit below would
    // stay at 1920 x 1080.
    impl.enterFullScreen();                           // a second call keeps the rectangle saved by the first

    impl.exitFullScreen();
    EXPECT_FALSE(impl.isFullScreen());
    EXPECT_FALSE(headless().isMinimised(window.nativeHandle()));
    rect = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, *before);
    EXPECT_EQ(impl.getSize(kRectClient), (WindowSize{400, 300}));
    headless().setSystemDpi(96);
}

TEST_F(WindowGeometryTests, OtherWindowsHaveNoFullScreen) {
    PopupWindow window;
    createPopupWindowFromDescription(window, framed(800, 600));
    ASSERT_NE(window.nativeHandle(), 0u);
    DETAIL::WindowImpl& impl = implOf(window);
    impl.enterFullScreen();
    // The call is ignored for a popup: the state stays false and the width stays 800.
    EXPECT_FALSE(impl.isFullScreen());
    const auto rect = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->right - rect->left, 800);
}

// A frame of 4 pixels with a 24-pixel title bar, as a window manager draws it.
constexpr ScreenRect kFrame{4, 24, 4, 4};

// The frame lies outside the client area: 100 - 4 = 96 and 100 - 24 = 76 at the top left, 900 + 4
// = 904 and 700 + 4 = 704 at the bottom right.
TEST_F(WindowGeometryTests, FrameRectanglesAddTheWindowManagersFrame) {
    struct Case {
        std::string what;
        uint32_t dpi;
        uint32_t kind;
        WindowRect expected;
    };
    // The client area is at (100, 100), 800 x 600 physical pixels.
    for (const Case& c : {
             Case{"physical frame", 96, kRectFrame | kRectPhysical, {96, 76, 904, 704}},
             Case{"physical client", 96, kRectClient | kRectPhysical, {100, 100, 900, 700}},
             Case{"frame values of a top-level window stay physical", 192, kRectFrame, {96, 76, 904, 704}},
             Case{"client values are logical", 192, kRectClient, {50, 50, 450, 350}},
             Case{"logical size does not depend on the position", 144, kRectClient, {67, 67, 600, 467}},
         }) {
        SCOPED_TRACE(c.what);
        headless().setSystemDpi(c.dpi);
        PopupWindow window;
        WindowDescription description = framed(800, 600);
        description.dpiAware = 1;
        createPopupWindowFromDescription(window, description);
        ASSERT_NE(window.nativeHandle(), 0u);
        // The frame can be given only once the window has a handle. It leaves the client area at
        // its place, which the unchanged client rows of the table rely on.
        headless().setFrameExtents(window.nativeHandle(), kFrame);
        EXPECT_EQ(implOf(window).getRect(c.kind), c.expected);
        headless().setSystemDpi(96);
    }
}

TEST_F(WindowGeometryTests, SettingRectanglesOfEitherKindPlacesTheClientArea) {
    struct Case {
        std::string what;
        WindowRect rect;
        uint32_t kind;
        ScreenRect client;
    };
    // A frame rectangle shrinks by the frame on each side: 200 + 4, 150 + 24, 608 - 4 and 578 - 4
    // give the client area. A logical client rectangle is doubled at 192 DPI, so 100, 75, 300, 275
    // become 200, 150, 600, 550. A physical one is used as it is.
    for (const Case& c : {
             Case{"frame", {200, 150, 608, 578}, kRectFrame | kRectPhysical, {204, 174, 604, 574}},
             Case{"client", {200, 150, 600, 550}, kRectClient | kRectPhysical, {200, 150, 600, 550}},
             Case{"logical client at 192 DPI", {100, 75, 300, 275}, kRectClient, {200, 150, 600, 550}},
         }) {
        SCOPED_TRACE(c.what);
        headless().setSystemDpi(192);
        PopupWindow window;
        WindowDescription description = framed(800, 600);
        description.dpiAware = 1;
        createPopupWindowFromDescription(window, description);
        headless().setFrameExtents(window.nativeHandle(), kFrame);
        implOf(window).setRect(c.rect, c.kind);
        // The headless rectangle is the client area in physical pixels, whichever kind was set.
        EXPECT_EQ(headless().windowRect(window.nativeHandle()), c.client);
        headless().setSystemDpi(96);
    }
}

TEST_F(WindowGeometryTests, FramePositionAtTheFarTopLeftKeepsTheFrameOnTheMonitor) {
    PopupWindow window;
    createPopupWindowFromDescription(window, framed(792, 300));
    headless().setFrameExtents(window.nativeHandle(), kFrame);
    // The frame is 800 wide: 250 of it stay on the work area, its top at the work area's top.
    implOf(window).setPhysicalPosition({-5000, -5000}, kRectFrame);
    // From the left edge -550 the 800 wide frame reaches 250. Its height is 300 + 24 + 4 = 328.
    EXPECT_EQ(implOf(window).getRect(kRectFrame | kRectPhysical), (WindowRect{-550, 0, 250, 328}));
    // A client position moves the frame by the frame's widths.
    implOf(window).setPhysicalPosition({300, 200}, kRectClient);
    // The client area keeps its size of 792 x 300, so its edges are 300 + 792 = 1092 and 200 + 300
    // = 500.
    EXPECT_EQ(headless().windowRect(window.nativeHandle()), (ScreenRect{300, 200, 1092, 500}));
}

TEST_F(WindowGeometryTests, MaximisedWindowAtNegativeCoordinatesReportsZero) {
    // A monitor left of the primary one: the maximised frame starts at x = -1924.
    const ScreenRect left{-1920, 0, 0, 1080};
    const ScreenRect primary{0, 0, 1920, 1080};
    // The second rectangle spans both monitors, from -1920 to 1920; the last one is the primary
    // work area.
    headless().setMonitors({{primary, primary}, {left, left}}, {-1920, 0, 1920, 1080}, primary);
    clearMonitorList();
    PopupWindow window;
    WindowDescription description = framed(800, 600);
    // Moves both edges, so the window is still 800 wide but lies completely on the left monitor
    // and is maximised there.
    description.left = -1500;
    description.right = -700;
    createPopupWindowFromDescription(window, description);
    headless().setFrameExtents(window.nativeHandle(), kFrame);
    ASSERT_EQ(headless().windowRect(window.nativeHandle())->left, -1500);
    DETAIL::WindowImpl& impl = implOf(window);
    impl.maximize();
    ASSERT_TRUE(impl.isMaximized());
    // The client area is the left monitor less the frame: -1920 + 4, 0 + 24, 0 - 4 and 1080 - 4.
    ASSERT_EQ(headless().windowRect(window.nativeHandle()), (ScreenRect{-1916, 24, -4, 1076}));
    // While maximised, the rectangle is shifted so that the frame starts at 0 and keeps its width
    // of 1920. The client rectangle moves by the same 1920 pixels: -1916 becomes 4 and -4 becomes
    // 1916.
    EXPECT_EQ(impl.getRect(kRectFrame | kRectPhysical), (WindowRect{0, 0, 1920, 1080}));
    EXPECT_EQ(impl.getRect(kRectClient | kRectPhysical), (WindowRect{4, 24, 1916, 1076}));
    // The restore rectangle is the one from before.
    EXPECT_EQ(impl.getPhysicalNormalRect(kRectFrame), (WindowRect{-1504, 76, -696, 704}));
}

TEST_F(WindowGeometryTests, MinimisedOrMaximisedWindowsMoveAndResizeTheirRestoreRectangle) {
    struct Case {
        std::string what;
        bool maximised;
        std::function<void(DETAIL::WindowImpl&)> change;
        WindowRect restoredClient; // physical
        int sizeEvents;
    };
    // The window starts with the client area (100, 100) to (900, 700) at 96 DPI, so logical and
    // physical values are equal here. A call changes only the restore rectangle, and the expected
    // one is always given as a client rectangle.
    for (const Case& c : {
             Case{"setRect while minimised",
                  false,
                  [](DETAIL::WindowImpl& impl) {
                      impl.setRect({300, 200, 700, 500}, kRectClient | kRectPhysical);
                  },
                  {300, 200, 700, 500},
                  1},
             Case{"setRect while maximised",
                  true,
                  [](DETAIL::WindowImpl& impl) {
                      // A frame rectangle: 296 + 4, 176 + 24, 704 - 4 and 504 - 4 give the client
                      // area (300, 200) to (700, 500).
                      impl.setRect({296, 176, 704, 504}, kRectFrame | kRectPhysical);
                  },
                  {300, 200, 700, 500},
                  1},
             Case{"setPhysicalPosition while maximised",
                  true,
                  [](DETAIL::WindowImpl& impl) {
                      // A move keeps the size of 800 x 600, so the client area ends at 300 + 800 =
                      // 1100 and 200 + 600 = 800, and no size event is due.
                      impl.setPhysicalPosition({296, 176}, kRectFrame);
                  },
                  {300, 200, 1100, 800},
                  0},
             Case{"setSize while maximised",
                  true,
                  [](DETAIL::WindowImpl& impl) {
                      // A resize keeps the position: 100 + 500 = 600 and 100 + 400 = 500.
                      impl.setSize({500, 400}, kRectClient);
                  },
                  {100, 100, 600, 500},
                  1},
             Case{"setNormalRect while minimised",
                  false,
                  [](DETAIL::WindowImpl& impl) {
                      // This call changes position and size of the restore rectangle and still
                      // sends no size event, unlike setRect.
                      impl.setNormalRect({10, 20, 410, 320}, kRectClient);
                  },
                  {10, 20, 410, 320},
                  0},
         }) {
        SCOPED_TRACE(c.what);
        SizeWatchingPopup window;
        createPopupWindowFromDescription(window, framed(800, 600));
        headless().setFrameExtents(window.nativeHandle(), kFrame);
        DETAIL::WindowImpl& impl = implOf(window);
        if (c.maximised) {
            impl.maximize();
        } else {
            impl.minimize();
        }
        // Read after the window was minimised or maximised, because this is the rectangle that
        // must not move during the change.
        const auto shown = headless().windowRect(window.nativeHandle());
        window.sizeEvents = 0;
        c.change(impl);
        EXPECT_EQ(headless().windowRect(window.nativeHandle()), shown); // nothing visible changes
        EXPECT_EQ(window.sizeEvents, c.sizeEvents);
        if (c.sizeEvents > 0) {
            // The event carries state 0 although the window is minimised or maximised at that
            // moment.
            EXPECT_EQ(window.lastState, 0);
        }
        // Checked twice: the stored rectangle before the restore, then the place where the window
        // really appears. The headless side has a rectangle type of its own, so its edges are
        // copied over for the comparison.
        EXPECT_EQ(impl.getPhysicalNormalRect(kRectClient), c.restoredClient);
        impl.restore();
        const auto restored = headless().windowRect(window.nativeHandle());
        ASSERT_TRUE(restored);
        EXPECT_EQ((WindowRect{restored->left, restored->top, restored->right, restored->bottom}), c.restoredClient);
    }
}

// A placement gives the position of the frame but the size of the client area. Position (200, 100)
// with this frame puts the client area at (204, 124), and 640 x 480 takes it to (844, 604).
TEST_F(WindowGeometryTests, PlacementsAreReadAndAppliedInUnawareUnits) {
    struct Case {
        std::string what;
        uint32_t dpi;
        WindowPlacementInfo applied;
        ScreenRect client; // physical, after the placement
        bool minimised;
        bool maximised;
        bool visible;
    };
    WindowPlacementInfo base;
    base.state = 1;
    base.normalPosition = {200, 100};
    base.normalClientSize = {640, 480};
    // Changes a copy, so each row differs from the base only in what its lambda sets.
    auto with = [&base](auto change) {
        WindowPlacementInfo placement = base;
        change(placement);
        return placement;
    };
    for (const Case& c : {
             Case{"normal", 96, base, {204, 124, 844, 604}, false, false, true},
             Case{"at 192 DPI the units are halved", 192, base, {404, 224, 1684, 1184}, false, false, true},
             Case{"wider than the desktop keeps the restore size",
                  96,
                  with([](WindowPlacementInfo& p) {
                      // The size is refused as a whole: the valid height of 480 is dropped too,
                      // and the old 800 x 600 is used at the new position, ending at 204 + 800 =
                      // 1004 and 124 + 600 = 724.
                      p.normalClientSize = {5000, 480};
                  }),
                  {204, 124, 1004, 724},
                  false,
                  false,
                  true},
             Case{"negative size keeps the restore size",
                  96,
                  with([](WindowPlacementInfo& p) {
                      // One negative side is enough to refuse the size, with the same result as
                      // above.
                      p.normalClientSize = {640, -1};
                  }),
                  {204, 124, 1004, 724},
                  false,
                  false,
                  true},
             Case{"at (-20000, -20000) keeps the restore position",
                  96,
                  with([](WindowPlacementInfo& p) {
                      // The position is dropped while the size still applies: the client area
                      // stays at (100, 100) and ends at (740, 580).
                      p.normalPosition = {-20000, -20000};
                  }),
                  {100, 100, 740, 580},
                  false,
                  false,
                  true},
             Case{"off every monitor goes to the nearest work area",
                  96,
                  with([](WindowPlacementInfo& p) {
                      // No monitor contains this position, so the frame goes to the corner (0, 0)
                      // of the work area and the client area begins at (4, 24).
                      p.normalPosition = {5000, 300};
                  }),
                  {4, 24, 644, 504},
                  false,
                  false,
                  true},
             Case{"minimised",
                  96,
                  with([](WindowPlacementInfo& p) { p.state = 2; }),
                  {204, 124, 844, 604},
                  true,
                  false,
                  true},
             Case{"maximised",
                  96,
                  with([](WindowPlacementInfo& p) { p.state = 3; }),
                  {4, 24, 1916, 1036},
                  false,
                  true,
                  true},
             Case{"hidden",
                  96,
                  with([](WindowPlacementInfo& p) { p.state = 0; }),
                  {204, 124, 844, 604},
                  false,
                  false,
                  false},
         }) {
        SCOPED_TRACE(c.what);
        headless().setSystemDpi(c.dpi);
        PopupWindow window;
        createPopupWindowFromDescription(window, framed(800, 600));
        headless().setFrameExtents(window.nativeHandle(), kFrame);
        DETAIL::WindowImpl& impl = implOf(window);
        // Shown first, so that the row with state 0 proves that a placement can hide a window.
        impl.show(true);
        impl.setPlacement(c.applied);
        EXPECT_EQ(headless().windowRect(window.nativeHandle()), c.client);
        EXPECT_EQ(headless().isMinimised(window.nativeHandle()), c.minimised);
        EXPECT_EQ(headless().isMaximised(window.nativeHandle()), c.maximised);
        EXPECT_EQ(headless().isVisible(window.nativeHandle()), c.visible);
        // Only plain visible rows at 96 DPI are read back: the others report another state, or
        // units that differ from the physical rectangle compared here.
        if (c.visible && !c.maximised && !c.minimised && c.dpi == 96) {
            // Read back, the placement is what was applied (or what was kept).
            WindowPlacementInfo read;
            impl.getPlacement(read);
            EXPECT_EQ(read.state, 1);
            // Taking the frame off the client corner gives the frame position again, for example
            // 204 - 4 = 200 and 124 - 24 = 100.
            EXPECT_EQ(read.normalPosition, (WindowPoint{c.client.left - 4, c.client.top - 24}));
            EXPECT_EQ(read.normalClientSize,
                      (WindowSize{c.client.right - c.client.left, c.client.bottom - c.client.top}));
        }
        headless().setSystemDpi(96);
    }
}

TEST_F(WindowGeometryTests, PlacementStateMinimisedPositionAndLayers) {
    PopupWindow ordinary;
    WindowDescription description = framed(400, 300);
    description.style = kStyleResizable; // not a tool window
    createPopupWindowFromDescription(ordinary, description);
    DETAIL::WindowImpl& impl = implOf(ordinary);
    WindowPlacementInfo read;
    impl.getPlacement(read);
    EXPECT_EQ(read.state, 0); // not shown yet
    // The answer as long as no minimised position has been set.
    EXPECT_EQ(read.minimisedPosition, (WindowPoint{-10000, -10000}));
    EXPECT_EQ(read.layer, 0);

    // A minimised position is kept and answered (this system has none to apply).
    WindowPlacementInfo placement;
    // This position means "keep the current one", so the call changes the state and the minimised
    // position without moving the window.
    placement.normalPosition = {-20000, -20000};
    placement.minimisedPosition = {30, 40};
    placement.state = 2;
    impl.setPlacement(placement);
    impl.getPlacement(read);
    EXPECT_EQ(read.state, 2);
    EXPECT_EQ(read.minimisedPosition, (WindowPoint{30, 40}));
    impl.restore();
    impl.maximize();
    impl.getPlacement(read);
    EXPECT_EQ(read.state, 3);

    // Two topmost windows: the one behind counts the one in front of it.
    auto topmost = [](PopupWindow& window) {
        WindowDescription description = framed(200, 100);
        // Topmost windows report layer 4 further down, where the ordinary window reported 0.
        description.style = kStyleTopmost | kStyleResizable;
        createPopupWindowFromDescription(window, description);
        implOf(window).show(true);
    };
    PopupWindow back;
    PopupWindow front;
    topmost(back);
    topmost(front);
    // The window raised last is in front. The order is therefore front, then back, and back counts
    // one topmost window before it.
    headless().raise(back.nativeHandle());
    headless().raise(front.nativeHandle());
    implOf(back).getPlacement(read);
    EXPECT_EQ(read.layer, 4);
    EXPECT_EQ(read.orderInLayer, 1);
    implOf(front).getPlacement(read);
    EXPECT_EQ(read.orderInLayer, 0);
    // An ordinary window in front stops the count.
    headless().raise(ordinary.nativeHandle());
    headless().raise(back.nativeHandle());
    // From the top the order is now ordinary, back, front. The window directly before back is not
    // topmost, so its count is 0.
    headless().raise(ordinary.nativeHandle());
    implOf(back).getPlacement(read);
    EXPECT_EQ(read.orderInLayer, 0);
}

TEST_F(WindowGeometryTests, PrimaryWorkAreaIsTheFirstMonitorsWorkArea) {
    const ScreenRect primary{0, 0, 1920, 1080};
    const ScreenRect second{1920, 0, 3840, 1080};
    // The last argument is 1080 high while the first monitor's own work area is 1040 high, so the
    // result tells which of the two is read.
    headless().setMonitors({{primary, {0, 0, 1920, 1040}}, {second, second}}, {0, 0, 3840, 1080}, primary);
    PopupWindow window;
    createPopupWindowFromDescription(window, framed(400, 300));
    EXPECT_EQ(implOf(window).primaryWorkArea(), (WindowRect{0, 0, 1920, 1040}));
}

TEST_F(WindowGeometryTests, FullScreenWithAFrameRestoresTheClientRectangle) {
    StandaloneWindow window;
    createWindowFromDescription(window, framed(800, 600));
    headless().setFrameExtents(window.nativeHandle(), kFrame);
    DETAIL::WindowImpl& impl = implOf(window);
    impl.enterFullScreen();
    EXPECT_TRUE(headless().isFullScreen(window.nativeHandle()));
    EXPECT_EQ(impl.getRect(kRectFrame | kRectPhysical), (WindowRect{0, 0, 1920, 1080})); // no frame, whole monitor
    impl.exitFullScreen();
    EXPECT_FALSE(headless().isFullScreen(window.nativeHandle()));
    // The client area returns to its exact place. If the frame were counted twice or left out, it
    // would be off by 4 and 24 pixels.
    EXPECT_EQ(headless().windowRect(window.nativeHandle()), (ScreenRect{100, 100, 900, 700}));
}

// A window manager publishes its frame a while after it framed the window (a new window, one leaving full screen):
// whichever read of the frame sees it first, a client rectangle asked for is where the client area goes.
TEST_F(WindowGeometryTests, AFrameThatArrivesMidwayLeavesTheClientAreaWhereItWasAsked) {
    // Applies a size alone: with the position kept, the client area has to stay at (100, 100) and
    // end at 100 + 640 and 100 + 480.
    WindowPlacementInfo sizeOnly;
    sizeOnly.state = 1;
    sizeOnly.normalPosition = {-20000, -20000}; // kept
    sizeOnly.normalClientSize = {640, 480};
    struct Case {
        std::string what;
        std::function<void(DETAIL::WindowImpl&)> change;
        ScreenRect client;
    };
    const Case cases[] = {
        {"client rectangle",
         [](DETAIL::WindowImpl& impl) {
             impl.setRect({200, 150, 600, 550}, kRectClient);
         },
         {200, 150, 600, 550}},
        {"client size",
         [](DETAIL::WindowImpl& impl) {
             impl.setSize({300, 200}, kRectClient);
         },
         {100, 100, 400, 300}},
        {"client position",
         [](DETAIL::WindowImpl& impl) {
             impl.setPosition({300, 200}, kRectClient);
         },
         {300, 200, 1100, 800}},
        {"placement of the client size",
         [&](DETAIL::WindowImpl& impl) { impl.setPlacement(sizeOnly); },
         {100, 100, 740, 580}},
        {"leaving full screen",
         [](DETAIL::WindowImpl& impl) {
             impl.enterFullScreen();
             impl.exitFullScreen();
         },
         {100, 100, 900, 700}},
    };
    for (const Case& c : cases) {
        // Record on which side of the change the frame turned up. Both must happen for each case,
        // or the range of reads did not cover the interesting moments.
        bool arrivedInside = false;
        bool arrivedAfter = false;
        // With 0 the very first read sees the frame, with 8 only the ninth does. The upper end has
        // to exceed the number of reads that any of the changes makes, or arrivedAfter would stay
        // false.
        for (int reads = 0; reads <= 8; ++reads) {
            SCOPED_TRACE(c.what + ", the frame seen from read " + std::to_string(reads + 1) + " on");
            // A new window for each count, because a frame arrives once and the previous change
            // has already moved the old window.
            StandaloneWindow window;
            createWindowFromDescription(window, framed(800, 600));
            ASSERT_NE(window.nativeHandle(), 0u);
            DETAIL::WindowImpl& impl = implOf(window);
            impl.show(true);
            // Set after the window was created and shown, directly before the change, so that the
            // reads of the change come first.
            headless().setFrameExtentsLate(window.nativeHandle(), kFrame, reads);
            c.change(impl);
            EXPECT_EQ(headless().windowRect(window.nativeHandle()), c.client);
            // The test's own read comes last: the frame was there before it or comes with it.
            (headless().frameExtents(window.nativeHandle()) == kFrame ? arrivedInside : arrivedAfter) = true;
            getApplication()->setMainWindow(nullptr); // the window goes with this case
        }
        EXPECT_TRUE(arrivedInside) << c.what << ": the frame came during the change for some of the cases";
        EXPECT_TRUE(arrivedAfter) << c.what << ": and after it for others";
    }
}

TEST_F(WindowGeometryTests, TheMenuBarStripIsPartOfTheFrameAndGoesInFullScreen) {
    StandaloneWindow window;
    createWindowFromDescription(window, framed(800, 600));
    headless().setFrameExtents(window.nativeHandle(), kFrame);
    ASSERT_TRUE(headless().setTopStrip(window.nativeHandle(), 20));
    // Read after the strip was set, so the expected frame does not depend on whether the strip
    // moved the client area.
    const auto client = headless().windowRect(window.nativeHandle());
    ASSERT_TRUE(client);
    DETAIL::WindowImpl& impl = implOf(window);
    // The strip adds to the title bar: 24 + 20 = 44 pixels above the client area, with 4 on the
    // other sides.
    EXPECT_EQ(impl.getRect(kRectFrame | kRectPhysical),
              (WindowRect{client->left - 4, client->top - 44, client->right + 4, client->bottom + 4}));
    // A frame rectangle set places the client area below the strip.
    impl.setRect({0, 0, 808, 648}, kRectFrame | kRectPhysical);
    // Frame to client: 0 + 4, 0 + 44, 808 - 4 and 648 - 4.
    EXPECT_EQ(headless().windowRect(window.nativeHandle()), (ScreenRect{4, 44, 804, 644}));

    impl.enterFullScreen();
    // The strip has to go as well, or the client area could not cover the whole monitor. Leaving
    // full screen brings back both the strip and the client rectangle from before.
    EXPECT_EQ(headless().topStrip(window.nativeHandle()), 0);
    EXPECT_EQ(headless().windowRect(window.nativeHandle()), (ScreenRect{0, 0, 1920, 1080}));
    impl.exitFullScreen();
    EXPECT_EQ(headless().topStrip(window.nativeHandle()), 20);
    EXPECT_EQ(headless().windowRect(window.nativeHandle()), (ScreenRect{4, 44, 804, 644}));
}

} // namespace
} // namespace OV::UIA
