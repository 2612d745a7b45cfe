/*
 * Runs a worker's event and tick functions on the shared service thread and counts the posts still
 * open. Queued jobs and the tick connection both refer to the worker by its address, so the
 * destructor first drains the count and then disconnects the tick. setTimer offers the tick alone,
 * tied to the life of a holder.
 */
#include "OV/dawcontrol/TimedEventWorker.h"

#include "AgentLog.h"

namespace OV::dawcontrol {

ITimedEventWorker::~ITimedEventWorker() = default;

TimedEventWorker::TimedEventWorker(Function eventFunction, Function tickFunction)
    : m_eventFunction(std::move(eventFunction)), m_tickFunction(std::move(tickFunction)),
      m_serviceThread(ServiceThread::instance()) {}

TimedEventWorker::~TimedEventWorker() {
    // The barrier waits behind the jobs already queued, and the count is read again after each
    // one, so the loop ends only at zero.
    while (m_pendingPosts.load() != 0) {
        m_serviceThread->sync();
    }
    m_tickConnection.disconnect();
}

void TimedEventWorker::post() {
    // Raised before the job is queued; otherwise a quick job could take the count from 0 to -1.
    m_pendingPosts.fetch_add(1);
    m_serviceThread->post([this] {
        static_cast<void>(detail::runLogged("TimedEventWorker::post()", m_eventFunction)); // logged; counts down
        // The job's last use of the worker, since at zero the destructor may go on and free it.
        m_pendingPosts.fetch_sub(1);
    });
}

void TimedEventWorker::start() {
    if (!m_tickFunction) {
        return;
    }
    // connectTick also queues a tick at once, which runs every connected function, not just this
    // one. The new connection exists before the assignment drops an earlier one.
    m_tickConnection = m_serviceThread->connectTick([this] { m_tickFunction(); });
}

void TimedEventWorker::stop() {
    m_tickConnection.disconnect();
}

TimedEventWorkerFactory defaultTimedEventWorkerFactory() {
    return [](TimedEventWorker::Function eventFunction, TimedEventWorker::Function tickFunction) {
        return std::make_unique<TimedEventWorker>(std::move(eventFunction), std::move(tickFunction));
    };
}

std::unique_ptr<ITimedEventWorker> makeTimedEventWorker(const TimedEventWorkerFactory& factory,
                                                        TimedEventWorker::Function eventFunction,
                                                        TimedEventWorker::Function tickFunction) {
    if (!factory) {
        return std::make_unique<TimedEventWorker>(std::move(eventFunction), std::move(tickFunction));
    }
    return factory(std::move(eventFunction), std::move(tickFunction));
}

TimerHolder::TimerHolder(std::shared_ptr<ServiceThread> serviceThread, std::shared_ptr<GP::ScopedConnection> connection)
    : m_serviceThread(std::move(serviceThread)), m_connection(std::move(connection)) {}

TimerHolder::~TimerHolder() {
    // A holder that has been moved from has no connection left.
    if (m_connection) {
        m_connection->disconnect(); // before the service thread may go with the last reference
    }
}

std::unique_ptr<TimerHolder> setTimer(std::function<void()> function) {
    std::shared_ptr<ServiceThread> serviceThread = ServiceThread::instance();
    auto connection = std::make_shared<GP::ScopedConnection>(serviceThread->connectTick(std::move(function)));
    return std::make_unique<TimerHolder>(std::move(serviceThread), std::move(connection));
}

} // namespace OV::dawcontrol
