#pragma once

// Heap allocations of the whole benchmark program, counted while counting is on. The program's one replacement
// of the allocation functions lives in AllocationCount.cpp.

#include <cstdint>

namespace OV::Bench {

// Starts counting from zero.
void startCountingAllocations();
// Stops counting and answers the allocations made since the start.
uint64_t stopCountingAllocations();

} // namespace OV::Bench
