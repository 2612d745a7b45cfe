#include "core/LockOrder.h"

#include "core/ServerTrace.h"

#include <cstdlib>
#include <vector>

namespace OV::QHL2::SERVER {

namespace {

// The level of the innermost leveled lock the thread holds; 0 before it took any.
thread_local uint32_t t_lockLevel = 0;
// What runWhenUnlocked kept while the thread held a leveled lock.
thread_local std::vector<std::function<void()>> t_unlockedActions;
// runUnlockedActions is on the stack of this thread: actions handed in meanwhile join its loop.
thread_local bool t_runningUnlockedActions = false;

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

void runWhenUnlocked(std::function<void()> action) {
    if (!action) {
        return;
    }
    if (t_lockLevel != 0) {
        t_unlockedActions.push_back(std::move(action));
        return;
    }
    try {
        action();
    } catch (...) {
        // Sends and releases report nothing to the one who handed them in.
    }
}

void runUnlockedActions() {
    if (t_runningUnlockedActions || t_lockLevel != 0) {
        return;
    }
    t_runningUnlockedActions = true;
    // An action may take leveled locks and hand in more: they run in this same loop, in order.
    for (size_t next = 0; next < t_unlockedActions.size(); ++next) {
        std::function<void()> action = std::move(t_unlockedActions[next]);
        try {
            action();
        } catch (...) {
        }
    }
    t_unlockedActions.clear();
    t_runningUnlockedActions = false;
}

} // namespace OV::QHL2::SERVER
