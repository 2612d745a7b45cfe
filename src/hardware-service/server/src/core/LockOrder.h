#pragma once

// The lock order of the hardware server. Every mutex that can be held while another is taken has a level, and a
// thread may only take a lock whose level is at least the one it holds:
//
//   100    a device class's controller list (USBDeviceClass)
//   1000   a controller's focus-client record (FocusControl)
//   1001   a controller's transport-client record (FocusControl)
//   10000  the IPC server's client table (IPCServer), always innermost
//
// Taking a lower level is a programming error: it is logged and ends the process at once. The level is checked
// before the thread waits for the mutex, so that a wait in the wrong order is reported rather than hanging.
//
// Nothing that may wait for another thread runs while a leveled lock is held: sending to a client (a slow peer
// holds the sender for the write time-out) and letting go of a connection (its release joins the client's
// receive threads, which take these same locks). Such work is handed to runWhenUnlocked and runs on the same
// thread right after it released its last leveled lock. A message for a client is put in the client's outgoing
// queue while the lock is still held, so that clients read the messages in the order of the states they tell of;
// only the write waits for the unlock.

#include <cstdint>
#include <functional>
#include <mutex>

namespace OV::QHL2::SERVER {

inline constexpr uint32_t kLockLevelDeviceClass = 100;
inline constexpr uint32_t kLockLevelFocusClient = 1000;
inline constexpr uint32_t kLockLevelTransportClient = 1001;
inline constexpr uint32_t kLockLevelClientTable = 10000;

// Runs before a leveled lock is taken: makes the level the thread's own and answers the level it held before (0 for
// a thread that never took one). A level below the thread's ends the process.
uint32_t checkLockOrder(uint32_t level);
// Runs when the lock is released: the thread holds the saved level again.
void restoreLockLevel(uint32_t savedLevel);
// The calling thread's level.
uint32_t currentLockLevel();
inline bool holdsLeveledLock() {
    return currentLockLevel() != 0;
}

// Runs the action at once when the calling thread holds no leveled lock; otherwise right after the thread released
// its last one, in the order the actions were handed in. An action that throws is dropped.
void runWhenUnlocked(std::function<void()> action);
// Runs what runWhenUnlocked kept for this thread; called by LeveledLock once the thread holds no leveled lock.
void runUnlockedActions();

// Holds a mutex at a level for the life of the object (or until unlock).
template <typename Mutex> class LeveledLock {
public:
    LeveledLock(Mutex& mutex, uint32_t level) : m_saved(checkLockOrder(level)), m_lock(mutex, std::defer_lock) {
        try {
            m_lock.lock();
        } catch (...) {
            restoreLockLevel(m_saved);
            throw;
        }
    }
    ~LeveledLock() {
        if (m_lock.owns_lock()) {
            unlock();
        }
    }
    LeveledLock(const LeveledLock&) = delete;
    LeveledLock& operator=(const LeveledLock&) = delete;

    void unlock() {
        restoreLockLevel(m_saved);
        m_lock.unlock();
        if (m_saved == 0) {
            runUnlockedActions();
        }
    }

private:
    uint32_t m_saved;
    std::unique_lock<Mutex> m_lock;
};

} // namespace OV::QHL2::SERVER
