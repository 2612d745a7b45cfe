#include "LogCapture.h"

#include "OV/TestSupport/WaitTestSupport.h"

#include "ov/function_wrapper.h"
#include "ov/thread_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using ov::pic::testing::LogCapture;

TEST(FunctionWrapperTest, RunsMoveOnlyCallablesAndRefusesToRunEmpty) {
    auto owned = std::make_unique<int>(41);
    int seen = 0;
    ov::function_wrapper task([owned = std::move(owned), &seen] { seen = *owned + 1; });
    ov::function_wrapper moved = std::move(task);
    EXPECT_FALSE(task);
    moved();
    EXPECT_EQ(seen, 42);

    ov::function_wrapper empty;
    EXPECT_THROW(empty(), std::bad_function_call);
}

TEST(ThreadPoolTest, CountsPendingTasksUntilTheyFinish) {
    ov::thread_pool pool(1);
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<bool> onWorker;
    pool.submit([opened, &onWorker, &pool] {
        onWorker.set_value(pool.isCurrentThread());
        opened.wait();
    });
    pool.submit([] {});
    EXPECT_TRUE(onWorker.get_future().get());
    EXPECT_FALSE(pool.isCurrentThread());
    EXPECT_EQ(pool.pending(), 2);
    gate.set_value();
    std::promise<void> last;
    pool.submit([&last] { last.set_value(); });
    last.get_future().wait();
    // The task that set the promise is still finishing; the destructor waits for it.
}

// The agent makes a pool for every keyboard model it serves, units present or not: the threads start with the work.
TEST(ThreadPoolTest, ThePoolStartsItsWorkersWithTheFirstTask) {
    // The workers of this process, by their name; the pools of earlier tests were joined.
    const auto workers = [] {
        int count = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            count += name == "ThreadPool" ? 1 : 0;
        }
        return count;
    };
    ov::thread_pool pool(2);
    EXPECT_EQ(workers(), 0) << "no worker before a task";
    EXPECT_FALSE(pool.isCurrentThread());

    std::promise<bool> onWorker;
    pool.submit([&onWorker, &pool] { onWorker.set_value(pool.isCurrentThread()); });
    EXPECT_TRUE(onWorker.get_future().get());
    // The worker that ran the task has named itself; the other names itself as it starts, maybe a little later.
    EXPECT_TRUE(OV::TestSupport::waitUntil([&] { return workers() == 2; }, std::chrono::seconds(10))) << workers();
    EXPECT_EQ(workers(), 2);
    EXPECT_FALSE(pool.isCurrentThread());
}

TEST(ThreadPoolTest, APoolOfTwoThreadsRunsTwoTasksAtOnce) {
    std::promise<void> first;
    std::promise<void> second;
    {
        ov::thread_pool pool(2);
        // Each task waits for the other: they can only both end side by side.
        std::shared_future<void> firstRan = first.get_future().share();
        std::shared_future<void> secondRan = second.get_future().share();
        pool.submit([&first, secondRan] {
            first.set_value();
            secondRan.wait();
        });
        pool.submit([&second, firstRan] {
            second.set_value();
            firstRan.wait();
        });
    }
    SUCCEED();
}

TEST(ThreadPoolTest, AFailingTaskIsLoggedOnceAndTheWorkerGoesOn) {
    LogCapture log;
    std::promise<void> after;
    {
        ov::thread_pool pool(1);
        pool.submit([] { throw std::runtime_error("the display is gone"); });
        pool.submit(ov::function_wrapper()); // an empty task fails as well
        pool.submit([] { throw 7; });
        pool.submit([&after] { after.set_value(); });
        after.get_future().wait();
    }
    EXPECT_EQ(log.text(), "Dlnk.pic: a task failed: the display is gone\n"
                          "Dlnk.pic: a task failed: bad_function_call\n"
                          "Dlnk.pic: a task failed: an exception of unknown type\n");
}

} // namespace
