/*
 * Checks a storage that maps a byte range of a file: which ranges open, what reading them gives
 * and which writes reach the disk. The fixture writes a 10000-byte patterned file for each test
 * and keeps the same bytes in memory to compare against. Ranges and refusals are tables run in a
 * loop, with a new storage object per row so that no state carries over. The write tests close the
 * storage before they read the file back.
 */
#include "OV/GP/MemoryMappedStorage.h"

#include "StorageTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace OV::GP;
using OV::GP::Testing::StorageTestFolder;

// The i / 26 term shifts the letters by one after each 26 bytes, so a mapping that starts at a
// slightly wrong offset shows up. Byte 0 is 'a', byte 1 is 'h' and byte 26 is 'b'.
std::string pattern(std::size_t length) {
    std::string data(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    }
    return data;
}

class MemoryMappedStorageTest : public ::testing::Test {
protected:
    StorageTestFolder folder;
    const std::string data = pattern(10000);
    // Members are initialised in declaration order, so the folder and the data must stay above
    // this line, which uses both.
    std::filesystem::path file = folder.file("data.bin", data);
};

TEST_F(MemoryMappedStorageTest, MapsTheAskedRangeOfTheFile) {
    constexpr auto all = MemoryMappedStorage::kToEnd;
    // Offset 4095 with length 2 straddles a multiple of 4096. From 9999 to the end is one byte,
    // while from 10000 nothing is left and opening fails. 5000 + 5001 ends one byte past the file
    // and is refused, not shortened.
    const struct {
        std::uint64_t offset;
        std::uint64_t length;
        bool answer;
        std::uint64_t size;
    } cases[] = {
        {0, all, true, 10000},  {5000, 100, true, 100}, {4096, 10, true, 10},
        {4095, 2, true, 2},     {9999, all, true, 1},   {10000, all, false, 0},
        {5000, 5001, false, 0}, {0, 0, false, 0},       {20000, 1, false, 0},
    };
    for (const auto& c : cases) {
        MemoryMappedStorage storage;
        EXPECT_EQ(storage.open(file, kStorageRead, c.offset, c.length), c.answer) << c.offset << '+' << c.length;
        EXPECT_EQ(storage.isOpen(), c.answer);
        EXPECT_EQ(storage.state(), c.answer ? kStorageOk : kStorageError);
        EXPECT_EQ(storage.size(), c.size);
        if (c.answer) {
            std::string read(static_cast<std::size_t>(c.size), '\0');
            EXPECT_EQ(storage.read(read.data(), read.size()), read.size());
            EXPECT_EQ(read, data.substr(c.offset, c.size)) << c.offset << '+' << c.length;
            // Reading exactly up to the last byte already reports the end; no extra read is
            // needed.
            EXPECT_EQ(storage.state(), kStorageAtEnd);
        }
    }
}

TEST_F(MemoryMappedStorageTest, RefusesWhatCannotBeMapped) {
    const auto empty = folder.file("empty", "");
    // A mode that cannot be used leaves the storage closed, while a path that cannot be mapped
    // leaves it in the error state.
    const struct {
        const char* name;
        std::filesystem::path path;
        std::int32_t mode;
        std::int32_t state;
    } cases[] = {
        {"write mode", file, kStorageWrite, kStorageClosed},
        {"mode 0", file, 0, kStorageClosed},
        {"missing file", folder.path() / "missing", kStorageRead, kStorageError},
        {"folder", folder.path(), kStorageRead, kStorageError},
        {"empty file", empty, kStorageUpdate, kStorageError},
    };
    for (const auto& c : cases) {
        MemoryMappedStorage storage;
        EXPECT_FALSE(storage.open(c.path, c.mode)) << c.name;
        EXPECT_EQ(storage.state(), c.state) << c.name;
        EXPECT_FALSE(storage.isOpen()) << c.name;
        EXPECT_EQ(storage.position(), -1) << c.name;
    }
}

TEST_F(MemoryMappedStorageTest, WritesLandInTheRangeOnly) {
    MemoryMappedStorage storage;
    ASSERT_TRUE(storage.open(file, kStorageUpdate, 5000, 4));
    EXPECT_TRUE(storage.isWritable());
    ASSERT_EQ(storage.write("WX", 2), 2u);
    // Past the range: what fits is copied, the answer is 0.
    EXPECT_EQ(storage.write("YZ!", 3), 0u);
    EXPECT_EQ(storage.state(), kStorageError);
    // Flushing still succeeds in the error state that the short write left behind.
    EXPECT_TRUE(storage.flush());
    storage.close();
    EXPECT_EQ(storage.state(), kStorageClosed);

    std::string expected = data;
    // Bytes 5000 to 5003 become W, X, Y and Z; the '!' would be byte 5004 and must not appear.
    expected.replace(5000, 4, "WXYZ");
    EXPECT_EQ(StorageTestFolder::contents(file), expected);
}

TEST_F(MemoryMappedStorageTest, ReadOnlyViewLeavesTheFileAlone) {
    MemoryMappedStorage storage;
    ASSERT_TRUE(storage.open(file, kStorageRead));
    EXPECT_FALSE(storage.isWritable());
    EXPECT_EQ(storage.write("x", 1), 0u);
    EXPECT_EQ(storage.state(), kStorageError);
    storage.close();
    EXPECT_EQ(StorageTestFolder::contents(file), data);
}

} // namespace
