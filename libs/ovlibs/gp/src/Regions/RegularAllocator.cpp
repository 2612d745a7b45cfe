#include "OV/GP/RegularAllocator.h"

#include "LinkedList.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

namespace OV::GP::DETAIL {

// ---------------------------------------------------------------------------------------------------------------
// Resource tracker

void ResourceTrackerBase::noteAcquired(std::size_t bytes) {
    m_bytesHeld += bytes;
    ++m_blocksHeld;
}

void ResourceTrackerBase::noteReleased(std::size_t bytes) {
    m_bytesHeld -= bytes;
    --m_blocksHeld;
}

void* TUResourceTracker::acquire(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block != nullptr)
        noteAcquired(bytes);
    return block;
}

void TUResourceTracker::release(void* block, std::size_t bytes) {
    if (block == nullptr)
        return;
    std::free(block);
    noteReleased(bytes);
}

// ---------------------------------------------------------------------------------------------------------------
// Block and slot bookkeeping

// The header in front of a block's slots.
struct RegularAllocatorBase::Block {
    Block* prev;
    Block* next;
    Block* freePrev;
    Block* freeNext;
    Slot* freeSlots;  // slots given back, linked through their node area
    std::size_t used; // slots handed out
    std::size_t slots;
    std::size_t carved; // slots below this index have been handed out at least once
    bool inFreeList;
};

// A slot starts with its block; the node follows at m_nodeOffset. A free slot keeps the next free slot in its node.
struct RegularAllocatorBase::Slot {
    Block* block;
};

namespace {

std::size_t roundUp(std::size_t value, std::size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace

RegularAllocatorBase::~RegularAllocatorBase() = default;

void RegularAllocatorBase::configureUnlocked(const RegularAllocatorSettings& settings) {
    std::size_t alignment = std::max(settings.alignment, alignof(void*));
    if (alignment > alignof(std::max_align_t) || (alignment & (alignment - 1)) != 0)
        throw std::invalid_argument("pool alignment not supported");
    if (settings.firstSlotsPerBlock == 0 || settings.maxSlotsPerBlock < settings.firstSlotsPerBlock)
        throw std::invalid_argument("pool slot counts are inconsistent");
    m_nodeSize = std::max(settings.nodeSize, sizeof(Slot*));
    m_nodeOffset = roundUp(sizeof(Slot), alignment);
    m_slotSize = roundUp(m_nodeOffset + m_nodeSize, alignment);
    m_headerSize = roundUp(sizeof(Block), alignment);
    m_currentSlots = settings.firstSlotsPerBlock;
    m_largestSlots = 0;
    m_maxSlots = settings.maxSlotsPerBlock;
    m_configured = true;
}

RegularAllocatorBase::Slot* RegularAllocatorBase::slotAt(Block* block, std::size_t index) const {
    auto* base = reinterpret_cast<unsigned char*>(block) + m_headerSize;
    return reinterpret_cast<Slot*>(base + index * m_slotSize);
}

void RegularAllocatorBase::linkFree(Block* block) {
    block->freePrev = nullptr;
    block->freeNext = m_freeBlocks;
    if (m_freeBlocks != nullptr)
        m_freeBlocks->freePrev = block;
    m_freeBlocks = block;
    block->inFreeList = true;
}

void RegularAllocatorBase::unlinkFree(Block* block) {
    if (block->freePrev != nullptr)
        block->freePrev->freeNext = block->freeNext;
    else
        m_freeBlocks = block->freeNext;
    if (block->freeNext != nullptr)
        block->freeNext->freePrev = block->freePrev;
    block->freePrev = block->freeNext = nullptr;
    block->inFreeList = false;
}

RegularAllocatorBase::Block* RegularAllocatorBase::newBlock(std::size_t slots) {
    if (slots > (std::numeric_limits<std::size_t>::max() - m_headerSize) / m_slotSize)
        throw std::bad_alloc();
    std::size_t bytes = m_headerSize + slots * m_slotSize;
    void* raw = allocateRawBlock(bytes);
    if (raw == nullptr)
        throw std::bad_alloc();
    auto* block = new (raw) Block{};
    block->slots = slots;
    appendNode(block, m_firstBlock, m_lastBlock);
    linkFree(block);
    m_totalBytes += bytes;
    ++m_blockCount;
    // Blocks grow geometrically while each new one is the largest so far.
    if (slots >= m_largestSlots) {
        m_largestSlots = slots;
        m_currentSlots = std::min(slots * 2, m_maxSlots);
    }
    return block;
}

void RegularAllocatorBase::releaseBlock(Block* block) {
    if (block->inFreeList)
        unlinkFree(block);
    unlinkNode(block, m_firstBlock, m_lastBlock);
    std::size_t bytes = m_headerSize + block->slots * m_slotSize;
    m_totalBytes -= bytes;
    --m_blockCount;
    block->~Block();
    freeRawBlock(block, bytes);
}

void RegularAllocatorBase::addBlockUnlocked() {
    newBlock(m_currentSlots);
}

void* RegularAllocatorBase::allocateNodeUnlocked() {
    if (!m_configured)
        throw std::logic_error("node pool used before it was configured");
    Block* block = m_freeBlocks != nullptr ? m_freeBlocks : newBlock(m_currentSlots);
    Slot* slot;
    if (block->freeSlots != nullptr) {
        slot = block->freeSlots;
        block->freeSlots = *reinterpret_cast<Slot**>(reinterpret_cast<unsigned char*>(slot) + m_nodeOffset);
    } else {
        slot = slotAt(block, block->carved++);
    }
    slot->block = block;
    if (++block->used == block->slots)
        unlinkFree(block);
    ++m_usedSlots;
    return reinterpret_cast<unsigned char*>(slot) + m_nodeOffset;
}

void RegularAllocatorBase::freeNodeUnlocked(void* node) {
    if (node == nullptr)
        return;
    auto* slot = reinterpret_cast<Slot*>(static_cast<unsigned char*>(node) - m_nodeOffset);
    Block* block = slot->block;
    *static_cast<Slot**>(node) = block->freeSlots;
    block->freeSlots = slot;
    if (block->used == block->slots)
        linkFree(block);
    --block->used;
    --m_usedSlots;
    if (block->used == 0 && block != m_lastBlock) {
        // A block as large as the largest so far is replaced by one of the same size, not a doubled one.
        if (block->slots >= m_largestSlots)
            m_currentSlots = m_largestSlots;
        releaseBlock(block);
    }
}

void RegularAllocatorBase::releaseAllUnlocked() {
    while (m_lastBlock != nullptr)
        releaseBlock(m_lastBlock);
    m_freeBlocks = nullptr;
    m_usedSlots = 0;
    m_configured = false;
    m_currentSlots = m_largestSlots = m_maxSlots = 0;
}

RegularAllocatorStats RegularAllocatorBase::statsUnlocked() const {
    RegularAllocatorStats stats;
    stats.configured = m_configured;
    stats.slotSize = m_slotSize;
    stats.blocks = m_blockCount;
    stats.usedSlots = m_usedSlots;
    stats.totalBytes = m_totalBytes;
    stats.currentSlotsPerBlock = m_currentSlots;
    stats.largestSlotsPerBlock = m_largestSlots;
    return stats;
}

// ---------------------------------------------------------------------------------------------------------------
// Raw blocks through the tracker

TURegularAllocatorWT::~TURegularAllocatorWT() {
    // The derived classes release their blocks first; this catches a pool that was never stopped.
    releaseAllUnlocked();
}

void* TURegularAllocatorWT::allocateRawBlock(std::size_t bytes) {
    return m_tracker.acquire(bytes);
}

void TURegularAllocatorWT::freeRawBlock(void* block, std::size_t bytes) {
    m_tracker.release(block, bytes);
}

// ---------------------------------------------------------------------------------------------------------------
// Locked front

TURegularAllocator::~TURegularAllocator() {
    // Release while the virtual raw-block operations of this level still apply.
    releaseAllUnlocked();
}

void TURegularAllocator::configure(const RegularAllocatorSettings& settings) {
    std::lock_guard lock(m_mutex);
    releaseAllUnlocked();
    configureUnlocked(settings);
}

void* TURegularAllocator::allocate() {
    std::lock_guard lock(m_mutex);
    return allocateNodeUnlocked();
}

void TURegularAllocator::deallocate(void* node) {
    std::lock_guard lock(m_mutex);
    freeNodeUnlocked(node);
}

void TURegularAllocator::releaseAll() {
    std::lock_guard lock(m_mutex);
    releaseAllUnlocked();
}

RegularAllocatorStats TURegularAllocator::stats() const {
    std::lock_guard lock(m_mutex);
    return statsUnlocked();
}

} // namespace OV::GP::DETAIL
