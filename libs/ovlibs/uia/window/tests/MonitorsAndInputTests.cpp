/*
 * Runs the monitor, keyboard and cursor functions against a scripted headless system and compares
 * the answers with fixed values. The monitor tests hand rectangles to that system, rebuild the
 * library's list from them and then query the list. The input tests script keys or call the cursor
 * functions and read the resulting state back. The headless system is shared between tests, so the
 * monitor fixture puts a default screen back and the modifier test releases its keys after each
 * case.
 */
#include "HeadlessTestSupport.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/Monitors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::UIA {
namespace {

using Platform::HeadlessKey;
using Platform::MonitorArea;
using Platform::ScreenRect;

using Testing::headless;

// Scripted monitors for one test; the default single screen comes back afterwards.
class MonitorsTests : public ::testing::Test {
protected:
    void TearDown() override {
        const ScreenRect screen{0, 0, 1920, 1080};
        headless().setMonitors({{screen, screen}}, screen, screen);
        clearMonitorList();
    }
    // Scripting alone is not enough: the refresh rebuilds the list that the queries read. The two
    // default rectangles matter to the test that passes no monitors, which sets its own.
    void use(const std::vector<MonitorArea>& monitors, ScreenRect screen = {0, 0, 1920, 1080},
             ScreenRect workArea = {0, 0, 1920, 1080}) {
        headless().setMonitors(monitors, screen, workArea);
        refreshMonitorList();
    }
};

TEST_F(MonitorsTests, SideBySideMonitorsAreSortedLeftToRight) {
    // Reported right one first; a gap of 100 pixels between them.
    use({{{1100, 0, 2100, 800}, {1100, 0, 2100, 780}}, {{0, 0, 1000, 800}, {0, 0, 1000, 780}}});
    EXPECT_FALSE(monitorsStacked());
    // Fatal on failure, because the next line indexes the list.
    ASSERT_EQ(monitorList().size(), 2u);
    EXPECT_EQ(monitorList()[0].bounds.left, 0);
    EXPECT_EQ(desktopBounds(), (MonitorRect{0, 0, 2100, 800}));

    struct Case {
        MonitorPoint point;
        int32_t left; // of the monitor answered by nearestMonitor
    };
    // The x coordinate decides here: y = 5000 is far below both monitors, yet x = 1500 still picks
    // the right one. x = 1050 is the middle of the gap from 1000 to 1100 and must go to the left
    // monitor.
    for (const Case& c : {Case{{10, 10}, 0}, Case{{1500, 10}, 1100}, Case{{3000, 10}, 1100}, Case{{1050, 10}, 0},
                          Case{{-50, 10}, 0}, Case{{1500, 5000}, 1100}}) {
        EXPECT_EQ(nearestMonitor(c.point).bounds.left, c.left) << c.point.x << "," << c.point.y;
    }
    EXPECT_TRUE(monitorAt({1500, 10}).valid);
    // The same point in the gap that nearestMonitor assigns to the left monitor belongs to none
    // here.
    const MonitorInfo none = monitorAt({1050, 10});
    EXPECT_FALSE(none.valid);
    EXPECT_EQ(none.bounds, MonitorRect{});
    // Right and bottom edges are outside.
    EXPECT_FALSE(monitorAt({1000, 10}).valid);
    EXPECT_FALSE(monitorAt({10, 800}).valid);
}

TEST_F(MonitorsTests, MonitorsAboveEachOtherAreStackedAndSortedTopToBottom) {
    use({{{0, 1080, 1920, 2160}, {0, 1080, 1920, 2160}}, {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}});
    EXPECT_TRUE(monitorsStacked());
    EXPECT_EQ(monitorList()[0].bounds.top, 0);
    // x = 5000 is outside both monitors; in a stacked layout y decides, and 1500 lies between 1080
    // and 2160.
    EXPECT_EQ(nearestMonitor({5000, 1500}).bounds.top, 1080);
    EXPECT_EQ(nearestMonitor({10, 9000}).bounds.top, 1080); // below all: the last
    EXPECT_EQ(nearestMonitor({10, -500}).bounds.top, 0);
}

TEST_F(MonitorsTests, WithoutMonitorsOneEntryCoversTheScreenUpToThePanel) {
    use({}, {0, 0, 1280, 1024}, {0, 0, 1280, 984});
    ASSERT_EQ(monitorList().size(), 1u);
    EXPECT_TRUE(monitorList()[0].valid);
    EXPECT_EQ(monitorList()[0].bounds, (MonitorRect{0, 0, 1280, 1024}));
    // The work area comes from its own rectangle, 40 pixels shorter than the screen (1024 - 984).
    EXPECT_EQ(monitorList()[0].workArea.bottom, 984);
    EXPECT_EQ(desktopBounds(), (MonitorRect{0, 0, 1280, 1024}));
}

TEST_F(MonitorsTests, ForegroundWindowPicksItsMonitor) {
    use({{{0, 0, 1000, 800}, {0, 0, 1000, 800}}, {{1000, 0, 2000, 800}, {1000, 0, 2000, 800}}});
    auto& system = headless();
    const auto window = system.createWindow("Assignery");
    system.setWindowRect(window, {1200, 100, 1600, 500});
    system.raise(window);
    EXPECT_EQ(monitorOfForegroundWindow().bounds.left, 1000);
    system.destroyWindow(window);
    EXPECT_EQ(monitorOfForegroundWindow().bounds.left, 0); // no foreground window: the first
}

// Applies scripted keys at once, as the loop would.
void press(const std::vector<std::pair<HeadlessKey, bool>>& keys) {
    // dispatch needs a sink, but the events themselves are dropped: the test reads only the
    // modifier state they leave behind.
    class Discard : public Platform::WindowInputSink {
        void onWindowInput(const Platform::WindowInput&) override {}
    } discard;
    for (const auto& [key, down] : keys) {
        headless().scriptKey(key, down);
    }
    headless().dispatch(discard);
}

TEST(InputStateTests, ModifiersFromTheScriptedKeyboard) {
    struct Case {
        std::string name;
        std::vector<std::pair<HeadlessKey, bool>> keys; // pressed, released again afterwards
        uint32_t expected;
    };
    // The Windows key counts only together with another modifier: alone it gives 0, with Ctrl it
    // adds its bit. The last row is the sum 0x10000000 + 0x40000000 + 0x21000000. Caps Lock is
    // pressed and released, since its bit reports the lock and not the held key.
    const std::vector<Case> table{
        {"nothing", {}, 0},
        {"only Windows", {{HeadlessKey::SuperLeft, true}}, 0},
        {"Ctrl and Windows", {{HeadlessKey::Control, true}, {HeadlessKey::SuperRight, true}}, 0x21000000},
        {"Shift", {{HeadlessKey::Shift, true}}, 0x10000000},
        {"Alt", {{HeadlessKey::Alt, true}}, 0x40000000},
        {"Caps Lock engaged", {{HeadlessKey::CapsLock, true}, {HeadlessKey::CapsLock, false}}, 0x02000000},
        {"all",
         {{HeadlessKey::Shift, true},
          {HeadlessKey::Control, true},
          {HeadlessKey::Alt, true},
          {HeadlessKey::SuperLeft, true}},
         0x71000000},
    };
    for (const Case& c : table) {
        press(c.keys);
        EXPECT_EQ(currentModifiers(), c.expected) << c.name;
        // Release everything and disengage the lock.
        press({{HeadlessKey::Shift, false},
               {HeadlessKey::Control, false},
               {HeadlessKey::Alt, false},
               {HeadlessKey::SuperLeft, false},
               {HeadlessKey::SuperRight, false}});
        // Releasing the key does not end the lock, a second press does. Without the condition this
        // press would engage the lock after the other cases.
        if (currentModifiers() & kModifierCapsLock) {
            press({{HeadlessKey::CapsLock, true}, {HeadlessKey::CapsLock, false}});
        }
        // Stops the loop, as a leftover modifier would falsify the following cases.
        ASSERT_EQ(currentModifiers(), 0u);
    }
}

TEST(InputStateTests, CursorTableAndPointer) {
    EXPECT_TRUE(loadCursors());
    EXPECT_TRUE(cursorsLoaded());
    setCursorByIndex(3);
    EXPECT_EQ(headless().cursor(), Platform::CursorShape::IBeam);
    setCursorByIndex(12);
    EXPECT_EQ(headless().cursor(), Platform::CursorShape::Hidden);
    // Follows the Hidden shape on purpose, so that a fallback to the arrow would be noticed.
    setCursorByIndex(17); // outside the table: nothing
    EXPECT_EQ(headless().cursor(), Platform::CursorShape::Hidden);
    setArrowCursor();
    EXPECT_EQ(headless().cursor(), Platform::CursorShape::Arrow);
    // A negative x must arrive unclamped, as monitors can lie left of the origin.
    setCursorPosition(-20, 300);
    EXPECT_EQ(headless().pointerPosition(), (Platform::ScreenPoint{-20, 300}));
    releaseCursors();
    EXPECT_FALSE(cursorsLoaded());
}

} // namespace
} // namespace OV::UIA
