#pragma once

// A watch on the process that started this one, for a helper that must never outlive it.

#include "OV/GP/Expected.h"
#include "platform/handles/PassedHandles.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace OV::Platform {

class ParentWatch {
    struct Key {
        explicit Key() = default;
    };

public:
    // Starts watching the parent. Once it ended, parentAlive() answers false; the process is then ended with
    // exitStatus unless it asked parentAlive() within the grace (it was not stuck where it cannot ask) and ends on its
    // own within the longer orderly time, or the watch is destroyed first. A parent that ended before the watch was
    // set counts as ended at once. Fails when the watch cannot be set up (out of descriptors, say): a process that
    // must not outlive its parent then does not run unwatched.
    static GP::Expected<std::unique_ptr<ParentWatch>> start(int exitStatus, std::chrono::milliseconds grace,
                                                            std::chrono::milliseconds orderly);

    // For start only.
    ParentWatch(Key, OwnedDescriptor stop, OwnedDescriptor parent, bool parentEnded, int exitStatus,
                std::chrono::milliseconds grace, std::chrono::milliseconds orderly);
    // Stops watching and joins the watch's thread.
    ~ParentWatch();
    ParentWatch(const ParentWatch&) = delete;
    ParentWatch& operator=(const ParentWatch&) = delete;

    // True while the parent lives. Asking after it ended tells the watch that the process is ending in order.
    bool parentAlive() const;

private:
    void watch(int exitStatus, std::chrono::milliseconds grace, std::chrono::milliseconds orderly);
    // Waits for the stop event up to the time-out; true when it was set.
    bool stopped(std::chrono::milliseconds timeout) const;

    OwnedDescriptor m_parent; // the parent's process descriptor
    OwnedDescriptor m_stop;
    std::atomic<bool> m_parentEnded{false};
    mutable std::atomic<bool> m_endingInOrder{false};
    OwnedThread m_thread;
};

} // namespace OV::Platform
