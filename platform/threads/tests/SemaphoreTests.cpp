/*
 * Checks the count on a single thread, then the hand-over between two threads with an untimed and
 * a timed wait.
 */
#include "platform/threads/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using OV::Platform::Semaphore;
using namespace std::chrono_literals;

TEST(Semaphore, PostsAreCountedAndEachIsTakenOnce) {
    Semaphore semaphore(1);
    semaphore.post();
    EXPECT_TRUE(semaphore.waitFor(0ms)) << "the initial count";
    EXPECT_TRUE(semaphore.waitFor(0ms)) << "the post made before anyone waited";
    EXPECT_FALSE(semaphore.waitFor(20ms)) << "nothing left";
    EXPECT_FALSE(semaphore.waitFor(-5ms)) << "a time already over";
}

TEST(Semaphore, APostFromAnotherThreadEndsTheWait) {
    Semaphore semaphore;
    std::atomic<bool> woken{false};
    std::thread waiter([&] {
        semaphore.wait();
        woken = true;
    });
    // The waiter may not have reached wait() yet; the count keeps this post, so the test passes in
    // either order.
    semaphore.post();
    waiter.join();
    EXPECT_TRUE(woken.load());

    std::thread timedWaiter([&] { EXPECT_TRUE(semaphore.waitFor(60s)); });
    semaphore.post();
    timedWaiter.join();
}
