#pragma once

// The background worker of a model whose device keeps a copy of the templates (the first keyboard generation): while
// the device is connected it pushes each template change to the device, at most once every two seconds, and forwards
// a request to make the current template the device's standalone default. It never spins: an idle worker looks for a
// change once a second; a change that waits out its two seconds blocks it until the next push is due, a request or
// the stop. Its clock is the steady clock, or one a test injects.

#include "OV/GP/Expected.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace OV {

// The time the worker schedules by, and its blocking wait.
class DeviceUpdateClock {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~DeviceUpdateClock() = default;
    virtual Clock::time_point now() const = 0;
    // Blocks on the condition variable (lock held on entry and return) until this clock reaches the deadline or
    // done() answers true; done is checked under the lock, so that a change made under it and notified is not lost.
    virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           Clock::time_point deadline, const std::function<bool()>& done) = 0;
};

// The steady clock itself; it keeps no state.
DeviceUpdateClock& steadyDeviceUpdateClock();

// What the worker works for. Its operations are called on the worker's thread, never while the worker's own lock is
// held, and must not start or stop the worker.
class DeviceUpdateTarget {
public:
    virtual bool hasPendingDeviceUpdate() = 0;
    virtual void pushDeviceUpdate() = 0;
    virtual void sendStandaloneDefault() = 0;

protected:
    ~DeviceUpdateTarget() = default;
};

class DeviceUpdateWorker {
public:
    static constexpr std::chrono::seconds kPushInterval{2};
    static constexpr std::chrono::seconds kIdleWait{1};
    static constexpr const char* kThreadName = "OvKbdUpdate";

    explicit DeviceUpdateWorker(DeviceUpdateTarget& owner);
    // Stops and joins a running worker.
    ~DeviceUpdateWorker();
    DeviceUpdateWorker(const DeviceUpdateWorker&) = delete;
    DeviceUpdateWorker& operator=(const DeviceUpdateWorker&) = delete;

    // Only while the worker is stopped; the clock must outlive the worker.
    void setClock(DeviceUpdateClock& clock);

    // Starts the thread (nothing when it runs; a thread that cannot be started throws the runtime's system error)
    // or stops and joins it, so that a push under way completes first (nothing when it does not run). Stopping on
    // the worker's own thread is refused with resource_deadlock_would_occur, and nothing changes.
    GP::Status setRunning(bool running);
    bool isRunning() const { return m_running.load(); }

    // The standalone-default request: a change that waits is pushed at once, and the request is sent after it, in
    // the same pass. Kept for the next start while the worker does not run.
    void requestStandaloneDefault();

    // How often the worker returned from a wait: what the tests count instead of timing it.
    uint64_t wakeUps() const { return m_wakeUps.load(); }

private:
    void run();

    DeviceUpdateTarget& m_owner;
    DeviceUpdateClock* m_clock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Guarded by m_mutex (and atomic, so that the request flag is read without it too).
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_request{false};
    // The last push on the worker's clock; none: never, or reset by a standalone-default request. Guarded by m_mutex.
    std::optional<DeviceUpdateClock::Clock::time_point> m_lastPush;
    std::atomic<bool> m_running{false};
    std::atomic<uint64_t> m_wakeUps{0};
    Platform::OwnedThread m_thread;
};

} // namespace OV
