/*
 * Checks readSmallRegularFile from both sides: which sizes pass a given limit, and which kinds of
 * path give no value at all.
 */
#include "platform/files/SmallFile.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace OV::Platform {
namespace {

using TestSupport::ScratchFolder;
using TestSupport::writeTextFile;

TEST(SmallFile, ReadsARegularFileUpToItsLimit) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        std::size_t size; // of a file of that many bytes
        std::size_t limit;
        bool read;
    };
    // The limit is inclusive: 16 bytes pass a limit of 16 and 17 do not. An empty file must give
    // an empty string, which is a value and not the same as nothing.
    const Case cases[] = {
        {"empty", 0, 16, true},
        {"below", 15, 16, true},
        {"at the limit", 16, 16, true},
        {"above", 17, 16, false},
        {"large", 1 << 20, 64 * 1024, false},
    };
    for (const auto& [name, size, limit, read] : cases) {
        const std::string content(size, 'x');
        writeTextFile(folder / "file", content);
        const auto got = readSmallRegularFile(folder / "file", limit);
        ASSERT_EQ(got.has_value(), read) << name;
        if (read) {
            EXPECT_EQ(*got, content) << name;
        }
    }
}

TEST(SmallFile, NothingFromWhatIsNotARegularFile) {
    ScratchFolder folder;
    EXPECT_FALSE(readSmallRegularFile(folder / "missing", 16));
    EXPECT_FALSE(readSmallRegularFile(folder.path(), 16)) << "a folder";
    // A FIFO without a writer would block a reader that waits for one.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(readSmallRegularFile(folder / "fifo", 16));
    // A device that never reaches an end of file, and whose reported size says nothing about how
    // much a read yields.
    EXPECT_FALSE(readSmallRegularFile("/dev/zero", 16));
}

} // namespace
} // namespace OV::Platform
