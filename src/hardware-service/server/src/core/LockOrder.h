#pragma once

// The lock order of the hardware server. Every mutex that can be held while another is taken has a level, and a
// thread may only take a lock whose level is at least the one it holds: device-class mutexes (100) before a
// controller's focus-client lock (1000) and transport-client lock (1001), and the client-table mutex (10000)
// always innermost. Taking a lower level is a programming error: it is logged and ends the process at once.

#include <cstdint>
#include <mutex>

namespace OV::QHL2::SERVER {

inline constexpr uint32_t kLockLevelDeviceClass = 100;
inline constexpr uint32_t kLockLevelFocusClient = 1000;
inline constexpr uint32_t kLockLevelTransportClient = 1001;
inline constexpr uint32_t kLockLevelClientTable = 10000;

// Runs right after a leveled lock was taken: makes the level the thread's own and answers the level it held
// before (0 for a thread that never took one). A level below the thread's ends the process.
uint32_t checkLockOrder(uint32_t level);
// Runs right before the lock is released: the thread holds the saved level again.
void restoreLockLevel(uint32_t savedLevel);
// The calling thread's level.
uint32_t currentLockLevel();

// Holds a mutex at a level for the life of the object (or until unlock).
template <typename Mutex> class LeveledLock {
public:
    LeveledLock(Mutex& mutex, uint32_t level) : m_lock(mutex), m_saved(checkLockOrder(level)) {}
    ~LeveledLock() {
        if (m_lock.owns_lock()) {
            restoreLockLevel(m_saved);
        }
    }
    LeveledLock(const LeveledLock&) = delete;
    LeveledLock& operator=(const LeveledLock&) = delete;

    void unlock() {
        restoreLockLevel(m_saved);
        m_lock.unlock();
    }

private:
    std::unique_lock<Mutex> m_lock;
    uint32_t m_saved;
};

} // namespace OV::QHL2::SERVER
