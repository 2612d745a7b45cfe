/*
 * Replaces the global operator new and delete with malloc-backed versions in which a per-thread
 * countdown can make one allocation throw. In address or thread sanitizer builds the replacements
 * drop out, so arming the countdown has no effect and available() returns false.
 */
#include "FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long t_allocationsUntilFailure = -1;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void* operator new(std::size_t size) {
    // Counts from zero: after failAfter(2) two allocations succeed and the third throws, leaving
    // the counter at -1, so the allocations made while the exception is handled succeed again.
    if (t_allocationsUntilFailure >= 0 && t_allocationsUntilFailure-- == 0)
        throw std::bad_alloc();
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

namespace OV::QHL2::FailingAllocations {
bool available() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}
void failAfter(long allocations) {
    t_allocationsUntilFailure = allocations;
}
void disarm() {
    t_allocationsUntilFailure = -1;
}
} // namespace OV::QHL2::FailingAllocations
