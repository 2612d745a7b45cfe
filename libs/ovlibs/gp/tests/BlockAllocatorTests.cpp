/*
 * Checks the block allocator's layout, growth and free list, first from one thread and then under
 * contention. The single-threaded tests tell pop, which returns null once the free blocks run out,
 * from allocate, which adds a chunk instead. The last test has threads mark the blocks they hold,
 * so that a block given to two owners at once shows up as a conflict.
 */
#include "OV/GP/BlockAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

using OV::GP::DA::BlockAllocator;

TEST(BlockAllocatorTests, BlockSizeIsPayloadPlusHeaderRoundedToEightOrThirtyTwo) {
    struct Case {
        std::size_t payload;
        std::uint32_t flags;
        std::size_t header;
        std::size_t block;
    };
    // Payload 13 plus header 8 is 21, rounded up to 24; with 32-byte alignment, payload 1 plus
    // header 32 is 33, rounded up to 64.
    for (const Case c : {Case{64, 0, 8, 72}, Case{1, 0, 8, 16}, Case{0, 0, 8, 8}, Case{13, 0, 8, 24},
                         Case{64, BlockAllocator::kAligned32, 32, 96}, Case{1, BlockAllocator::kAligned32, 32, 64}}) {
        BlockAllocator allocator(c.payload, 4, 4, c.flags);
        EXPECT_EQ(allocator.headerSize(), c.header) << c.payload;
        EXPECT_EQ(allocator.blockSize(), c.block) << c.payload;
    }
}

TEST(BlockAllocatorTests, FirstChunkThenOneFurtherChunkPerGrowth) {
    BlockAllocator allocator(40, 3, 2);
    std::set<void*> taken;
    for (int i = 0; i < 3; ++i) {
        void* payload = allocator.pop();
        ASSERT_NE(payload, nullptr);
        // Filling the whole payload also shows that the allocator's bookkeeping survives it, as
        // the blocks are pushed and popped again below.
        std::memset(payload, 0xA5, 40); // the payload is the caller's to write
        taken.insert(payload);
    }
    EXPECT_EQ(allocator.pop(), nullptr) << "the first chunk holds 3 blocks";
    EXPECT_EQ(allocator.chunkCount(), 1u);
    taken.insert(allocator.allocate()); // grows by 2
    taken.insert(allocator.allocate());
    EXPECT_EQ(allocator.chunkCount(), 2u);
    EXPECT_EQ(allocator.pop(), nullptr);
    EXPECT_EQ(taken.size(), 5u);
    for (void* payload : taken) {
        allocator.push(payload);
    }
    // Membership is checked rather than order, so the test does not depend on which block comes
    // back first.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(taken.count(allocator.pop()), 1u);
    }
    for (void* payload : taken) {
        allocator.push(payload);
    }
    std::set<void*> chain;
    for (void* payload = allocator.takeAll(); payload != nullptr; payload = allocator.nextFree(payload))
        chain.insert(payload);
    EXPECT_EQ(chain, taken) << "takeAll hands out the whole free list";
    EXPECT_EQ(allocator.pop(), nullptr);
}

TEST(BlockAllocatorTests, AlignedBlocksStartOnThirtyTwoBytes) {
    BlockAllocator allocator(50, 8, 8, BlockAllocator::kAligned32);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(allocator.pop()) % 32, 0u);
    }
}

// Threads take and return blocks while others grow the allocator: every block is handed to one owner at a time.
TEST(BlockAllocatorTests, ConcurrentTakersNeverShareABlock) {
    // Each thread holds up to 9 blocks for a moment, so four can need 36 at once, more than the
    // first chunk's 16, and growth happens amid the other calls.
    BlockAllocator allocator(sizeof(std::uint64_t), 16, 16);
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    // A block's payload carries its holder while held; fresh blocks hold whatever the heap gave.
    constexpr std::uint64_t kHeld = 0x5EED000000000000;
    std::atomic<int> conflicts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<void*> held;
            for (int round = 0; round < kRounds; ++round) {
                auto* value = static_cast<std::atomic<std::uint64_t>*>(allocator.allocate());
                // The exchange sets the mark and reads the previous one in a single atomic step.
                // Masking the low 16 bits drops the thread number: 0x5EED000000000002 from thread
                // 2 becomes kHeld, which means that the block still had an owner.
                if ((value->exchange(kHeld | std::uint64_t(t)) & ~std::uint64_t{0xFFFF}) == kHeld)
                    conflicts.fetch_add(1);
                held.push_back(value);
                if (held.size() > 8 || round % 3 == 0) {
                    auto* back = static_cast<std::atomic<std::uint64_t>*>(held.back());
                    held.pop_back();
                    // The mark is cleared before the push, because another thread may own the
                    // block right after it; clearing later could wipe that owner's mark.
                    back->store(0);
                    allocator.push(back);
                }
            }
            for (void* payload : held) {
                static_cast<std::atomic<std::uint64_t>*>(payload)->store(0);
                allocator.push(payload);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(conflicts.load(), 0);
}

} // namespace
