/*
 * Hands out blocks of one fixed size from larger chunks and takes them back through a free list,
 * whose links sit in the first bytes of each block. The payload that callers see starts
 * m_headerSize bytes into the block, so push and nextFree step back by that amount. When the list
 * is empty, allocate adds a chunk and tries again. Chunks are released only by the destructor.
 */
#include "OV/GP/BlockAllocator.h"

#include <algorithm>
#include <new>

namespace OV::GP::DA {

// A chunk starts with this record, padded to the block alignment; its blocks follow.
struct BlockAllocator::Chunk {
    Chunk* next = nullptr;
    std::size_t bytes = 0;
};

namespace {

// Works for a multiple above zero: 13 rounded up to a multiple of 8 is (13 + 7) / 8 * 8 = 16.
std::size_t roundUp(std::size_t value, std::size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

BlockAllocator::BlockAllocator(std::size_t payloadSize, std::size_t firstChunkBlocks, std::size_t furtherChunkBlocks,
                               std::uint32_t flags)
    : m_payloadSize(payloadSize), m_headerSize((flags & kAligned32) != 0 ? 32 : 8),
      m_blockSize(std::max<std::size_t>(8, roundUp(payloadSize + m_headerSize, 8))),
      m_alignment((flags & kAligned32) != 0 ? 32 : 8), m_furtherBlocks(std::max<std::size_t>(1, furtherChunkBlocks)) {
    // Blocks lie back to back, so the size must be a multiple of 32 as well: payload 20 plus
    // header 32 gives 52, then 56, then 64.
    if (m_alignment == 32) {
        m_blockSize = roundUp(m_blockSize, 32);
    }
    if (!addChunk(std::max<std::size_t>(1, firstChunkBlocks))) {
        throw std::bad_alloc();
    }
}

BlockAllocator::~BlockAllocator() {
    Chunk* chunk = m_chunks.load(std::memory_order_acquire);
    while (chunk != nullptr) {
        // The link is part of the chunk's own memory, so it is read before that memory is
        // released.
        Chunk* next = chunk->next;
        chunk->~Chunk();
        ::operator delete(static_cast<void*>(chunk), std::align_val_t(m_alignment));
        chunk = next;
    }
}

std::atomic<std::uint64_t>& BlockAllocator::linkOf(void* block) const noexcept {
    return *static_cast<std::atomic<std::uint64_t>*>(block);
}

bool BlockAllocator::addChunk(std::size_t blocks) noexcept {
    const std::size_t front = roundUp(sizeof(Chunk), m_alignment);
    // Tested by division, since the size computed below could wrap and give a chunk too small for
    // its blocks.
    if (blocks > (SIZE_MAX - front) / m_blockSize) {
        return false;
    }
    const std::size_t bytes = front + blocks * m_blockSize;
    void* memory = ::operator new(bytes, std::align_val_t(m_alignment), std::nothrow);
    if (memory == nullptr) {
        return false;
    }
    auto* chunk = new (memory) Chunk{nullptr, bytes};
    auto* first = static_cast<std::uint8_t*>(memory) + front;
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint8_t* block = first + i * m_blockSize;
        const std::uint64_t next = i + 1 < blocks ? TaggedStack::pointerBits(block + m_blockSize) : 0;
        new (block) std::atomic<std::uint64_t>(next);
    }
    Chunk* known = m_chunks.load(std::memory_order_relaxed);
    do {
        // A failed exchange loads the current head into known, so the link is set again on each
        // try.
        chunk->next = known;
    } while (!m_chunks.compare_exchange_weak(known, chunk, std::memory_order_release, std::memory_order_relaxed));
    m_chunkCount.fetch_add(1, std::memory_order_relaxed);
    m_free.pushChain(
        first, first + (blocks - 1) * m_blockSize, [this](void* block) -> auto& { return linkOf(block); });
    return true;
}

void* BlockAllocator::pop() noexcept {
    void* block = m_free.pop([this](void* b) -> auto& { return linkOf(b); });
    return block != nullptr ? static_cast<std::uint8_t*>(block) + m_headerSize : nullptr;
}

void BlockAllocator::push(void* payload) noexcept {
    if (payload == nullptr) {
        return;
    }
    m_free.push(
        static_cast<std::uint8_t*>(payload) - m_headerSize, [this](void* b) -> auto& { return linkOf(b); });
}

bool BlockAllocator::grow() noexcept {
    return addChunk(m_furtherBlocks);
}

void* BlockAllocator::allocate() {
    // Another thread may take the new blocks before this one pops, so the loop goes on until it
    // gets a block or memory runs out.
    for (;;) {
        if (void* payload = pop()) {
            return payload;
        }
        if (!grow()) {
            throw std::bad_alloc();
        }
    }
}

void* BlockAllocator::takeAll() noexcept {
    void* block = m_free.takeAll();
    return block != nullptr ? static_cast<std::uint8_t*>(block) + m_headerSize : nullptr;
}

void* BlockAllocator::nextFree(void* payload) const noexcept {
    void* next = TaggedStack::pointerOf(
        linkOf(static_cast<std::uint8_t*>(payload) - m_headerSize).load(std::memory_order_relaxed));
    return next != nullptr ? static_cast<std::uint8_t*>(next) + m_headerSize : nullptr;
}

} // namespace OV::GP::DA
