#include "core/LockOrder.h"

#include "core/ServerTrace.h"

#include <cstdlib>

namespace OV::QHL2::SERVER {

namespace {

// The level of the innermost leveled lock the thread holds; 0 before it took any.
thread_local uint32_t t_lockLevel = 0;

} // namespace

uint32_t checkLockOrder(uint32_t level) {
    if (level < t_lockLevel) {
        serverTrace(kTraceError, "Server", "%s: lock order violation\n");
        std::abort();
    }
    const uint32_t saved = t_lockLevel;
    t_lockLevel = level;
    return saved;
}

void restoreLockLevel(uint32_t savedLevel) {
    t_lockLevel = savedLevel;
}

uint32_t currentLockLevel() {
    return t_lockLevel;
}

} // namespace OV::QHL2::SERVER
