/*
 * Wraps malloc and free as the driver's pool and lets a ScopedPoolFailure make allocations fail on
 * demand, through process-wide atomics.
 */
#include "OV/Drivers/Pool.h"

#include <atomic>
#include <cstdlib>

namespace OV::Drivers {

namespace {

std::atomic<uint32_t> g_poolType{kNonPagedPool};
std::atomic<uint32_t> g_mdlFlag{0};
std::atomic<bool> g_failing{false};
std::atomic<int64_t> g_allowed{0};

} // namespace

uint32_t poolType() {
    return g_poolType.load();
}

uint32_t mdlNoExecuteFlag() {
    return g_mdlFlag.load();
}

void setPoolType(uint32_t type, uint32_t mdlFlag) {
    g_poolType.store(type);
    g_mdlFlag.store(mdlFlag);
}

// While failing is on, a call uses up one unit of the budget: with a budget of 2, two calls
// succeed and the third finds 0 and returns null. A zero-byte request allocates 1 byte, so null
// means failure.
void* poolAllocate(size_t bytes) {
    if (g_failing.load(std::memory_order_relaxed) && g_allowed.fetch_sub(1) <= 0) {
        return nullptr;
    }
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void poolFree(void* block) {
    std::free(block);
}

// The budget is stored before the flag goes up; in the other order a concurrent allocation could
// count against an old budget. Scopes do not nest: the first one destroyed ends the failing.
ScopedPoolFailure::ScopedPoolFailure(size_t succeeding) {
    g_allowed.store(int64_t(succeeding));
    g_failing.store(true);
}

ScopedPoolFailure::~ScopedPoolFailure() {
    g_failing.store(false);
}

} // namespace OV::Drivers
