#pragma once

// The map handler's reader/writer lock. A writer that has entered bars new readers at once, so readers cannot
// starve a waiting writer. Not recursive and not upgradable. The mutex is held only inside the four operations;
// waiting happens on the two condition variables.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace OV::QHL2 {

class ReadWriteLock {
public:
    void lockRead();
    void unlockRead();
    void lockWrite();
    void unlockWrite();

private:
    std::mutex m_mutex;
    std::condition_variable m_writerGate;     // new readers and writers wait here while a writer is in
    std::condition_variable m_readersDrained; // the entered writer waits here for the readers to leave
    uint32_t m_readers = 0;
    bool m_writerEntered = false;
};

// Scope guards: each releases only what it took, also when an exception passes.
class ReadLockGuard {
public:
    explicit ReadLockGuard(ReadWriteLock& lock) : m_lock(&lock) {
        m_lock->lockRead();
        m_owns = true;
    }
    ~ReadLockGuard() { unlock(); }
    ReadLockGuard(const ReadLockGuard&) = delete;
    ReadLockGuard& operator=(const ReadLockGuard&) = delete;

    void unlock() {
        if (m_owns) {
            m_owns = false;
            m_lock->unlockRead();
        }
    }

private:
    ReadWriteLock* m_lock;
    bool m_owns = false;
};

class WriteLockGuard {
public:
    explicit WriteLockGuard(ReadWriteLock& lock) : m_lock(&lock) {
        m_lock->lockWrite();
        m_owns = true;
    }
    ~WriteLockGuard() { unlock(); }
    WriteLockGuard(const WriteLockGuard&) = delete;
    WriteLockGuard& operator=(const WriteLockGuard&) = delete;

    void unlock() {
        if (m_owns) {
            m_owns = false;
            m_lock->unlockWrite();
        }
    }

private:
    ReadWriteLock* m_lock;
    bool m_owns = false;
};

} // namespace OV::QHL2
