/*
 * Checks where a window ends up when its implementation is told to move, using the headless window
 * system and one monitor with a smaller work area. Top-level windows are held within reach on the
 * monitor, child windows are not, and logical client positions are scaled by the DPI first. The
 * tests move the window through its WindowImpl and compare with the physical rectangle that the
 * window system reports.
 */
#include "../src/Window/WindowImplSystem.h"
#include "AppTestSupport.h"

#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowBase.h"

#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace OV::UIA {
namespace {

using Platform::ScreenRect;

// Throws std::bad_cast when the process runs on a window system other than the headless one.
Platform::HeadlessWindowSystem& headless() {
    return dynamic_cast<Platform::HeadlessWindowSystem&>(Platform::windowSystem());
}

// One 1920 x 1080 monitor whose work area leaves 40 pixels for a panel, with a registered application.
class WindowPositionTests : public ::testing::Test {
protected:
    void SetUp() override {
        std::unique_ptr<IApplication> application = std::make_unique<Testing::RecordingApplication>();
        ASSERT_TRUE(m_module.registerApplication(application));
        headless().setSystemDpi(96);
        const ScreenRect screen{0, 0, 1920, 1080};
        const ScreenRect workArea{0, 0, 1920, 1040};
        // The work area ends at 1040 and the screen at 1080, so the lowest allowed top tells which
        // of them limits a position.
        headless().setMonitors({{screen, workArea}}, screen, workArea);
        clearMonitorList();
    }
    // Gives the monitor a work area as large as the screen. The DPI is not reset here, so a test
    // that changes it sets it back itself.
    void TearDown() override {
        const ScreenRect screen{0, 0, 1920, 1080};
        headless().setMonitors({{screen, screen}}, screen, screen);
        clearMonitorList();
    }

    // Needs a window that has been created, since the lookup goes by native handle.
    static DETAIL::WindowImpl& implOf(const WindowBase& window) {
        auto* impl = DETAIL::WindowImplBase::fromNative(window.nativeHandle());
        EXPECT_NE(impl, nullptr);
        return *impl;
    }
    // Width and height are added to the fixed corner 100, 100, because the description takes right
    // and bottom edges.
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

TEST_F(WindowPositionTests, TopLevelPositionIsKeptOnTheMonitor) {
    struct Case {
        std::string what;
        int32_t width;
        WindowPoint to;
        uint32_t kind;
        WindowPoint expected;
    };
    // At least 250 pixels across and 50 down stay on the work area: 250 - 800 = -550 on the left,
    // 1920 - 250 = 1670 on the right, 1040 - 50 = 990 at the bottom. Widths below 250 count as
    // 250, hence 0 for the window 100 wide. The kRectClient case gives the frame's top directly,
    // as this popup's client area starts at its frame's corner.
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
        EXPECT_EQ(rect->right - rect->left, c.width);
        EXPECT_EQ(rect->bottom - rect->top, 300);
    }
}

// Only top-level windows are limited; a child keeps even -5000, -5000, and its size of 50 stays as
// well.
TEST_F(WindowPositionTests, ChildIsNeverKeptOnScreen) {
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

TEST_F(WindowPositionTests, LogicalClientPositionIsScaledBeforeItIsKept) {
    headless().setSystemDpi(192);
    PopupWindow window;
    WindowDescription description = framed(800, 300);
    description.dpiAware = 1;
    createPopupWindowFromDescription(window, description);
    ASSERT_NE(window.nativeHandle(), 0u);
    // At 192 DPI the factor is 2, so 400, 100 becomes 800, 200. The same numbers given as a frame
    // position below stay 400, 100.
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

} // namespace
} // namespace OV::UIA
