/*
 * Writes minidumps of the running test process, reads the files back and counts the entries of
 * their module and thread lists. The test compares an unfiltered dump with two dumps whose
 * callback refuses one kind of record. Parsing is done by hand from the header to the stream
 * directory to the list, so the check does not lean on the writer's own code.
 */
#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/crash/MinidumpWriter.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace OV::Platform {
namespace {

using OV::TestSupport::ScratchFolder;

// Copies the bytes because an offset in the dump need not be aligned for a 32-bit read. A read
// past the end records a test failure and answers 0, so the caller can go on.
uint32_t wordAt(const std::string& bytes, uint64_t offset) {
    uint32_t value = 0;
    if (offset + sizeof value <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    else
        ADD_FAILURE() << "read past the end at " << offset;
    return value;
}

// The entry count of a list stream (thread list 3, module list 4), or -1 when the dump has no such stream.
int64_t listCount(const std::string& dump, uint32_t streamType) {
    // The header holds the stream count at byte 8 and the directory's file offset at byte 12. Each
    // directory entry is 12 bytes: type, size, offset. With a directory at 32, entry 2 starts at
    // 56 and its stream offset is read at 64, where the list begins with its count.
    const uint32_t streams = wordAt(dump, 8);
    const uint32_t directory = wordAt(dump, 12);
    for (uint32_t i = 0; i < streams; ++i) {
        const uint64_t entry = directory + uint64_t(i) * 12;
        if (wordAt(dump, entry) == streamType)
            return wordAt(dump, wordAt(dump, entry + 8));
    }
    return -1;
}

std::string writeDump(const std::filesystem::path& file, MinidumpRecordCallback callback) {
    // The writer is static, so all dumps of the test go through one object, one after another. The
    // checks use EXPECT because ASSERT cannot be used in a function that returns a value.
    static MinidumpWriter writer;
    DumpTarget dump;
    EXPECT_TRUE(dump.open(file.c_str()));
    EXPECT_TRUE(writer.write(dump.descriptor(), nullptr, 0x50, callback));
    EXPECT_TRUE(dump.commit());
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MinidumpWriter, TheRecordCallbackDecidesWhichModulesAndThreadsGoIn) {
    ScratchFolder folder;
    const std::string all = writeDump(folder / "all.dmp", nullptr);
    EXPECT_GT(listCount(all, 4), 0);
    EXPECT_GT(listCount(all, 3), 0);

    const std::string noThreads = writeDump(
        folder / "modules.dmp", [](MinidumpCallbackKind kind) { return kind != MinidumpCallbackKind::IncludeThread; });
    // A count of 0 differs from the -1 of listCount: the stream must still be in the directory
    // with no entries.
    EXPECT_EQ(listCount(noThreads, 3), 0) << "the list stays, empty";
    // Refusing threads must not cost a single module.
    EXPECT_EQ(listCount(noThreads, 4), listCount(all, 4));

    const std::string noModules = writeDump(
        folder / "threads.dmp", [](MinidumpCallbackKind kind) { return kind != MinidumpCallbackKind::Module; });
    EXPECT_EQ(listCount(noModules, 4), 0);
    EXPECT_GT(listCount(noModules, 3), 0);
}

} // namespace
} // namespace OV::Platform
