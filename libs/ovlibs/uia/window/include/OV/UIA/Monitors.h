#pragma once

// The process's list of display monitors, built from the window system: sorted left to right, or top to bottom
// when the monitors are stacked, with the union of their bounds.

#include <cstdint>
#include <vector>

namespace OV::UIA {

struct MonitorRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const MonitorRect&) const = default;
};

struct MonitorInfo {
    MonitorRect bounds;
    MonitorRect workArea;
    bool valid = false;
};

struct MonitorPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The list and its companions; UI thread only.
const std::vector<MonitorInfo>& monitorList();
bool monitorListBuilt();
void setMonitorListBuilt(bool built);
// Empties the list (the built flag stays as it is).
void clearMonitorList();
bool monitorsStacked();
const MonitorRect& desktopBounds();

// Rebuilds the list from the window system; with no monitor reported, one entry for the whole screen.
void refreshMonitorList();
MonitorInfo monitorOfForegroundWindow();
// The first monitor that contains the point, or an entry of zeros with valid false.
MonitorInfo monitorAt(MonitorPoint point);
MonitorInfo nearestMonitor(MonitorPoint point);

} // namespace OV::UIA
