/*
 * Checks the correction that moves a window position until enough of the window can be reached on
 * a monitor. Parameterised cases hand keepOnScreenWithin a monitor list, a position and a width; a
 * separate test goes through keepOnScreen, which uses the shared monitor list.
 */
#include "OV/UIA/KeepOnScreen.h"

#include "HeadlessTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace OV::UIA {
namespace {

// The extremes show that sums with the width stay in range: 250 - kMax is exactly kMin + 251.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

MonitorInfo monitorWithWorkArea(MonitorRect workArea) {
    return MonitorInfo{workArea, workArea, true};
}

struct KeepCase {
    std::string name;
    std::vector<MonitorInfo> monitors;
    int32_t x, y, width;
    int32_t expectedX, expectedY;
};

// gtest finds this overload through the argument's namespace and prints the name in place of raw
// bytes.
void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.name;
}

class KeepOnScreenWithinTests : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepOnScreenWithinTests, MovesThePositionBackOntoAMonitor) {
    const KeepCase& c = GetParam();
    // The position is corrected in place, so the constant parameter is copied first.
    int32_t x = c.x;
    int32_t y = c.y;
    keepOnScreenWithin(c.monitors, x, y, c.width);
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
}

const std::vector<MonitorInfo> kOne{monitorWithWorkArea({0, 0, 1920, 1040})};
// Left to right, as the monitor list keeps them; the right one is lower and shorter.
const std::vector<MonitorInfo> kTwo{monitorWithWorkArea({0, 0, 1920, 1040}),
                                    monitorWithWorkArea({1920, 200, 3200, 1000})};

// For kOne and width 800 the limits are 250 - 800 = -550 and 1920 - 250 = 1670 for x, and 0 and
// 1040 - 50 = 990 for y. With kTwo, x 5000 needs a shift of 3330 to the first monitor but 2050 to
// the second, so the second wins. From 5000, 5000 the second still needs less sideways but 4050
// against 4010 upwards, so the first stays.
INSTANTIATE_TEST_SUITE_P(
    Positions, KeepOnScreenWithinTests,
    ::testing::Values(KeepCase{"InsideIsKept", kOne, 100, 100, 800, 100, 100},
                      KeepCase{"FarTopLeftKeeps250PixelsInside", kOne, -5000, -5000, 800, -550, 0},
                      KeepCase{"JustEnoughReachFromTheLeftIsKept", kOne, -550, 0, 800, -550, 0},
                      KeepCase{"PastTheRightEdgeLeaves250Pixels", kOne, 1700, 100, 800, 1670, 100},
                      KeepCase{"BelowTheBottomLeaves50Pixels", kOne, 100, 1000, 800, 100, 990},
                      KeepCase{"NoMonitorsLeavesThePosition", {}, -5000, -5000, 800, -5000, -5000},
                      KeepCase{"LowestPositionDoesNotOverflow", kOne, kMin, kMin, 800, -550, 0},
                      KeepCase{"HighestPositionAndWidthDoNotOverflow", kOne, kMax - 100, kMax, kMax, 1670, 990},
                      KeepCase{"FarLeftWithHugeWidthStaysInRange", kOne, kMin, 0, kMax, kMin + 251, 0},
                      KeepCase{"InsideTheSecondMonitorIsKept", kTwo, 2500, 500, 800, 2500, 500},
                      KeepCase{"SmallerCorrectionOfTheSecondMonitorWins", kTwo, 5000, 500, 800, 2950, 500},
                      KeepCase{"ACandidateMustBeSmallerInBothDirections", kTwo, 5000, 5000, 800, 1670, 990},
                      KeepCase{"FirstMonitorStaysWhenTheOtherIsLargerInOneDirection", kTwo, 2000, 100, 800, 1670, 100}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return info.param.name; });

using Testing::headless;

TEST(KeepOnScreenTests, UsesTheMonitorListAndBuildsItWhenEmpty) {
    const Platform::ScreenRect screen{0, 0, 1920, 1080};
    headless().setMonitors({{{0, 0, 1000, 800}, {0, 0, 1000, 760}}, {{1000, 0, 2000, 800}, {1000, 0, 2000, 760}}},
                           {0, 0, 2000, 800}, {0, 0, 2000, 760});
    // The list is dropped so that the next use builds it from the monitors just scripted.
    clearMonitorList();
    int32_t x = 3000;
    int32_t y = -40;
    keepOnScreen(x, y, 600);
    EXPECT_EQ(monitorList().size(), 2u);
    // The second work area ends at 2000, and 2000 - 250 = 1750; the first would need a longer
    // move, to 750.
    EXPECT_EQ(x, 1750);
    EXPECT_EQ(y, 0);

    // The headless system outlives this test, so a single screen is put back for the tests that
    // follow.
    headless().setMonitors({{screen, screen}}, screen, screen);
    clearMonitorList();
}

} // namespace
} // namespace OV::UIA
