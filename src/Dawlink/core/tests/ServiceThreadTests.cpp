// The service thread and its timed-event workers: one shared thread while anyone holds it, the 40 ms tick chain
// (period, the immediate tick of a connection, the end of the chain), the tick lock behind disconnection, posted
// jobs in and out of the thread, and failures that end one job but never the thread.

#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/TimedEventWorker.h"

#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace OV::dawcontrol {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using TestSupport::waitUntil;

// Drives the shared service thread and its workers from the test's own threads, and reads the
// results from atomics, locked lists and the thread's own counters. A test usually takes a
// reference with ServiceThread::instance(), connects a tick function or posts jobs, and then
// waits. waitUntil covers what the timer brings about, under the limit of kDeadline; sync() is the
// barrier behind jobs that are already posted. Plain variables such as ran are written by a job
// and read only after sync(), which is what makes the unlocked read valid.
constexpr auto kDeadline = 10s;

// Linux thread names hold at most 15 characters and a terminating zero, so 16 bytes take any name;
// "ServiceThread" needs 14. The zeroed buffer gives an empty string if the call fails.
std::string currentThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Things that happened, in order, from any thread.
class Record {
public:
    void add(std::string entry) {
        const std::lock_guard hold(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    // Returns a copy made under the lock, so the caller can compare it while other threads still
    // add entries.
    std::vector<std::string> entries() const {
        const std::lock_guard hold(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

TEST(ServiceThread, HoldersShareOneNamedThreadAndTheNextHolderAfterThemGetsANewOne) {
    // A weak reference does not keep the thread alive, so expired() later tells whether the
    // holders were its last owners.
    std::weak_ptr<ServiceThread> first;
    {
        // The vector has its full size before the callers start: each one writes its own element,
        // and no reallocation can invalidate the references they hold. Joining them must come
        // before the elements are read.
        std::vector<std::shared_ptr<ServiceThread>> holders(8);
        std::vector<std::thread> callers;
        for (auto& holder : holders) {
            callers.emplace_back([&holder] { holder = ServiceThread::instance(); });
        }
        for (auto& caller : callers) {
            caller.join();
        }
        for (const auto& holder : holders) {
            EXPECT_EQ(holder, holders.front()) << "first calls at the same time make one thread";
        }
        first = holders.front();
        std::string name;
        holders.front()->post([&name] { name = currentThreadName(); });
        holders.front()->sync();
        EXPECT_EQ(name, "ServiceThread");
    }
    EXPECT_TRUE(first.expired()) << "the thread ends with its last holder";
    const std::shared_ptr<ServiceThread> next = ServiceThread::instance();
    bool ran = false;
    next->post([&ran] { ran = true; });
    next->sync();
    EXPECT_TRUE(ran);
}

TEST(ServiceThread, TheLastHolderMayLetGoOnTheServiceThreadItself) {
    std::shared_ptr<ServiceThread> thread = ServiceThread::instance();
    const std::weak_ptr<ServiceThread> watched = thread;
    std::atomic<bool> released{false};
    // The job carries its own reference. After the test's reset() that copy is the last one, so
    // the service thread object is released on the very thread it runs, where a plain join of
    // itself could not work.
    thread->post([keep = thread, &released]() mutable {
        // wait(false) blocks only while the value is still false, so the job also goes on if the
        // store and the notification came before it got here.
        released.wait(false); // the test has let go of its own reference
    });
    thread.reset();
    released.store(true);
    released.notify_one();
    // expired() turns true when the last reference is dropped, which may be before the destructor
    // has finished. The instance() call below must therefore cope with a predecessor that is still
    // ending.
    ASSERT_TRUE(waitUntil([&] { return watched.expired(); }, kDeadline));
    const std::shared_ptr<ServiceThread> next = ServiceThread::instance();
    bool ran = false;
    next->post([&ran] { ran = true; });
    next->sync();
    EXPECT_TRUE(ran);
}

TEST(ServiceThread, PostRunsAtOnceOnTheServiceThreadAndInOrderFromOthers) {
    const auto thread = ServiceThread::instance();
    Record record;
    // The inner post comes from the service thread, so it runs before post() returns and lands
    // between the two outer entries. If it were queued, "inner" would follow "after inner".
    thread->post([&] {
        record.add("outer");
        thread->post([&] { record.add("inner"); });
        record.add("after inner");
    });
    for (int i = 0; i < 3; ++i) {
        // Captured by value, because the loop has moved on by the time the job runs.
        thread->post([&record, i] { record.add(std::to_string(i)); });
    }
    thread->sync();
    EXPECT_EQ(record.entries(), (std::vector<std::string>{"outer", "inner", "after inner", "0", "1", "2"}));
}

TEST(ServiceThread, AConnectionTicksAtOnceAndAgainEveryPeriod) {
    const auto thread = ServiceThread::instance();
    Record record;
    std::atomic<int> ticks{0};
    // fetch_add returns the old count, so only the first tick leaves an entry and the record shows
    // its place relative to the job posted below.
    GP::ScopedConnection connection = thread->connectTick([&] {
        if (ticks.fetch_add(1) == 0) {
            record.add("tick");
        }
    });
    thread->post([&] { record.add("job posted after connecting"); });
    // At most one of the three ticks is the immediate one, so reaching three needs the timer.
    ASSERT_TRUE(waitUntil([&] { return ticks.load() >= 3; }, kDeadline)) << "the timer goes on ticking";
    EXPECT_EQ(record.entries().front(), "tick") << "the first tick does not wait for the timer";
}

// work is how long the tick function sleeps, and period is the least distance then expected
// between two tick starts. The name becomes the end of the test's name.
struct PeriodCase {
    const char* name;
    std::chrono::milliseconds work;
    std::chrono::milliseconds period;
};

class TickPeriod : public ::testing::TestWithParam<PeriodCase> {};

// The starts are the ticks' own (their re-arms): a function's clock reading comes after the tick's lock and call,
// which a busy machine may delay, so a late function followed by a punctual one would look like an early tick.
TEST_P(TickPeriod, TicksStartAPeriodApartAndMissedTicksAreNotMadeUp) {
    const auto thread = ServiceThread::instance();
    std::mutex mutex;
    std::vector<Clock::time_point> starts;
    // The lock covers only the push. Holding it through the sleep would keep the waiting test from
    // looking at the size.
    GP::ScopedConnection connection = thread->connectTick([&] {
        {
            const std::lock_guard hold(mutex);
            starts.push_back(thread->lastTickStart());
        }
        std::this_thread::sleep_for(GetParam().work);
    });
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::lock_guard hold(mutex);
            return starts.size() >= 8;
        },
        kDeadline));
    // Disconnecting waits for a running tick, so nothing appends to starts afterwards and the loop
    // below may read it without the lock.
    connection.disconnect();
    std::vector<double> gaps;
    // starts[0] is the immediate tick and starts[1] the first one from the timer; the distance
    // between those two has no lower bound. The first gap measured is starts[2] - starts[1], so
    // eight starts give six gaps.
    for (size_t i = 2; i < starts.size(); ++i) { // from the second timer tick on
        gaps.push_back(std::chrono::duration<double, std::milli>(starts[i] - starts[i - 1]).count());
    }
    const double expected = double(GetParam().period.count());
    for (const double gap : gaps) {
        EXPECT_GE(gap, expected) << "no tick starts early and none is made up";
    }
    // The median lets a few gaps be stretched by a busy machine. With six gaps it is the fourth
    // smallest, and the limit is 100 ms for the quick case and 120 ms for the slow one.
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], expected + 60.0) << "median period";
}

// Sixty milliseconds of work overrun the 40 ms timer. The next tick then starts once the work is
// done, about 60 ms after the last start, and not at the next multiple of 40.
INSTANTIATE_TEST_SUITE_P(Work, TickPeriod,
                         ::testing::Values(PeriodCase{"Quick", 0ms, 40ms}, PeriodCase{"SixtyMilliseconds", 60ms, 60ms}),
                         [](const ::testing::TestParamInfo<PeriodCase>& info) { return info.param.name; });

TEST(ServiceThread, WithoutTickFunctionsTheTimerStaysIdleUntilTheNextConnection) {
    const auto thread = ServiceThread::instance();
    std::atomic<int> ticks{0};
    GP::ScopedConnection connection = thread->connectTick([&] { ticks.fetch_add(1); });
    ASSERT_TRUE(waitUntil([&] { return ticks.load() >= 2; }, kDeadline));
    connection.disconnect();
    // The count is read only once nothing is scheduled; a tick still due would raise it and break
    // the comparison below.
    ASSERT_TRUE(waitUntil([&] { return !thread->isTickScheduled(); }, kDeadline)) << "the chain ends";
    const uint64_t idleTicks = thread->tickCount();
    std::this_thread::sleep_for(150ms); // a window of several periods in which nothing may wake
    // A tick that was queued but had not run yet is finished here and would show in the count.
    thread->sync();
    EXPECT_EQ(thread->tickCount(), idleTicks);
    EXPECT_FALSE(thread->isTickScheduled());

    const int before = ticks.load();
    std::atomic<int> again{0};
    GP::ScopedConnection next = thread->connectTick([&] { again.fetch_add(1); });
    ASSERT_TRUE(waitUntil([&] { return again.load() >= 2; }, kDeadline)) << "a new connection starts the chain";
    EXPECT_EQ(ticks.load(), before) << "the disconnected function is not called";
}

TEST(ServiceThread, DisconnectReturnsOnlyWhenTheRunningTickHasFinished) {
    const auto thread = ServiceThread::instance();
    std::atomic<bool> entered{false};
    std::atomic<bool> proceed{false};
    std::atomic<bool> finished{false};
    // entered tells the test that a tick is inside the function, and proceed holds it there until
    // then. Once finished is set, later ticks return at once, so they cannot delay the
    // disconnection.
    GP::ScopedConnection connection = thread->connectTick([&] {
        if (finished.load()) {
            return;
        }
        entered.store(true);
        while (!proceed.load()) {
            std::this_thread::yield();
        }
        // A disconnect() that did not wait would return during this sleep, with finished still
        // false.
        std::this_thread::sleep_for(30ms);
        finished.store(true);
    });
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }, kDeadline));
    proceed.store(true);
    connection.disconnect();
    EXPECT_TRUE(finished.load());
}

TEST(ServiceThread, ATickFunctionMayDisconnectItself) {
    const auto thread = ServiceThread::instance();
    std::atomic<int> calls{0};
    GP::ScopedConnection connection;
    std::mutex connecting;
    {
        const std::lock_guard hold(connecting); // the first tick waits until the connection is stored
        connection = thread->connectTick([&] {
            const std::lock_guard stored(connecting);
            calls.fetch_add(1);
            // Called from inside the tick that disconnect() otherwise waits for, so waiting here
            // would never end.
            connection.disconnect();
        });
    }
    // Both conditions are needed: the count reaches one while the tick is still running, before
    // the chain has ended.
    ASSERT_TRUE(waitUntil([&] { return !thread->isTickScheduled() && calls.load() == 1; }, kDeadline));
    thread->sync();
    EXPECT_EQ(calls.load(), 1);
}

TEST(ServiceThread, AFailingTickFunctionOrJobIsLoggedAndTheThreadRunsOn) {
    QHL2::Testing::TraceCapture trace({});
    const auto thread = ServiceThread::instance();
    std::atomic<int> healthyTicks{0};
    // Throws on every tick. Three healthy ticks show that a failure stops neither the other
    // function nor the chain.
    GP::ScopedConnection failing = thread->connectTick([] { throw std::runtime_error("tick broke"); });
    GP::ScopedConnection healthy = thread->connectTick([&] { healthyTicks.fetch_add(1); });
    ASSERT_TRUE(waitUntil([&] { return healthyTicks.load() >= 3; }, kDeadline)) << "the other function still ticks";
    failing.disconnect();
    healthy.disconnect();

    // An int is not a std::exception and has no what(), which is why the log speaks of an unknown
    // type.
    thread->post([] { throw 42; });
    // Calling an empty std::function throws std::bad_function_call. The text expected in the log
    // is its what() as libstdc++ words it; other standard libraries may word it differently.
    thread->post({});
    bool ran = false;
    thread->post([&ran] { ran = true; });
    thread->sync();
    EXPECT_TRUE(ran);
    const std::string text = trace.text();
    EXPECT_NE(text.find("Dlnk: ServiceThread::tick(): tick broke\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Dlnk: ServiceThread::post(): an exception of unknown type\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Dlnk: ServiceThread::post(): bad_function_call\n"), std::string::npos) << text;
}

TEST(TimedEventWorker, StartThenStopRunsTheTickFunctionOnlyOnTheTicksBetweenThem) {
    const auto thread = ServiceThread::instance();
    std::atomic<int> workerTicks{0};
    std::atomic<int> otherTicks{0};
    // Keeps the chain running after the worker has stopped. Without it the ticks would end and the
    // silence checked below would prove nothing.
    GP::ScopedConnection keepsTicking = thread->connectTick([&] { otherTicks.fetch_add(1); });
    {
        TimedEventWorker worker([] {}, [&] { workerTicks.fetch_add(1); });
        // Read before start(), and again after stop(), so the difference covers every tick that
        // started between the two calls.
        const uint64_t ticksBefore = thread->tickCount();
        worker.start();
        worker.stop();
        const int afterStop = workerTicks.load();
        const auto ticksBetween = static_cast<int>(thread->tickCount() - ticksBefore);
        // The tick at once and the timer's ticks that a delay between the two calls let in (a loaded machine), and
        // at most one tick that was under way when the function was connected.
        EXPECT_LE(afterStop, ticksBetween + 1);
        const int seen = otherTicks.load();
        ASSERT_TRUE(waitUntil([&] { return otherTicks.load() >= seen + 3; }, kDeadline));
        EXPECT_EQ(workerTicks.load(), afterStop) << "never after stop";
        worker.stop(); // stopping a stopped worker does nothing
    }
}

TEST(TimedEventWorker, AStartedWorkerTicksUntilStoppedAndAWorkerWithoutTickFunctionConnectsNothing) {
    const auto thread = ServiceThread::instance();
    std::atomic<int> ticks{0};
    TimedEventWorker ticking([] {}, [&] { ticks.fetch_add(1); });
    ticking.start();
    ticking.start(); // replaces the first connection: one call per tick
    ASSERT_TRUE(waitUntil([&] { return ticks.load() >= 3; }, kDeadline));
    ticking.stop();
    // The old chain must have ended before the count is taken, or its last tick would look like
    // one of the silent worker's.
    ASSERT_TRUE(waitUntil([&] { return !thread->isTickScheduled(); }, kDeadline));

    TimedEventWorker silent([] {}, {});
    const uint64_t before = thread->tickCount();
    silent.start();
    thread->sync(); // a connection would have queued its immediate tick before this
    EXPECT_EQ(thread->tickCount(), before);
}

TEST(TimedEventWorker, PostInsideATickRunsTheEventFunctionBeforeItReturns) {
    std::atomic<int> events{0};
    std::atomic<int> seenRightAfterPost{-1};
    // Declared ahead of its construction so that the tick function can refer to it. It is assigned
    // before start(), so no tick finds it null.
    std::unique_ptr<TimedEventWorker> worker;
    worker = std::make_unique<TimedEventWorker>([&] { events.fetch_add(1); },
                                                [&] {
                                                    // -1 means that no tick has posted yet, so only the
                                                    // first one does. The event function takes events
                                                    // from 0 to 1 inside post(), and 1 is stored; a
                                                    // queued post would leave 0.
                                                    if (seenRightAfterPost.load() < 0) {
                                                        worker->post();
                                                        seenRightAfterPost.store(events.load());
                                                    }
                                                });
    worker->start();
    ASSERT_TRUE(waitUntil([&] { return seenRightAfterPost.load() >= 0; }, kDeadline));
    EXPECT_EQ(seenRightAfterPost.load(), 1);
    worker->stop();
    EXPECT_EQ(worker->pendingPosts(), 0);
}

TEST(TimedEventWorker, DestructionRightAfterAHundredPostsFromAnotherThreadRunsThemAll) {
    const auto thread = ServiceThread::instance();
    std::atomic<int> events{0};
    std::thread poster([&] {
        // Occupies the service thread for 20 ms, so the worker is normally destroyed with posts
        // still waiting.
        thread->post([] { std::this_thread::sleep_for(20ms); }); // the posts queue up behind this
        TimedEventWorker worker([&] { events.fetch_add(1); }, {});
        for (int i = 0; i < 100; ++i) {
            worker.post();
        }
    });
    poster.join();
    // The worker ended with the poster's function, and its destructor waits for pending posts, so
    // no sync() is needed. A dropped post would give less than 100.
    EXPECT_EQ(events.load(), 100);
}

TEST(TimedEventWorker, FailingPostsAreLoggedAndStillCountAsFinished) {
    QHL2::Testing::TraceCapture trace({});
    std::atomic<int> calls{0};
    {
        TimedEventWorker worker(
            [&] {
                // Only the first call throws; the second shows that the failure did not hold up
                // the next post.
                if (calls.fetch_add(1) == 0) {
                    throw std::runtime_error("handler broke");
                }
            },
            {});
        worker.post();
        worker.post();
    } // the destructor waits for both: none is left pending
    EXPECT_EQ(calls.load(), 2);
    {
        // The empty event function fails when called. That post must still be counted as finished,
        // or the destructor would wait for it forever.
        TimedEventWorker empty({}, {});
        empty.post();
    }
    const std::string text = trace.text();
    EXPECT_NE(text.find("Dlnk: TimedEventWorker::post(): handler broke\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Dlnk: TimedEventWorker::post(): bad_function_call\n"), std::string::npos) << text;
}

TEST(TimedEventWorker, TheFactoriesMakeWorkersOfTheGivenFunctions) {
    std::atomic<int> events{0};
    const auto event = [&] { events.fetch_add(1); };
    // An empty factory must yield a working worker too. Each pass destroys its worker, which waits
    // for the post, so two passes make two events.
    for (const TimedEventWorkerFactory& factory : {defaultTimedEventWorkerFactory(), TimedEventWorkerFactory{}}) {
        std::unique_ptr<ITimedEventWorker> worker = makeTimedEventWorker(factory, event, {});
        ASSERT_NE(worker, nullptr);
        worker->post();
    }
    EXPECT_EQ(events.load(), 2);
}

TEST(SetTimer, TheFunctionTicksAtOnceAndStopsWhenTheHolderIsDropped) {
    std::atomic<int> ticks{0};
    std::unique_ptr<TimerHolder> holder = setTimer([&] { ticks.fetch_add(1); });
    ASSERT_TRUE(waitUntil([&] { return ticks.load() >= 2; }, kDeadline));
    holder.reset();
    // Read after the holder is gone, so the exact comparison below holds only if dropping it also
    // waits for a running tick.
    const int after = ticks.load();
    const auto thread = ServiceThread::instance();
    thread->sync();
    EXPECT_EQ(ticks.load(), after);
}

} // namespace
} // namespace OV::dawcontrol
