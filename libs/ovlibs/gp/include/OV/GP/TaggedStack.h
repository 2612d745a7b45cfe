#pragma once

// A lock-free stack of caller-owned nodes behind one 64-bit head: a 16-bit change counter in the top bits and a
// 48-bit node pointer below it. Every change bumps the counter, so a compare-and-swap fails when the head it read
// was popped and pushed again in between (the ABA case). Each node keeps its link in a 64-bit atomic that the
// caller places (LinkOf maps a node to it); a popper may read a stale link of a node that another thread took, which
// is why the link is atomic and why nodes must stay mapped while the stack is in use.

#include <atomic>
#include <cstdint>

namespace OV::GP {

class TaggedStack {
public:
    static constexpr std::uint64_t kPointerMask = (std::uint64_t{1} << 48) - 1;
    static constexpr std::uint64_t kCounterStep = std::uint64_t{1} << 48;

    TaggedStack() = default;
    TaggedStack(const TaggedStack&) = delete;
    TaggedStack& operator=(const TaggedStack&) = delete;

    // Pushes the chain first..last, already linked through their links; last's link is overwritten.
    template <class LinkOf> void pushChain(void* first, void* last, LinkOf linkOf) noexcept {
        std::uint64_t head = m_head.load(std::memory_order_relaxed);
        std::uint64_t replacement;
        do {
            linkOf(last).store(head & kPointerMask, std::memory_order_relaxed);
            replacement = pointerBits(first) | ((head + kCounterStep) & ~kPointerMask);
        } while (
            !m_head.compare_exchange_weak(head, replacement, std::memory_order_release, std::memory_order_relaxed));
    }

    template <class LinkOf> void push(void* node, LinkOf linkOf) noexcept { pushChain(node, node, linkOf); }

    // The top node, or null when the stack is empty.
    template <class LinkOf> void* pop(LinkOf linkOf) noexcept {
        std::uint64_t head = m_head.load(std::memory_order_acquire);
        for (;;) {
            void* node = pointerOf(head);
            if (node == nullptr) {
                return nullptr;
            }
            const std::uint64_t next = linkOf(node).load(std::memory_order_relaxed);
            const std::uint64_t replacement = (next & kPointerMask) | ((head + kCounterStep) & ~kPointerMask);
            if (m_head.compare_exchange_weak(head, replacement, std::memory_order_acquire, std::memory_order_acquire)) {
                return node;
            }
        }
    }

    // Takes the whole stack at once (top first, linked through the links) and leaves it empty.
    void* takeAll() noexcept {
        std::uint64_t head = m_head.load(std::memory_order_relaxed);
        while (!m_head.compare_exchange_weak(head, (head + kCounterStep) & ~kPointerMask, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
        }
        return pointerOf(head);
    }

    bool empty() const noexcept { return (m_head.load(std::memory_order_relaxed) & kPointerMask) == 0; }
    // The raw head, for tests of the counter.
    std::uint64_t head() const noexcept { return m_head.load(std::memory_order_relaxed); }

    static void* pointerOf(std::uint64_t bits) noexcept {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(bits & kPointerMask));
    }
    static std::uint64_t pointerBits(const void* node) noexcept {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node)) & kPointerMask;
    }

private:
    std::atomic<std::uint64_t> m_head{0};
};

} // namespace OV::GP
