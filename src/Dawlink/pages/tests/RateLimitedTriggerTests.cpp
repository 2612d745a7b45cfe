#include "OV/dawcontrol/RateLimitedTrigger.h"

#include "OV/TestSupport/WaitTestSupport.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace OV::dawcontrol::hw::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// An I/O context run by a thread of its own, standing in for the service thread, and a record of callback times.
class RateLimitedTriggerTest : public ::testing::Test {
protected:
    ~RateLimitedTriggerTest() override {
        m_work.reset();
        m_runner.join();
    }

    void record() {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back(Clock::now());
        m_changed.notify_all();
    }

    // True once at least `count` callbacks ran, false at the deadline.
    bool waitForCalls(std::size_t count, Clock::duration timeout = 10s) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_calls.size() >= count; });
    }

    std::vector<Clock::time_point> calls() {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work =
        boost::asio::make_work_guard(m_io);
    std::thread m_runner{[this] { m_io.run(); }};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_calls;
};

TEST_F(RateLimitedTriggerTest, ABurstOfTriggersGivesTwoCallsFortyMillisecondsApart) {
    RateLimitedTrigger trigger(m_io, 500, 40000, [this] { record(); });
    const Clock::time_point start = Clock::now();
    trigger.trigger(); // the first after a quiet period: called after the delay
    ASSERT_TRUE(waitForCalls(1));
    // The rest of the burst, 99 triggers over 10 ms, while the context's thread is held: on a busy machine the burst
    // may outlast the interval, and a held thread lets no call run before its last trigger. Every one of them is
    // taken along by the one call the first of them schedules.
    std::promise<void> held;
    std::promise<void> release;
    boost::asio::post(m_io, [&held, done = release.get_future()] {
        held.set_value();
        done.wait();
    });
    held.get_future().wait();
    for (int i = 1; i < 100; ++i) {
        trigger.trigger();
        std::this_thread::sleep_until(start + i * 100us);
    }
    release.set_value();
    ASSERT_TRUE(waitForCalls(2));
    // A third call would come 40 ms after the second deadline; give it well past that.
    EXPECT_FALSE(waitForCalls(3, 200ms));
    const std::vector<Clock::time_point> seen = calls();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GE(seen[0] - start, 500us);
    EXPECT_GE(seen[1] - start, 40500us);
}

TEST_F(RateLimitedTriggerTest, ATriggerSoonAfterADeadlineWaitsTheIntervalFromIt) {
    RateLimitedTrigger trigger(m_io, 500, 40000, [this] { record(); });
    const Clock::time_point start = Clock::now();
    trigger.trigger();
    ASSERT_TRUE(waitForCalls(1));
    std::this_thread::sleep_for(5ms); // the trigger comes after the first call, at whatever time that was
    trigger.trigger();
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_GE(calls()[1] - start, 40500us);
}

// Pending from the trigger that schedules a callback until that callback has returned, so that a caller can tell
// that nothing it triggered is still to come.
TEST_F(RateLimitedTriggerTest, IsPendingFromTheTriggerUntilItsCallbackHasReturned) {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    RateLimitedTrigger trigger(m_io, 500, 1000, [&] {
        entered.set_value();
        released.wait();
    });
    EXPECT_FALSE(trigger.isPending()) << "nothing triggered yet";
    trigger.trigger();
    EXPECT_TRUE(trigger.isPending()) << "scheduled";
    entered.get_future().wait();
    EXPECT_TRUE(trigger.isPending()) << "its callback runs";
    release.set_value();
    EXPECT_TRUE(OV::TestSupport::waitUntil([&] { return !trigger.isPending(); }, 10s)) << "its callback returned";
}

TEST_F(RateLimitedTriggerTest, TriggersFromFourThreadsAreMergedAndDestructionStopsTheRest) {
    std::atomic<int> count{0};
    {
        RateLimitedTrigger trigger(m_io, 500, 1000, [&] { count.fetch_add(1); });
        std::vector<std::thread> triggering;
        for (int t = 0; t < 4; ++t) {
            triggering.emplace_back([&] {
                for (int i = 0; i < 2000; ++i)
                    trigger.trigger();
            });
        }
        for (std::thread& thread : triggering)
            thread.join();
        trigger.trigger(); // pending when the trigger goes
    }
    const int afterDestruction = count.load();
    // A completion queued before destruction finds the trigger gone.
    std::promise<void> drained;
    boost::asio::post(m_io, [&] { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_EQ(count.load(), afterDestruction);
}

} // namespace
} // namespace OV::dawcontrol::hw::testing
