/*
 * Checks a storage over memory that either owns a buffer which can grow or reads a constant buffer
 * given by the caller. A table drives the growth rules: open with a size and a factor, set block
 * and fixed size, write once, then compare answer, size, state and position. The other tests cover
 * bytes kept across growth, reopening over a buffer already held, and sizes that no allocation can
 * meet.
 */
#include "OV/GP/MemoryStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

using namespace OV::GP;

// The length is not checked against the storage, so it must not exceed the size of its buffer.
std::string contents(const MemoryStorage& storage, std::uint64_t length) {
    return {reinterpret_cast<const char*>(storage.data()), static_cast<std::size_t>(length)};
}

TEST(MemoryStorage, OwnedBufferGrowth) {
    // A factor grows the size by itself times the factor until the need is met: 4 with 0.5 gives
    // 6, then 9, so 7 bytes end in a size of 9. A block rounds the need up to a multiple: 9 with
    // block 8 gives 16. Where a step adds no whole byte, as with 4 and 0.1, the size becomes the
    // need itself.
    const struct {
        const char* name;
        std::uint64_t size;
        float factor;
        std::uint64_t block;
        bool fixed;
        std::size_t write;
        std::size_t answer;
        std::uint64_t sizeAfter;
        std::int32_t state;
    } cases[] = {
        {"factor: one step reaches exactly", 4, 0.5f, 0, false, 6, 6, 6, kStorageAtEnd},
        {"factor: two steps", 4, 0.5f, 0, false, 7, 7, 9, kStorageOk},
        {"factor 1 doubles", 4, 1.0f, 0, false, 5, 5, 8, kStorageOk},
        {"factor from size 0 grows to the need", 0, 2.0f, 0, false, 5, 5, 5, kStorageAtEnd},
        {"factor too small for a byte grows to the need", 4, 0.1f, 0, false, 5, 5, 5, kStorageAtEnd},
        {"block rounds up", 4, 0.0f, 8, false, 5, 5, 8, kStorageOk},
        {"block, need on a multiple", 4, 0.0f, 8, false, 16, 16, 16, kStorageAtEnd},
        {"block wins over factor", 4, 3.0f, 8, false, 9, 9, 16, kStorageOk},
        {"no block and no factor", 4, 0.0f, 0, false, 6, 4, 4, kStorageError},
        {"fixed size", 4, 1.0f, 8, true, 6, 4, 4, kStorageError},
        {"fits without growing", 4, 1.0f, 0, false, 3, 3, 4, kStorageOk},
    };
    const std::string source(32, 's');
    for (const auto& c : cases) {
        MemoryStorage storage;
        ASSERT_TRUE(storage.open(kStorageUpdate, c.size, c.factor)) << c.name;
        // Both settings must be in place before the write, since that is the call that grows the
        // buffer.
        storage.setGrowthBlock(c.block);
        storage.setFixedSize(c.fixed);
        EXPECT_EQ(storage.write(source.data(), c.write), c.answer) << c.name;
        EXPECT_EQ(storage.size(), c.sizeAfter) << c.name;
        EXPECT_EQ(storage.state(), c.state) << c.name;
        // The position moves by the bytes really copied, not by the bytes asked for: 4 of 6 when
        // growth is not possible.
        EXPECT_EQ(storage.position(), static_cast<std::int64_t>(c.answer)) << c.name;
        EXPECT_EQ(contents(storage, c.answer), source.substr(0, c.answer)) << c.name;
    }
}

TEST(MemoryStorage, GrowingKeepsTheBytesWrittenBefore) {
    MemoryStorage storage;
    ASSERT_TRUE(storage.open(kStorageWrite, 4, 1.0f));
    ASSERT_EQ(storage.write("ABCD", 4), 4u);
    EXPECT_EQ(storage.state(), kStorageAtEnd);
    // The buffer is full at 4 bytes, so this write doubles it to 8 and must carry ABCD over.
    ASSERT_EQ(storage.write("EF", 2), 2u);
    storage.seek(1, kSeekFromStart);
    // Seven bytes from offset 1 end exactly at 8, so the size stays and only the 'A' survives from
    // the first write.
    ASSERT_EQ(storage.write("bcdefgh", 7), 7u);
    EXPECT_EQ(storage.size(), 8u);
    EXPECT_EQ(contents(storage, 8), "Abcdefgh");
    EXPECT_TRUE(storage.ownsBuffer());
}

TEST(MemoryStorage, ReopeningReplacesTheBuffer) {
    MemoryStorage storage;
    ASSERT_TRUE(storage.open(kStorageUpdate, 16, 0.0f));
    storage.seek(10, kSeekFromStart);
    const char constant[] = "xyz";
    // Opening again without closing drops the owned buffer, moves the position from 10 back to 0
    // and changes the mode to read.
    ASSERT_TRUE(storage.open(constant, 3));
    EXPECT_FALSE(storage.ownsBuffer());
    EXPECT_EQ(storage.position(), 0);
    EXPECT_EQ(storage.openMode(), kStorageRead);
    EXPECT_FALSE(storage.open(nullptr, 3));
    storage.close();
    EXPECT_EQ(storage.state(), kStorageClosed);
    EXPECT_EQ(storage.data(), nullptr);
}

TEST(MemoryStorage, ImpossibleSizesFailCleanly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the address and thread sanitizers end the process on impossible allocations";
#else
    MemoryStorage storage;
    // The size is 2^62 bytes; opening has to answer false and not let an exception out.
    EXPECT_FALSE(storage.open(kStorageUpdate, std::uint64_t{1} << 62, 1.0f));
    EXPECT_EQ(storage.state(), kStorageClosed);

    // A write whose end cannot be reached keeps what fits and ends in the error state, at once.
    const std::string source(8, 'w');
    for (float factor : {0.0f, 0.001f, 1.0f, 1e9f}) {
        ASSERT_TRUE(storage.open(kStorageUpdate, 8, factor));
        // The source holds just 8 bytes, so the write may read no more than what fits, whatever
        // length it is given. The factors cover no growth, steps below one byte, doubling and a
        // huge step; each must leave the size at 8.
        EXPECT_EQ(storage.write(source.data(), std::numeric_limits<std::size_t>::max() / 2), 8u) << factor;
        EXPECT_EQ(storage.state(), kStorageError) << factor;
        EXPECT_EQ(storage.size(), 8u) << factor;
    }
#endif
}

} // namespace
