#include "OV/UIA/WindowBase.h"

#include "WindowImplSystem.h"

#include "OV/GP/Region.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"
#include "OV/UIA/PictureScale.h"
#include "OV/UIA/WindowEvents.h"

#include "OV/GP/ResourceStream.h"

#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV::UIA {

void DETAIL::WindowImpl::invalidateRegion(const GP::Region& region) {
    region.forEachRect([this](const GP::Rect& rect) {
        invalidateRect({rect.left, rect.top, rect.right, rect.bottom});
    });
}

WindowSize DETAIL::WindowImpl::getSize(uint32_t kind) const {
    const WindowRect rect = getRect(kind);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void DETAIL::WindowImpl::setSize(WindowSize size, uint32_t kind) {
    // The rectangle of the kind keeps its top-left and takes the size.
    WindowRect rect = getRect(kind);
    rect.right = rect.left + size.width;
    rect.bottom = rect.top + size.height;
    setRect(rect, kind);
}

void DETAIL::WindowImpl::setPhysicalSize(WindowSize size, uint32_t kind) {
    setSize(size, (kind & 0xFF) | kRectPhysical);
}

WindowPoint DETAIL::WindowImpl::getPosition(uint32_t kind) const {
    const WindowRect rect = getRect(kind);
    return {rect.left, rect.top};
}

WindowPoint DETAIL::WindowImpl::getPhysicalPosition(uint32_t kind) const {
    return getPosition((kind & 0xFF) | kRectPhysical);
}

WindowSize DETAIL::WindowImpl::getPhysicalSize(uint32_t kind) const {
    return getSize((kind & 0xFF) | kRectPhysical);
}

void DETAIL::WindowImpl::setPosition(WindowPoint point, uint32_t kind) {
    WindowRect rect = getRect(kind & 0xFF);
    rect.right = point.x + (rect.right - rect.left);
    rect.bottom = point.y + (rect.bottom - rect.top);
    rect.left = point.x;
    rect.top = point.y;
    setRect(rect, kind & 0xFF);
}

void DETAIL::WindowImpl::setPhysicalPosition(WindowPoint point, uint32_t kind) {
    WindowRect rect = getRect((kind & 0xFF) | kRectPhysical);
    rect.right = point.x + (rect.right - rect.left);
    rect.bottom = point.y + (rect.bottom - rect.top);
    rect.left = point.x;
    rect.top = point.y;
    setRect(rect, (kind & 0xFF) | kRectPhysical);
}

void DETAIL::WindowImpl::zoom() {
    if (!isNormal()) {
        return;
    }
    WindowSize size;
    if (dispatchEvent(kZoomSizeQueryEventCode, &size, false)) {
        setSize(size, kRectClient);
    }
}

bool DETAIL::WindowImpl::isZoomed() {
    if (!isNormal()) {
        return false;
    }
    WindowSize size;
    if (!dispatchEvent(kZoomSizeQueryEventCode, &size, false)) {
        return true;
    }
    return getSize(kRectClient) == size;
}

void WindowDescription::setTitle(const char* text) {
    const char* value = text != nullptr ? text : "";
    title.assign(value, value + std::strlen(value) + 1);
    flags |= kDescTitleGiven;
}

WindowBase::~WindowBase() {
    forgetDragTarget(this);
}

bool WindowBase::create(const std::string& title) {
    if (m_impl) {
        return false;
    }
    WindowDescription description;
    description.setTitle(title.c_str());
    return createNative(*this, std::make_unique<DETAIL::WindowImplSystem>(*this), description, DETAIL::kClassNormal, 0);
}

void WindowBase::destroyWindow() {
    if (m_impl) {
        m_impl->destroyWindow();
    }
}

uint64_t WindowBase::nativeHandle() const {
    return m_impl ? m_impl->nativeHandle() : 0;
}

WindowBase* WindowBase::fromNative(uint64_t native) {
    DETAIL::WindowImplBase* impl = DETAIL::WindowImplBase::fromNative(native);
    return impl != nullptr ? impl->owner() : nullptr;
}

void WindowBase::setCursor(int cursor) {
    if (m_impl) {
        m_impl->setCursor(cursor);
    }
}

void WindowBase::resetCursor() {
    if (m_impl) {
        m_impl->resetCursor();
    }
}

WindowSize WindowBase::size(uint32_t kind) const {
    return m_impl ? m_impl->getSize(kind) : WindowSize{};
}

void WindowBase::setSize(WindowSize size, uint32_t kind) {
    if (m_impl && m_impl->getSize(kind) != size) {
        m_impl->setSize(size, kind);
    }
}

void WindowBase::invalidate() {
    if (m_impl) {
        m_impl->invalidate();
    }
}

bool Window::isVisible() const {
    return m_impl && m_impl->isVisible();
}

void Window::setVisible(bool visible) {
    if (visible && (!m_impl || !m_impl->isVisible())) {
        sendEvent(kBeforeShowEventCode, nullptr);
    }
    if (m_impl) {
        m_impl->show(visible);
    }
}

void Window::invalidateRegion(const GP::Region& region) {
    if (m_impl) {
        m_impl->invalidateRegion(region);
    }
}

void Window::setOption(bool deleteWithWindow) {
    m_deleteWithWindow = deleteWithWindow ? 1 : 0;
    if (m_impl) {
        m_impl->setDeleteWithWindow(deleteWithWindow);
    }
}

int32_t Window::presentPicture(const Picture& picture) {
    if (m_layered == 0 || !m_impl) {
        return 0;
    }
    return m_impl->present(picture) ? 1 : 0;
}

void Window::bringToFront() {
    if (m_impl) {
        m_impl->bringToFront();
    }
}

void Window::restore() {
    if (m_impl) {
        m_impl->restore();
    }
}

void Window::setFocus() {
    if (m_impl) {
        m_impl->setFocus();
    }
}

bool Window::focusTopLevel() {
    return m_impl && m_impl->focusTopLevel();
}

void Window::captureRawMouse() {
    if (m_impl) {
        m_impl->captureRawMouse();
    }
}

void Window::releaseRawMouse() {
    if (m_impl) {
        m_impl->releaseRawMouse();
    }
}

namespace {

// The resource type of the programs' icons: a PNG picture compiled into the program.
constexpr const char* kIconResourceType = "ICON";
// The small icon's side at scale 1.
constexpr int32_t kSmallIconSide = 16;

Platform::WindowPicture windowPicture(const Picture& picture) {
    Platform::WindowPicture icon;
    icon.width = picture.width();
    icon.height = picture.height();
    icon.pixels.assign(picture.pixels(), picture.pixels() + size_t(icon.width) * size_t(icon.height));
    return icon;
}

Platform::WindowPicture scaledIcon(const Platform::WindowPicture& large, int32_t side) {
    Platform::WindowPicture icon;
    icon.width = side;
    icon.height = side;
    icon.pixels.resize(size_t(side) * size_t(side));
    ResizeWork(large.width, large.height, side, side, ResizeInterpolation::Linear)
        .resize(large.pixels.data(), icon.pixels.data());
    return icon;
}

} // namespace

void Window::setIcon(int32_t resourceId) {
    if (!m_impl || m_impl->nativeHandle() == 0) {
        return;
    }
    const auto stream = openResourceStream(resourceId, kIconResourceType, 0);
    Picture picture;
    if (stream == nullptr || !picture.load(*stream, false) || picture.width() <= 0 || picture.height() <= 0) {
        return; // a program without the icon keeps the window system's
    }
    // The large icon as drawn, and the small one sized for the window's scale.
    std::vector<Platform::WindowPicture> icons{windowPicture(picture)};
    const int32_t small = std::max(1, int32_t(std::lround(kSmallIconSide * m_impl->getScaleFactor())));
    if (small < icons.front().width || small < icons.front().height) {
        icons.push_back(scaledIcon(icons.front(), small));
    }
    Platform::windowSystem().setIcons(m_impl->nativeHandle(), icons);
}

void Window::clientToScreen(WindowPoint& point) const {
    if (m_impl) {
        m_impl->clientToScreen(point);
    }
}

float Window::scaleFactor() const {
    return m_impl->getScaleFactor();
}

void Window::raise() {
    if (m_impl) {
        m_impl->raiseWithoutActivation();
    }
}

void Window::destroyPlatformWindow() {
    destroyWindow();
}

WindowPoint Window::position() const {
    if (!m_impl || m_impl->nativeHandle() == 0) {
        return {-1, -1};
    }
    return m_impl->getPosition(kRectFrame);
}

void Window::setPosition(WindowPoint point, bool scaled) {
    if (!m_impl) {
        return;
    }
    if (scaled) {
        m_impl->setPosition(point, kRectFrame);
    } else {
        m_impl->setPhysicalPosition(point, kRectFrame);
    }
}

void Window::placement(WindowPlacementInfo& placement) const {
    if (m_impl) {
        m_impl->getPlacement(placement);
    }
}

void Window::setPlacement(const WindowPlacementInfo& placement) {
    if (!m_impl || m_impl->nativeHandle() == 0) {
        return;
    }
    WindowPlacementInfo applied = placement;
    if (!isOnScreen(placement.normalPosition)) {
        applied.normalPosition = {0, 0};
    }
    if (applied.state != 0 && !m_impl->isVisible()) {
        sendEvent(kBeforeShowEventCode, nullptr);
    }
    if (m_impl) { // the event's handler may have destroyed the window
        m_impl->setPlacement(applied);
    }
}

bool isOnScreen(WindowPoint point) {
    const Platform::ScreenRect screen = Platform::windowSystem().screenArea();
    return point.x >= 0 && point.y >= 0 && point.x >= screen.left && point.y >= screen.top && point.x < screen.right &&
           point.y < screen.bottom;
}

void Window::setParent(uint64_t parentNative) {
    if (m_impl && m_impl->setParentNative(parentNative)) {
        m_parentNative = parentNative;
    }
}

bool StandaloneWindow::onEvent(uint32_t code, void* data) {
    Application* application = getApplication();
    if (code == kWindowDestroyedEventCode) {
        if (application == nullptr || application->quitRequested()) {
            return false;
        }
        application->requestQuit();
        return true;
    }
    if (code == kCloseRequestEventCode && data != nullptr) {
        bool allowed = true;
        if (application != nullptr) {
            WindowEventContext context{this};
            application->onWindowEvent(kQuitQueryEventCode, &allowed, &context);
        }
        *static_cast<bool*>(data) = allowed;
        return true;
    }
    if (code >= 1300 && code <= 1399) {
        if (application == nullptr) {
            return false;
        }
        WindowEventContext context{this};
        return application->onWindowEvent(code, data, &context);
    }
    return false;
}

} // namespace OV::UIA
