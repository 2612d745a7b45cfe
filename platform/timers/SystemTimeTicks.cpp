#include "platform/timers/SystemTimeTicks.h"

#include "platform/timers/CounterClock.h"

#include <atomic>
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

std::int64_t clockTicks(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * kTicksPerSecond + std::int64_t(now.tv_nsec) / kNanosecondsPerTick;
}

#if OV_HAS_CYCLE_COUNTER

// The time-stamp counter, read with the processor's identity (the kernel keeps each processor's number in its
// auxiliary register), and the kernel's clocks.
struct ProcessorCounter {
    // A counter of constant rate through frequency changes and sleep states (invariant time-stamp counter) that can
    // be read together with the processor's identity.
    static bool hasInvariantCounter() {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) < 0x80000007u)
            return false;
        __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx);
        const bool readsProcessor = (edx & (1u << 27)) != 0;
        __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx);
        return readsProcessor && (edx & (1u << 8)) != 0;
    }
    static CounterRead counter() {
        unsigned processor = 0;
        const std::uint64_t cycles = __rdtscp(&processor);
        return {cycles, processor};
    }
    static ClockRead clocks() {
        return {clockTicks(CLOCK_REALTIME), clockTicks(CLOCK_MONOTONIC), clockTicks(CLOCK_BOOTTIME)};
    }
    static std::int64_t systemTicks() { return clockTicks(CLOCK_REALTIME); }
    // The counter's rate once a thread has measured it: the same for every thread and processor.
    static std::atomic<std::uint64_t>& sharedRate() {
        static std::atomic<std::uint64_t> rate{0};
        return rate;
    }
};

thread_local CounterClock<ProcessorCounter> t_clock;

#endif

} // namespace

std::int64_t systemTimeTicks() {
#if OV_HAS_CYCLE_COUNTER
    return t_clock.now();
#else
    return clockTicks(CLOCK_REALTIME);
#endif
}

} // namespace OV::Platform
