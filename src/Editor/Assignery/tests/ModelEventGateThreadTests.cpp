// The device header's gate for model events under load: threads report events of the shown model and of others
// while the UI thread runs what was posted and takes the flag, as the header's timer does. Built also under
// ThreadSanitizer.

#include "OV/Assignery/ModelEventGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct FakeModel {
    int id = 0;
};

// The UI thread's queue of posted work.
class PostedWork {
public:
    void post(std::function<void()> work) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_work.push_back(std::move(work));
    }
    // Runs what is queued; answers how many.
    int runAll() {
        std::deque<std::function<void()>> taken;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            taken.swap(m_work);
        }
        for (auto& work : taken)
            work();
        return int(taken.size());
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

} // namespace

TEST(ModelEventGate, EventsBeforeTheTimerGiveOneRefreshAndOtherModelsNone) {
    FakeModel shown{1};
    FakeModel other{2};
    PostedWork queue;
    int armed = 0;
    OV::ModelEventGate<FakeModel> gate([&queue](std::function<void()> work) { queue.post(std::move(work)); },
                                       [&armed] { ++armed; });
    gate.show(&shown);

    std::thread watcher([&] {
        gate.onEvent(&other);
        gate.onEvent(&shown);
        gate.onEvent(&shown);
        gate.onEvent(nullptr);
    });
    watcher.join();
    EXPECT_EQ(queue.runAll(), 1) << "one arming for both events";
    EXPECT_EQ(armed, 1);
    EXPECT_TRUE(gate.take());
    EXPECT_FALSE(gate.take()) << "one refresh";

    gate.show(nullptr);
    gate.onEvent(&shown);
    EXPECT_EQ(queue.runAll(), 0) << "nothing is shown";
}

TEST(ModelEventGate, EightThreadsOfEventsWhileTheUIThreadTakesLoseNoRefresh) {
    FakeModel shown{1};
    FakeModel other{2};
    PostedWork queue;
    int armed = 0;
    OV::ModelEventGate<FakeModel> gate([&queue](std::function<void()> work) { queue.post(std::move(work)); },
                                       [&armed] { ++armed; });
    gate.show(&shown);
    constexpr int kThreads = 8;
    constexpr int kEvents = 2000;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEvents; ++i)
                gate.onEvent((i + t) % 3 == 0 ? &other : &shown);
            running.fetch_sub(1);
        });
    }
    int refreshes = 0;
    while (running.load() > 0 || queue.runAll() > 0) {
        queue.runAll();
        if (gate.take())
            ++refreshes;
    }
    for (auto& thread : threads)
        thread.join();
    queue.runAll();
    if (gate.take())
        ++refreshes;
    EXPECT_GE(refreshes, 1);
    EXPECT_EQ(refreshes, armed) << "one refresh for every arming";
    EXPECT_FALSE(gate.take()) << "no event is left without its refresh";
}
