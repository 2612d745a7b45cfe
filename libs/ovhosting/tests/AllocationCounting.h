#pragma once

// The heap allocations of the test binary, counted while a CountedAllocations lives (the replaced operator new is in
// AllocationCounting.cpp).

#include <atomic>

namespace OV::HOSTING::Testing {

extern std::atomic<bool> g_countAllocations;
extern std::atomic<long> g_allocations;

class CountedAllocations {
public:
    CountedAllocations() {
        g_allocations = 0;
        g_countAllocations = true;
    }
    ~CountedAllocations() { g_countAllocations = false; }
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;
    long count() const { return g_allocations.load(); }
};

} // namespace OV::HOSTING::Testing
