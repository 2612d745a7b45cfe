#include "ApplicationDispatchWindow.h"

#include "OV/UIA/KeyTranslation.h"

#include "OV/UIA/Application.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowBase.h"

#include "../Dialog/DialogImpl.h"
#include "../Window/DropTarget.h"
#include "../Window/MenuTracker.h"
#include "../Window/WindowImplSystem.h"

#include "platform/eventloop/EventLoop.h"

namespace OV::UIA {

ApplicationDispatchWindow::ApplicationDispatchWindow(Application& owner)
    : m_owner(owner), m_loop(Platform::EventLoop::forCurrentThread()),
      m_queue(std::make_shared<UIThreadQueue>(m_loop)) {
    m_loop->watchWindowSystem(Platform::windowSystem().fd());
}

ApplicationDispatchWindow::~ApplicationDispatchWindow() {
    {
        std::lock_guard lock(m_timerMutex);
        for (const auto& timer : m_timers) {
            m_loop->stopTimer(timer.first);
        }
        m_timers.clear();
    }
    m_loop->watchWindowSystem(-1);
    m_queue->close();
}

uint64_t ApplicationDispatchWindow::startTimer(int64_t delayMicroseconds, std::function<void()> work) {
    uint64_t id = 0;
    {
        std::lock_guard lock(m_timerMutex);
        id = m_nextTimerId++;
        m_timers[id] = std::move(work);
    }
    m_loop->startTimer(id, delayMicroseconds);
    return id;
}

void ApplicationDispatchWindow::stopTimer(uint64_t id) {
    m_loop->stopTimer(id);
    std::lock_guard lock(m_timerMutex);
    m_timers.erase(id);
}

void ApplicationDispatchWindow::onTimer(uint64_t id) {
    std::function<void()> work;
    {
        std::lock_guard lock(m_timerMutex);
        const auto found = m_timers.find(id);
        if (found == m_timers.end()) {
            return;
        }
        work = std::move(found->second);
        m_timers.erase(found);
    }
    // No lock held: the work may start or stop timers.
    work();
    m_loop->stopTimer(id);
}

void ApplicationDispatchWindow::handle(Platform::LoopEvent event) {
    switch (event) {
    case Platform::LoopEvent::Posted:
        m_queue->runPending();
        break;
    case Platform::LoopEvent::Timers:
        for (const uint64_t id : m_loop->takeDueTimers()) {
            onTimer(id);
        }
        break;
    case Platform::LoopEvent::Tick:
        m_owner.eventTimerManager().tickFromSource();
        break;
    case Platform::LoopEvent::WindowSystem: {
        Platform::windowSystem().dispatch(*this);
        // The application is active while one of its windows is; the notices follow the batch, so that focus
        // moving between two of its windows says nothing.
        const bool active = m_activeWindow != 0;
        if (active != m_applicationActive) {
            m_applicationActive = active;
            m_owner.sendEvent(active ? kAppActivatedEventCode : kAppDeactivatedEventCode, nullptr);
        }
        break;
    }
    case Platform::LoopEvent::Quit:
        break;
    }
}

void ApplicationDispatchWindow::onWindowInput(const Platform::WindowInput& input) {
    if (DETAIL::MenuTracker::instance().takeInput(input)) {
        return; // an open menu's
    }
    if (DETAIL::inputBlockedByModalDialog(input)) {
        return;
    }
    WindowBase* window = WindowBase::fromNative(input.window);
    switch (input.kind) {
    case Platform::WindowInputKind::Command: {
        // A dialog's close and cancel commands end it.
        if (auto* dialog = dynamic_cast<DETAIL::DialogImpl*>(DETAIL::WindowImplBase::fromNative(input.window));
            dialog != nullptr && dialog->takeCommand(input.command)) {
            break;
        }
        // The window first; what it leaves goes on to the application.
        CommandEventData command{input.command};
        if (window == nullptr || !window->sendEvent(kCommandEventCode, &command)) {
            WindowEventContext context{window};
            m_owner.onWindowEvent(kCommandEventCode, &command, &context);
        }
        break;
    }
    case Platform::WindowInputKind::CloseRequest:
        if (window == nullptr) {
            Platform::windowSystem().destroyWindow(input.window);
        } else if (auto* impl = DETAIL::WindowImplBase::fromNative(input.window)) {
            impl->handleInput(input);
        }
        break;
    case Platform::WindowInputKind::DisplayChanged:
        if (monitorListBuilt()) {
            refreshMonitorList();
        }
        m_owner.sendEvent(kDisplayChangedEventCode, nullptr);
        break;
    case Platform::WindowInputKind::KeyboardLayoutChanged:
        refreshKeyboardLayout();
        break;
    case Platform::WindowInputKind::DragFinished:
        DETAIL::dragFinished(input.effects);
        break;
    case Platform::WindowInputKind::Suspend:
        m_owner.onSuspend();
        break;
    case Platform::WindowInputKind::Resume:
        m_owner.onResume();
        break;
    default:
        if (input.kind == Platform::WindowInputKind::FocusGained) {
            m_activeWindow = input.window;
        } else if (input.kind == Platform::WindowInputKind::FocusLost && m_activeWindow == input.window) {
            m_activeWindow = 0;
        } else if (input.kind == Platform::WindowInputKind::Destroyed && m_activeWindow == input.window) {
            m_activeWindow = 0;
        }
        if (auto* impl = DETAIL::WindowImplBase::fromNative(input.window)) {
            impl->handleInput(input);
        }
        break;
    }
}

} // namespace OV::UIA
