#include "platform/timers/SystemTimeTicks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace OV::Platform {
namespace {

std::int64_t systemClockTicks() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 10'000'000 + now.tv_nsec / 100;
}

struct Bracketing {
    std::int64_t stamps = 0;
    std::int64_t outside = 0;
    std::int64_t worstTicks = 0; // the furthest a stamp lay outside the clock reads around it
};

// Stamps taken between two reads of the system clock, for that long of steady time: from the start (before the
// counter's rate is known), across calibration and through several re-reads of the clock.
Bracketing stampBetweenClockReads(std::chrono::milliseconds duration, std::int64_t slackTicks) {
    Bracketing result;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 64; ++i) {
            const std::int64_t before = systemClockTicks();
            const std::int64_t stamp = systemTimeTicks();
            const std::int64_t after = systemClockTicks();
            ++result.stamps;
            const std::int64_t off = stamp < before ? before - stamp : stamp > after ? stamp - after : 0;
            if (off > slackTicks)
                ++result.outside;
            result.worstTicks = std::max(result.worstTicks, off);
        }
    }
    return result;
}

// A scale or anchor fault shows as stamps far from the system clock (a wrong rate drifts by milliseconds within the
// 100 ms between re-reads); the allowance of 200 us is many times the rate's error over such a span.
TEST(SystemTimeTicks, StampsLieWithinMicrosecondsOfTheSystemClockOnEveryThread) {
    constexpr std::int64_t kSlackTicks = 2'000;
    constexpr int kThreads = 4;
    std::vector<Bracketing> results(kThreads);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&results, t] { results[t] = stampBetweenClockReads(std::chrono::milliseconds(400), kSlackTicks); });
        for (std::thread& thread : threads)
            thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_GT(results[t].stamps, 0);
        EXPECT_EQ(results[t].outside, 0) << "worst: " << results[t].worstTicks << " ticks outside";
    }
}

// A thread that stamps only now and then (each stamp past its window) reads the clock each time.
TEST(SystemTimeTicks, SparseStampsFollowTheSystemClock) {
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(120)); // pacing past the 100 ms window, not a wait
        const std::int64_t before = systemClockTicks();
        const std::int64_t stamp = systemTimeTicks();
        const std::int64_t after = systemClockTicks();
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    }
}

} // namespace
} // namespace OV::Platform
