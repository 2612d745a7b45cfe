#include "OV/UIA/Monitors.h"

#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace OV::UIA {

namespace {

struct MonitorListState {
    std::vector<MonitorInfo> list;
    bool built = false;
    bool stacked = false;
    MonitorRect desktop{0, 0, 1, 1};
};

MonitorListState& state() {
    static MonitorListState monitors;
    return monitors;
}

MonitorRect toRect(const Platform::ScreenRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

bool isEmpty(const MonitorRect& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

bool contains(const MonitorRect& rect, MonitorPoint point) {
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

void refreshWhenEmpty() {
    if (state().list.empty()) {
        refreshMonitorList();
    }
}

} // namespace

const std::vector<MonitorInfo>& monitorList() {
    return state().list;
}

bool monitorListBuilt() {
    return state().built;
}

void setMonitorListBuilt(bool built) {
    state().built = built;
}

void clearMonitorList() {
    state().list.clear();
}

bool monitorsStacked() {
    return state().stacked;
}

const MonitorRect& desktopBounds() {
    return state().desktop;
}

void refreshMonitorList() {
    MonitorListState& s = state();
    s.list.clear();
    s.desktop = {0, 0, 1, 1};
    const Platform::WindowSystem& system = Platform::windowSystem();
    for (const Platform::MonitorArea& monitor : system.monitors()) {
        MonitorInfo info{toRect(monitor.bounds), toRect(monitor.workArea), true};
        s.desktop.left = std::min(s.desktop.left, info.bounds.left);
        s.desktop.top = std::min(s.desktop.top, info.bounds.top);
        s.desktop.right = std::max(s.desktop.right, info.bounds.right);
        s.desktop.bottom = std::max(s.desktop.bottom, info.bounds.bottom);
        s.list.push_back(info);
    }
    if (s.list.empty()) {
        const MonitorRect screen = toRect(system.screenArea());
        s.list.push_back({screen, toRect(system.workArea()), true});
        s.desktop = screen;
        return;
    }
    // Stacked when a monitor spans the horizontal centre of the one before it.
    uint32_t centre = 0xFFFFFFFFu;
    s.stacked = false;
    for (const MonitorInfo& info : s.list) {
        if (uint32_t(info.bounds.left) <= centre && centre <= uint32_t(info.bounds.right)) {
            s.stacked = true;
            break;
        }
        centre = uint32_t(info.bounds.left + ((info.bounds.right - info.bounds.left) >> 1));
    }
    if (s.stacked) {
        std::sort(s.list.begin(), s.list.end(),
                  [](const MonitorInfo& a, const MonitorInfo& b) { return a.bounds.top < b.bounds.top; });
    } else {
        std::sort(s.list.begin(), s.list.end(),
                  [](const MonitorInfo& a, const MonitorInfo& b) { return a.bounds.left < b.bounds.left; });
    }
}

MonitorInfo monitorOfForegroundWindow() {
    refreshWhenEmpty();
    const auto& list = state().list;
    if (list.size() > 1) {
        const Platform::WindowSystem& system = Platform::windowSystem();
        if (const auto rect = system.windowRect(system.foregroundWindow())) {
            return nearestMonitor(
                {rect->left + ((rect->right - rect->left) >> 1), rect->top + ((rect->bottom - rect->top) >> 1)});
        }
    }
    return list.front();
}

MonitorInfo monitorAt(MonitorPoint point) {
    refreshWhenEmpty();
    for (const MonitorInfo& info : state().list) {
        if (!isEmpty(info.bounds) && contains(info.bounds, point)) {
            return info;
        }
    }
    return MonitorInfo{};
}

MonitorInfo nearestMonitor(MonitorPoint point) {
    refreshWhenEmpty();
    const MonitorListState& s = state();
    for (const MonitorInfo& info : s.list) {
        if (!isEmpty(info.bounds) && contains(info.bounds, point)) {
            if (info.valid) {
                return info;
            }
            break;
        }
    }
    if (s.stacked) {
        for (const MonitorInfo& info : s.list) {
            if (info.bounds.top <= point.y && point.y <= info.bounds.bottom) {
                return info;
            }
        }
        return point.y > s.list.back().workArea.bottom ? s.list.back() : s.list.front();
    }
    for (const MonitorInfo& info : s.list) {
        if (info.bounds.left <= point.x && point.x <= info.bounds.right) {
            return info;
        }
    }
    return point.x > s.list.back().workArea.right ? s.list.back() : s.list.front();
}

} // namespace OV::UIA
