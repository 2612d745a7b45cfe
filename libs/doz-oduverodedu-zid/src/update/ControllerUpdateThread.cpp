#include "OV/QHL2/ControllerUpdateThread.h"

#include "OV/GP/KnownFolders.h"
#include "OV/QHL2/ControllerBase.h"
#include "OV/QHL2/LEDInterface.h"

#include <chrono>
#include <thread>

namespace OV::QHL2 {

namespace {

// How long after a cycle the thread gathers wakes before it sleeps until the next signal.
constexpr std::chrono::milliseconds kWakeGatheringTime{1};

} // namespace

ControllerUpdateThread::~ControllerUpdateThread() {
    setRunning(false);
}

void ControllerUpdateThread::setRunning(bool run) {
    if (isCurrentThread()) {
        if (run)
            return; // it runs: the caller is its cycle
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    }
    // One start or stop at a time: a start racing a stop (a focus change beside an unplug) would otherwise let the
    // stop join before the start had made its thread, and leave that thread running with the object stopped.
    const std::lock_guard lock(m_runMutex);
    if (run) {
        if (m_running.exchange(true))
            return;
        m_ledRefresh.store(1);
        m_requests.store(1);
        m_delay.store(0);
        m_stop.store(false);
        try {
            m_thread.start(kThreadName, [this] { threadMain(); });
        } catch (...) {
            m_running.store(false);
            throw;
        }
        return;
    }
    if (!m_running.load())
        return;
    m_stop.store(true);
    signalNow();
    m_thread.join();
    m_threadId.store(std::thread::id());
    m_stop.store(false);
    m_running.store(false);
}

void ControllerUpdateThread::setController(ControllerBase* proxy) {
    m_controller.store(proxy);
}

std::unique_lock<std::mutex> ControllerUpdateThread::holdCycles() {
    if (isCurrentThread())
        return {};
    return std::unique_lock(m_cycleMutex);
}

void ControllerUpdateThread::requestUpdate(uint32_t mask) {
    m_requests.fetch_or(mask == 0 ? 0xFFFFFFFFu : mask);
}

void ControllerUpdateThread::requestLEDRefresh() {
    m_ledRefresh.store(1);
}

void ControllerUpdateThread::wake() {
    if (m_running.load() && (m_ledRefresh.load() != 0 || m_requests.load() != 0))
        signal();
}

void ControllerUpdateThread::signal() {
    // A signal the thread has not taken yet covers this one: the thread takes the requests after it takes the
    // signal, so it sees every request made before this point. All accesses of m_signalPending and m_gathering are
    // sequentially consistent: when this producer reads that the thread gathers, the thread, which clears
    // m_gathering before it reads m_signalPending, reads the pending signal.
    if (m_signalPending.exchange(true) || m_gathering.load())
        return;
    {
        std::lock_guard lock(m_eventMutex);
        if (!m_signalPending.load())
            return; // the thread took the signal meanwhile, after this producer's requests
        m_signalled = true;
    }
    m_eventCondition.notify_one();
}

void ControllerUpdateThread::signalNow() {
    {
        std::lock_guard lock(m_eventMutex);
        m_signalPending.store(true);
        m_signalled = true;
    }
    m_eventCondition.notify_one();
}

void ControllerUpdateThread::waitForSignal() {
    std::unique_lock lock(m_eventMutex);
    m_gathering.store(true);
    m_eventCondition.wait_for(lock, kWakeGatheringTime, [this] { return m_signalled; });
    m_gathering.store(false);
    if (!m_signalPending.load())
        m_eventCondition.wait(lock, [this] { return m_signalled; });
    m_signalled = false;
    m_signalPending.store(false);
}

void ControllerUpdateThread::sleepFor(uint32_t milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    const Clock::duration delay = std::chrono::milliseconds(milliseconds);
    const Clock::time_point deadline = delay > Clock::time_point::max() - now ? Clock::time_point::max() : now + delay;
    while (Clock::now() < deadline)
        std::this_thread::sleep_until(deadline);
}

void ControllerUpdateThread::threadMain() {
    m_threadId.store(std::this_thread::get_id());
    {
        std::lock_guard cycle(m_cycleMutex);
        onThreadStart();
    }
    for (;;) {
        waitForSignal();
        if (m_stop.load())
            return;
        while (const uint32_t delay = m_delay.exchange(0))
            sleepFor(delay);
        std::lock_guard cycle(m_cycleMutex);
        if (m_ledRefresh.exchange(0) != 0) {
            if (ControllerBase* proxy = m_controller.load()) {
                if (Interfaces::LEDs* leds = proxy->getLEDs())
                    leds->flush(true);
            }
        }
        if (const uint32_t mask = m_requests.exchange(0))
            handleRequest(mask);
        update();
        if (m_stop.load())
            return;
    }
}

} // namespace OV::QHL2
