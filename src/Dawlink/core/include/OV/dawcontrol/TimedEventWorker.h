#pragma once

// The small front end through which the DAW clients, the keyboards' message queues and the A and M keyboards'
// LED handling run their work on the service thread: one function once per `post`, another on every tick while
// started. All workers share the one service thread, so their functions never run at the same time as each other.

#include "OV/dawcontrol/ServiceThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace OV::dawcontrol {

class ITimedEventWorker {
public:
    virtual ~ITimedEventWorker();
    // Runs the event function once on the service thread; posts are never merged.
    virtual void post() = 0;
    // Runs the tick function on every tick of the service thread.
    virtual void start() = 0;
    // Stops the tick function; returns when it is not running.
    virtual void stop() = 0;
};

class TimedEventWorker final : public ITimedEventWorker {
public:
    using Function = std::function<void()>;

    // Takes both functions (the tick function may be empty) and the shared service thread; stopped, nothing pending.
    TimedEventWorker(Function eventFunction, Function tickFunction);
    // Waits until every post has run, then stops the tick function and lets the service thread go. Never destroy a
    // worker with posts pending on the service thread: the wait would wait for itself.
    ~TimedEventWorker() override;
    TimedEventWorker(const TimedEventWorker&) = delete;
    TimedEventWorker& operator=(const TimedEventWorker&) = delete;

    // From any thread. On the service thread the event function runs before post returns. A function that throws
    // (an empty one too) is logged and the post still counts as finished.
    void post() override;
    // Connects the tick function (replacing an earlier connection); nothing without a tick function.
    void start() override;
    void stop() override;

    // Posts queued and not yet finished.
    int32_t pendingPosts() const { return m_pendingPosts.load(); }

private:
    Function m_eventFunction;
    Function m_tickFunction;
    std::shared_ptr<ServiceThread> m_serviceThread;
    GP::ScopedConnection m_tickConnection;
    std::atomic<int32_t> m_pendingPosts{0};
};

// Makes a worker from an event function and a tick function. A user given no factory uses the default one, which
// constructs a TimedEventWorker.
using TimedEventWorkerFactory = std::function<std::unique_ptr<ITimedEventWorker>(
    TimedEventWorker::Function eventFunction, TimedEventWorker::Function tickFunction)>;
TimedEventWorkerFactory defaultTimedEventWorkerFactory();
// The worker the factory makes, or a TimedEventWorker when the factory is empty.
std::unique_ptr<ITimedEventWorker> makeTimedEventWorker(const TimedEventWorkerFactory& factory,
                                                        TimedEventWorker::Function eventFunction,
                                                        TimedEventWorker::Function tickFunction);

// What `setTimer` answers: the service thread and the function's tick connection. Dropping it disconnects the
// function (waiting for a running tick).
class TimerHolder {
public:
    TimerHolder(std::shared_ptr<ServiceThread> serviceThread, std::shared_ptr<GP::ScopedConnection> connection);
    ~TimerHolder();
    TimerHolder(TimerHolder&&) noexcept = default;
    TimerHolder& operator=(TimerHolder&&) noexcept = default;

private:
    std::shared_ptr<ServiceThread> m_serviceThread;
    std::shared_ptr<GP::ScopedConnection> m_connection;
};

// The timer factory of the keyboards' device objects: runs the function on every tick of the service thread, the
// first time at once, until the answer is dropped.
std::unique_ptr<TimerHolder> setTimer(std::function<void()> function);

} // namespace OV::dawcontrol
