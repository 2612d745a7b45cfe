#pragma once

// Heap allocations of the whole benchmark program (every thread), counted while counting is on, by the test
// support's replaced allocation functions (OV/TestSupport/AllocationCounter.h).

#include <cstdint>

namespace OV::Bench {

// Starts counting from zero.
void startCountingAllocations();
// Stops counting and answers the allocations made since the start.
uint64_t stopCountingAllocations();

} // namespace OV::Bench
