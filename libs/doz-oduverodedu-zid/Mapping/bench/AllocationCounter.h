#pragma once

// Allocations made by the calling thread since its first call (the benchmarks take differences): operator new's,
// counted by the test support's replaced allocation functions, and the XML library's.
#include <cstdint>

namespace OV::QHL2::Bench {
uint64_t threadAllocations();
}
