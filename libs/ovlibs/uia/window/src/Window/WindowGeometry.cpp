// Window geometry: frame and client rectangles in logical and physical units, the restore rectangle, positions kept
// on a monitor, saved placements and full screen.

#include "WindowImplSystem.h"

#include "OV/UIA/KeepOnScreen.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace OV::UIA::DETAIL {

namespace {

int32_t clampToInt32(int64_t value) {
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t scaled(int32_t value, double factor) {
    const double result = std::round(double(value) * factor);
    return int32_t(
        std::clamp(result, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// The rectangle moved so that its top-left is (x, y), its size kept; in 64 bits, clamped to the 32-bit range.
WindowRect movedTo(const WindowRect& rect, int32_t x, int32_t y) {
    return {x, y, clampToInt32(int64_t{x} + rect.right - rect.left), clampToInt32(int64_t{y} + rect.bottom - rect.top)};
}

WindowRect fromScreen(const Platform::ScreenRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

Platform::ScreenRect toScreen(const WindowRect& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

bool isClientKind(uint32_t kind) {
    return (kind & 0xFF) == kRectClient;
}

// Physical pixels and the system's DPI-unaware units.
double unawareFactor() {
    const uint32_t dpi = Platform::windowSystem().dpi(0);
    return dpi == 0 ? 1.0 : 96.0 / double(dpi);
}

} // namespace

double WindowImplSystem::scaleOf(uint32_t kind) const {
    return isClientKind(kind) || m_foreignParent != 0 ? double(getDpiScale()) : 1.0;
}

// The frame: the window manager's around the client area and the menu bar's strip above it.
Platform::ScreenRect WindowImplSystem::frameWidths() const {
    const Platform::WindowSystem& system = Platform::windowSystem();
    Platform::ScreenRect widths = system.frameExtents(m_native);
    widths.top = clampToInt32(int64_t{widths.top} + system.topStrip(m_native));
    return widths;
}

bool WindowImplSystem::currentRects(WindowRect& frame, WindowRect& client, Platform::ScreenRect& widths) const {
    if (m_native == 0) {
        return false;
    }
    const auto rect = Platform::windowSystem().windowRect(m_native);
    if (!rect) {
        return false;
    }
    client = fromScreen(*rect);
    widths = frameWidths();
    frame = frameAround(client, widths);
    return true;
}

bool WindowImplSystem::currentRects(WindowRect& frame, WindowRect& client) const {
    Platform::ScreenRect widths;
    return currentRects(frame, client, widths);
}

WindowRect WindowImplSystem::frameAround(const WindowRect& client, const Platform::ScreenRect& widths) {
    return {clampToInt32(int64_t{client.left} - widths.left), clampToInt32(int64_t{client.top} - widths.top),
            clampToInt32(int64_t{client.right} + widths.right), clampToInt32(int64_t{client.bottom} + widths.bottom)};
}

WindowRect WindowImplSystem::clientWithin(const WindowRect& frame, const Platform::ScreenRect& widths) {
    return {clampToInt32(int64_t{frame.left} + widths.left), clampToInt32(int64_t{frame.top} + widths.top),
            clampToInt32(int64_t{frame.right} - widths.right), clampToInt32(int64_t{frame.bottom} - widths.bottom)};
}

WindowRect WindowImplSystem::getRect(uint32_t kind) const {
    WindowRect frame;
    WindowRect client;
    if (!currentRects(frame, client)) {
        return {};
    }
    // The origin: a maximised window's negative coordinates count as 0.
    WindowRect origin = frame;
    if (isMaximized()) {
        origin = movedTo(frame, std::max(frame.left, 0), std::max(frame.top, 0));
    }
    WindowRect result = origin;
    if (isClientKind(kind)) {
        result = movedTo(client, clampToInt32(int64_t{origin.left} + client.left - frame.left),
                         clampToInt32(int64_t{origin.top} + client.top - frame.top));
    }
    if ((kind & kRectPhysical) == 0) {
        // The size is scaled on its own, so that a rectangle's logical size does not change with its position.
        const double factor = 1.0 / scaleOf(kind);
        const int32_t left = scaled(result.left, factor);
        const int32_t top = scaled(result.top, factor);
        result = {left, top, clampToInt32(int64_t{left} + scaled(result.right - result.left, factor)),
                  clampToInt32(int64_t{top} + scaled(result.bottom - result.top, factor))};
    }
    return result;
}

void WindowImplSystem::setRect(const WindowRect& rect, uint32_t kind) {
    if (m_native == 0) {
        return;
    }
    querySizeLimits();
    WindowRect physical = rect;
    if ((kind & kRectPhysical) == 0) {
        const double factor = scaleOf(kind);
        physical = {scaled(rect.left, factor), scaled(rect.top, factor), scaled(rect.right, factor),
                    scaled(rect.bottom, factor)};
    }
    const WindowRect client = isClientKind(kind) ? physical : clientWithin(physical, frameWidths());
    if (isNormal()) {
        Platform::windowSystem().setNormalRect(m_native, toScreen(client));
        return;
    }
    setPhysicalNormalRect(client, kRectClient);
    int32_t state = 0;
    dispatchEvent(kSizeChangedEventCode, &state, false);
}

void WindowImplSystem::setPosition(WindowPoint point, uint32_t kind) {
    // A caller that marks its values physical keeps them so.
    const double factor = (kind & kRectPhysical) != 0 ? 1.0 : scaleOf(kind);
    setPhysicalPosition({scaled(point.x, factor), scaled(point.y, factor)}, kind);
}

void WindowImplSystem::setSize(WindowSize size, uint32_t kind) {
    const double factor = (kind & kRectPhysical) != 0 ? 1.0 : scaleOf(kind);
    setPhysicalSize({scaled(size.width, factor), scaled(size.height, factor)}, kind);
}

void WindowImplSystem::setPhysicalPosition(WindowPoint point, uint32_t kind) {
    WindowRect frame;
    WindowRect client;
    Platform::ScreenRect widths;
    if (!currentRects(frame, client, widths)) {
        return;
    }
    auto& system = Platform::windowSystem();
    if (system.parentOf(m_native) != 0) {
        system.setWindowRect(m_native, toScreen(movedTo(client, point.x, point.y)));
        return;
    }
    int32_t x = point.x;
    int32_t y = point.y;
    if (isClientKind(kind)) {
        x = clampToInt32(int64_t{x} + frame.left - client.left);
        y = clampToInt32(int64_t{y} + frame.top - client.top);
    }
    const WindowRect normal = physicalNormalRect(kRectFrame, widths);
    const int64_t width = int64_t{normal.right} - normal.left;
    keepOnScreen(x, y, clampToInt32(std::max<int64_t>(width, kKeepOnScreenMinWidth)));
    if (isNormal()) {
        system.setNormalRect(m_native, toScreen(movedTo(client, clampToInt32(int64_t{x} + client.left - frame.left),
                                                        clampToInt32(int64_t{y} + client.top - frame.top))));
        return;
    }
    setPhysicalNormalRect(clientWithin(movedTo(normal, x, y), widths), kRectClient);
}

void WindowImplSystem::setPhysicalSize(WindowSize size, uint32_t kind) {
    WindowRect frame;
    WindowRect client;
    Platform::ScreenRect widths;
    if (!currentRects(frame, client, widths)) {
        return;
    }
    querySizeLimits();
    int64_t width = size.width;
    int64_t height = size.height;
    if (isClientKind(kind)) {
        width += int64_t{frame.right} - frame.left - (int64_t{client.right} - client.left);
        height += int64_t{frame.bottom} - frame.top - (int64_t{client.bottom} - client.top);
    }
    if (isNormal()) {
        const WindowRect resized{frame.left, frame.top, clampToInt32(frame.left + width),
                                 clampToInt32(frame.top + height)};
        Platform::windowSystem().setWindowRect(m_native, toScreen(clientWithin(resized, widths)));
        return;
    }
    const WindowRect normal = physicalNormalRect(kRectFrame, widths);
    setPhysicalNormalRect(
        clientWithin({normal.left, normal.top, clampToInt32(normal.left + width), clampToInt32(normal.top + height)},
                     widths),
        kRectClient);
    int32_t state = 0;
    dispatchEvent(kSizeChangedEventCode, &state, false);
}

WindowRect WindowImplSystem::physicalNormalRect(uint32_t kind, const Platform::ScreenRect& widths) const {
    if (m_native == 0) {
        return {};
    }
    const auto normal = Platform::windowSystem().normalRect(m_native);
    if (!normal) {
        return {};
    }
    const WindowRect client = fromScreen(*normal);
    return isClientKind(kind) ? client : frameAround(client, widths);
}

WindowRect WindowImplSystem::getPhysicalNormalRect(uint32_t kind) const {
    return physicalNormalRect(kind, isClientKind(kind) ? Platform::ScreenRect{} : frameWidths());
}

void WindowImplSystem::setPhysicalNormalRect(const WindowRect& rect, uint32_t kind) {
    if (m_native == 0) {
        return;
    }
    const WindowRect client = isClientKind(kind) ? rect : clientWithin(rect, frameWidths());
    Platform::windowSystem().setNormalRect(m_native, toScreen(client));
}

WindowRect WindowImplSystem::getNormalRect(uint32_t kind) const {
    const WindowRect physical = getPhysicalNormalRect(kind);
    const double factor = 1.0 / scaleOf(kind);
    const int32_t left = scaled(physical.left, factor);
    const int32_t top = scaled(physical.top, factor);
    return {left, top, clampToInt32(int64_t{left} + scaled(physical.right - physical.left, factor)),
            clampToInt32(int64_t{top} + scaled(physical.bottom - physical.top, factor))};
}

void WindowImplSystem::setNormalRect(const WindowRect& rect, uint32_t kind) {
    const double factor = scaleOf(kind);
    setPhysicalNormalRect(
        {scaled(rect.left, factor), scaled(rect.top, factor), scaled(rect.right, factor), scaled(rect.bottom, factor)},
        kind);
}

bool WindowImplSystem::isMaximized() const {
    return m_native != 0 && Platform::windowSystem().isMaximised(m_native);
}

void WindowImplSystem::maximize() {
    if (m_native != 0) {
        Platform::windowSystem().maximise(m_native);
    }
}

WindowRect WindowImplSystem::primaryWorkArea() const {
    const Platform::WindowSystem& system = Platform::windowSystem();
    const auto monitors = system.monitors();
    return fromScreen(monitors.empty() ? system.workArea() : monitors.front().workArea);
}

void WindowImplSystem::getPlacement(WindowPlacementInfo& placement) const {
    if (m_native == 0) {
        return;
    }
    const double toUnaware = unawareFactor();
    if (!isVisible()) {
        placement.state = 0;
    } else if (isMaximized()) {
        placement.state = 3;
    } else if (isMinimized()) {
        placement.state = 2;
    } else {
        placement.state = 1;
    }
    const WindowRect normalClient = getPhysicalNormalRect(kRectClient);
    const WindowRect normal = frameAround(normalClient, frameWidths());
    placement.normalPosition = {scaled(normal.left, toUnaware), scaled(normal.top, toUnaware)};
    placement.normalClientSize = {scaled(normalClient.right - normalClient.left, toUnaware),
                                  scaled(normalClient.bottom - normalClient.top, toUnaware)};
    if (m_minimisedPosition.x >= 0 || m_minimisedPosition.y >= 0) {
        placement.minimisedPosition = m_minimisedPosition;
    }
    placement.layer = m_layer;
    placement.orderInLayer = 0;
    if (m_layer == 0) {
        return;
    }
    // Count the windows of the same layer directly above this one (the list is front to back).
    const auto stacking = Platform::windowSystem().topLevelWindows();
    const auto self = std::find(stacking.begin(), stacking.end(), m_native);
    for (auto above = self; above != stacking.begin();) {
        --above;
        const auto* other = dynamic_cast<const WindowImplSystem*>(WindowImplBase::fromNative(*above));
        if (other == nullptr || other->m_layer != m_layer) {
            break;
        }
        ++placement.orderInLayer;
    }
}

void WindowImplSystem::setPlacement(const WindowPlacementInfo& placement) {
    if (m_native == 0) {
        return;
    }
    const double toPhysicalUnits = 1.0 / unawareFactor();
    const MonitorRect desktop = desktopBounds();
    WindowSize clientSize = placement.normalClientSize;
    if (clientSize.width < 0 || clientSize.height < 0 ||
        int64_t{clientSize.width} > int64_t{desktop.right} - desktop.left ||
        int64_t{clientSize.height} > int64_t{desktop.bottom} - desktop.top) {
        clientSize = {0, 0};
    }
    const Platform::ScreenRect widths = frameWidths();
    WindowRect normal = physicalNormalRect(kRectFrame, widths);
    if (placement.normalPosition.x > -10000 && placement.normalPosition.y > -10000) {
        int32_t x = scaled(placement.normalPosition.x, toPhysicalUnits);
        int32_t y = scaled(placement.normalPosition.y, toPhysicalUnits);
        const int32_t right = clampToInt32(int64_t{x} + normal.right - normal.left);
        if (!monitorAt({x, y}).valid && !monitorAt({right, y}).valid) {
            const MonitorRect work = nearestMonitor({x, y}).workArea;
            x = work.left;
            y = work.top;
        }
        normal = movedTo(normal, x, y);
    }
    if (clientSize.width > 0 || clientSize.height > 0) {
        const WindowRect client = clientWithin(normal, widths);
        const WindowRect resized = frameAround(
            {client.left, client.top, clampToInt32(int64_t{client.left} + scaled(clientSize.width, toPhysicalUnits)),
             clampToInt32(int64_t{client.top} + scaled(clientSize.height, toPhysicalUnits))},
            widths);
        normal = movedTo(resized, normal.left, normal.top);
    }
    if (placement.minimisedPosition.x > -10000 && placement.minimisedPosition.y > -10000) {
        m_minimisedPosition = placement.minimisedPosition;
    }
    setPhysicalNormalRect(clientWithin(normal, widths), kRectClient);
    auto& system = Platform::windowSystem();
    switch (placement.state) {
    case 0:
        system.show(m_native, false);
        break;
    case 1:
        // A minimised window that was maximised comes back maximised first.
        system.restore(m_native);
        if (system.isMaximised(m_native)) {
            system.restore(m_native);
        }
        break;
    case 2:
        system.show(m_native, true);
        system.minimise(m_native);
        break;
    case 3:
        system.show(m_native, true);
        system.maximise(m_native);
        break;
    case 5:
        // Shown as it is.
        system.show(m_native, true);
        break;
    default:
        break;
    }
}

void StandaloneWindowImpl::enterFullScreen() {
    if (m_native == 0 || m_fullScreen) {
        return;
    }
    m_savedClientRect = getRect(kRectClient);
    const MonitorRect bounds = monitorOfForegroundWindow().bounds;
    auto& system = Platform::windowSystem();
    // The menu bar's strip goes while the window covers the monitor.
    m_savedStrip = system.topStrip(m_native);
    if (m_savedStrip != 0) {
        system.setTopStrip(m_native, 0);
    }
    system.setFullScreen(m_native, true, {bounds.left, bounds.top, bounds.right, bounds.bottom});
    system.show(m_native, true);
    system.restore(m_native);
    system.raise(m_native);
    m_fullScreen = true;
}

void StandaloneWindowImpl::exitFullScreen() {
    if (m_native == 0 || !m_fullScreen) {
        return;
    }
    auto& system = Platform::windowSystem();
    system.minimise(m_native);
    system.setFullScreen(m_native, false, {});
    if (m_savedStrip != 0) {
        system.setTopStrip(m_native, m_savedStrip);
        drawMenuBar();
    }
    system.restore(m_native);
    setRect(m_savedClientRect, kRectClient);
    m_fullScreen = false;
}

void StandaloneWindowImpl::setAttachedChild(WindowBase* child) {
    m_attachedChild = child != nullptr ? child->nativeHandle() : 0;
}

bool StandaloneWindowImpl::fitAttachedChild(int32_t width, int32_t height) {
    (void)height; // the child keeps its own height
    auto* child = dynamic_cast<WindowImplSystem*>(WindowImplBase::fromNative(m_attachedChild));
    if (child == nullptr || child->owner() == nullptr || !child->isVisible()) {
        return false;
    }
    // Physical pixels on both sides: the width comes from the window system, the height from the child.
    const WindowSize size = child->getSize(kRectClient | kRectPhysical);
    Platform::windowSystem().setWindowRect(m_attachedChild, {0, 0, width, size.height});
    int32_t state = 0;
    child->dispatchEvent(kSizeChangedEventCode, &state, false);
    return true;
}

} // namespace OV::UIA::DETAIL
