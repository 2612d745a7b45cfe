#pragma once

// The bounded job stack between the threads that report device events and the UI thread that handles them: any
// thread pushes, the UI thread drains. It is lock-free and holds at most Capacity jobs in nodes made once with the
// stack, so a push never allocates; a push onto a full stack, or once the stack was closed, fails and leaves the
// job with the caller. A drain takes every job waiting when it begins and hands each to the handler, newest first;
// jobs pushed while it runs wait for the next drain, so that threads that push without pause cannot keep a drain
// (and the UI thread) from returning. A drain started from a handler (a modal loop inside a handler) takes the jobs
// pushed since, then the ones the outer drain has not handled yet: when it returns, nothing older than its last job
// is left waiting, and the outer drain, when it resumes, finds nothing more. Every push is numbered, so that a
// handler can tell which of two jobs was pushed later whatever order the drain hands them out in.
//
// Two lists of node indexes, the free nodes and the waiting jobs, each a last-in-first-out list whose head carries
// a change count beside the index, so that a head that went and came back between a read and the exchange is not
// taken for unchanged; and the drains' own list of the jobs they took, which only the UI thread touches. Every link
// between nodes is atomic; a node's job is touched only by the thread that took the node off a list, and the
// exchange that puts the node on the other list publishes it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace OV {

template <class Job, std::size_t Capacity> class JobStack {
    static_assert(Capacity > 0 && Capacity < 0xFFFFFFFFu, "a node index fits 32 bits");

public:
    static constexpr std::size_t kCapacity = Capacity;

    JobStack() {
        for (std::size_t i = 0; i < Capacity; ++i)
            m_nodes[i].next.store(i + 1 < Capacity ? uint32_t(i + 1) : kNone, std::memory_order_relaxed);
        m_free.store(head(0, 0), std::memory_order_relaxed);
        m_used.store(head(kNone, 0), std::memory_order_relaxed);
    }
    JobStack(const JobStack&) = delete;
    JobStack& operator=(const JobStack&) = delete;

    // Any thread. Copies the job in; false when the stack is closed or full.
    bool push(const Job& job) {
        if (m_closed.load(std::memory_order_acquire))
            return false;
        const uint32_t node = take(m_free);
        if (node == kNone)
            return false;
        m_nodes[node].job = job;
        m_nodes[node].sequence = m_pushes.fetch_add(1, std::memory_order_relaxed);
        put(m_used, node);
        return true;
    }

    // UI thread. Takes the waiting jobs and calls handler(job), or handler(job, sequence) with the push's number
    // (higher for a later push), for each of them and for those an outer drain still holds; the job is released
    // after the handler returned. Answers how many jobs were handled.
    template <class Handler> std::size_t drain(Handler&& handler) {
        takeWaiting();
        std::size_t handled = 0;
        for (uint32_t node = m_taken; node != kNone; node = m_taken) {
            m_taken = m_nodes[node].next.load(std::memory_order_relaxed);
            Job job = std::move(m_nodes[node].job);
            const uint64_t sequence = m_nodes[node].sequence;
            m_nodes[node].job = Job();
            put(m_free, node);
            if constexpr (std::is_invocable_v<Handler&, const Job&, uint64_t>)
                handler(job, sequence);
            else
                handler(job);
            ++handled;
        }
        return handled;
    }

    // Refuses every later push and releases what is waiting, unhandled. Stays closed.
    void close() {
        m_closed.store(true, std::memory_order_release);
        drain([](const Job&) {});
    }
    bool isClosed() const { return m_closed.load(std::memory_order_acquire); }
    // UI thread: no job waits, none is held by a drain.
    bool empty() const { return index(m_used.load(std::memory_order_acquire)) == kNone && m_taken == kNone; }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Node {
        std::atomic<uint32_t> next{kNone};
        Job job{};
        uint64_t sequence = 0;
    };

    static constexpr uint64_t head(uint32_t node, uint32_t count) { return uint64_t(count) << 32 | node; }
    static constexpr uint32_t index(uint64_t value) { return uint32_t(value); }
    static constexpr uint32_t count(uint64_t value) { return uint32_t(value >> 32); }

    // Takes the first node off the list; kNone when it is empty.
    uint32_t take(std::atomic<uint64_t>& list) {
        uint64_t first = list.load(std::memory_order_acquire);
        while (index(first) != kNone) {
            // A node taken and given back meanwhile changed the count: the exchange fails and the loop reads again.
            const uint32_t next = m_nodes[index(first)].next.load(std::memory_order_relaxed);
            if (list.compare_exchange_weak(first, head(next, count(first) + 1), std::memory_order_acq_rel,
                                           std::memory_order_acquire))
                return index(first);
        }
        return kNone;
    }

    // Moves every waiting job, in one exchange, in front of the jobs the drains hold: the newest stays first.
    void takeWaiting() {
        uint64_t first = m_used.load(std::memory_order_acquire);
        while (index(first) != kNone &&
               !m_used.compare_exchange_weak(first, head(kNone, count(first) + 1), std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
        }
        const uint32_t newest = index(first);
        if (newest == kNone)
            return;
        uint32_t oldest = newest;
        for (uint32_t next = m_nodes[oldest].next.load(std::memory_order_relaxed); next != kNone;
             next = m_nodes[oldest].next.load(std::memory_order_relaxed))
            oldest = next;
        m_nodes[oldest].next.store(m_taken, std::memory_order_relaxed);
        m_taken = newest;
    }

    // Puts the node, which this thread holds, first on the list.
    void put(std::atomic<uint64_t>& list, uint32_t node) {
        uint64_t first = list.load(std::memory_order_relaxed);
        do {
            m_nodes[node].next.store(index(first), std::memory_order_relaxed);
        } while (!list.compare_exchange_weak(first, head(node, count(first) + 1), std::memory_order_release,
                                             std::memory_order_relaxed));
    }

    alignas(64) std::atomic<uint64_t> m_used{0};
    alignas(64) std::atomic<uint64_t> m_free{0};
    alignas(64) std::atomic<bool> m_closed{false};
    alignas(64) std::atomic<uint64_t> m_pushes{0};
    // The first of the jobs the drains took and have not handled yet; UI thread only.
    uint32_t m_taken = kNone;
    alignas(64) std::array<Node, Capacity> m_nodes;
};

} // namespace OV
