#include "OV/dawcontrol/ServiceThread.h"

#include "AgentLog.h"

#include "OV/GP/Check.h"
#include "platform/threads/OwnedThread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <optional>

namespace OV::dawcontrol {

namespace {

using Clock = std::chrono::steady_clock;

// 40 ms after the start, held at the clock's end instead of wrapping.
Clock::time_point nextTickDeadline(Clock::time_point start) {
    const auto period = std::chrono::milliseconds(ServiceThread::kTickMilliseconds);
    return start > Clock::time_point::max() - period ? Clock::time_point::max() : start + period;
}

} // namespace

struct ServiceThread::Core : std::enable_shared_from_this<Core> {
    boost::asio::io_context io;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work{io.get_executor()};
    GP::Signal<void()> tick;
    boost::asio::steady_timer timer{io}; // used on the service thread only
    std::atomic<uint64_t> ticks{0};
    std::atomic<bool> scheduled{false};
    std::atomic<Clock::rep> lastStart{0}; // the last re-arm, in the clock's ticks
    Platform::OwnedThread thread;         // last: joined first when the core goes

    // `scheduled` stays true from the re-arm until the tick that ends the chain has been counted, so a caller that
    // sees it false knows no tick is pending or about to be counted.
    void runTick() {
        ticks.fetch_add(1, std::memory_order_relaxed);
        timer.cancel(); // a wait still pending completes as cancelled and does nothing
        if (tick.slotCount() == 0) {
            scheduled.store(false);
            return; // the chain ends until the next connectTick
        }
        const Clock::time_point start = Clock::now();
        timer.expires_at(nextTickDeadline(start));
        scheduled.store(true);
        lastStart.store(start.time_since_epoch().count(), std::memory_order_relaxed);
        tick();
        timer.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
            const std::shared_ptr<Core> core = weak.lock();
            if (!core || error == boost::asio::error::operation_aborted) {
                return;
            }
            core->runTick();
        });
    }
};

std::shared_ptr<ServiceThread> ServiceThread::instance() {
    static std::mutex instanceMutex;
    static std::weak_ptr<ServiceThread> current;
    const std::lock_guard hold(instanceMutex);
    std::shared_ptr<ServiceThread> thread = current.lock();
    if (!thread) {
        thread = std::shared_ptr<ServiceThread>(new ServiceThread());
        current = thread;
    }
    return thread;
}

ServiceThread::ServiceThread() : m_core(std::make_shared<Core>()) {
    // Work posted before the thread is under way waits in the context and runs first thing.
    m_core->thread.start("ServiceThread", [core = m_core] { core->io.run(); });
}

ServiceThread::~ServiceThread() {
    m_core->work.reset();
    m_core->io.stop();
    // On the service thread itself the join hands the thread over to end on its own; the core then lives on in the
    // thread's body until the running job has returned.
    m_core->thread.join();
}

void ServiceThread::post(Job job) {
    auto guarded = [job = std::move(job)]() mutable {
        static_cast<void>(detail::runLogged("ServiceThread::post()", job)); // logged; the thread runs on
    };
    if (isCurrentThread()) {
        guarded();
        return;
    }
    boost::asio::post(m_core->io, std::move(guarded));
}

GP::ScopedConnection ServiceThread::connectTick(Job function) {
    GP::Connection connection = m_core->tick.connect([function = std::move(function)]() mutable {
        static_cast<void>(detail::runLogged("ServiceThread::tick()", function)); // logged; the other functions run
    });
    boost::asio::post(m_core->io, [weak = std::weak_ptr<Core>(m_core)] {
        if (const std::shared_ptr<Core> core = weak.lock()) {
            core->runTick();
        }
    });
    return connection;
}

void ServiceThread::sync() {
    OV_CHECK(!isCurrentThread()); // the barrier would wait for itself
    std::latch done(1);
    boost::asio::post(m_core->io, [&done] { done.count_down(); });
    done.wait();
}

bool ServiceThread::isCurrentThread() const {
    return m_core->thread.isCurrentThread();
}

boost::asio::io_context& ServiceThread::ioContext() {
    return m_core->io;
}

uint64_t ServiceThread::tickCount() const {
    return m_core->ticks.load(std::memory_order_relaxed);
}

bool ServiceThread::isTickScheduled() const {
    return m_core->scheduled.load();
}

std::chrono::steady_clock::time_point ServiceThread::lastTickStart() const {
    return Clock::time_point(Clock::duration(m_core->lastStart.load(std::memory_order_relaxed)));
}

} // namespace OV::dawcontrol
