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
    bytesHeld_ += bytes;
    ++blocksHeld_;
}

void ResourceTrackerBase::noteReleased(std::size_t bytes) {
    bytesHeld_ -= bytes;
    --blocksHeld_;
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

// A slot starts with its block; the node follows at nodeOffset_. A free slot keeps the next free slot in its node.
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
    nodeSize_ = std::max(settings.nodeSize, sizeof(Slot*));
    nodeOffset_ = roundUp(sizeof(Slot), alignment);
    slotSize_ = roundUp(nodeOffset_ + nodeSize_, alignment);
    headerSize_ = roundUp(sizeof(Block), alignment);
    currentSlots_ = settings.firstSlotsPerBlock;
    largestSlots_ = 0;
    maxSlots_ = settings.maxSlotsPerBlock;
    configured_ = true;
}

RegularAllocatorBase::Slot* RegularAllocatorBase::slotAt(Block* block, std::size_t index) const {
    auto* base = reinterpret_cast<unsigned char*>(block) + headerSize_;
    return reinterpret_cast<Slot*>(base + index * slotSize_);
}

void RegularAllocatorBase::linkFree(Block* block) {
    block->freePrev = nullptr;
    block->freeNext = freeBlocks_;
    if (freeBlocks_ != nullptr)
        freeBlocks_->freePrev = block;
    freeBlocks_ = block;
    block->inFreeList = true;
}

void RegularAllocatorBase::unlinkFree(Block* block) {
    if (block->freePrev != nullptr)
        block->freePrev->freeNext = block->freeNext;
    else
        freeBlocks_ = block->freeNext;
    if (block->freeNext != nullptr)
        block->freeNext->freePrev = block->freePrev;
    block->freePrev = block->freeNext = nullptr;
    block->inFreeList = false;
}

RegularAllocatorBase::Block* RegularAllocatorBase::newBlock(std::size_t slots) {
    if (slots > (std::numeric_limits<std::size_t>::max() - headerSize_) / slotSize_)
        throw std::bad_alloc();
    std::size_t bytes = headerSize_ + slots * slotSize_;
    void* raw = allocateRawBlock(bytes);
    if (raw == nullptr)
        throw std::bad_alloc();
    auto* block = new (raw) Block{};
    block->slots = slots;
    appendNode(block, firstBlock_, lastBlock_);
    linkFree(block);
    totalBytes_ += bytes;
    ++blockCount_;
    // Blocks grow geometrically while each new one is the largest so far.
    if (slots >= largestSlots_) {
        largestSlots_ = slots;
        currentSlots_ = std::min(slots * 2, maxSlots_);
    }
    return block;
}

void RegularAllocatorBase::releaseBlock(Block* block) {
    if (block->inFreeList)
        unlinkFree(block);
    unlinkNode(block, firstBlock_, lastBlock_);
    std::size_t bytes = headerSize_ + block->slots * slotSize_;
    totalBytes_ -= bytes;
    --blockCount_;
    block->~Block();
    freeRawBlock(block, bytes);
}

void RegularAllocatorBase::addBlockUnlocked() {
    newBlock(currentSlots_);
}

void* RegularAllocatorBase::allocateNodeUnlocked() {
    if (!configured_)
        throw std::logic_error("node pool used before it was configured");
    Block* block = freeBlocks_ != nullptr ? freeBlocks_ : newBlock(currentSlots_);
    Slot* slot;
    if (block->freeSlots != nullptr) {
        slot = block->freeSlots;
        block->freeSlots = *reinterpret_cast<Slot**>(reinterpret_cast<unsigned char*>(slot) + nodeOffset_);
    } else {
        slot = slotAt(block, block->carved++);
    }
    slot->block = block;
    if (++block->used == block->slots)
        unlinkFree(block);
    ++usedSlots_;
    return reinterpret_cast<unsigned char*>(slot) + nodeOffset_;
}

void RegularAllocatorBase::freeNodeUnlocked(void* node) {
    if (node == nullptr)
        return;
    auto* slot = reinterpret_cast<Slot*>(static_cast<unsigned char*>(node) - nodeOffset_);
    Block* block = slot->block;
    *static_cast<Slot**>(node) = block->freeSlots;
    block->freeSlots = slot;
    if (block->used == block->slots)
        linkFree(block);
    --block->used;
    --usedSlots_;
    if (block->used == 0 && block != lastBlock_) {
        // A block as large as the largest so far is replaced by one of the same size, not a doubled one.
        if (block->slots >= largestSlots_)
            currentSlots_ = largestSlots_;
        releaseBlock(block);
    }
}

void RegularAllocatorBase::releaseAllUnlocked() {
    while (lastBlock_ != nullptr)
        releaseBlock(lastBlock_);
    freeBlocks_ = nullptr;
    usedSlots_ = 0;
    configured_ = false;
    currentSlots_ = largestSlots_ = maxSlots_ = 0;
}

RegularAllocatorStats RegularAllocatorBase::statsUnlocked() const {
    RegularAllocatorStats stats;
    stats.configured = configured_;
    stats.slotSize = slotSize_;
    stats.blocks = blockCount_;
    stats.usedSlots = usedSlots_;
    stats.totalBytes = totalBytes_;
    stats.currentSlotsPerBlock = currentSlots_;
    stats.largestSlotsPerBlock = largestSlots_;
    return stats;
}

// ---------------------------------------------------------------------------------------------------------------
// Raw blocks through the tracker

TURegularAllocatorWT::~TURegularAllocatorWT() {
    // The derived classes release their blocks first; this catches a pool that was never stopped.
    releaseAllUnlocked();
}

void* TURegularAllocatorWT::allocateRawBlock(std::size_t bytes) {
    return tracker_.acquire(bytes);
}

void TURegularAllocatorWT::freeRawBlock(void* block, std::size_t bytes) {
    tracker_.release(block, bytes);
}

// ---------------------------------------------------------------------------------------------------------------
// Locked front

TURegularAllocator::~TURegularAllocator() {
    // Release while the virtual raw-block operations of this level still apply.
    releaseAllUnlocked();
}

void TURegularAllocator::configure(const RegularAllocatorSettings& settings) {
    std::lock_guard lock(mutex_);
    releaseAllUnlocked();
    configureUnlocked(settings);
}

void* TURegularAllocator::allocate() {
    std::lock_guard lock(mutex_);
    return allocateNodeUnlocked();
}

void TURegularAllocator::deallocate(void* node) {
    std::lock_guard lock(mutex_);
    freeNodeUnlocked(node);
}

void TURegularAllocator::releaseAll() {
    std::lock_guard lock(mutex_);
    releaseAllUnlocked();
}

RegularAllocatorStats TURegularAllocator::stats() const {
    std::lock_guard lock(mutex_);
    return statsUnlocked();
}

} // namespace OV::GP::DETAIL
