#pragma once

// System time stamps extrapolated from a processor counter, for one thread. A stamp is the system time (100-ns ticks
// since 1970-01-01 UTC) read at the thread's last anchor plus the counter's cycles since, scaled. The source gives
// the counter (with the identity of the processor that was read), the clocks and the rate shared by the threads
// that use the same counter; the one in SystemTimeTicks.cpp reads the processor and the kernel, tests give a
// scripted machine.
//
// The rules that keep a stamp within microseconds of the system clock:
// - Without a counter of constant rate (Source::hasInvariantCounter), every stamp reads the system clock.
// - An anchor serves only on the processor it was read on, and only for kResyncTicks after it: a stamp on another
//   processor (whose counter may be offset from this one's), a counter below the anchor (reset), or the window's end
//   reads the clocks again and anchors there. A step of the system clock therefore shows within kResyncTicks.
// - A reading counts only when the counter was read on one processor before and after the clocks, at most
//   kMaxReadingCycles apart (no preemption or move in between).
// - The rate (ticks per cycle) is measured between two readings on one processor kCalibrationTicks to kRebaseTicks of
//   steady time apart, with no suspend between them (the boot clock and the steady clock advanced alike: a counter
//   may run on or stop while the steady clock stands still); a counter that went back, a suspend, or an older base
//   starts the measurement again from the new reading. A rate that the steady clock contradicts between two anchors
//   (beyond kRateSlackTicks and a thousandth) is dropped and measured again: a counter whose rate changed shows
//   for one window at most. Until a rate is known every
//   stamp reads the system clock (and a reading for the rate is taken every kProbeCycles); a known rate stays in use
//   while a new measurement runs (the counter's rate does not change, only its offset). A measured rate is shared:
//   a thread that starts later takes it up at its first stamp.

#include <atomic>
#include <cstdint>

namespace OV::Platform {

struct CounterRead {
    std::uint64_t cycles = 0;
    std::uint32_t processor = 0;
};

struct ClockRead {
    std::int64_t systemTicks = 0; // the wall clock
    std::int64_t steadyTicks = 0; // the monotonic clock (stands still in suspend)
    std::int64_t bootTicks = 0;   // the monotonic clock with the time spent in suspend
};

template <class Source> class CounterClock {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kResyncTicks = kTicksPerSecond / 10;
    static constexpr std::int64_t kCalibrationTicks = kTicksPerSecond / 20;
    static constexpr std::int64_t kRebaseTicks = kTicksPerSecond;
    // Suspends shorter than this are not told apart from the time between reading the two clocks.
    static constexpr std::int64_t kSuspendTicks = kTicksPerSecond / 1000;
    static constexpr std::uint64_t kMaxReadingCycles = 20'000;
    // The rate's error allowed between two anchors: this much and a thousandth of the time between them.
    static constexpr std::int64_t kRateSlackTicks = kTicksPerSecond / 10'000;
    // While no rate is known, a reading is taken when the counter moved this far since the last (milliseconds at
    // the counter rates of today's processors).
    static constexpr std::uint64_t kProbeCycles = 10'000'000;
    static constexpr int kFixedPointBits = 32;

    constexpr CounterClock() = default;
    explicit constexpr CounterClock(Source source) : m_source(source) {}

    std::int64_t now() {
        const CounterRead counter = m_source.counter();
        const std::uint64_t elapsed = counter.cycles - m_anchor.cycles;
        // Below the window, elapsed * scale stays below kResyncTicks << kFixedPointBits: no overflow.
        if (counter.processor == m_anchor.processor && elapsed < m_windowCycles)
            return m_anchor.clocks.systemTicks + std::int64_t((elapsed * m_ticksPerCycle) >> kFixedPointBits);
        return anchor(counter);
    }

    bool rateKnown() const { return m_ticksPerCycle != 0; }

private:
    enum class Mode : std::uint8_t { Unknown, Counter, ClockOnly };

    struct Reading {
        std::uint64_t cycles = 0;
        std::uint32_t processor = 0;
        ClockRead clocks;
    };

    std::int64_t anchor(const CounterRead& now) {
        if (m_mode == Mode::Unknown)
            m_mode = m_source.hasInvariantCounter() ? Mode::Counter : Mode::ClockOnly;
        m_windowCycles = 0;
        if (m_mode == Mode::ClockOnly)
            return m_source.systemTicks();
        if (m_ticksPerCycle == 0)
            m_ticksPerCycle = m_source.sharedRate().load(std::memory_order_relaxed);
        // While the rate is measured, a stamp reads the wall clock alone but for a reading now and then.
        if (m_ticksPerCycle == 0 && m_hasBase && now.cycles - m_lastProbeCycles < kProbeCycles)
            return m_source.systemTicks();
        m_lastProbeCycles = now.cycles;
        const CounterRead before = m_source.counter();
        const ClockRead clocks = m_source.clocks();
        const CounterRead after = m_source.counter();
        if (before.processor != after.processor || after.cycles < before.cycles ||
            after.cycles - before.cycles > kMaxReadingCycles)
            return clocks.systemTicks;
        const Reading reading{before.cycles + (after.cycles - before.cycles) / 2, before.processor, clocks};
        if (rateContradicted(reading))
            dropRate();
        measure(reading);
        if (m_ticksPerCycle != 0) {
            m_anchor = reading;
            m_hasAnchor = true;
            m_windowCycles = (std::uint64_t(kResyncTicks) << kFixedPointBits) / m_ticksPerCycle;
        }
        return clocks.systemTicks;
    }

    static bool suspendedBetween(const Reading& earlier, const Reading& later) {
        const std::int64_t suspended = (later.clocks.bootTicks - later.clocks.steadyTicks) -
                                       (earlier.clocks.bootTicks - earlier.clocks.steadyTicks);
        return suspended > kSuspendTicks || suspended < -kSuspendTicks;
    }

    // Whether the counter since the last anchor on this processor disagrees with the steady clock by more than the
    // rate's error could explain (the counter's rate changed, as when a virtual machine moves to another host).
    bool rateContradicted(const Reading& reading) const {
        if (m_ticksPerCycle == 0 || !m_hasAnchor || reading.processor != m_anchor.processor ||
            reading.cycles < m_anchor.cycles || suspendedBetween(m_anchor, reading))
            return false;
        const std::int64_t actual = reading.clocks.steadyTicks - m_anchor.clocks.steadyTicks;
        if (actual < 0)
            return false;
        const auto predicted =
            (static_cast<unsigned __int128>(reading.cycles - m_anchor.cycles) * m_ticksPerCycle) >> kFixedPointBits;
        const auto slack = static_cast<unsigned __int128>(actual / 1000 + kRateSlackTicks);
        const auto actualTicks = static_cast<unsigned __int128>(actual);
        return predicted > actualTicks + slack || predicted + slack < actualTicks;
    }

    // Forgets the rate (this thread's and, unless another thread has measured a new one, the shared one) and starts
    // measuring again from the next reading.
    void dropRate() {
        std::uint64_t shared = m_ticksPerCycle;
        m_source.sharedRate().compare_exchange_strong(shared, 0, std::memory_order_relaxed);
        m_ticksPerCycle = 0;
        m_hasBase = false;
    }

    void measure(const Reading& reading) {
        const std::int64_t steadyElapsed = reading.clocks.steadyTicks - m_base.clocks.steadyTicks;
        const bool sameProcessor = reading.processor == m_base.processor;
        if (!m_hasBase || suspendedBetween(m_base, reading) || steadyElapsed < 0 || steadyElapsed > kRebaseTicks ||
            (sameProcessor && reading.cycles <= m_base.cycles)) {
            m_base = reading;
            m_hasBase = true;
            return;
        }
        if (!sameProcessor || steadyElapsed < kCalibrationTicks)
            return;
        const auto cycles = static_cast<unsigned __int128>(reading.cycles - m_base.cycles);
        const auto scale = (static_cast<unsigned __int128>(steadyElapsed) << kFixedPointBits) / cycles;
        // A counter slower than a tick per cycle or faster than 2^32 cycles per tick is no counter to scale.
        if (scale == 0 || scale > (static_cast<unsigned __int128>(1) << kFixedPointBits))
            return;
        m_ticksPerCycle = std::uint64_t(scale);
        m_source.sharedRate().store(m_ticksPerCycle, std::memory_order_relaxed);
    }

    Source m_source{};
    Mode m_mode = Mode::Unknown;
    bool m_hasBase = false;
    Reading m_base{};
    bool m_hasAnchor = false;
    Reading m_anchor{};
    std::uint64_t m_windowCycles = 0;  // zero: the next stamp anchors
    std::uint64_t m_ticksPerCycle = 0; // fixed point, kFixedPointBits fraction bits; zero until measured
    std::uint64_t m_lastProbeCycles = 0;
};

} // namespace OV::Platform
