#pragma once

// The time and the allocations of one step of a benchmark that runs several steps in turns, so that all of them
// meet the same load; the counters give each step's figures per iteration.

#include "AllocationCounter.h"

#include <chrono>
#include <cstdint>

namespace OV::QHL2::Bench {

class StepTotals {
public:
    template <class Step> void run(Step&& step) {
        const uint64_t before = threadAllocations();
        const Clock::time_point start = Clock::now();
        step();
        m_time += Clock::now() - start;
        m_allocations += threadAllocations() - before;
    }
    double ms(double iterations) const { return std::chrono::duration<double>(m_time).count() / iterations * 1e3; }
    double allocations(double iterations) const { return static_cast<double>(m_allocations) / iterations; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration m_time{};
    uint64_t m_allocations = 0;
};

} // namespace OV::QHL2::Bench
