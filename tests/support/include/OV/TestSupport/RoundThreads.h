#pragma once

// Threads that each repeat one round of work until the test stops them, for tests that run work side by side. The
// test waits until every thread has run some rounds before it goes on or stops them, so the threads really overlap
// however the machine schedules them (one CPU, or three times as many processes as CPUs), never for a fixed time.

#include "OV/TestSupport/WaitTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

namespace OV::TestSupport {

class RoundThreads {
public:
    RoundThreads() = default;
    RoundThreads(const RoundThreads&) = delete;
    RoundThreads& operator=(const RoundThreads&) = delete;
    ~RoundThreads() { stop(); }

    // Starts a thread that calls round(i) for i = 0, 1, ... until stop().
    template <class Round> void start(Round round) {
        std::atomic<uint64_t>& done = m_rounds.emplace_back(0);
        m_threads.emplace_back([this, round, &done]() mutable {
            for (uint64_t i = 0; !m_stop.load(); ++i) {
                round(i);
                done.fetch_add(1);
            }
        });
    }

    // True once every thread has run at least `rounds` rounds; false when one has not by the timeout.
    bool waitForRounds(uint64_t rounds, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
        return waitUntil(
            [&] {
                for (const std::atomic<uint64_t>& done : m_rounds)
                    if (done.load() < rounds)
                        return false;
                return true;
            },
            timeout);
    }

    // The rounds thread `index` (in the order started) has run.
    uint64_t rounds(size_t index) const { return m_rounds.at(index).load(); }

    // Ends every thread after its current round and joins it.
    void stop() {
        m_stop.store(true);
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    std::atomic<bool> m_stop{false};
    std::deque<std::atomic<uint64_t>> m_rounds; // a deque, so that each thread's counter keeps its place
    std::vector<std::thread> m_threads;
};

} // namespace OV::TestSupport
