#include "platform/timers/SystemTimeTicks.h"

#include "platform/timers/CounterClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>
#include <utility>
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

// A scripted machine for CounterClock: four processors whose counters run at 3 cycles per nanosecond with offsets
// of their own, and the three clocks. Every read takes 20 ns.
struct Machine {
    static constexpr std::int64_t kCyclesPerNanosecond = 3;
    static constexpr std::int64_t kReadNanoseconds = 20;

    std::int64_t wallNanoseconds = 1'766'000'000'000'000'000; // December 2025
    std::int64_t steadyNanoseconds = 5'000'000'000;
    std::int64_t suspendedNanoseconds = 0;
    std::int64_t counterNanoseconds = 9'000'000'000; // the time the counters have run
    std::array<std::int64_t, 4> counterOffsets{};    // cycles, per processor
    std::int64_t cyclesPerNanosecond = kCyclesPerNanosecond;
    std::int64_t rateOriginCycles = 0; // the counter where its rate last changed, and the time it had run then
    std::int64_t rateOriginNanoseconds = 0;
    std::uint32_t processor = 0;
    bool invariant = true;
    std::int64_t preemptNextClockRead = 0; // nanoseconds lost after the next clock read
    int clockReads = 0;
    std::atomic<std::uint64_t> rate{0}; // the threads' shared rate

    void run(std::int64_t nanoseconds) {
        wallNanoseconds += nanoseconds;
        steadyNanoseconds += nanoseconds;
        counterNanoseconds += nanoseconds;
    }
    void suspend(std::int64_t nanoseconds, bool counterRuns) {
        wallNanoseconds += nanoseconds;
        suspendedNanoseconds += nanoseconds;
        if (counterRuns)
            counterNanoseconds += nanoseconds;
    }
    std::int64_t systemTicks() const { return wallNanoseconds / 100; }
    std::int64_t cycles() const {
        return rateOriginCycles + (counterNanoseconds - rateOriginNanoseconds) * cyclesPerNanosecond +
               counterOffsets[processor];
    }
    void changeRate(std::int64_t newCyclesPerNanosecond) {
        rateOriginCycles = cycles() - counterOffsets[processor];
        rateOriginNanoseconds = counterNanoseconds;
        cyclesPerNanosecond = newCyclesPerNanosecond;
    }
};

struct ScriptedSource {
    Machine* machine = nullptr;

    bool hasInvariantCounter() const { return machine->invariant; }
    CounterRead counter() const {
        machine->run(Machine::kReadNanoseconds);
        return {std::uint64_t(machine->cycles()), machine->processor};
    }
    ClockRead clocks() const {
        machine->run(Machine::kReadNanoseconds);
        ++machine->clockReads;
        const ClockRead read{machine->systemTicks(), machine->steadyNanoseconds / 100,
                             (machine->steadyNanoseconds + machine->suspendedNanoseconds) / 100};
        machine->run(std::exchange(machine->preemptNextClockRead, 0));
        return read;
    }
    std::int64_t systemTicks() const { return clocks().systemTicks; }
    std::atomic<std::uint64_t>& sharedRate() const { return machine->rate; }
};

using ScriptedClock = CounterClock<ScriptedSource>;

constexpr std::int64_t kMillisecond = 1'000'000;
// Stamps within this of the system clock: the anchor's truncation to a tick and the rate's error over a window.
constexpr std::int64_t kToleranceTicks = 20;

struct Stamping {
    int stamps = 0;
    int clockReads = 0;
    std::int64_t worstTicks = 0;
};

// A stamp every gap for that long, each compared with the system clock before and after the call.
Stamping stampFor(ScriptedClock& clock, Machine& machine, std::int64_t nanoseconds, std::int64_t gap) {
    Stamping result;
    const int readsBefore = machine.clockReads;
    for (std::int64_t spent = 0; spent < nanoseconds; spent += gap) {
        machine.run(gap);
        const std::int64_t before = machine.systemTicks();
        const std::int64_t stamp = clock.now();
        const std::int64_t after = machine.systemTicks();
        const std::int64_t off = stamp < before ? before - stamp : stamp > after ? stamp - after : 0;
        result.worstTicks = std::max(result.worstTicks, off);
        ++result.stamps;
    }
    result.clockReads = machine.clockReads - readsBefore;
    return result;
}

// A second of stamps from a calibrated clock: right, and from the counter but for an anchor or a few per window.
void expectTheCounterServes(ScriptedClock& clock, Machine& machine, int clockReads) {
    const Stamping stamping = stampFor(clock, machine, 1'000 * kMillisecond, 10'000);
    EXPECT_TRUE(clock.rateKnown());
    EXPECT_LE(stamping.clockReads, clockReads);
    EXPECT_LE(stamping.worstTicks, kToleranceTicks);
}

TEST(CounterClock, WithoutAnInvariantCounterEveryStampReadsTheClock) {
    Machine machine;
    machine.invariant = false;
    ScriptedClock clock(ScriptedSource{&machine});
    const Stamping stamping = stampFor(clock, machine, 1'000 * kMillisecond, kMillisecond);
    EXPECT_EQ(stamping.clockReads, stamping.stamps);
    EXPECT_LE(stamping.worstTicks, 1);
    EXPECT_FALSE(clock.rateKnown());
}

TEST(CounterClock, StampsReadTheClockUntilTheRateIsMeasuredThenOnceAWindow) {
    Machine machine;
    ScriptedClock clock(ScriptedSource{&machine});
    const Stamping calibrating = stampFor(clock, machine, 40 * kMillisecond, 10'000);
    EXPECT_EQ(calibrating.clockReads, calibrating.stamps) << "no rate yet";
    EXPECT_LE(calibrating.worstTicks, 1);
    EXPECT_FALSE(clock.rateKnown());
    stampFor(clock, machine, 20 * kMillisecond, 10'000);
    EXPECT_TRUE(clock.rateKnown());
    expectTheCounterServes(clock, machine, 11); // one anchor per 100 ms window
}

// What can happen to a thread's stamps after its rate is known; each row starts from a calibrated clock on
// processor 0. Stamps must follow the system clock from the event on, or after `settle` of stamping where nothing
// but the clock can tell (a step of the clock, a counter that stopped and went on).
TEST(CounterClock, StampsFollowTheSystemClockThroughMovesSuspendsResetsAndSteps) {
    struct Case {
        const char* what;
        void (*event)(Machine&);
        std::int64_t settle;
    };
    constexpr std::int64_t kHour = 3'600'000 * kMillisecond;
    constexpr std::int64_t kTenMilliseconds = 10 * kMillisecond * Machine::kCyclesPerNanosecond;
    const Case cases[] = {
        {"moved to a processor whose counter is 10 ms ahead",
         [](Machine& m) { m.counterOffsets[1] = kTenMilliseconds, m.processor = 1; }, 0},
        {"moved to a processor whose counter is 10 ms behind",
         [](Machine& m) { m.counterOffsets[2] = -kTenMilliseconds, m.processor = 2; }, 0},
        {"an hour's suspend with the counter running", [](Machine& m) { m.suspend(kHour, true); }, 0},
        {"an hour's suspend that reset the counters",
         [](Machine& m) {
             m.suspend(kHour, false);
             m.counterNanoseconds = 1'000;
         },
         0},
        {"an hour's suspend with the counter standing", [](Machine& m) { m.suspend(kHour, false); },
         CounterClock<ScriptedSource>::kResyncTicks * 100},
        {"the system clock stepped an hour on", [](Machine& m) { m.wallNanoseconds += kHour; },
         CounterClock<ScriptedSource>::kResyncTicks * 100},
        {"the system clock stepped a second back", [](Machine& m) { m.wallNanoseconds -= 1'000 * kMillisecond; },
         CounterClock<ScriptedSource>::kResyncTicks * 100},
        {"the counter a third slower (a virtual machine moved to another host)", [](Machine& m) { m.changeRate(2); },
         CounterClock<ScriptedSource>::kResyncTicks * 200}, // the window, in the old rate's cycles, lasts 150 ms
        // The next anchor's reading loses 100 us between the clocks and the counter read after them.
        {"a reading preempted after the clocks", [](Machine& m) { m.preemptNextClockRead = 100'000; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine;
        ScriptedClock clock(ScriptedSource{&machine});
        stampFor(clock, machine, 150 * kMillisecond, 10'000);
        ASSERT_TRUE(clock.rateKnown());
        c.event(machine);
        stampFor(clock, machine, c.settle, 10'000);
        const Stamping after = stampFor(clock, machine, 1'000 * kMillisecond, 10'000);
        EXPECT_LE(after.worstTicks, kToleranceTicks);
        expectTheCounterServes(clock, machine, 20);
    }
}

// A thread that moves to a processor with an offset counter before its rate is measured, and stays there: the rate
// is never taken across two processors' counters.
TEST(CounterClock, TheRateIsMeasuredOnOneProcessor) {
    Machine machine;
    ScriptedClock clock(ScriptedSource{&machine});
    stampFor(clock, machine, 30 * kMillisecond, 10'000);
    machine.counterOffsets[3] = 50 * kMillisecond * Machine::kCyclesPerNanosecond;
    machine.processor = 3;
    const Stamping moved = stampFor(clock, machine, 2'000 * kMillisecond, 10'000);
    EXPECT_LE(moved.worstTicks, kToleranceTicks);
    expectTheCounterServes(clock, machine, 11); // measured again on the new processor
}

// A thread that starts after the rate is measured stamps from the counter at once.
TEST(CounterClock, ALaterThreadTakesUpTheMeasuredRate) {
    Machine machine;
    ScriptedClock first(ScriptedSource{&machine});
    stampFor(first, machine, 100 * kMillisecond, 10'000);
    ASSERT_TRUE(first.rateKnown());
    ScriptedClock later(ScriptedSource{&machine});
    const Stamping stamping = stampFor(later, machine, 50 * kMillisecond, 10'000);
    EXPECT_TRUE(later.rateKnown());
    EXPECT_EQ(stamping.clockReads, 1) << "one anchor";
    EXPECT_LE(stamping.worstTicks, kToleranceTicks);
}

} // namespace
} // namespace OV::Platform
