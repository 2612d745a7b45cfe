#pragma once

// A fixed-size block allocator whose free list is lock-free, for nodes taken and returned on any thread (audio and
// plug-in threads included). Blocks come in chunks: the first at construction, one further chunk each time the
// owner asks it to grow. A block is a header (8 bytes, or 32 with kAligned32) followed by the payload; the header
// holds the free-list link. Chunks are freed only with the allocator.

#include "OV/GP/TaggedStack.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace OV::GP::DA {

class BlockAllocator {
public:
    // Flag: 32-byte headers and blocks aligned to 32 bytes.
    static constexpr std::uint32_t kAligned32 = 4;

    // Throws std::bad_alloc when the first chunk cannot be allocated.
    BlockAllocator(std::size_t payloadSize, std::size_t firstChunkBlocks, std::size_t furtherChunkBlocks,
                   std::uint32_t flags = 0);
    ~BlockAllocator();
    BlockAllocator(const BlockAllocator&) = delete;
    BlockAllocator& operator=(const BlockAllocator&) = delete;

    // A free block's payload, or null when the free list is empty. Never allocates.
    void* pop() noexcept;
    // Returns a payload that pop or allocate handed out.
    void push(void* payload) noexcept;
    // Adds one further chunk to the free list; false when memory runs out.
    bool grow() noexcept;
    // pop, growing first when the free list is empty; std::bad_alloc when growing fails.
    void* allocate();
    // Takes every free block at once: the first payload of a chain that nextFree() walks; null when none is free.
    void* takeAll() noexcept;
    // The payload after this one in a chain that takeAll() handed out.
    void* nextFree(void* payload) const noexcept;

    std::size_t headerSize() const { return m_headerSize; }
    std::size_t blockSize() const { return m_blockSize; }
    std::size_t payloadSize() const { return m_payloadSize; }
    std::size_t chunkCount() const { return m_chunkCount.load(std::memory_order_relaxed); }

private:
    struct Chunk;

    bool addChunk(std::size_t blocks) noexcept;
    std::atomic<std::uint64_t>& linkOf(void* block) const noexcept;

    std::size_t m_payloadSize;
    std::size_t m_headerSize;
    std::size_t m_blockSize;
    std::size_t m_alignment;
    std::size_t m_furtherBlocks;
    TaggedStack m_free;
    std::atomic<Chunk*> m_chunks{nullptr};
    std::atomic<std::size_t> m_chunkCount{0};
};

} // namespace OV::GP::DA
