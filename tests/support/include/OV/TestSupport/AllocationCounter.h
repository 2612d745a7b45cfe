#pragma once

// Counts heap allocations while it lives: those of the calling thread, or those of every thread. The counts come
// from the global operator new that the object library ovallocationcounter replaces: a binary that uses this links
// it. Counters nest: each counts from the moment it was made.

#include <cstddef>

namespace OV::TestSupport {

enum class CountedThreads {
    Calling, // the thread that made the counter
    All,     // every thread of the process
};

class AllocationCounter {
public:
    explicit AllocationCounter(CountedThreads threads = CountedThreads::Calling);
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations since the counter was made.
    std::size_t count() const;

    // One allocation made by a library's own allocation function (the XML library's), counted as operator new's are.
    static void countAllocation();

private:
    CountedThreads m_threads;
    std::size_t m_start;
};

} // namespace OV::TestSupport
