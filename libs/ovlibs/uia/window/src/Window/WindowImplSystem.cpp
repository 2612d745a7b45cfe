/*
 * Binds each native window to an implementation object and turns the window system's inputs into
 * events for the owner and, for some events, the application. Inputs enter through handleInput,
 * which marks the object busy, runs windowProcedure and then deletes the object if its window has
 * ended. Invalid areas gather per window until paintPendingWindows or update paints them. Two
 * static containers hold plain pointers, so a window must leave both before its memory goes.
 * Handlers may destroy the window they are called for, so code after a dispatch checks m_native
 * again or touches nothing that ended with the window.
 */
#include "WindowImplSystem.h"

#include "DropTarget.h"
#include "MenuTracker.h"

#include "OV/GP/CrashHandler.h"
#include "OV/GP/Region.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeepOnScreen.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>
#include <utility>

namespace OV::UIA::DETAIL {

namespace {

// Native window -> implementation, and the windows waiting to paint. UI thread only.
std::map<uint64_t, WindowImplBase*>& windowBindings() {
    // The map does not own the implementations. setNativeHandle and the destructor keep it in step
    // with m_native.
    static std::map<uint64_t, WindowImplBase*> map;
    return map;
}

std::set<WindowImplSystem*>& windowsToPaint() {
    // As a set it holds a window once, however many rectangles are invalidated before the next
    // paint.
    static std::set<WindowImplSystem*> set;
    return set;
}

// The exception the crash filter last saw on this thread: one that passes several nested dispatches meets the
// filter once.
thread_local std::exception_ptr t_reportedException;

// Relative motion of the raw mouse times the system's acceleration at speed 10: 10^1.747 * 0.019.
const double kRawMotionFactor = std::pow(10.0, 1.747) * 0.019;

// Gives the bounding box of both rectangles, so {0,0,10,10} and {50,50,60,60} become {0,0,60,60}.
// An empty operand is ignored; otherwise an all-zero rectangle would stretch every result to the
// origin.
Platform::ScreenRect uniteScreenRects(const Platform::ScreenRect& a, const Platform::ScreenRect& b) {
    if (a.left >= a.right || a.top >= a.bottom) {
        return b;
    }
    if (b.left >= b.right || b.top >= b.bottom) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool isEmptyScreenRect(const Platform::ScreenRect& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

} // namespace

// --- WindowImplBase --------------------------------------------------------------------------------------------

WindowImplBase::WindowImplBase(WindowBase& owner) : m_owner(&owner) {}

WindowImplBase::~WindowImplBase() {
    // The implementation owns the attached menu, so a bar still attached is freed here. After
    // finalMessage m_menu is already 0.
    if (m_menu != 0) {
        destroyMenu(m_menu);
    }
    if (m_native != 0) {
        const uint64_t native = m_native;
        // Unbinding comes before the native call, so that fromNative can no longer return this
        // half-destroyed object while the window goes away.
        windowBindings().erase(native);
        m_native = 0;
        Platform::windowSystem().destroyWindow(native);
    }
}

WindowImplBase* WindowImplBase::fromNative(uint64_t native) {
    const auto found = windowBindings().find(native);
    return found == windowBindings().end() ? nullptr : found->second;
}

void WindowImplBase::setNativeHandle(uint64_t native) {
    // A rebind drops the old key first, since a stale entry would keep pointing here after this
    // object is deleted.
    if (m_native != 0) {
        windowBindings().erase(m_native);
    }
    m_native = native;
    if (native != 0) {
        windowBindings()[native] = this;
    }
}

void WindowImplBase::handleInput(const Platform::WindowInput& input) {
    {
        // The inner scope ends the busy count before deleteIfPending looks at it. With the count
        // still raised, a window destroyed by its own handler would not be deleted here.
        InDispatch busy(*this);
        windowProcedure(input);
    }
    deleteIfPending();
}

void WindowImplBase::windowProcedure(const Platform::WindowInput& input) {
    switch (input.kind) {
    case Platform::WindowInputKind::CloseRequest: {
        // The owner gets a pointer to this flag and can veto the close by clearing it. If no
        // handler touches it, the window is destroyed.
        bool allowed = true;
        dispatchEvent(kCloseRequestEventCode, &allowed, false);
        if (allowed) {
            destroyWindow();
        }
        break;
    }
    case Platform::WindowInputKind::Destroyed:
        // A window that is already unbound has sent its destroyed event, so a late input must not
        // send a second one.
        if (m_native != 0) {
            dispatchEvent(kWindowDestroyedEventCode, nullptr, false);
            finalMessage();
        }
        break;
    default:
        break;
    }
}

void WindowImplBase::finalMessage() {
    // The virtual call lets the derived class release its capture, drop target and paint entry
    // while m_native still holds the old handle.
    setNativeHandle(0);
    // The window's bar goes with it.
    if (m_menu != 0) {
        destroyMenu(std::exchange(m_menu, 0));
    }
    // Ownership moves from the facade to the object itself, so the code still running on it stays
    // valid. If the facade already holds another implementation, that one is left alone.
    if (m_owner != nullptr && m_owner->m_impl.get() == this) {
        m_self = std::move(m_owner->m_impl);
    }
    m_destroyPending = 1;
}

void WindowImplBase::deleteIfPending() {
    // Deletion waits for three things: finalMessage has run, no native window is bound and no
    // dispatch is active. In nested calls the inner ones return here and the outermost one
    // deletes.
    if (m_destroyPending == 0 || m_native != 0 || m_inDispatch > 0) {
        return;
    }
    m_destroyPending = 0;
    // The local pointer keeps the object alive until this function returns. After that `this` is
    // gone, so callers may use only their own locals.
    std::unique_ptr<WindowImpl> self = std::move(m_self);
    // The facade is deleted at the end of this block, before the implementation. It no longer owns
    // the implementation, because finalMessage took it, so nothing is deleted twice.
    if (m_deleteWithWindow != 0 && m_owner != nullptr) {
        // The facade was handed to its window (Window::setOption).
        std::unique_ptr<WindowBase> facade(m_owner);
        m_owner = nullptr;
    }
    // `self` deletes this implementation on leaving.
}

bool WindowImplBase::dispatchEvent(uint32_t code, void* data, bool toApplication) {
    try {
        // The owner is asked first, and an event it handles never reaches the application. The
        // result tells the caller whether to apply its default behaviour.
        if (m_owner != nullptr && m_owner->sendEvent(code, data)) {
            return true;
        }
        if (toApplication) {
            Application* application = getApplication();
            return application != nullptr && application->sendEvent(code, data);
        }
        return false;
    } catch (...) {
        const std::exception_ptr current = std::current_exception();
        // The stored pointer also keeps the reported exception object alive, so a later, different
        // exception cannot compare equal to it by reusing its memory.
        if (current != t_reportedException) {
            t_reportedException = current;
            GP::crashFilter(nullptr);
        }
        throw;
    }
}

bool WindowImplBase::isVisible() const {
    return m_native != 0 && Platform::windowSystem().isVisible(m_native);
}

void WindowImplBase::setTitle(const char* text) {
    m_title = text != nullptr ? text : "";
    applyTitle();
}

void WindowImplBase::applyTitle() {
    if (m_native != 0) {
        // The asterisk goes only into the text handed to the window system. m_title stays without
        // it, so clearing the modified state restores the plain title.
        Platform::windowSystem().setTitle(m_native, m_modified != 0 ? m_title + "*" : m_title);
    }
}

void WindowImplBase::setModified(bool modified) {
    if ((m_modified != 0) == modified) {
        return;
    }
    m_modified = modified ? 1 : 0;
    // A window titled without setTitle has nothing cached here. Its native title is fetched first,
    // as applyTitle would otherwise replace it with a bare asterisk.
    if (m_title.empty() && m_native != 0) {
        m_title = Platform::windowSystem().title(m_native);
    }
    applyTitle();
}

void WindowImplBase::setCursor(int cursor) {
    m_cursor = cursor;
    m_cursorSet = 1;
    setCursorByIndex(cursor);
}

void WindowImplBase::resetCursor() {
    // Only a cursor chosen through setCursor is undone; without one the current cursor stays as it
    // is.
    if (m_cursorSet == 0) {
        return;
    }
    m_cursor = -1;
    m_cursorSet = 0;
    setArrowCursor();
}

void WindowImplBase::show(bool visible) {
    if (m_native != 0) {
        Platform::windowSystem().show(m_native, visible);
    }
}

void WindowImplBase::bringToFront() {
    if (m_native == 0) {
        return;
    }
    {
        // The raised handler may destroy the window. The busy count keeps the object alive until
        // the scope ends, and when this runs inside handleInput the deletion is left to that outer
        // call.
        InDispatch busy(*this);
        Platform::windowSystem().raise(m_native);
        dispatchEvent(kBroughtToTopEventCode, nullptr, false);
    }
    deleteIfPending();
}

void WindowImplBase::raiseWithoutActivation() {
    if (m_native != 0) {
        Platform::windowSystem().raiseWithoutActivation(m_native);
    }
}

void WindowImplBase::destroyWindow() {
    if (m_native == 0) {
        return;
    }
    {
        InDispatch busy(*this);
        Platform::windowSystem().destroyWindow(m_native);
        // m_native still holds the old handle during this event, so the owner can tell which
        // window ended. finalMessage clears it only afterwards.
        dispatchEvent(kWindowDestroyedEventCode, nullptr, false);
        finalMessage();
    }
    deleteIfPending();
}

uint32_t WindowImplBase::getDpi() const {
    return Platform::windowSystem().dpi(m_native);
}

float WindowImplBase::getDpiScale() const {
    // 96 DPI counts as scale 1, so 144 DPI gives 1.5. A window that is not DPI-aware stays at 1
    // whatever its monitor reports.
    return m_dpiAware != 0 ? float(getDpi()) * (1.0f / 96.0f) : 1.0f;
}

float WindowImplBase::getScaleFactor() const {
    // The factor is rounded up to a whole number: a DPI scale of 1.25 or 1.5 gives 2. Coordinates
    // are converted with getDpiScale instead, which keeps the fraction.
    return m_scaleByDpi != 0 ? std::ceil(getDpiScale()) : 1.0f;
}

void WindowImplBase::setFocus() {
    if (m_native != 0) {
        Platform::windowSystem().setFocus(m_native);
    }
}

bool WindowImplBase::focusTopLevel() {
    uint64_t top = m_native;
    Platform::WindowSystem& system = Platform::windowSystem();
    // Climbs from parent to parent until a window without one is found, so a child window passes
    // the focus to its outermost ancestor.
    while (top != 0 && system.parentOf(top) != 0) {
        top = system.parentOf(top);
    }
    if (top != 0) {
        system.setFocus(top);
    }
    return true;
}

// --- WindowImplSystem ------------------------------------------------------------------------------------------

WindowImplSystem::~WindowImplSystem() {
    // Both the tracker and the paint set may still refer to this window, and the next
    // paintPendingWindows would call into freed memory if the entry stayed.
    MenuTracker::instance().forget(*this);
    windowsToPaint().erase(this);
}

void WindowImplSystem::setNativeHandle(uint64_t native) {
    // paint holds a plain pointer to this context and calls endPaint through it on leaving. Moving
    // it to m_retiredContext keeps that pointer valid until the implementation is deleted or
    // another context is retired.
    if (m_deviceContext && m_deviceContext->painting()) {
        // A handler destroyed the window while it painted: the paint still ends on this context.
        m_retiredContext = std::move(m_deviceContext);
    }
    m_deviceContext.reset();
    if (native == 0) {
        // This cleanup runs before the base class call because it needs the old handle: the drop
        // target is revoked by it, and releaseCapture compares it with the current pointer grab.
        MenuTracker::instance().forget(*this);
        revokeDropTarget(m_native);
        windowsToPaint().erase(this);
        m_invalid = {};
        if (m_captured != 0 || m_rawMotion != 0) {
            releaseRawMouse();
            releaseCapture();
        }
    } else {
        m_deviceContext = std::make_unique<DeviceContextImpl>(native);
    }
    WindowImplBase::setNativeHandle(native);
}

int32_t WindowImplSystem::toLogical(int32_t value) const {
    // Rounds to the nearest integer, halves away from zero. At scale 1.5, physical 100 becomes
    // logical 67, which toPhysical turns into 101, so a physical value may not survive the round
    // trip.
    return int32_t(std::lround(double(value) / double(getDpiScale())));
}

int32_t WindowImplSystem::toPhysical(int32_t value) const {
    return int32_t(std::lround(double(value) * double(getDpiScale())));
}

bool WindowImplSystem::present(const Picture& picture) {
    if (picture.pixels() == nullptr || m_native == 0) {
        // Having no picture or no window counts as success, with nothing shown.
        return true;
    }
    // The window system premultiplies on its way to the window.
    Platform::windowSystem().showStraightPicture(
        m_native, {picture.pixels(), picture.width(), picture.height(), picture.width()});
    return true;
}

void WindowImplSystem::show(bool visible) {
    if (visible) {
        // The limits are set before the window appears, so they already hold when it is first
        // shown.
        querySizeLimits();
    }
    WindowImplBase::show(visible);
}

void WindowImplSystem::invalidatePhysical(const Platform::ScreenRect& rect) {
    if (m_native == 0 || isEmptyScreenRect(rect)) {
        return;
    }
    // One bounding rectangle is kept for the window, not a list, so distant changes also repaint
    // the space between them.
    m_invalid = uniteScreenRects(m_invalid, rect);
    windowsToPaint().insert(this);
}

void WindowImplSystem::invalidate() {
    if (m_native == 0) {
        return;
    }
    // The window's size is moved to the origin, because invalid areas are in physical client
    // coordinates and not in screen coordinates.
    const auto rect = Platform::windowSystem().windowRect(m_native);
    if (rect) {
        invalidatePhysical({0, 0, rect->right - rect->left, rect->bottom - rect->top});
    }
}

void WindowImplSystem::invalidateRect(const WindowRect& rect) {
    invalidatePhysical({toPhysical(rect.left), toPhysical(rect.top), toPhysical(rect.right), toPhysical(rect.bottom)});
}

void WindowImplSystem::update() {
    paint();
}

void WindowImplSystem::paint() {
    if (m_native == 0 || isEmptyScreenRect(m_invalid)) {
        return;
    }
    const Platform::ScreenRect area = m_invalid;
    // The area is taken and cleared before any handler runs. What a handler invalidates while
    // painting then starts a new area and queues the window again, where clearing afterwards would
    // lose it.
    m_invalid = {};
    // update can paint a window that is still queued, so the entry is removed here as well as in
    // paintPendingWindows.
    windowsToPaint().erase(this);
    if (m_hasBackground) {
        Platform::windowSystem().fillRect(m_native, area, m_background);
    }
    {
        InDispatch busy(*this);
        // The pointer is kept in a local because m_deviceContext becomes null if a handler
        // destroys the window during the event.
        DeviceContextImpl* context = m_deviceContext.get();
        context->beginPaint({area.left, area.top, area.right, area.bottom}, getScaleFactor(), getDpiScale());
        // The destructor ends the paint also when a handler throws. It runs before the busy count
        // drops, and so before deleteIfPending can free the context.
        struct EndPaint {
            DeviceContextImpl* context;
            ~EndPaint() { context->endPaint(); }
        } endPaint{context};
        PaintEventData data{context};
        dispatchEvent(kPaintEventCode, &data, false);
    }
    deleteIfPending();
}

bool WindowImplBase::paintsPending() {
    return !windowsToPaint().empty();
}

void WindowImplBase::paintPendingWindows() {
    auto& pending = windowsToPaint();
    // The first entry is fetched afresh each time, since a paint handler may add, remove or delete
    // windows and invalidate a stored iterator. A window invalidated while it paints is painted
    // again before this returns.
    while (!pending.empty()) {
        WindowImplSystem* window = *pending.begin();
        pending.erase(pending.begin());
        window->paint();
    }
}

void WindowImplSystem::setParent(WindowBase* parent) {
    if (m_native == 0) {
        return;
    }
    m_foreignParent = 1;
    Platform::windowSystem().setParent(m_native, parent != nullptr ? parent->nativeHandle() : 0);
}

bool WindowImplSystem::setParentNative(uint64_t parent) {
    // The foreign-parent flag changes only once the window system has accepted the new parent.
    if (m_native == 0 || !Platform::windowSystem().setParent(m_native, parent)) {
        return false;
    }
    m_foreignParent = parent != 0 ? 1 : 0;
    return true;
}

void WindowImplSystem::clientToScreen(WindowPoint& point) const {
    const auto origin = m_native != 0 ? Platform::windowSystem().clientOrigin(m_native) : std::nullopt;
    if (!origin) {
        return;
    }
    // The origin is physical, so the sum is made in physical pixels and converted once. At scale
    // 1.5 with origin 100, logical 10 becomes 15, then 115, then 77. Without a window the point
    // stays unchanged.
    point.x = toLogical(toPhysical(point.x) + origin->x);
    point.y = toLogical(toPhysical(point.y) + origin->y);
}

void WindowImplSystem::clientToScreenRect(WindowRect& rect) const {
    WindowPoint topLeft{rect.left, rect.top};
    WindowPoint bottomRight{rect.right, rect.bottom};
    clientToScreen(topLeft);
    clientToScreen(bottomRight);
    rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

WindowPoint WindowImplSystem::screenToClient(WindowPoint point) const {
    const auto origin = m_native != 0 ? Platform::windowSystem().clientOrigin(m_native) : std::nullopt;
    if (!origin) {
        return point;
    }
    return {toLogical(toPhysical(point.x) - origin->x), toLogical(toPhysical(point.y) - origin->y)};
}

void WindowImplSystem::captureRawMouse() {
    if (m_native == 0) {
        return;
    }
    // The flag records whether raw motion really started. The pointer is captured either way, so
    // ordinary captured moves still arrive if it did not.
    m_rawMotion = Platform::windowSystem().startRawMotion(m_native) ? 1 : 0;
    takeCapture();
}

void WindowImplSystem::releaseRawMouse() {
    // Raw motion is stopped only if this window started it; the capture is given up in both cases.
    if (m_rawMotion != 0) {
        Platform::windowSystem().stopRawMotion();
        m_rawMotion = 0;
    }
    releaseCapture();
}

bool WindowImplSystem::isMinimized() const {
    return m_native != 0 && Platform::windowSystem().isMinimised(m_native);
}

void WindowImplSystem::restore() {
    if (m_native != 0) {
        Platform::windowSystem().restore(m_native);
    }
}

void WindowImplSystem::minimize() {
    if (m_native != 0) {
        Platform::windowSystem().minimise(m_native);
    }
}

void WindowImplSystem::takeCapture() {
    // A grab this window already holds is not requested again.
    if (Platform::windowSystem().pointerGrab() != m_native) {
        Platform::windowSystem().grabPointer(m_native);
    }
    m_captured = 1;
}

void WindowImplSystem::releaseCapture() {
    // The flag is cleared before the ungrab, so a GrabLost input that follows finds no capture and
    // sends no capture-lost event. A grab held by another window is left untouched.
    m_captured = 0;
    if (m_native != 0 && Platform::windowSystem().pointerGrab() == m_native) {
        Platform::windowSystem().ungrabPointer();
    }
}

void WindowImplSystem::querySizeLimits() {
    if (m_native == 0) {
        return;
    }
    SizeLimitsQuery query;
    // A fixed size wins over the owner's answer: minimum and maximum become equal and the owner is
    // not asked. The initial -1 by -1 turns this off.
    if (m_fixedTrackingSize.width > 0 && m_fixedTrackingSize.height > 0) {
        const int32_t width = toPhysical(m_fixedTrackingSize.width);
        const int32_t height = toPhysical(m_fixedTrackingSize.height);
        Platform::windowSystem().setSizeLimits(m_native, width, height, width, height);
        return;
    }
    // If the owner does not answer, the limits already set in the window system stay in force.
    if (!dispatchEvent(kSizeLimitsEventCode, &query, false)) {
        return;
    }
    constexpr int32_t kLargestTrackingSize = 16000;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    const auto physical = [this](int32_t value) { return scalesSizeLimits() ? toPhysical(value) : value; };
    // Each pair counts only when its flag is set; otherwise it is passed as 0. At scale 1.5 a
    // maximum width of 12000 becomes 18000 and is cut to 16000, while a negative minimum is raised
    // to 0.
    if ((query.flags & kSizeLimitMaximum) != 0) {
        maxWidth = std::min(physical(query.maxWidth), kLargestTrackingSize);
        maxHeight = std::min(physical(query.maxHeight), kLargestTrackingSize);
    }
    if ((query.flags & kSizeLimitMinimum) != 0) {
        minWidth = std::max(physical(query.minWidth), 0);
        minHeight = std::max(physical(query.minHeight), 0);
    }
    Platform::windowSystem().setSizeLimits(m_native, minWidth, minHeight, maxWidth, maxHeight);
}

void WindowImplSystem::windowProcedure(const Platform::WindowInput& input) {
    using Kind = Platform::WindowInputKind;
    // The bar's strip lies above the client area, at negative y: with a strip of 20 pixels it
    // covers -20 to -1.
    if ((input.kind == Kind::Button || input.kind == Kind::Motion) && m_menu != 0 && m_captured == 0 &&
        input.position.y < 0 && input.position.y >= -Platform::windowSystem().topStrip(m_native)) {
        // The pointer is over the menu bar: a press opens a drop-down; the client hears nothing of it. A drag the
        // client holds goes on to the client wherever the pointer is.
        if (input.kind == Kind::Button && input.click != Platform::ClickKind::Release &&
            input.button == Platform::PointerButton::Left) {
            MenuTracker::instance().openFromBar(*this, input.position.x);
        }
        return;
    }
    switch (input.kind) {
    case Kind::Motion:
        onMotion(input);
        break;
    case Kind::Button:
        onButton(input);
        break;
    case Kind::Wheel: {
        // The last value selects the wheel's direction: 0 while Shift is held, 1 otherwise.
        MouseWheelEventData data{input.position.x, input.position.y, currentModifiers(), input.delta,
                                 (currentModifiers() & kModifierShift) != 0 ? 0 : 1};
        dispatchEvent(kWheelEventCode, &data, true);
        break;
    }
    case Kind::Leave: {
        // The next motion finds the flag clear and sends a new enter event before its move.
        m_pointerInside = 0;
        MouseEventData data{0, 0, currentModifiers(), 0, 0};
        dispatchEvent(kPointerLeaveEventCode, &data, true);
        break;
    }
    case Kind::RawMotion:
        // Raw input counts only between captureRawMouse and releaseRawMouse. The factor is about
        // 1.06, so a movement of 10 is reported as roughly 10.6, together with the last known
        // pointer position.
        if (m_rawMotion != 0) {
            RawMouseEventData data{m_lastPointer.x, m_lastPointer.y, currentModifiers(), input.dx * kRawMotionFactor,
                                   input.dy * kRawMotionFactor};
            dispatchEvent(kRawMouseEventCode, &data, true);
        }
        break;
    case Kind::GrabLost:
        if (m_captured != 0) {
            m_captured = 0;
            dispatchEvent(kCaptureLostEventCode, nullptr, false);
        }
        break;
    case Kind::FocusGained:
        // A top-level window takes the keyboard focus with the activation.
        dispatchEvent(kActivatedEventCode, nullptr, false);
        // The activation handler may have destroyed the window. The object is still alive because
        // handleInput keeps it busy, but the focus event is then skipped.
        if (m_native != 0) {
            dispatchEvent(kKeyboardFocusGainedEventCode, nullptr, false);
        }
        break;
    case Kind::FocusLost:
        dispatchEvent(kDeactivatedEventCode, nullptr, false);
        if (m_native != 0) {
            dispatchEvent(kKeyboardFocusLostEventCode, nullptr, false);
        }
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        onKey(input);
        break;
    case Kind::Exposed: {
        Platform::ScreenRect area = input.area;
        // A negative top means the strip was exposed too. The bar is drawn at once and the area
        // cut to the client: {0,-20,800,0} becomes empty, and invalidatePhysical ignores it.
        if (area.top < 0) {
            drawMenuBar();
            area.top = 0;
        }
        invalidatePhysical(area);
        break;
    }
    case Kind::Resized: {
        // The bar is laid out over the window's width, so it is drawn anew for each size.
        drawMenuBar();
        int32_t state = int32_t(input.sizeState);
        // The attached child is fitted only when the owner left the event unhandled. Minimising is
        // excluded so that the child keeps its size.
        if (!dispatchEvent(kSizeChangedEventCode, &state, false) &&
            input.sizeState != Platform::WindowSizeState::Minimised) {
            fitAttachedChild(input.area.right - input.area.left, input.area.bottom - input.area.top);
        }
        break;
    }
    case Kind::BroughtToTop:
        dispatchEvent(kBroughtToTopEventCode, nullptr, false);
        break;
    case Kind::DragEnter:
    case Kind::DragOver:
    case Kind::DragLeave:
    case Kind::Drop:
        handleDropTargetInput(*this, input);
        break;
    case Kind::DpiChanged:
        // The strip's height comes from a painter chosen by scale, so it is set again here before
        // the bar is drawn into it.
        if (m_menu != 0 && isDpiAware()) {
            // The bar follows the window's DPI.
            MenuTracker::instance().forget(*this);
            Platform::windowSystem().setTopStrip(m_native, menuPainter().barHeight());
            drawMenuBar();
        }
        if (isDpiAware()) {
            float factor = getScaleFactor();
            dispatchEvent(kScaleFactorChangedEventCode, &factor, false);
            invalidate();
        }
        break;
    default:
        WindowImplBase::windowProcedure(input);
        break;
    }
}

void WindowImplSystem::onMotion(const Platform::WindowInput& input) {
    Platform::WindowSystem& system = Platform::windowSystem();
    // The real position is stored without the wrap offset, which is added only to what the move
    // events report.
    m_lastPointer = {toLogical(input.position.x), toLogical(input.position.y)};
    MouseEventData data{m_lastPointer.x + m_wrapOffset.x, m_lastPointer.y + m_wrapOffset.y, currentModifiers(), 0, 0};
    if (m_captured != 0 && system.cursor() == Platform::CursorShape::Hidden) {
        // A drag with a hidden cursor goes on past the screen's edge: the cursor jumps back to the middle of the
        // primary monitor and the jump is added to what the events report.
        const Platform::ScreenRect screen = system.screenArea();
        const int32_t x = input.root.x - screen.left;
        const int32_t y = input.root.y - screen.top;
        const int32_t width = screen.right - screen.left;
        const int32_t height = screen.bottom - screen.top;
        // Takes effect within two pixels of the left or top edge and at the last pixel of the
        // right or bottom one. On a screen 1920 wide, x values of 0, 1 and 1919 trigger the jump.
        if (x < 2 || y < 2 || x >= width - 1 || y >= height - 1) {
            const auto monitors = system.monitors();
            const Platform::ScreenRect primary = monitors.empty() ? screen : monitors.front().bounds;
            const Platform::ScreenPoint centre{primary.left + (primary.right - primary.left) / 2,
                                               primary.top + (primary.bottom - primary.top) / 2};
            system.setPointerPosition(centre);
            // The offset grows by the distance jumped, so reported positions run on smoothly. At
            // scale 1, a jump from x 1919 to a centre of 960 adds 959, and 960 plus 959 is 1919
            // again. This event keeps its position from before the jump.
            m_wrapOffset.x += toLogical(input.root.x - centre.x);
            m_wrapOffset.y += toLogical(input.root.y - centre.y);
        }
    }
    if (m_pointerInside == 0) {
        m_pointerInside = 1;
        // The enter handler gets its own copy, so nothing it writes there reaches the move event
        // that follows.
        MouseEventData enter = data;
        dispatchEvent(kPointerEnterEventCode, &enter, true);
    }
    dispatchEvent(m_captured != 0 ? kPointerCapturedMoveEventCode : kPointerMoveEventCode, &data, true);
}

void WindowImplSystem::onButton(const Platform::WindowInput& input) {
    const int32_t button = int32_t(input.button);
    const int32_t kind = int32_t(input.click);
    if (button == kMouseButtonRight && kind == kMousePress && m_raiseOnRightClick != 0) {
        bringToFront();
    }
    // A release gives up the capture before the event goes out, so its handler already sees an
    // uncaptured window. Any other click takes the capture and starts with no wrap offset left
    // from an earlier drag.
    if (kind == kMouseRelease) {
        if (m_captured != 0) {
            releaseCapture();
            m_wrapOffset = {};
        }
    } else {
        m_wrapOffset = {};
        takeCapture();
    }
    MouseEventData data{toLogical(input.position.x), toLogical(input.position.y), currentModifiers(), button, kind};
    dispatchEvent(kPointerButtonEventCode, &data, true);
}

bool WindowImplBase::initMenuPopup(MenuHandle menu) {
    // Stays true if the loop asks about no item, for example in an empty menu. As a local it can
    // still be returned after deleteIfPending has freed this object.
    bool handled = true;
    {
        InDispatch busy(*this);
        HMenu wrapper;
        wrapper.handle = menu;
        MenuItemQuery opening{-1, &wrapper};
        if (dispatchEvent(kMenuOpeningEventCode, &opening, true)) {
            handled = true;
        } else {
            const int count = menuItemCount(menu);
            for (int i = 0; i < count; ++i) {
                MenuItemInfo item;
                // Positions that cannot be read are skipped, as are submenus, which send no
                // command of their own.
                if (!readMenuItem(menu, i, item) || item.kind == MenuItemInfo::Submenu) {
                    continue;
                }
                MenuItemQuery query{item.id, &wrapper};
                // Each answer overwrites the one before, so only the last item asked decides the
                // result.
                handled = dispatchEvent(kMenuItemQueryEventCode, &query, true);
                if (!handled && item.id == kZoomWindowCommandId) {
                    wrapper.enableItem(item.id, isNormal());
                    handled = true;
                }
            }
        }
    }
    deleteIfPending();
    return handled;
}

bool WindowImplBase::menuCommand(int32_t id) {
    bool handled = false;
    {
        InDispatch busy(*this);
        CommandEventData command{uint32_t(id)};
        handled = dispatchEvent(kCommandEventCode, &command, true);
    }
    deleteIfPending();
    return handled;
}

bool WindowImplBase::chooseMenuItem(MenuHandle menu, int position) {
    MenuItemInfo item;
    if (!readMenuItem(menu, position, item) || item.kind != MenuItemInfo::Text || (item.flags & kMenuItemGreyed) != 0) {
        return false;
    }
    // The result says that an item was chosen, not that anyone handled its command.
    menuCommand(item.id);
    return true;
}

void WindowImplSystem::setMenuBar(const HMenuBar& menuBar) {
    Platform::WindowSystem& system = Platform::windowSystem();
    if (m_native == 0 || system.parentOf(m_native) != 0) {
        return; // a child window has no bar
    }
    // The client size is measured before the strip changes, as the value to return to when a first
    // bar takes room from the client area.
    const WindowSize client = getSize(kRectClient | kRectPhysical);
    const MenuHandle old = m_menu;
    MenuTracker::instance().forget(*this);
    // A negative item count marks a handle that is no usable menu, which is treated like 0 and
    // removes the bar. A handle accepted here belongs to the implementation from now on.
    m_menu = menuItemCount(menuBar.handle) >= 0 ? menuBar.handle : 0;
    system.setTopStrip(m_native, m_menu != 0 ? menuPainter().barHeight() : 0);
    drawMenuBar();
    // The old menu is destroyed only after the new bar has replaced it, and not at all when the
    // same handle is attached again.
    if (old != 0 && old != m_menu) {
        destroyMenu(old);
    } else if (old == 0 && getSize(kRectClient | kRectPhysical) != client) {
        // The first bar takes its room from the window, never from the client area.
        setSize(client, kRectClient | kRectPhysical);
    }
}

void WindowImplSystem::setMenuColours(const MenuColours& colours) {
    if (colours == m_menuColours) {
        return;
    }
    m_menuColours = colours;
    drawMenuBar();
}

MenuPainter& WindowImplSystem::menuPainter() const {
    return MenuPainter::forScale(getDpiScale());
}

MenuLayout WindowImplSystem::menuBarLayout() const {
    const auto rect = m_native != 0 ? Platform::windowSystem().windowRect(m_native) : std::nullopt;
    // Without a window rectangle the bar is laid out over a width of 0.
    return menuPainter().layoutBar(m_menu, rect ? rect->right - rect->left : 0);
}

void WindowImplSystem::drawMenuBar() {
    if (m_native == 0 || m_menu == 0) {
        return;
    }
    Picture picture;
    // The bar is drawn straight into its strip and not through the invalid area, which covers only
    // the client. The tracker supplies the item whose drop-down is open.
    menuPainter().drawBar(picture, menuBarLayout(), MenuTracker::instance().openBarItem(*this), m_menuColours);
    if (picture.pixels() != nullptr) {
        Platform::windowSystem().putStripPixels(m_native,
                                                {picture.pixels(), picture.width(), picture.height(), picture.width()});
    }
}

} // namespace OV::UIA::DETAIL
