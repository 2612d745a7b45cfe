/*
 * Checks that writeNewFile creates a file only where its name is still free, and that a refusal
 * carries the right error and harms nothing. Each test works in a scratch folder of its own.
 */
#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/files/NewFile.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using OV::Platform::writeNewFile;
using OV::TestSupport::ScratchFolder;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a content
// mismatch.
std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NewFile, WritesANewFileAndNeverReplacesOrFollowsWhatIsThere) {
    ScratchFolder folder;
    EXPECT_TRUE(writeNewFile(folder / "a.bin", "abc", 3));
    EXPECT_EQ(contentOf(folder / "a.bin"), "abc");

    const auto existing = writeNewFile(folder / "a.bin", "xyz", 3);
    ASSERT_FALSE(existing);
    EXPECT_EQ(existing.error(), std::errc::file_exists);
    EXPECT_EQ(contentOf(folder / "a.bin"), "abc") << "an existing file is left as it is";

    // The target is never made, so the link dangles; a plain creating open would follow it and
    // make target.bin.
    fs::create_symlink(folder / "target.bin", folder / "link.bin");
    const auto link = writeNewFile(folder / "link.bin", "xyz", 3);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error(), std::errc::file_exists);
    EXPECT_FALSE(fs::exists(folder / "target.bin")) << "a dangling link is not written through";
}

TEST(NewFile, AMissingFolderFails) {
    ScratchFolder folder;
    const auto written = writeNewFile(folder / "missing" / "a.bin", "abc", 3);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), std::errc::no_such_file_or_directory);
    EXPECT_NE(written.error().text().find("a.bin"), std::string::npos) << written.error().message();
}

} // namespace
