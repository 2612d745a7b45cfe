#include "AllocationCounter.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <new>

namespace {
thread_local uint64_t t_allocations = 0;

// The XML library allocates its trees through functions of its own: they count too.
void* countedXmlAllocate(size_t size) {
    ++t_allocations;
    return std::malloc(size);
}

[[maybe_unused]] const bool xmlAllocationsCounted = [] {
    pugi::set_memory_management_functions(countedXmlAllocate, std::free);
    return true;
}();
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void* operator new(std::size_t size) {
    ++t_allocations;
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
#endif

uint64_t OV::QHL2::Bench::threadAllocations() {
    return t_allocations;
}
