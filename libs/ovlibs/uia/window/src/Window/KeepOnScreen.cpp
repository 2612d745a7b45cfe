/*
 * Moves a window position by the smallest correction that brings it within reach of some monitor's
 * work area; the window's size never changes.
 */
#include "OV/UIA/KeepOnScreen.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace OV::UIA {

namespace {

constexpr int64_t kMinReach = 250;    // pixels of the width that must reach into a work area
constexpr int64_t kMinBottomGap = 50; // pixels that must stay above a work area's bottom

struct Correction {
    int64_t dx = 0;
    int64_t dy = 0;
};

// In 64 bits, so extreme coordinates can't overflow. For an area from 0 to 1920, x = -700 and
// width 800 give dx = 150: x becomes -550 and 250 pixels show.
Correction correctionFor(const MonitorRect& area, int64_t x, int64_t y, int64_t width) {
    Correction c;
    if (x + width - kMinReach < area.left)
        c.dx = area.left - x - width + kMinReach;
    else if (x > area.right - kMinReach)
        c.dx = area.right - x - kMinReach;
    if (y < area.top)
        c.dy = area.top - y;
    else if (y > area.bottom - kMinBottomGap)
        c.dy = area.bottom - y - kMinBottomGap;
    return c;
}

int64_t magnitude(int64_t v) {
    return v < 0 ? -v : v;
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void keepOnScreenWithin(const std::vector<MonitorInfo>& monitors, int32_t& x, int32_t& y, int32_t width) {
    std::optional<Correction> candidate;
    for (const MonitorInfo& monitor : monitors) {
        const Correction c = correctionFor(monitor.workArea, x, y, width);
        // Good on one monitor is enough; x and y stay untouched.
        if (c.dx == 0 && c.dy == 0)
            return;
        // A later correction wins only if neither axis is larger: (50, 10) does not replace (100,
        // 0), and a tie does.
        if (!candidate || (magnitude(c.dx) <= magnitude(candidate->dx) && magnitude(c.dy) <= magnitude(candidate->dy)))
            candidate = c;
    }
    if (!candidate)
        return;
    x = clampToInt32(int64_t{x} + candidate->dx);
    y = clampToInt32(int64_t{y} + candidate->dy);
}

void keepOnScreen(int32_t& x, int32_t& y, int32_t width) {
    if (monitorList().empty())
        refreshMonitorList();
    keepOnScreenWithin(monitorList(), x, y, width);
}

} // namespace OV::UIA
