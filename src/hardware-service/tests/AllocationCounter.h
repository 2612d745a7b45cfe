#pragma once

// Counts the allocations of the calling thread while an AllocationCounter lives. The test program's replaced
// global allocation functions (conditioning/PadDetectorThreadTests.cpp) call countAllocation(); they count only on
// a thread that asks.

#include <cstddef>

namespace OV::QHL2::Testing {

inline thread_local bool t_countAllocations = false;
inline thread_local std::size_t t_allocations = 0;

inline void countAllocation() {
    if (t_countAllocations) {
        ++t_allocations;
    }
}

class AllocationCounter {
public:
    AllocationCounter() {
        t_allocations = 0;
        t_countAllocations = true;
    }
    ~AllocationCounter() { t_countAllocations = false; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    std::size_t count() const { return t_allocations; }
};

} // namespace OV::QHL2::Testing
