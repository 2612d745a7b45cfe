/*
 * Exercises a pool that runs jobs on named threads, keeps idle threads for a while and refuses
 * work once stopped. Each test passes jobs to `run`, then follows them through `runningCount` and
 * `threadCount`. Jobs that must overlap are held on a condition variable until the test lets them
 * go. `stopAndJoin` comes before the final counts, and held jobs have to be released before it,
 * because it waits for their threads.
 */
#include "../src/ipc/RequestWorkers.h"

#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace OV::QHL2;
using namespace std::chrono_literals;

namespace {

// An upper bound for waits on other threads. It is shorter than the 60s idle time, so a thread
// does not end from idleness within one such wait.
constexpr auto kDeadline = 10s;

TEST(RequestWorkersTest, RequestsOneAfterAnotherAreHandedToTheWaitingThread) {
    RequestWorkers workers(4, 60s);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (int request = 0; request < 5; ++request) {
        ASSERT_TRUE(workers.run("worker", [&] {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }));
        // Finished: the worker now waits for the next request.
        ASSERT_TRUE(IPCTesting::waitUntil([&] { return workers.runningCount() == 0; }, kDeadline));
    }
    EXPECT_EQ(threads.size(), 1u) << "a thread was started per request";
    EXPECT_EQ(workers.threadCount(), 1u);
    workers.stopAndJoin();
    EXPECT_EQ(workers.threadCount(), 0u);
}

TEST(RequestWorkersTest, RequestsSideBySideRunOnThreadsOfTheirOwnUpToTheLimit) {
    RequestWorkers workers(2, 60s);
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool released = false;
    auto holdingJob = [&] {
        std::unique_lock lock(mutex);
        ++entered;
        changed.notify_all();
        // Waiting gives up the mutex, so the second job can enter while the first is still held.
        changed.wait(lock, [&] { return released; });
    };
    ASSERT_TRUE(workers.run("worker", holdingJob));
    ASSERT_TRUE(workers.run("worker", holdingJob));
    {
        std::unique_lock lock(mutex);
        // Neither job can return before the release, so two entries mean two threads are busy at
        // the same time.
        ASSERT_TRUE(changed.wait_for(lock, kDeadline, [&] { return entered == 2; }));
    }
    EXPECT_EQ(workers.threadCount(), 2u);

    // A third waits for a free thread, and an interrupt ends that wait without running it.
    std::atomic<bool> thirdRan{false};
    std::atomic<int> thirdResult{-1};
    // This call blocks while both threads are busy, so it gets a thread of its own. The result
    // stays -1 until `run` returns.
    std::thread third([&] { thirdResult = workers.run("worker", [&] { thirdRan = true; }) ? 1 : 0; });
    // May come before or after the third call starts to wait; the result must be 0 either way.
    workers.interrupt();
    third.join();
    EXPECT_EQ(thirdResult.load(), 0);
    {
        std::lock_guard lock(mutex);
        // Set only after the third call has ended, since an earlier release would free a thread
        // for it.
        released = true;
        changed.notify_all();
    }
    workers.stopAndJoin();
    EXPECT_FALSE(thirdRan.load());
    EXPECT_EQ(entered, 2);
}

TEST(RequestWorkersTest, TheThreadThatFinishedLastTakesTheNextRequest) {
    // So that after a burst, a steady stream keeps one thread busy and the others run out of time and end.
    RequestWorkers workers(2, 60s);
    std::mutex mutex;
    std::condition_variable changed;
    int releasedJobs = 0;
    std::thread::id first;
    std::thread::id second;
    auto holdingJob = [&](int index, std::thread::id& thread) {
        // `index` is copied because the parameter is gone when the job runs; `thread` refers to
        // the caller's variable, which lives on.
        return [&, index] {
            std::unique_lock lock(mutex);
            thread = std::this_thread::get_id();
            changed.wait(lock, [&] { return releasedJobs >= index; });
        };
    };
    auto release = [&](int jobs) {
        std::lock_guard lock(mutex);
        releasedJobs = jobs;
        changed.notify_all();
    };
    ASSERT_TRUE(workers.run("worker", holdingJob(1, first)));
    ASSERT_TRUE(workers.run("worker", holdingJob(2, second)));
    release(1);
    // Job 1 must have finished before job 2 is released, otherwise the order of finishing would be
    // open.
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return workers.runningCount() == 1; }, kDeadline));
    release(2);
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return workers.runningCount() == 0; }, kDeadline));
    ASSERT_NE(first, second);

    std::thread::id next;
    // Index 0 is already released (2 >= 0), so this job only records its thread.
    ASSERT_TRUE(workers.run("worker", holdingJob(0, next)));
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return workers.runningCount() == 0; }, kDeadline));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(next, second);
    }
    EXPECT_EQ(workers.threadCount(), 2u);
    workers.stopAndJoin();
    EXPECT_EQ(workers.threadCount(), 0u);
}

TEST(RequestWorkersTest, AThreadWithoutRequestsEndsAndANewOneServesTheNext) {
    RequestWorkers workers(4, 20ms);
    std::atomic<int> ran{0};
    ASSERT_TRUE(workers.run("worker", [&] { ++ran; }));
    // With no thread left, the second request can only run on a new one.
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return workers.threadCount() == 0; }, kDeadline))
        << "the idle thread did not end";
    ASSERT_TRUE(workers.run("worker", [&] { ++ran; }));
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return ran.load() == 2; }, kDeadline));
    workers.stopAndJoin();
    EXPECT_EQ(workers.threadCount(), 0u);
}

TEST(RequestWorkersTest, EveryRequestRunsWhileIdleThreadsRunOutOfTimeAsTheyAreHandedOne) {
    // Threads that wait only a millisecond: hand-overs meet ending waits all the time.
    RequestWorkers workers(4, 1ms);
    constexpr int kRequests = 3000;
    std::atomic<int> ran{0};
    for (int request = 0; request < kRequests; ++request) {
        ASSERT_TRUE(workers.run("worker", [&] { ++ran; }));
        if (request % 64 == 0) {
            std::this_thread::yield();
        }
    }
    workers.stopAndJoin();
    // Requests accepted but not yet run when the stop begins must still be carried out, so the
    // count is exact.
    EXPECT_EQ(ran.load(), kRequests);
    EXPECT_EQ(workers.threadCount(), 0u);
    EXPECT_FALSE(workers.run("worker", [] {})) << "stopped";
}

} // namespace
