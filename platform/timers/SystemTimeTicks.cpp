#include "platform/timers/SystemTimeTicks.h"

#include <ctime>

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define OV_HAS_CYCLE_COUNTER 1
#else
#define OV_HAS_CYCLE_COUNTER 0
#endif

namespace OV::Platform {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kNanosecondsPerTick = 100;

std::int64_t ticksOf(const timespec& time) {
    return std::int64_t(time.tv_sec) * kTicksPerSecond + std::int64_t(time.tv_nsec) / kNanosecondsPerTick;
}

std::int64_t clockTicks(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return ticksOf(now);
}

#if OV_HAS_CYCLE_COUNTER

// How long a thread's stamps come from the counter before it reads the system clock again: a step of the system
// clock shows within this time, and the rate's error grows over it.
constexpr std::int64_t kResyncTicks = kTicksPerSecond / 10;
// The rate is taken over at least this much steady time since the process's first reading.
constexpr std::int64_t kCalibrationTicks = kTicksPerSecond / 20;
// A reading whose counter values before and after the clocks lie further apart than this (the thread was preempted
// or migrated meanwhile) anchors nothing: a few microseconds at any clock rate of today's processors.
constexpr std::uint64_t kMaxReadingCycles = 20'000;
constexpr int kFixedPointBits = 32;

// The counter runs at a constant rate through frequency changes and sleep states (invariant time-stamp counter).
bool hasInvariantCounter() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000007u)
        return false;
    __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx);
    return (edx & (1u << 8)) != 0;
}

struct Reading {
    std::uint64_t cycles = 0; // the counter halfway through the clock reads
    std::int64_t systemTicks = 0;
    std::int64_t steadyTicks = 0;
    bool exact = false; // the clocks were read within kMaxReadingCycles
};

Reading takeReading() {
    Reading reading;
    const std::uint64_t before = __rdtsc();
    reading.systemTicks = clockTicks(CLOCK_REALTIME);
    reading.steadyTicks = clockTicks(CLOCK_MONOTONIC);
    const std::uint64_t after = __rdtsc();
    reading.cycles = before + (after - before) / 2;
    reading.exact = after >= before && after - before <= kMaxReadingCycles;
    return reading;
}

// The process's first exact reading, the base of the rate; none without an invariant counter.
struct CalibrationBase {
    bool usable = false;
    std::uint64_t cycles = 0;
    std::int64_t steadyTicks = 0;
};

const CalibrationBase& calibrationBase() {
    static const CalibrationBase base = [] {
        CalibrationBase made;
        if (!hasInvariantCounter())
            return made;
        for (int attempt = 0; attempt < 16 && !made.usable; ++attempt) {
            const Reading reading = takeReading();
            if (reading.exact)
                made = {true, reading.cycles, reading.steadyTicks};
        }
        return made;
    }();
    return base;
}

// A thread's anchor: stamps within the window after its counter value are the anchor's system time plus the cycles
// since, scaled. Zero-initialised: the first stamp of a thread reads the clock.
struct Anchor {
    std::uint64_t cycles;
    std::uint64_t windowCycles;
    std::uint64_t ticksPerCycle; // fixed point, kFixedPointBits fraction bits
    std::int64_t systemTicks;
};

thread_local Anchor t_anchor;

std::int64_t anchorAndRead() {
    const CalibrationBase& base = calibrationBase();
    if (!base.usable)
        return clockTicks(CLOCK_REALTIME);
    const Reading reading = takeReading();
    t_anchor.windowCycles = 0;
    const std::int64_t steadyElapsed = reading.steadyTicks - base.steadyTicks;
    if (!reading.exact || reading.cycles <= base.cycles || steadyElapsed < kCalibrationTicks)
        return reading.systemTicks;
    const auto cyclesElapsed = static_cast<unsigned __int128>(reading.cycles - base.cycles);
    const auto scale = (static_cast<unsigned __int128>(steadyElapsed) << kFixedPointBits) / cyclesElapsed;
    const auto window = static_cast<unsigned __int128>(kResyncTicks) * cyclesElapsed / std::uint64_t(steadyElapsed);
    if (scale == 0 || scale > ~std::uint64_t(0) || window > ~std::uint64_t(0))
        return reading.systemTicks;
    t_anchor.cycles = reading.cycles;
    t_anchor.ticksPerCycle = std::uint64_t(scale);
    t_anchor.systemTicks = reading.systemTicks;
    t_anchor.windowCycles = std::uint64_t(window);
    return reading.systemTicks;
}

#endif

} // namespace

std::int64_t systemTimeTicks() {
#if OV_HAS_CYCLE_COUNTER
    // A counter value before the anchor (another processor's counter, a moved thread) wraps to a large difference
    // and reads the clock again, as does the end of the window.
    const std::uint64_t elapsed = __rdtsc() - t_anchor.cycles;
    if (elapsed < t_anchor.windowCycles)
        return t_anchor.systemTicks +
               std::int64_t((static_cast<unsigned __int128>(elapsed) * t_anchor.ticksPerCycle) >> kFixedPointBits);
    return anchorAndRead();
#else
    return clockTicks(CLOCK_REALTIME);
#endif
}

} // namespace OV::Platform
