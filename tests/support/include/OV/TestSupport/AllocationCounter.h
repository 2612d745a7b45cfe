#pragma once

// Counts the heap allocations of the calling thread while it lives. The count comes from the global operator new
// that the object library ovallocationcounter replaces: a test binary that uses this links it.

#include <cstddef>

namespace OV::TestSupport {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations of this thread since the counter was made.
    std::size_t count() const;
};

} // namespace OV::TestSupport
