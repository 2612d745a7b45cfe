/*
 * Ties each facade to its native window through a process-wide map from handle to facade, which
 * fromNative() searches. Destruction started by the program and destruction reported from outside
 * meet in nativeDestroyed(), which unlinks the pair and sends the destroyed event.
 * StandaloneWindow turns that event into a quit request.
 */
#include "OV/UIA/WindowBase.h"

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"

#include "platform/window/WindowSystem.h"

#include <map>

namespace OV::UIA {

namespace {

// Native window -> facade, for the input of the window system. UI thread only.
std::map<uint64_t, WindowBase*>& facades() {
    static std::map<uint64_t, WindowBase*> map;
    return map;
}

} // namespace

// Sends no destroyed event: the derived part is already gone, so its onEvent could not run. The
// link is removed before the native window is destroyed, so a lookup made during that call no
// longer finds this dying object.
WindowBase::~WindowBase() {
    if (m_native != 0) {
        const uint64_t native = m_native;
        m_native = 0;
        facades().erase(native);
        Platform::windowSystem().destroyWindow(native);
    }
}

bool WindowBase::create(const std::string& title) {
    if (m_native != 0) {
        return false;
    }
    m_native = Platform::windowSystem().createWindow(title);
    facades()[m_native] = this;
    return m_native != 0;
}

void WindowBase::destroyWindow() {
    if (m_native == 0) {
        return;
    }
    const uint64_t native = m_native;
    Platform::windowSystem().destroyWindow(native);
    // Does nothing if the window system already reported the destruction during the call above, so
    // the event is sent once per window.
    nativeDestroyed();
}

void WindowBase::nativeDestroyed() {
    if (m_native == 0) {
        return;
    }
    facades().erase(m_native);
    // Cleared before the event goes out, so a handler sees a facade without a window and create()
    // would accept it again.
    m_native = 0;
    sendEvent(kWindowDestroyedEventCode, nullptr);
}

WindowBase* WindowBase::fromNative(uint64_t native) {
    const auto found = facades().find(native);
    return found == facades().end() ? nullptr : found->second;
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
        // Without an application nobody can object, so the close is allowed.
        bool allowed = true;
        if (application != nullptr) {
            WindowEventContext context{this};
            application->onWindowEvent(kQuitQueryEventCode, &allowed, &context);
        }
        *static_cast<bool*>(data) = allowed;
        return true;
    }
    return false;
}

} // namespace OV::UIA
