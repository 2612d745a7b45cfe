/*
 * Checks MappedFile against real files in a scratch folder that the fixture makes for each test
 * and removes afterwards. The fixture keeps the expected bytes in memory beside the file, so tests
 * compare views and the file on disk with that copy. Covered are the arithmetic of ranges and
 * pages, the refusals with their error numbers, and writing through a view.
 */
#include "platform/mmap/MappedFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using OV::Platform::MappedFile;

class MappedFileTest : public ::testing::Test {
protected:
    MappedFileTest() {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp replaces the X characters in place, so the pattern has to be a mutable string.
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ovmmap-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder");
        }
        folder = pattern;
        for (std::size_t i = 0; i < data.size(); ++i) {
            // The period 253 does not divide 4096: bytes one page apart differ by 48 modulo 253,
            // so a view that starts on the wrong page cannot match.
            data[i] = static_cast<char>(i % 253);
        }
        file = write("data.bin", data);
    }
    ~MappedFileTest() override {
        std::error_code ignored;
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path write(const char* name, const std::string& contents) const {
        const auto path = folder / name;
        // The temporary stream is closed at the end of this statement, so the contents have left
        // its buffer before the path is returned.
        std::ofstream(path, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
        return path;
    }
    std::string read(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
    // Three 4096-byte pages and 100 bytes, 12388 in all, so the file ends inside a page.
    std::string data = std::string(3 * 4096 + 100, '\0');
    std::filesystem::path file;
};

// The expected offsets assume 4096-byte pages. In the last case offset 8242 lies 50 bytes into the
// third page, and 12388 - 8242 leaves 4146 bytes, which is 4096 + 50.
TEST_F(MappedFileTest, RangeStartsInsideAPageAlignedView) {
    const struct {
        std::uint64_t offset;
        std::uint64_t length;
        std::uint64_t size;
        std::uint64_t viewOffset;
    } cases[] = {
        {0, MappedFile::kToEnd, 3 * 4096 + 100, 0},
        {4096, 10, 10, 0},
        {4097, 10, 10, 1},
        {2 * 4096 + 50, MappedFile::kToEnd, 4096 + 50, 50},
    };
    for (const auto& c : cases) {
        MappedFile mapped;
        ASSERT_TRUE(mapped.open(file, false, c.offset, c.length)) << c.offset;
        EXPECT_EQ(mapped.size(), c.size) << c.offset;
        EXPECT_EQ(mapped.viewOffset(), c.viewOffset) << c.offset;
        EXPECT_EQ(mapped.data(), mapped.viewBase() + c.viewOffset);
        EXPECT_EQ(std::memcmp(mapped.data(), data.data() + c.offset, c.size), 0) << c.offset;
        EXPECT_FALSE(mapped.isWritable());
    }
}

// The last case asks for 12388 bytes from offset 100, where only 12288 remain: the offset is valid
// and the length alone causes the refusal.
TEST_F(MappedFileTest, WhatCannotBeMappedIsRefusedWithItsError) {
    const auto empty = write("empty", "");
    const struct {
        const char* name;
        std::filesystem::path path;
        std::uint64_t offset;
        std::uint64_t length;
        int error;
    } cases[] = {
        {"missing file", folder / "missing", 0, MappedFile::kToEnd, ENOENT},
        {"folder", folder, 0, MappedFile::kToEnd, EINVAL},
        {"empty file", empty, 0, MappedFile::kToEnd, EINVAL},
        {"empty range", file, 10, 0, EINVAL},
        {"offset at the end", file, data.size(), MappedFile::kToEnd, EINVAL},
        {"range past the end", file, 100, data.size(), EINVAL},
    };
    for (const auto& c : cases) {
        MappedFile mapped;
        const auto opened = mapped.open(c.path, false, c.offset, c.length);
        ASSERT_FALSE(opened) << c.name;
        EXPECT_EQ(opened.error().errorNumber(), c.error) << c.name;
        EXPECT_NE(opened.error().text().find(c.path.string()), std::string::npos) << opened.error().message();
        EXPECT_FALSE(mapped.isOpen()) << c.name;
    }
}

// Offset 4100 lies 4 bytes into the second page, so the write depends on data() adding the view
// offset. Comparing the whole file also shows that the bytes around the three changed ones stayed
// as they were.
TEST_F(MappedFileTest, WritableViewChangesTheFile) {
    MappedFile mapped;
    ASSERT_TRUE(mapped.open(file, true, 4100, 3));
    EXPECT_TRUE(mapped.isWritable());
    std::memcpy(mapped.data(), "xyz", 3);
    EXPECT_TRUE(mapped.flush());
    mapped.close();
    EXPECT_FALSE(mapped.isOpen());
    EXPECT_EQ(mapped.flush().error().errorNumber(), EBADF);

    std::string expected = data;
    expected.replace(4100, 3, "xyz");
    EXPECT_EQ(read(file), expected);
}

} // namespace
