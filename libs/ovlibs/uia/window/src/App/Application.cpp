#include "OV/UIA/Application.h"

#include "ApplicationDispatchWindow.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/Monitors.h"
#include "OV/UIA/WindowBase.h"

#include "../Window/WindowImplSystem.h"

#include "platform/eventloop/EventLoop.h"
#include "platform/window/WindowSystem.h"

#include <chrono>
#include <optional>

namespace OV::UIA {

Application::Application() {
    setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    // Last, as its owner expects everything else to exist.
    m_dispatchWindow = std::make_unique<ApplicationDispatchWindow>(*this);
    // Reads of another program's clipboard or drag data keep this loop turning while they wait.
    Platform::windowSystem().setLoopTurner(
        [this](const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
            return turnUntil(done, deadline);
        });
}

Application::~Application() {
    Platform::windowSystem().setLoopTurner({});
    m_dispatchWindow.reset();
}

std::shared_ptr<UIThreadQueue> Application::uiThreadQueue() const {
    return m_dispatchWindow->queue();
}

bool Application::sendEvent(uint32_t code, void* data) {
    WindowEventContext context{m_mainWindow};
    return onWindowEvent(code, data, &context);
}

bool Application::onWindowEvent(uint32_t code, void* data, WindowEventContext*) {
    return onEvent(code, data);
}

bool Application::onEvent(uint32_t code, void* data) {
    if (code != kCommandEventCode || data == nullptr ||
        static_cast<const CommandEventData*>(data)->commandId != kQuitCommandId) {
        return false;
    }
    bool allowed = true;
    onEvent(kQuitQueryEventCode, &allowed);
    if (!allowed) {
        return true;
    }
    if (WindowBase* window = m_mainWindow) {
        m_mainWindow = nullptr;
        window->destroyWindow();
    }
    m_quit = true;
    return true;
}

int32_t Application::run() {
    runLoop(nullptr);
    return 0;
}

bool Application::runModalLoop(const std::function<bool()>& done) {
    if (runLoop(done)) {
        // The outer loop must end too.
        m_dispatchWindow->loop().postQuit();
        return false;
    }
    return true;
}

bool Application::turnUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
    const auto passed = [deadline] { return std::chrono::steady_clock::now() >= deadline; };
    // A timer wakes the loop at the deadline when nothing else does; one that fires early sets the next.
    std::optional<uint64_t> timer;
    std::function<void()> arm = [&] {
        timer.reset();
        const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() > 0) {
            timer = startTimer(left.count(), [&arm] { arm(); });
        }
    };
    arm();
    const bool ended = runModalLoop([&] { return done() || passed(); });
    if (timer) {
        stopTimer(*timer);
    }
    return ended;
}

bool Application::runLoop(const std::function<bool()>& done) {
    Platform::EventLoop& loop = m_dispatchWindow->loop();
    for (;;) {
        if (done && done()) {
            return false;
        }
        std::optional<Platform::LoopEvent> next;
        if (DETAIL::WindowImplBase::paintsPending()) {
            // Windows paint once nothing else is pending.
            next = loop.next(0);
            if (!next) {
                DETAIL::WindowImplBase::paintPendingWindows();
            }
        }
        if (!next) {
            Platform::windowSystem().prepareToWait();
            next = loop.next();
        }
        const Platform::LoopEvent event = *next;
        if (event == Platform::LoopEvent::Quit) {
            return true;
        }
        if (event == Platform::LoopEvent::Posted) {
            // A flood of posted work must not keep the tick away.
            m_eventTimerManager.tickIfStarved();
        }
        m_dispatchWindow->handle(event);
        if (event != Platform::LoopEvent::Tick) {
            // What the UI thread handled may have left work for the next tick: a paused tick resumes (another
            // thread's wake arrives as posted work).
            m_eventTimerManager.wake();
        }
        if (m_quit) {
            loop.postQuit();
        }
    }
}

bool Application::init() {
    if (!monitorListBuilt()) {
        refreshMonitorList();
    }
    setMonitorListBuilt(true);
    return true;
}

void Application::exit(bool) {
    if (monitorListBuilt()) {
        setMonitorListBuilt(false);
        clearMonitorList();
    }
}

void Application::requestQuit() {
    m_quit = true;
    if (m_mainWindow != nullptr && m_mainWindow->nativeHandle() != 0) {
        Platform::windowSystem().postCommand(m_mainWindow->nativeHandle(), kQuitCommandId);
    }
}

void Application::postToUIThread(std::function<void()> work) {
    m_dispatchWindow->queue()->post(std::move(work));
}

void Application::setTickPeriod(int32_t milliseconds) {
    m_eventTimerManager.setPeriod(milliseconds);
}

int32_t Application::tickPeriod() const {
    return m_eventTimerManager.period();
}

uint64_t Application::startTimer(int64_t delayMicroseconds, std::function<void()> work) {
    return m_dispatchWindow->startTimer(delayMicroseconds, std::move(work));
}

void Application::stopTimer(uint64_t id) {
    m_dispatchWindow->stopTimer(id);
}

void Application::setApplicationName(const char* name) {
    m_applicationName = name != nullptr ? name : "";
}

void Application::installMenuBar(const HMenuBar& bar) {
    m_menuBar.handle = bar.handle;
    collectAccelerators(bar.handle, *m_acceleratorMap);
}

void Application::setMenuColours(const MenuColours& colours) {
    m_menuColours = colours;
    if (m_mainWindow != nullptr && m_mainWindow->impl() != nullptr) {
        m_mainWindow->impl()->setMenuColours(colours);
    }
}

} // namespace OV::UIA
