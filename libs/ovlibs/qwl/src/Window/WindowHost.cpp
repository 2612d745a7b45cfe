// The window host: the windowing pane's services over the platform window, and the host's handling of the window's
// events and ticks.

#include "OV/QWL/Window.h"

#include "OV/GP/StringUtils.h"
#include "OV/QWL/Widget.h"
#include "OV/UIA/ClipBoardFormat.h"
#include "OV/UIA/DeviceContext.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/FileDialog.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/WindowEvents.h"

#include <cmath>

namespace OV::QWL {

namespace {

// Joins a widget pane to a platform window. The pane's services act through hostWindow, and most
// do nothing while it is null. WindowHost takes the window's events, handles size, scale, paint
// and ticks itself and hands the rest to the pane. Updating the pane collects damage in m_dirty,
// and painting draws into the canvas, after which the region is cleared. A layered window is given
// the picture straight after painting, another one when its paint event comes.
constexpr std::int32_t kHostTickPriority = -10;
constexpr std::int32_t kEveryPeriod = 0;

// Rounds to the nearest unit instead of cutting off: 151 at a scale of 1.5 is 100.67 and gives
// 101.
std::int32_t toLogical(std::int32_t physical, float dpiScale) {
    return std::int32_t(std::lround(double(physical) / double(dpiScale)));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Windowing pane

void WindowingPane::setCursor(std::int32_t platformCursor) {
    if (UIA::Window* window = hostWindow())
        window->setCursor(platformCursor);
}

void WindowingPane::setCursorShape(std::int32_t index) {
    // The platform window's cursors are the entries of the standard table.
    setCursor(index);
}

void WindowingPane::setCursorPos(const Point& screenPoint) {
    // The point is in logical units, as mapToScreen gives it; the platform moves the pointer in physical pixels.
    UIA::Window* window = hostWindow();
    // Without a window the scale counts as 1 and the pointer is still moved. At 1.25, the point
    // (100, 33) becomes (125, 41).
    const float dpiScale = window != nullptr && window->impl() != nullptr ? window->impl()->getDpiScale() : 1.0f;
    UIA::setCursorPosition(std::int32_t(std::lround(double(screenPoint.x) * double(dpiScale))),
                           std::int32_t(std::lround(double(screenPoint.y) * double(dpiScale))));
}

void WindowingPane::resetCursor() {
    if (UIA::Window* window = hostWindow())
        window->resetCursor();
}

// Without a window there is no screen position to convert to, and the point is returned in window
// coordinates.
Point WindowingPane::mapToScreen(const Point& point) const {
    const Point inWindow = mapToWindow(point);
    UIA::Window* window = hostWindow();
    if (window == nullptr)
        return inWindow;
    UIA::WindowPoint converted{inWindow.x, inWindow.y};
    window->clientToScreen(converted);
    return {converted.x, converted.y};
}

void WindowingPane::capturePointer() {
    if (UIA::Window* window = hostWindow())
        window->captureRawMouse();
}

void WindowingPane::releasePointer() {
    if (UIA::Window* window = hostWindow())
        window->releaseRawMouse();
}

std::string WindowingPane::getClipboardText() const {
    UIA::TextClipBoardFormat format;
    return UIA::readClipboard(format) ? format.text() : std::string();
}

void WindowingPane::setClipboardText(const std::string& text) {
    UIA::TextClipBoardFormat format;
    format.setText(text);
    UIA::copyToClipboard(format);
}

void WindowingPane::setWindowUserValue(std::intptr_t value) {
    if (UIA::Window* window = hostWindow())
        window->setWindowUserValue(value);
}

void WindowingPane::clearWindowUserValue() {
    if (UIA::Window* window = hostWindow())
        window->clearWindowUserValue();
}

void WindowingPane::openFileDialog(bool save, const std::string& title, const std::string& initialPath,
                                   FileDialogCallback callback) {
    // Released when this returns, whatever the answer.
    const FileDialogCallback taken = std::move(callback);
    UIA::FileDialogOptions options;
    options.setTitle(title.c_str());
    options.setInitialPath(initialPath);
    const std::uint32_t mode = save ? UIA::kFileDialogSave : UIA::kFileDialogOpen;
    // The callback runs only when the dialog reports success, so a caller must not count on an
    // answer to each request. The path reaches it as UTF-8.
    if (UIA::showFileDialog(options, mode, getWindow()) && taken)
        taken(GP::wideToUtf8(options.path));
}

bool WindowingPane::onEvent(unsigned code, void* data) {
    if (code == UIA::kDragRequestEventCode) {
        if (data == nullptr)
            return false;
        auto& request = *static_cast<UIA::DragDropRequestEventData*>(data);
        const Point point{request.x, request.y};
        setLastPointer(point);
        const HitResult hit = hitTestDrag(code, data, point);
        if (hit.intercepted)
            return true;
        // Offers the request to the hit widget, then to its ancestors until one accepts. The
        // shared pointer keeps the current widget alive through its own handler, even if that
        // takes it out of the tree. A widget that no shared pointer owns ends the walk.
        for (std::shared_ptr<Widget> widget = hit.widget != nullptr ? hit.widget->weak_from_this().lock() : nullptr;
             widget; widget = widget->getParent() != nullptr ? widget->getParent()->weak_from_this().lock() : nullptr) {
            const Point& origin = widget->getAbsolutePosition();
            // Each widget sees its own coordinates: point (120, 80) with origin (100, 50) gives
            // (20, 30). Subtracting from the saved point keeps the origins of several levels from
            // adding up.
            request.x = point.x - origin.x;
            request.y = point.y - origin.y;
            const bool accepted = widget->onEvent(code, data);
            // Put back before the result is looked at, so the sender finds the position unchanged
            // whether or not the drag was accepted.
            request.x = point.x;
            request.y = point.y;
            if (accepted)
                return true;
        }
        return false;
    }
    // The codes after the drag request up to 1399 stop here and do not reach Pane::onEvent.
    if (code > UIA::kDragRequestEventCode && code <= 1399)
        return false;
    if (code == UIA::kCaptureLostEventCode) {
        // The release that belongs to a press may not arrive once the capture is lost, so neither
        // widget may stay marked.
        setHoverWidget(nullptr);
        setPressedWidget(nullptr);
        return true;
    }
    if (code == UIA::kKeyboardFocusLostEventCode) {
        forgetFocusQuietly();
        return true;
    }
    return Pane::onEvent(code, data);
}

void WindowingPane::focusChanged() {
    if (UIA::Window* window = hostWindow())
        window->setFocus();
}

void WindowingPane::dropFocus() {
    // Forgotten before the window gives up the keyboard, so a focus-lost event raised by that
    // finds nothing left to drop.
    forgetFocusQuietly();
    if (UIA::Window* window = hostWindow())
        window->focusTopLevel();
}

// ---------------------------------------------------------------------------------------------------------------
// Window host

WindowHost::WindowHost(UIA::Window& window, WindowingPane& pane)
    : m_window(window), m_pane(pane), m_canvas(std::make_unique<BackgroundDrawingCanvas>()) {}

WindowHost::~WindowHost() {
    // The manager was given this host as the target, so the registration must end before the host
    // does.
    endTickRegistration();
    m_canvas.reset();
    m_window.clearWindowUserValue();
}

// Reached from the destroyed event and from the destructor; the null registration makes the second
// call do nothing. If the timer manager has already gone, only the pointer is dropped.
void WindowHost::endTickRegistration() {
    if (m_tickRegistration == nullptr)
        return;
    if (UIA::EventTimerManager* manager = UIA::EventTimerManager::instance())
        manager->removeTarget(&m_window, m_tickRegistration);
    m_tickRegistration = nullptr;
}

// Damage still waiting to be painted keeps the tick going even when the pane itself has no need of
// it.
bool WindowHost::needsTick() const {
    return m_pane.needsTick() || !m_dirty.isEmpty();
}

void WindowHost::sizeToWindow() {
    const UIA::WindowSize size = m_window.size(UIA::kRectClient);
    m_pane.setSize(size.width, size.height);
    // The canvas follows the size the pane reports back, which need not be the one it was given.
    const Size paneSize = m_pane.getSize();
    m_canvas->resize({paneSize.width, paneSize.height});
    updateAndRepaint();
}

bool WindowHost::handleEvent(std::uint32_t code, void* data, bool platformResult) {
    switch (code) {
    case UIA::kWindowCreatedEventCode:
        // The scale is set before sizeToWindow below, so that the first painting already uses it.
        m_canvas->setScale(m_window.impl() != nullptr ? m_window.scaleFactor() : 1.0f);
        m_window.invalidate();
        // A repeated created event keeps the registration it has instead of adding a second one.
        if (m_tickRegistration == nullptr) {
            if (UIA::EventTimerManager* manager = UIA::EventTimerManager::instance())
                m_tickRegistration = manager->addTarget(&m_window, kEveryPeriod, kHostTickPriority, this);
        }
        sizeToWindow();
        return true;
    case UIA::kSizeChangedEventCode:
        sizeToWindow();
        return true;
    case UIA::kBeforeShowEventCode:
        updateAndRepaint();
        return true;
    case UIA::kScaleFactorChangedEventCode:
        // Without data the canvas keeps its old scale, but the content is still updated and
        // repainted.
        if (data != nullptr)
            m_canvas->setScale(*static_cast<const float*>(data));
        updateAndRepaint();
        return platformResult;
    case UIA::kPaintEventCode:
        // A layered window gets its picture through present, so only other windows are served
        // here; the event counts as handled either way.
        if (!m_window.isLayered() && data != nullptr) {
            if (UIA::DeviceContextImpl* context = static_cast<UIA::PaintEventData*>(data)->deviceContext)
                context->present(m_canvas->getPicture());
        }
        return true;
    case UIA::kTickEventCode:
        // Timers run before the update, so what their handlers change is painted in this tick and
        // not in the next.
        m_pane.fireTimers();
        m_pane.update(m_dirty);
        if (!m_dirty.isEmpty()) {
            // The window must be told of the region before repaintDirty, which clears it.
            m_window.invalidateRegion(m_dirty);
            repaintDirty(false);
        }
        return true;
    case UIA::kSizeLimitsEventCode:
    case UIA::kZoomSizeQueryEventCode:
        return platformResult;
    case UIA::kWheelEventCode: {
        if (data == nullptr)
            break;
        // The platform reports the wheel in physical pixels; the pane works in logical ones.
        UIA::MouseWheelEventData logical = *static_cast<const UIA::MouseWheelEventData*>(data);
        const float dpiScale = m_window.impl() != nullptr ? m_window.impl()->getDpiScale() : 1.0f;
        logical.x = toLogical(logical.x, dpiScale);
        logical.y = toLogical(logical.y, dpiScale);
        // The pane gets the converted copy, and the sender's data keeps its physical position. At
        // a scale of 1.5, x 300 arrives as 200.
        return m_pane.WindowingPane::onEvent(code, &logical) || platformResult;
    }
    case UIA::kWindowDestroyedEventCode:
        // The event still goes on to the pane after this, and a window created later can register
        // again.
        endTickRegistration();
        break;
    default:
        break;
    }
    // The qualified name calls WindowingPane's own version without virtual dispatch, so an
    // override in a derived class is not entered from here.
    return m_pane.WindowingPane::onEvent(code, data) || platformResult;
}

void WindowHost::present(bool force) {
    // force stands in for visibility alone; a window that is not layered is never presented from
    // here.
    if (m_window.isLayered() && (force || m_window.isVisible()))
        m_window.presentPicture(m_canvas->getPicture());
}

void WindowHost::repaintDirty(bool force) {
    const Size size = m_pane.getSize();
    if (size.width > 0 && size.height > 0) {
        m_pane.paint(*m_canvas, m_dirty, kPaintAllLayers);
        m_dirty.clear();
        present(force);
    }
    // Also reached with a pane of no area, where nothing is painted; a region left behind would
    // keep needsTick true.
    m_dirty.clear();
}

void WindowHost::updateAndRepaint() {
    m_pane.update(m_dirty);
    if (!m_dirty.isEmpty())
        m_window.invalidateRegion(m_dirty);
    m_dirty.clear();
    const Size size = m_pane.getSize();
    // Paints whenever the pane has an area, even if the update found no damage, because the canvas
    // may have a new size or scale. The tick, by contrast, paints only when the region is not
    // empty.
    if (size.width > 0 && size.height > 0) {
        m_pane.paint(*m_canvas, m_dirty, kPaintAllLayers);
        m_dirty.clear();
        present(false);
    }
}

} // namespace OV::QWL
