#pragma once

// Allocations made by the calling thread since the program started (the benchmarks' own count): operator new and
// the XML library's allocations.
#include <cstdint>

namespace OV::QHL2::Bench {
uint64_t threadAllocations();
}
