/*
 * Compares the answers of checkOwnedFolder with real entries: a folder, a file, a link, a missing
 * name and, for the super-user, a folder given away.
 */
#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/folders/OwnedFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using OV::TestSupport::ScratchFolder;

// Turns success into an empty error code, so a check that passes where it should fail shows as a
// mismatch and no absent error is read.
std::error_code errorOf(const OV::GP::Status& status) {
    return status ? std::error_code() : status.error().code();
}

TEST(OwnedFolder, AcceptsOnlyARealFolderOfThisUserOrTheSuperUser) {
    const ScratchFolder scratch;
    fs::create_directory(scratch / "folder");
    OV::TestSupport::writeTextFile(scratch / "file", "x");
    // The link leads to the very folder that is accepted, so its refusal can only come from being
    // a link.
    fs::create_directory_symlink(scratch / "folder", scratch / "link");

    EXPECT_TRUE(OV::Platform::checkOwnedFolder(scratch / "folder"));
    EXPECT_EQ(errorOf(OV::Platform::checkOwnedFolder(scratch / "missing")), std::errc::no_such_file_or_directory);
    EXPECT_EQ(errorOf(OV::Platform::checkOwnedFolder(scratch / "file")), std::errc::not_a_directory);
    EXPECT_EQ(errorOf(OV::Platform::checkOwnedFolder(scratch / "link")), std::errc::not_a_directory)
        << "a link to a folder is not the folder";
}

TEST(OwnedFolder, RefusesAFolderOfAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the super-user can give a folder to another user";
    const ScratchFolder scratch;
    const fs::path folder = scratch / "theirs";
    fs::create_directory(folder);
    // The group id -1 leaves the group alone, so the new owner is the only reason for the refusal.
    ASSERT_EQ(chown(folder.c_str(), OV::TestSupport::NobodyId, gid_t(-1)), 0);
    EXPECT_EQ(errorOf(OV::Platform::checkOwnedFolder(folder)), std::errc::operation_not_permitted);
}

} // namespace
