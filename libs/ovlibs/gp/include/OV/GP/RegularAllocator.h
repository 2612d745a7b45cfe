#pragma once

// A pool of fixed-size nodes. Nodes are carved from large blocks; each slot holds a node and a back pointer to its
// block, so that a node goes back to its own block's free list in constant time. Blocks grow geometrically up to a
// maximum slot count; an emptied block is released unless it is the newest one.

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace OV::GP {

namespace DETAIL {

// Counts the raw memory a pool holds and hands it out.
class ResourceTrackerBase {
public:
    virtual ~ResourceTrackerBase() = default;

    // Null when the memory cannot be had.
    virtual void* acquire(std::size_t bytes) = 0;
    virtual void release(void* block, std::size_t bytes) = 0;

    std::size_t bytesHeld() const { return m_bytesHeld; }
    std::size_t blocksHeld() const { return m_blocksHeld; }

protected:
    void noteAcquired(std::size_t bytes);
    void noteReleased(std::size_t bytes);

private:
    std::size_t m_bytesHeld = 0;
    std::size_t m_blocksHeld = 0;
};

// The tracker over the C heap.
class TUResourceTracker final : public ResourceTrackerBase {
public:
    void* acquire(std::size_t bytes) override;
    void release(void* block, std::size_t bytes) override;
};

// Settings of a pool: node size, first block's slot count, largest block's slot count, alignment of a slot
// (0: the alignment of a pointer).
struct RegularAllocatorSettings {
    std::size_t nodeSize = 0;
    std::size_t firstSlotsPerBlock = 0;
    std::size_t maxSlotsPerBlock = 0;
    std::size_t alignment = 0;
};

// What a pool holds at one moment.
struct RegularAllocatorStats {
    bool configured = false;
    std::size_t slotSize = 0;
    std::size_t blocks = 0;
    std::size_t usedSlots = 0;
    std::size_t totalBytes = 0;
    // Slot count the next new block gets, and the largest block so far.
    std::size_t currentSlotsPerBlock = 0;
    std::size_t largestSlotsPerBlock = 0;
};

// The block and slot bookkeeping, without locking. Raw blocks come from the two virtual operations.
class RegularAllocatorBase {
public:
    RegularAllocatorBase() = default;
    RegularAllocatorBase(const RegularAllocatorBase&) = delete;
    RegularAllocatorBase& operator=(const RegularAllocatorBase&) = delete;
    virtual ~RegularAllocatorBase();

    virtual void* allocateRawBlock(std::size_t bytes) = 0;
    virtual void freeRawBlock(void* block, std::size_t bytes) = 0;

protected:
    RegularAllocatorStats statsUnlocked() const;
    bool isConfigured() const { return m_configured; }
    // Sets the layout; releases nothing, so it is only called while the pool holds no block.
    void configureUnlocked(const RegularAllocatorSettings& settings);
    // Throws std::bad_alloc when a needed block cannot be allocated.
    void* allocateNodeUnlocked();
    void freeNodeUnlocked(void* node);
    // Returns a new empty block to the pool; throws std::bad_alloc.
    void addBlockUnlocked();
    // Releases every block and forgets the layout.
    void releaseAllUnlocked();

private:
    struct Block;
    struct Slot;

    Block* newBlock(std::size_t slots);
    void releaseBlock(Block* block);
    void linkFree(Block* block);
    void unlinkFree(Block* block);
    Slot* slotAt(Block* block, std::size_t index) const;

    std::size_t m_nodeSize = 0;
    std::size_t m_slotSize = 0;
    std::size_t m_currentSlots = 0;
    std::size_t m_largestSlots = 0;
    std::size_t m_maxSlots = 0;
    std::size_t m_totalBytes = 0;
    std::size_t m_blockCount = 0;
    std::size_t m_usedSlots = 0;
    std::size_t m_headerSize = 0;
    std::size_t m_nodeOffset = 0;
    bool m_configured = false;
    Block* m_firstBlock = nullptr;
    Block* m_lastBlock = nullptr;
    Block* m_freeBlocks = nullptr;
};

// Raw blocks through a resource tracker.
class TURegularAllocatorWT : public RegularAllocatorBase {
public:
    ~TURegularAllocatorWT() override;
    void* allocateRawBlock(std::size_t bytes) override;
    void freeRawBlock(void* block, std::size_t bytes) override;
    const ResourceTrackerBase& tracker() const { return m_tracker; }

private:
    TUResourceTracker m_tracker;
};

// The locked front: every allocation and release runs under the pool's mutex.
class TURegularAllocator : public TURegularAllocatorWT {
public:
    ~TURegularAllocator() override;

    void configure(const RegularAllocatorSettings& settings);
    void* allocate();
    void deallocate(void* node);
    void releaseAll();
    RegularAllocatorStats stats() const;

protected:
    std::mutex& mutex() const { return m_mutex; }

private:
    mutable std::mutex m_mutex;
};

} // namespace DETAIL

namespace DA {

// The process-wide pool of region nodes, started and stopped by counted calls.
class RegularAllocator : public DETAIL::TURegularAllocator {
public:
    // Slots sized for one region node plus the back pointer, 8192 slots in the first block, at most 6,710,886.
    static DETAIL::RegularAllocatorSettings regionNodeSettings();

    // The first start configures the pool and allocates its first block; every start counts one user.
    bool start();
    // Counts one user less; the last stop releases every block. A stop without a start does nothing.
    void stop();
    // A node for a region; a pool that was never started configures itself first.
    void* allocateRegionNode();

    int users() const;

private:
    int m_users = 0;
};

// The one pool of the process, built on first use.
RegularAllocator& regionNodePool();

} // namespace DA

} // namespace OV::GP
