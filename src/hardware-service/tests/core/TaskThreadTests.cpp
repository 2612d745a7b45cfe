#include "core/TaskThread.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace OV::QHL2::SERVER::Testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(TaskThreadTest, AQuietTaskRunsOnceTheTasksBeforeItHaveBeenDoneForItsTime) {
    TaskThread worker("QuietTest");
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    Clock::time_point blockerEnded;
    Clock::time_point quietBegan;
    std::atomic<int> quietRuns{0};
    std::atomic<int> replacedRuns{0};

    worker.post([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
        blockerEnded = Clock::now();
    });
    worker.postWhenQuiet([&] { ++replacedRuns; }, 20ms);
    worker.postWhenQuiet(
        [&] {
            quietBegan = Clock::now();
            ++quietRuns;
        },
        20ms);
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    ASSERT_TRUE(waitUntil([&] { return quietRuns.load() == 1; }, std::chrono::seconds(10)));
    worker.drain();
    EXPECT_EQ(replacedRuns.load(), 0) << "a replaced quiet task ran";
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
        worker.postWhenQuiet([&] { ran = true; }, 600s);
    }
    EXPECT_FALSE(ran.load());
    EXPECT_LT(Clock::now() - began, 60s) << "stopping waited for the quiet time";
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing
