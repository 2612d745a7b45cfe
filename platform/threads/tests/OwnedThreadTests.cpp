#include "platform/threads/OwnedThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>

using OV::Platform::OwnedThread;

namespace {

std::string currentThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

} // namespace

TEST(OwnedThread, TheDestructorWaitsForTheBodyToEnd) {
    std::atomic<bool> finished{false};
    {
        OwnedThread thread("Slow", [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
        EXPECT_TRUE(thread.isStarted());
    }
    EXPECT_TRUE(finished);
}

TEST(OwnedThread, TheThreadIsNamedAndKnowsItself) {
    std::promise<std::string> name;
    std::promise<bool> isCurrent;
    OwnedThread thread;
    EXPECT_FALSE(thread.isStarted());
    thread.start("AVeryLongWorkerName", [&] {
        name.set_value(currentThreadName());
        isCurrent.set_value(thread.isCurrentThread());
    });
    EXPECT_EQ(name.get_future().get(), "AVeryLongWorker"); // cut to the 15 bytes the system keeps
    EXPECT_TRUE(isCurrent.get_future().get());
    EXPECT_FALSE(thread.isCurrentThread());
    thread.join();
    EXPECT_FALSE(thread.isStarted());
}

TEST(OwnedThread, StartingAgainAndMovingInJoinThePreviousThread) {
    std::atomic<int> ended{0};
    auto body = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ended;
    };
    OwnedThread thread("First", body);
    thread.start("Second", body);
    EXPECT_EQ(ended, 1);
    std::promise<void> release;
    thread = OwnedThread("Third", [&, released = release.get_future().share()] {
        released.wait();
        ++ended;
    });
    EXPECT_EQ(ended, 2);
    release.set_value();
    thread.join();
    EXPECT_EQ(ended, 3);
}

// The owner dies on its own thread (the thread held the last reference): nothing ends the process, and the thread
// is joined once it has ended.
TEST(OwnedThread, AThreadThatReleasesItsOwnerIsJoinedAfterItEnds) {
    struct Holder {
        OwnedThread thread;
        std::atomic<bool>* destroyed = nullptr;
        ~Holder() { *destroyed = true; }
    };
    std::atomic<bool> destroyed{false};
    auto holder = std::make_shared<Holder>();
    holder->destroyed = &destroyed;
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    holder->thread.start("SelfRelease", [keep = holder, started]() mutable {
        started.wait();
        keep.reset(); // the last reference: the owner is destroyed on its own thread
    });
    holder.reset();
    go.set_value();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!destroyed && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(destroyed);
    // The handed-over thread is joined by the next owner that joins a thread; this one has nothing to wait for.
    OwnedThread("Next", [] {}).join();
    OwnedThread::joinEndedThreads();
}
