#pragma once

// A fixed pool of slots shared without a lock between any number of pushing threads and one draining thread: a
// push takes a free slot, fills it and links it onto the stack; a drain takes the whole stack in one step and
// visits its entries in the order they were pushed, then gives the slots back. Both lists have a head word of a
// 16-bit slot index and a 16-bit tag, changed only by compare-and-swap; every take from the free list raises its
// tag, so a slot that was taken and given back between a reader's load and its swap makes the swap fail (the ABA
// case). The index Capacity stands for no slot. When every slot is waiting, a push fails and nothing is stored.
//
// A slot's value is made (T's default constructor) when a push first takes it, not with the pool: a pool of large
// entries costs memory for the slots in use only, where slots that were never needed stay untouched pages. A push
// takes a slot given back first and a never-used one only when none is free.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace OV::dawcontrol {

template <class T, std::size_t Capacity> class BoundedTaggedStack {
    static_assert(Capacity > 0 && Capacity < 0xFFFF, "slot indices and the empty mark must fit in 16 bits");

public:
    static constexpr std::size_t kCapacity = Capacity;

    // The storage of the values is left as it is (never written before a push takes its slot).
    BoundedTaggedStack() {
        m_free.store(pack(kNoSlot, 0), std::memory_order_relaxed);
        m_stack.store(pack(kNoSlot, 0), std::memory_order_relaxed);
    }
    // Every value made: no push or drain runs any more.
    ~BoundedTaggedStack() {
        const std::size_t made = m_made.load(std::memory_order_acquire);
        for (std::size_t slot = 0; slot < made; ++slot)
            std::destroy_at(valueAt(uint16_t(slot)));
    }
    BoundedTaggedStack(const BoundedTaggedStack&) = delete;
    BoundedTaggedStack& operator=(const BoundedTaggedStack&) = delete;

    // Takes a free slot, has fill(T&) write it and links it on; false (fill not called) when no slot is free.
    template <class Fill> bool push(Fill&& fill) {
        const uint16_t slot = takeFree();
        if (slot == kNoSlot)
            return false;
        fill(*valueAt(slot));
        uint32_t head = m_stack.load(std::memory_order_relaxed);
        do {
            m_next[slot].store(indexOf(head), std::memory_order_relaxed);
        } while (!m_stack.compare_exchange_weak(head, pack(slot, uint16_t(tagOf(head) + 1)), std::memory_order_release,
                                                std::memory_order_relaxed));
        return true;
    }

    // Takes every waiting entry and calls visit(T&) on each in push order, on the calling thread; then the slots
    // are free again. Answers how many it visited. One drainer at a time.
    template <class Visit> std::size_t drain(Visit&& visit) {
        uint32_t head = m_stack.load(std::memory_order_relaxed);
        while (!m_stack.compare_exchange_weak(head, pack(kNoSlot, uint16_t(tagOf(head) + 1)), std::memory_order_acquire,
                                              std::memory_order_relaxed)) {
        }
        std::array<uint16_t, Capacity> taken;
        std::size_t count = 0;
        for (uint16_t slot = indexOf(head); slot != kNoSlot && count < Capacity;
             slot = m_next[slot].load(std::memory_order_relaxed))
            taken[count++] = slot;
        // The chain runs from the newest entry to the oldest.
        for (std::size_t i = count; i > 0; --i) {
            visit(*valueAt(taken[i - 1]));
            giveBack(taken[i - 1]);
        }
        return count;
    }

    // Whether no entry waits; a hint while others push.
    bool empty() const { return indexOf(m_stack.load(std::memory_order_acquire)) == kNoSlot; }

private:
    static constexpr uint16_t kNoSlot = uint16_t(Capacity);
    static constexpr uint32_t pack(uint16_t index, uint16_t tag) { return uint32_t(index) | (uint32_t(tag) << 16); }
    static constexpr uint16_t indexOf(uint32_t head) { return uint16_t(head & 0xFFFF); }
    static constexpr uint16_t tagOf(uint32_t head) { return uint16_t(head >> 16); }

    uint16_t takeFree() {
        uint32_t head = m_free.load(std::memory_order_acquire);
        while (indexOf(head) != kNoSlot) {
            const uint16_t next = m_next[indexOf(head)].load(std::memory_order_relaxed);
            if (m_free.compare_exchange_weak(head, pack(next, uint16_t(tagOf(head) + 1)), std::memory_order_acquire,
                                             std::memory_order_acquire))
                return indexOf(head);
        }
        // None given back: a slot never used yet, its value made now (the slot is this push's alone).
        std::size_t made = m_made.load(std::memory_order_relaxed);
        while (made < Capacity) {
            if (m_made.compare_exchange_weak(made, made + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
                ::new (static_cast<void*>(m_storage + made * sizeof(T))) T();
                return uint16_t(made);
            }
        }
        return kNoSlot;
    }

    void giveBack(uint16_t slot) {
        uint32_t head = m_free.load(std::memory_order_relaxed);
        do {
            m_next[slot].store(indexOf(head), std::memory_order_relaxed);
        } while (!m_free.compare_exchange_weak(head, pack(slot, tagOf(head)), std::memory_order_release,
                                               std::memory_order_relaxed));
    }

    T* valueAt(uint16_t slot) { return std::launder(reinterpret_cast<T*>(m_storage + std::size_t(slot) * sizeof(T))); }

    alignas(T) std::byte m_storage[sizeof(T) * Capacity]; // the values of the first m_made slots
    std::array<std::atomic<uint16_t>, Capacity> m_next;   // each linked slot's successor in its list
    std::atomic<std::size_t> m_made{0};                   // slots taken at least once, their values made
    std::atomic<uint32_t> m_free;
    std::atomic<uint32_t> m_stack;
};

} // namespace OV::dawcontrol
