// The replaced global operator new and delete of the binaries that link this: every form, so that each allocation
// is freed by the same functions that made it (also under AddressSanitizer). They count the allocations of a thread
// while an AllocationCounter of that thread lives, and every thread's while one for all threads lives.
// clang links its sanitizer runtimes into the binary together with their own operator new and delete, which cannot be
// replaced there: built for clang's sanitizer binaries (OV_ALLOCATIONS_COUNTED_BY_SANITIZER_HOOK), this counts the
// allocations through the runtime's allocation hook instead, which sees each heap allocation of the process
// (operator new's and the C library's alike).

#include "OV/TestSupport/AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(OV_ALLOCATIONS_COUNTED_BY_SANITIZER_HOOK)
#include <sanitizer/allocator_interface.h>
#endif

namespace {

// Counters alive, and the allocations made while one was: totals that only grow, so that counters nest.
thread_local std::size_t t_counters = 0;
thread_local std::size_t t_allocations = 0;
std::atomic<std::size_t> g_counters{0};
std::atomic<std::size_t> g_allocations{0};

void noteAllocation() {
    if (t_counters > 0)
        ++t_allocations;
    if (g_counters.load(std::memory_order_relaxed) > 0)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}

#if defined(OV_ALLOCATIONS_COUNTED_BY_SANITIZER_HOOK)

void onAllocation(const volatile void*, std::size_t) {
    noteAllocation();
}

void onRelease(const volatile void*) {}

[[maybe_unused]] const bool g_hookInstalled = __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;

} // namespace

#else

void* allocate(std::size_t size, std::size_t alignment) {
    noteAllocation();
    size = size == 0 ? 1 : size;
    void* memory = alignment <= alignof(std::max_align_t)
                       ? std::malloc(size)
                       : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept {
    try {
        return allocate(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

[[gnu::noinline]] void* operator new(std::size_t size) {
    return allocate(size, 0);
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return allocate(size, 0);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, std::size_t(alignment));
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, std::size_t(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, std::size_t(alignment));
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}

#endif

namespace OV::TestSupport {

AllocationCounter::AllocationCounter(CountedThreads threads) : m_threads(threads) {
    if (m_threads == CountedThreads::Calling) {
        m_start = t_allocations;
        ++t_counters;
    } else {
        m_start = g_allocations.load();
        g_counters.fetch_add(1);
    }
}

AllocationCounter::~AllocationCounter() {
    if (m_threads == CountedThreads::Calling)
        --t_counters;
    else
        g_counters.fetch_sub(1);
}

std::size_t AllocationCounter::count() const {
    return (m_threads == CountedThreads::Calling ? t_allocations : g_allocations.load()) - m_start;
}

void AllocationCounter::countAllocation() {
#if !defined(OV_ALLOCATIONS_COUNTED_BY_SANITIZER_HOOK)
    // (The hook counts the allocation function's own heap allocation.)
    noteAllocation();
#endif
}

} // namespace OV::TestSupport
