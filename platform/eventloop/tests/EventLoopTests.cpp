/*
 * Exercises the loop against real descriptors and the real monotonic clock. Expected events are
 * awaited with a generous time-out, while silence is checked with short ones. Elapsed times are
 * only checked from below, so a slow machine does not break those checks.
 */
#include "platform/eventloop/EventLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace OV::Platform {
namespace {

// An upper limit only: next() returns as soon as the event arrives, so the full time is spent only
// when a test fails.
constexpr int kWaitMs = 2000;

TEST(EventLoopTests, EveryPostIsOneEventFromAnyThread) {
    EventLoop loop;
    constexpr int kPosts = 1000;
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) {
            ASSERT_TRUE(loop.post());
        }
    });
    // Joining first means all posts are pending before the first read, so an empty result from
    // next(0) marks the end of the count. A counter read all at once would give 1 event, not 1000.
    poster.join();
    int posted = 0;
    while (const auto event = loop.next(0)) {
        EXPECT_EQ(*event, LoopEvent::Posted);
        ++posted;
    }
    EXPECT_EQ(posted, kPosts);
}

// The post is made before the quit, so the order of calls alone would put Posted first.
TEST(EventLoopTests, QuitComesFirstAndOnce) {
    EventLoop loop;
    loop.post();
    loop.postQuit();
    EXPECT_EQ(loop.next(0), LoopEvent::Quit);
    EXPECT_EQ(loop.next(0), LoopEvent::Posted);
    EXPECT_EQ(loop.next(0), std::nullopt);
}

// A delay below one millisecond, even a negative one, still arms a timer that fires.
class ShortDelayTests : public ::testing::TestWithParam<int64_t> {};

TEST_P(ShortDelayTests, ArmsOneMillisecond) {
    EventLoop loop;
    const int64_t before = monotonicNanoseconds();
    loop.startTimer(7, GetParam());
    ASSERT_EQ(loop.next(kWaitMs), LoopEvent::Timers);
    // The start is taken before the timer is armed, so the full millisecond must have passed with
    // no tolerance needed.
    EXPECT_GE(monotonicNanoseconds() - before, 1'000'000);
    EXPECT_EQ(loop.takeDueTimers(), std::vector<uint64_t>{7});
    EXPECT_FALSE(loop.timerArmed(7));
}

// Test names may not contain a minus sign, so -5000 becomes minus5000, while 999 becomes 999us.
INSTANTIATE_TEST_SUITE_P(Delays, ShortDelayTests, ::testing::Values(-5000, -1, 0, 1, 999), [](const auto& info) {
    return info.param < 0 ? "minus" + std::to_string(-info.param) : std::to_string(info.param) + "us";
});

TEST(EventLoopTests, TimersComeDueEarliestFirstAndStoppedOnesNever) {
    EventLoop loop;
    loop.startTimer(1, 30'000);
    loop.startTimer(2, 10'000);
    loop.startTimer(3, 20'000);
    loop.startTimer(4, 15'000);
    loop.stopTimer(4);
    loop.stopTimer(99); // never armed
    std::vector<uint64_t> fired;
    // A late wake-up can find several timers due at once, so the ids are gathered over as many
    // rounds as it takes. Timer 4, due at 15 ms, would show up between 2 and 3 if stopping it had
    // failed.
    while (fired.size() < 3) {
        ASSERT_EQ(loop.next(kWaitMs), LoopEvent::Timers);
        for (const uint64_t id : loop.takeDueTimers()) {
            fired.push_back(id);
        }
    }
    EXPECT_EQ(fired, (std::vector<uint64_t>{2, 3, 1}));
    EXPECT_EQ(loop.next(40), std::nullopt);
}

TEST(EventLoopTests, RestartingATimerMovesItsDeadline) {
    EventLoop loop;
    loop.startTimer(1, 5'000);
    loop.startTimer(1, 10'000'000); // far enough that no scheduling delay reaches it
    // 30 ms is well past the first deadline of 5 ms, so an event here would mean the old entry
    // survived the restart.
    EXPECT_EQ(loop.next(30), std::nullopt);
    EXPECT_TRUE(loop.timerArmed(1));
    loop.stopTimer(1);
    EXPECT_EQ(loop.next(60), std::nullopt);
}

TEST(EventLoopTests, TickRepeatsUntilStopped) {
    EventLoop loop;
    loop.startTick(5);
    const int64_t start = monotonicNanoseconds();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(loop.next(kWaitMs), LoopEvent::Tick);
    }
    // The clock is read after the tick was started, so the first tick can come slightly less than
    // 5 ms later. One millisecond of slack lowers the bound from 15 to 14 ms.
    EXPECT_GE(monotonicNanoseconds() - start, 3 * 5'000'000 - 1'000'000);
    loop.stopTick();
    EXPECT_FALSE(loop.tickRunning());
    EXPECT_EQ(loop.next(30), std::nullopt);
}

TEST(EventLoopTests, ATickStartedAtATimeComesNotBeforeItThenEveryPeriod) {
    EventLoop loop;
    const int64_t first = monotonicNanoseconds() + 30'000'000;
    loop.startTickAt(5, first);
    EXPECT_TRUE(loop.tickRunning());
    ASSERT_EQ(loop.next(kWaitMs), LoopEvent::Tick);
    EXPECT_GE(monotonicNanoseconds(), first);
    ASSERT_EQ(loop.next(kWaitMs), LoopEvent::Tick);
    EXPECT_GE(monotonicNanoseconds(), first + 5'000'000);
    // A time that has passed ticks at once.
    loop.startTickAt(1000, 1);
    EXPECT_EQ(loop.next(kWaitMs), LoopEvent::Tick);
    loop.stopTick();
}

TEST(EventLoopTests, AFloodOfPostsLetsTheTickThrough) {
    EventLoop loop;
    loop.startTick(1);
    // Lets the 1 ms tick expire before the flood, so the first poll collects both sources.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 10'000; ++i) {
        loop.post();
    }
    // Both sources are ready: the tick comes within the first round, long before the posts are drained.
    int before = 0;
    for (;;) {
        const auto event = loop.next(kWaitMs);
        ASSERT_TRUE(event.has_value());
        if (*event == LoopEvent::Tick) {
            break;
        }
        ++before;
    }
    // Posted is handed out ahead of Tick in a round, so one post may come first. A second would
    // need a new poll, which waits until the tick has been handed out.
    EXPECT_LE(before, 1);
}

TEST(EventLoopTests, WatchedDescriptorReportsWindowSystem) {
    EventLoop loop;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    loop.watchWindowSystem(pipeFds[0]);
    ASSERT_EQ(::write(pipeFds[1], "x", 1), 1);
    EXPECT_EQ(loop.next(kWaitMs), LoopEvent::WindowSystem);
    loop.watchWindowSystem(-1);
    // The byte is still unread, so the pipe stays readable and only the removal can explain the
    // silence.
    EXPECT_EQ(loop.next(20), std::nullopt);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(EventLoopTests, EachThreadHasItsOwnLoop) {
    const auto mine = EventLoop::forCurrentThread();
    EXPECT_EQ(EventLoop::forCurrentThread(), mine);
    std::shared_ptr<EventLoop> other;
    // The shared pointer carries the loop out of its thread, so both loops exist when they are
    // compared.
    std::thread([&] { other = EventLoop::forCurrentThread(); }).join();
    EXPECT_NE(other, mine);
}

} // namespace
} // namespace OV::Platform
