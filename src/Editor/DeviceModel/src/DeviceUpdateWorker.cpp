// The template-push worker of the keyboards: its schedule, its start and its stop.

#include "OV/Editor/DeviceUpdateWorker.h"

#include "OV/GP/Check.h"

namespace OV {

namespace {

class SteadyDeviceUpdateClock final : public DeviceUpdateClock {
public:
    Clock::time_point now() const override { return Clock::now(); }
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, Clock::time_point deadline,
                   const std::function<bool()>& done) override {
        wake.wait_until(lock, deadline, done);
    }
};

} // namespace

DeviceUpdateClock& steadyDeviceUpdateClock() {
    // Stateless: every worker may share it.
    static SteadyDeviceUpdateClock clock;
    return clock;
}

DeviceUpdateWorker::DeviceUpdateWorker(DeviceUpdateTarget& owner)
    : m_owner(owner), m_clock(&steadyDeviceUpdateClock()) {}

DeviceUpdateWorker::~DeviceUpdateWorker() {
    static_cast<void>(setRunning(false)); // the owner never destroys its worker on the worker's thread
}

void DeviceUpdateWorker::setClock(DeviceUpdateClock& clock) {
    OV_CHECK(!m_running.load());
    m_clock = &clock;
}

GP::Status DeviceUpdateWorker::setRunning(bool running) {
    if (running) {
        if (m_running.load())
            return {};
        {
            std::lock_guard lock(m_mutex);
            m_stop.store(false);
        }
        m_thread.start(kThreadName, [this] { run(); });
        m_running.store(true);
        return {};
    }
    if (!m_running.load())
        return {};
    if (m_thread.isCurrentThread())
        return GP::unexpected(std::errc::resource_deadlock_would_occur, "the device update worker cannot stop itself");
    {
        std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_wake.notify_all();
    m_thread.join();
    {
        std::lock_guard lock(m_mutex);
        m_stop.store(false);
    }
    m_running.store(false);
    return {};
}

void DeviceUpdateWorker::requestStandaloneDefault() {
    {
        std::lock_guard lock(m_mutex);
        m_lastPush.reset();
        m_request.store(true);
    }
    m_wake.notify_all();
}

void DeviceUpdateWorker::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop.load()) {
        lock.unlock();
        // A pending change goes first, then the request: a change that waited is on the device before the device
        // keeps its template.
        const bool pending = m_owner.hasPendingDeviceUpdate();
        if (pending) {
            lock.lock();
            const auto now = m_clock->now();
            const bool due = !m_lastPush || now - *m_lastPush >= kPushInterval;
            if (due)
                m_lastPush = now;
            lock.unlock();
            if (due)
                m_owner.pushDeviceUpdate();
        }
        if (m_request.exchange(false))
            m_owner.sendStandaloneDefault();
        lock.lock();
        if (m_stop.load() || m_request.load())
            continue;
        // With a change seen this pass the next look is when the next push is due (a push that failed is tried
        // again then, and a change made meanwhile waits for it); otherwise in a second.
        const auto deadline = pending && m_lastPush ? *m_lastPush + kPushInterval : m_clock->now() + kIdleWait;
        m_clock->waitUntil(lock, m_wake, deadline, [this] { return m_stop.load() || m_request.load(); });
        m_wakeUps.fetch_add(1);
    }
}

} // namespace OV
