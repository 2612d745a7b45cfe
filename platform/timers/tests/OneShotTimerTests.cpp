#include "platform/timers/OneShotTimer.h"

#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace OV::Platform {
namespace {

using namespace std::chrono_literals;

// A timer that re-arms itself from its callback runs until stopped; after stop() returns no callback runs.
TEST(OneShotTimer, ReArmsFromItsCallbackUntilStopped) {
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
    OneShotTimer* self = nullptr;
    OneShotTimer timer(
        "testtimer",
        [&] {
            overlapped = overlapped || inside.exchange(true);
            ++calls;
            EXPECT_TRUE(self->start(200000)); // 0.2 ms
            inside = false;
        },
        true);
    self = &timer;
    ASSERT_TRUE(timer.start(1000));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return calls.load() >= 20; }, 20s));
    timer.stop();
    const int stopped = calls.load();
    EXPECT_FALSE(overlapped.load());
    ASSERT_TRUE(timer.start(100000000)); // 100 ms ahead, then stopped before it is due
    timer.stop();
    EXPECT_EQ(calls.load(), stopped);
}

} // namespace
} // namespace OV::Platform
