/*
 * Tests TaskThread from its first task to its stop: lazy start, order, drain, quiet tasks and what
 * happens to work posted during a stop. A Gate holds the worker inside a task while a test sets up
 * the queue behind it, which fixes the order of events without relying on sleeps. Results cross
 * threads through atomics, or through plain variables read only after a drain or an atomic has
 * ordered the accesses.
 */
#include "platform/threads/TaskThread.h"

#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using OV::Platform::TaskThread;
using OV::TestSupport::waitUntil;

// A gate a task waits at until the test opens it.
class Gate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        // The predicate lets a task through at once when the gate was opened before it got here.
        m_opened.wait(lock, [this] { return m_open; });
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// A worker started with its first task: none runs before, the first post or quiet task starts it, and one that was
// never given work stops and drains at once.
TEST(TaskThreadTest, AWorkerStartedWithItsFirstTaskHoldsNoThreadUntilThen) {
    // Linux lists one entry per thread of the process in this directory, so the difference between
    // two counts shows a worker starting.
    const auto threads = [] {
        const std::filesystem::directory_iterator tasks("/proc/self/task");
        return std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks));
    };
    const auto before = threads();
    {
        TaskThread idle("TaskIdle", TaskThread::Start::WithFirstTask);
        EXPECT_EQ(threads(), before);
        // With nothing posted the drain's target is 0, which m_done already meets, so no worker is
        // needed to end the wait.
        idle.drain();
        EXPECT_FALSE(idle.isCurrentThread());
    }
    for (const bool quiet : {false, true}) {
        TaskThread worker("TaskLazy", TaskThread::Start::WithFirstTask);
        EXPECT_EQ(threads(), before);
        std::atomic<bool> ranOnWorker{false};
        const auto task = [&] { ranOnWorker = worker.isCurrentThread(); };
        if (quiet) {
            worker.postWhenQuiet(task, 1ms);
        } else {
            worker.post(task);
        }
        // The thread is created inside the posting call and stays until the destructor joins it,
        // so the count is already one higher whether or not the task has run.
        EXPECT_EQ(threads(), before + 1) << (quiet ? "quiet task" : "task");
        EXPECT_TRUE(waitUntil([&] { return ranOnWorker.load(); }, 10s)) << (quiet ? "quiet task" : "task");
    }
}

TEST(TaskThreadTest, TasksRunOnTheWorkerInTheOrderPostedAndAThrowingOneLeavesTheRestToRun) {
    TaskThread worker("OrderTest");
    std::vector<int> ran; // touched by the tasks only, until the drain
    std::atomic<int> offWorker{0};
    for (int i = 0; i < 100; ++i) {
        worker.post([&, i] {
            if (!worker.isCurrentThread())
                ++offWorker;
            if (i == 50)
                throw std::runtime_error("task fails");
            ran.push_back(i);
        });
    }
    worker.drain();
    // The task for 50 throws before its push_back, so 99 values remain: index 49 holds 49, index
    // 50 holds 51 and index 98 holds 99.
    ASSERT_EQ(ran.size(), 99u);
    for (size_t at = 0; at < ran.size(); ++at)
        EXPECT_EQ(ran[at], static_cast<int>(at < 50 ? at : at + 1));
    EXPECT_EQ(offWorker.load(), 0);
    EXPECT_FALSE(worker.isCurrentThread());
}

TEST(TaskThreadTest, DrainWaitsForATaskThatRunsAndReturnsAtOnceOnTheWorker) {
    TaskThread worker("DrainTest");
    Gate gate;
    std::atomic<bool> done{false};
    std::atomic<bool> drainedInTask{false};
    worker.post([&] {
        gate.wait();
        done = true;
    });
    worker.post([&] {
        // This task is itself counted as posted but not yet as done, so waiting here for the count
        // to catch up would never end.
        worker.drain(); // would wait for itself
        drainedInTask = true;
    });
    std::atomic<bool> drained{false};
    std::jthread drainer([&] {
        worker.drain();
        drained = true;
    });
    // Both tasks were posted before the drainer was made, so its target is 2 whenever it gets to
    // run, and the closed gate keeps m_done at 0.
    EXPECT_FALSE(waitUntil([&] { return drained.load(); }, 50ms)) << "drain returned before the task ran";
    gate.open();
    drainer.join();
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(drainedInTask.load());
}

TEST(TaskThreadTest, StopRunsWhatIsQueuedAndTasksPostedOnceItBeganRunOnTheirCaller) {
    TaskThread worker("StopTest");
    Gate gate;
    std::atomic<int> ranOnWorker{0};
    std::atomic<bool> ranOnCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    const auto task = [&] {
        // The thread id tells the two ways a task can run apart: on the worker from the queue, or
        // directly inside post() once the stop has begun.
        if (std::this_thread::get_id() == caller)
            ranOnCaller = true;
        else
            ++ranOnWorker;
    };
    worker.post([&] { gate.wait(); });
    int posted = 0;
    for (; posted < 10; ++posted)
        worker.post(task);
    std::jthread stopper([&] { worker.stop(); });
    // Tasks queue behind the blocked one until the stop has begun; the first one posted after runs here.
    const bool stopBegan = waitUntil(
        [&] {
            // Counts the post that runs here too, hence the posted - 1 below: if three more tasks
            // queue and the fourth runs here, posted is 14 and the worker runs 13.
            ++posted;
            worker.post(task);
            return ranOnCaller.load();
        },
        10s);
    // Opened before the ASSERT, which returns from the test on failure: with the gate still shut,
    // the stopper's join would wait forever for the blocked worker.
    gate.open();
    stopper.join();
    ASSERT_TRUE(stopBegan);
    EXPECT_EQ(ranOnWorker.load(), posted - 1) << "a task queued before the stop was lost";
    worker.drain(); // nothing left to wait for
}

TEST(TaskThreadTest, AStopFromATaskEndsTheWorkerAfterTheQueueAndTheDestructorJoinsIt) {
    std::atomic<int> after{0};
    std::atomic<bool> postedInStopRanAtOnce{false};
    {
        TaskThread worker("StopInTask");
        Gate gate;
        worker.post([&] {
            // Holds the stop back until the second task is queued, so the stop finds work left to
            // run.
            gate.wait();
            worker.stop();
            bool ran = false;
            // Runs inside this post() call, so the local it captures by reference is still alive
            // and is set before the next line reads it.
            worker.post([&] { ran = true; });
            postedInStopRanAtOnce = ran;
        });
        worker.post([&] { ++after; });
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return after.load() == 1; }, 10s));
    }
    EXPECT_TRUE(postedInStopRanAtOnce.load());
    EXPECT_EQ(after.load(), 1);
}

TEST(TaskThreadTest, AQuietTaskRunsOnceTheTasksBeforeItHaveBeenDoneForItsTime) {
    TaskThread worker("QuietTest");
    Gate gate;
    // These plain time points are written on the worker before it increments quietRuns; seeing 1
    // there makes both readable on the test's thread.
    Clock::time_point blockerEnded;
    Clock::time_point quietBegan;
    std::atomic<int> quietRuns{0};
    std::atomic<int> replacedRuns{0};

    worker.post([&] {
        gate.wait();
        blockerEnded = Clock::now();
    });
    worker.postWhenQuiet([&] { ++replacedRuns; }, 20ms);
    // The closed gate keeps the worker busy, so the first quiet task is still waiting when this
    // one takes its place, even if its 20 ms have passed.
    worker.postWhenQuiet(
        [&] {
            quietBegan = Clock::now();
            ++quietRuns;
        },
        20ms);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return quietRuns.load() == 1; }, 10s));
    worker.drain();
    EXPECT_EQ(replacedRuns.load(), 0) << "a replaced quiet task ran";
    // The worker sets the quiet deadline afresh after each task returns, so the 20 ms count from
    // the blocker's end and not from the postWhenQuiet call.
    EXPECT_GE(quietBegan - blockerEnded, 20ms) << "the quiet task ran before the worker had been quiet";
    worker.post([] {});
    worker.drain();
    EXPECT_EQ(quietRuns.load(), 1) << "the quiet task ran again";
}

TEST(TaskThreadTest, AQuietTaskStillWaitingIsDroppedWhenTheWorkerStops) {
    std::atomic<bool> ran{false};
    const Clock::time_point began = Clock::now();
    {
        TaskThread worker("QuietTest");
        // The quiet time is far beyond the 60 s limit below, so a destructor that sat it out would
        // fail the test.
        worker.postWhenQuiet([&] { ran = true; }, 600s);
    }
    EXPECT_FALSE(ran.load());
    EXPECT_LT(Clock::now() - began, 60s) << "stopping waited for the quiet time";
}

} // namespace
