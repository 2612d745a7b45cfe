#include "platform/window/HeadlessWindowSystem.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace OV::Platform {

HeadlessWindowSystem::HeadlessWindowSystem() {
    m_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    m_screen = {0, 0, 1920, 1080};
    m_workArea = m_screen;
    m_monitors.push_back({m_screen, m_screen});
}

HeadlessWindowSystem::~HeadlessWindowSystem() {
    ::close(m_fd);
}

void HeadlessWindowSystem::queue(Scripted item) {
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(item));
    }
    const uint64_t one = 1;
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void HeadlessWindowSystem::dispatch(WindowInputSink& sink) {
    uint64_t count = 0;
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    std::deque<Scripted> items;
    {
        std::lock_guard lock(m_mutex);
        items.swap(m_pending);
    }
    for (auto& item : items) {
        switch (item.kind) {
        case Scripted::Kind::Key: {
            std::lock_guard lock(m_mutex);
            applyKey(item.key, item.down);
            break;
        }
        case Scripted::Kind::Display:
            setMonitors(std::move(item.monitors), item.screen, item.workArea);
            sink.onWindowInput({WindowInputKind::DisplayChanged, 0, 0});
            break;
        case Scripted::Kind::Input:
            sink.onWindowInput(item.input);
            break;
        }
    }
}

void HeadlessWindowSystem::applyKey(HeadlessKey key, bool down) {
    switch (key) {
    case HeadlessKey::Shift:
        m_modifiers.shift = down;
        break;
    case HeadlessKey::Control:
        m_modifiers.control = down;
        break;
    case HeadlessKey::Alt:
        m_modifiers.alt = down;
        break;
    case HeadlessKey::CapsLock:
        if (down) {
            m_modifiers.capsLockOn = !m_modifiers.capsLockOn;
        }
        break;
    case HeadlessKey::SuperLeft:
        m_superLeft = down;
        break;
    case HeadlessKey::SuperRight:
        m_superRight = down;
        break;
    }
    m_modifiers.superKey = m_superLeft || m_superRight;
}

NativeWindow HeadlessWindowSystem::createWindow(const std::string& title) {
    std::lock_guard lock(m_mutex);
    const NativeWindow id = m_nextWindow++;
    m_windows[id].title = title;
    m_stacking.push_back(id);
    return id;
}

bool HeadlessWindowSystem::destroyWindow(NativeWindow window) {
    {
        std::lock_guard lock(m_mutex);
        if (m_windows.erase(window) == 0) {
            return false;
        }
        m_stacking.erase(std::remove(m_stacking.begin(), m_stacking.end(), window), m_stacking.end());
        if (m_foreground == window) {
            m_foreground = 0;
        }
    }
    Scripted item;
    item.input = {WindowInputKind::Destroyed, window, 0};
    queue(std::move(item));
    return true;
}

bool HeadlessWindowSystem::exists(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    return m_windows.count(window) != 0;
}

bool HeadlessWindowSystem::setTitle(NativeWindow window, const std::string& title) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.title = title;
    return true;
}

std::string HeadlessWindowSystem::title(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found == m_windows.end() ? std::string() : found->second.title;
}

bool HeadlessWindowSystem::show(NativeWindow window, bool visible) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.visible = visible;
    return true;
}

bool HeadlessWindowSystem::isVisible(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found != m_windows.end() && found->second.visible;
}

bool HeadlessWindowSystem::minimise(NativeWindow window) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.minimised = true;
    if (m_foreground == window) {
        m_foreground = 0;
    }
    return true;
}

bool HeadlessWindowSystem::isMinimised(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    return found != m_windows.end() && found->second.minimised;
}

bool HeadlessWindowSystem::restore(NativeWindow window) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.minimised = false;
    found->second.visible = true;
    return true;
}

bool HeadlessWindowSystem::raise(NativeWindow window) {
    std::lock_guard lock(m_mutex);
    if (m_windows.count(window) == 0) {
        return false;
    }
    m_stacking.erase(std::remove(m_stacking.begin(), m_stacking.end(), window), m_stacking.end());
    m_stacking.insert(m_stacking.begin(), window);
    m_foreground = window;
    return true;
}

NativeWindow HeadlessWindowSystem::foregroundWindow() const {
    std::lock_guard lock(m_mutex);
    return m_foreground;
}

std::optional<ScreenRect> HeadlessWindowSystem::windowRect(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return std::nullopt;
    }
    return found->second.rect;
}

bool HeadlessWindowSystem::setWindowRect(NativeWindow window, const ScreenRect& rect) {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.rect = rect;
    return true;
}

bool HeadlessWindowSystem::setPicture(NativeWindow window, WindowPicture picture) {
    if (picture.width < 0 || picture.height < 0 ||
        uint64_t(picture.width) * uint64_t(picture.height) != picture.pixels.size()) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return false;
    }
    found->second.picture = std::move(picture);
    return true;
}

std::optional<WindowPicture> HeadlessWindowSystem::picture(NativeWindow window) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_windows.find(window);
    if (found == m_windows.end()) {
        return std::nullopt;
    }
    return found->second.picture;
}

std::vector<NativeWindow> HeadlessWindowSystem::topLevelWindows() const {
    std::lock_guard lock(m_mutex);
    return m_stacking;
}

bool HeadlessWindowSystem::postCommand(NativeWindow window, uint32_t command) {
    if (!exists(window)) {
        return false;
    }
    scriptCommand(window, command);
    return true;
}

std::vector<MonitorArea> HeadlessWindowSystem::monitors() const {
    std::lock_guard lock(m_mutex);
    return m_monitors;
}

ScreenRect HeadlessWindowSystem::screenArea() const {
    std::lock_guard lock(m_mutex);
    return m_screen;
}

ScreenRect HeadlessWindowSystem::workArea() const {
    std::lock_guard lock(m_mutex);
    return m_workArea;
}

void HeadlessWindowSystem::setCursor(CursorShape shape) {
    std::lock_guard lock(m_mutex);
    m_cursor = shape;
}

CursorShape HeadlessWindowSystem::cursor() const {
    std::lock_guard lock(m_mutex);
    return m_cursor;
}

void HeadlessWindowSystem::setPointerPosition(ScreenPoint point) {
    std::lock_guard lock(m_mutex);
    m_pointer = point;
}

ScreenPoint HeadlessWindowSystem::pointerPosition() const {
    std::lock_guard lock(m_mutex);
    return m_pointer;
}

ModifierKeys HeadlessWindowSystem::modifierKeys() const {
    std::lock_guard lock(m_mutex);
    return m_modifiers;
}

void HeadlessWindowSystem::scriptCommand(NativeWindow window, uint32_t command) {
    Scripted item;
    item.input = {WindowInputKind::Command, window, command};
    queue(std::move(item));
}

void HeadlessWindowSystem::scriptCloseRequest(NativeWindow window) {
    Scripted item;
    item.input = {WindowInputKind::CloseRequest, window, 0};
    queue(std::move(item));
}

void HeadlessWindowSystem::scriptDisplayChange(std::vector<MonitorArea> monitors, ScreenRect screen,
                                               ScreenRect workArea) {
    Scripted item;
    item.kind = Scripted::Kind::Display;
    item.monitors = std::move(monitors);
    item.screen = screen;
    item.workArea = workArea;
    queue(std::move(item));
}

void HeadlessWindowSystem::scriptSuspend() {
    Scripted item;
    item.input = {WindowInputKind::Suspend, 0, 0};
    queue(std::move(item));
}

void HeadlessWindowSystem::scriptResume() {
    Scripted item;
    item.input = {WindowInputKind::Resume, 0, 0};
    queue(std::move(item));
}

void HeadlessWindowSystem::scriptKey(HeadlessKey key, bool down) {
    Scripted item;
    item.kind = Scripted::Kind::Key;
    item.key = key;
    item.down = down;
    queue(std::move(item));
}

void HeadlessWindowSystem::setMonitors(std::vector<MonitorArea> monitors, ScreenRect screen, ScreenRect workArea) {
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
    m_screen = screen;
    m_workArea = workArea;
}

} // namespace OV::Platform
