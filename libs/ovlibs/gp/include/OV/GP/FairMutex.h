#pragma once

// A mutex that hands itself on in the order the threads asked for it. A plain mutex lets a thread that unlocks and
// locks again in a loop take it back before a waiting thread wakes, for as long as the loop runs; here each locker
// takes a ticket and waits for its turn, so no thread waits longer than the holders ahead of it. For locks held
// briefly by a few threads, one of which may ask in a tight loop (a screenshot taker beside a drawing thread).

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace OV::GP {

class FairMutex {
public:
    FairMutex() = default;
    FairMutex(const FairMutex&) = delete;
    FairMutex& operator=(const FairMutex&) = delete;

    void lock() {
        std::unique_lock guard(m_mutex);
        const uint64_t ticket = m_next++;
        m_turn.wait(guard, [&] { return m_serving == ticket; });
    }

    bool try_lock() {
        std::lock_guard guard(m_mutex);
        if (m_serving != m_next) {
            return false;
        }
        ++m_next;
        return true;
    }

    void unlock() {
        {
            std::lock_guard guard(m_mutex);
            ++m_serving;
        }
        m_turn.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    uint64_t m_next = 0;    // the ticket the next locker takes
    uint64_t m_serving = 0; // the ticket that holds the lock, or takes it next
};

} // namespace OV::GP
