#pragma once

// Keeps a window's frame position where enough of the window stays on a monitor: at least 250 pixels of its
// width reach into a work area from either side, its top edge is not above the work area and at least 50 pixels
// stay above the work area's bottom.

#include "OV/UIA/Monitors.h"

#include <cstdint>
#include <vector>

namespace OV::UIA {

// Minimum width a window is treated as having when it is kept on screen.
inline constexpr int32_t kKeepOnScreenMinWidth = 250;

// Adjusts (x, y), physical screen values of a frame of the given width, against the work areas of the monitors.
// A position already within one work area is left as it is; otherwise the smallest correction of all monitors is
// applied. No monitors: unchanged. The arithmetic runs in 64 bits; results stay within the 32-bit range.
void keepOnScreenWithin(const std::vector<MonitorInfo>& monitors, int32_t& x, int32_t& y, int32_t width);

// The same against the process's monitor list, refreshed first when it is empty.
void keepOnScreen(int32_t& x, int32_t& y, int32_t width);

} // namespace OV::UIA
