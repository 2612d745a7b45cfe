#pragma once

// Allocations of this test binary that can be made to fail: after failAfter(n), the n-th next allocation of the
// calling thread throws std::bad_alloc. Without the sanitizers only (they bring allocators of their own).
namespace OV::QHL2::FailingAllocations {
bool available();
void failAfter(long allocations);
void disarm();
} // namespace OV::QHL2::FailingAllocations
