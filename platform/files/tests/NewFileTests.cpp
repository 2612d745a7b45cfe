#include "platform/files/NewFile.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using OV::Platform::NewFileResult;
using OV::Platform::writeNewFile;
using OV::TestSupport::ScratchFolder;

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NewFile, WritesANewFileAndNeverReplacesOrFollowsWhatIsThere) {
    ScratchFolder folder;
    std::error_code error;
    EXPECT_EQ(writeNewFile(folder / "a.bin", "abc", 3, error), NewFileResult::Written);
    EXPECT_EQ(contentOf(folder / "a.bin"), "abc");

    EXPECT_EQ(writeNewFile(folder / "a.bin", "xyz", 3, error), NewFileResult::Exists);
    EXPECT_EQ(contentOf(folder / "a.bin"), "abc") << "an existing file is left as it is";

    fs::create_symlink(folder / "target.bin", folder / "link.bin");
    EXPECT_EQ(writeNewFile(folder / "link.bin", "xyz", 3, error), NewFileResult::Exists);
    EXPECT_FALSE(fs::exists(folder / "target.bin")) << "a dangling link is not written through";
}

TEST(NewFile, AMissingFolderFails) {
    ScratchFolder folder;
    std::error_code error;
    EXPECT_EQ(writeNewFile(folder / "missing" / "a.bin", "abc", 3, error), NewFileResult::Failed);
    EXPECT_TRUE(error);
}

} // namespace
