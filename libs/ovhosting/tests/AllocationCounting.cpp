#include "AllocationCounting.h"

#include <cstdlib>
#include <new>

// Counts the heap allocations of this test binary while a test asks for it. (GCC takes the replaced operators'
// malloc and free for a mismatch with the new and delete that call them.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace OV::HOSTING::Testing {
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};
} // namespace OV::HOSTING::Testing

using OV::HOSTING::Testing::g_allocations;
using OV::HOSTING::Testing::g_countAllocations;

void* operator new(std::size_t size) {
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
