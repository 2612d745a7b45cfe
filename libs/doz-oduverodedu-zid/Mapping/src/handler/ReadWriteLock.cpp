/*
 * Lets many readers or one writer in through one mutex, a reader count and a writer flag.
 * lockWrite closes the gate to new readers, then waits until unlockRead has counted the present
 * ones down to zero. A thread holding the read lock must not take it again, because a writer
 * arriving in between would block both.
 */
#include "OV/QHL2/ReadWriteLock.h"

namespace OV::QHL2 {

namespace {
constexpr uint32_t kMaxReaders = 0xFFFFFFFFu;
}

void ReadWriteLock::lockRead() {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_writerGate.wait(hold, [this] { return !m_writerEntered && m_readers != kMaxReaders; });
    ++m_readers;
}

void ReadWriteLock::unlockRead() {
    std::unique_lock<std::mutex> hold(m_mutex);
    --m_readers;
    if (m_writerEntered && m_readers == 0)
        m_readersDrained.notify_one();
    else if (!m_writerEntered && m_readers == kMaxReaders - 1)
        m_writerGate.notify_all(); // the count has just left its maximum
}

void ReadWriteLock::lockWrite() {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_writerGate.wait(hold, [this] { return !m_writerEntered; });
    m_writerEntered = true;
    m_readersDrained.wait(hold, [this] { return m_readers == 0; });
}

void ReadWriteLock::unlockWrite() {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_writerEntered = false;
    }
    m_writerGate.notify_all();
}

} // namespace OV::QHL2
