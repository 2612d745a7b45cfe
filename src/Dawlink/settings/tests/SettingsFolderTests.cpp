// The keyboard settings folder in the test's own program-data folder ($OV_PROGRAMDATA_DIR, one per test).

#include "OV/Dawlink/Settings/SettingsFolder.h"
#include "OV/GP/KnownFolders.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using OV::dawcontrol::settingsFilePath;

// Only names the path and creates nothing, so a test can call it before the folder exists.
fs::path settingsFolder() {
    return OV::GP::knownFolderProgramData() / "Plenara Dirix";
}

// Uses lstat so that a link would be judged by its own mode and not its target's. The mask 07777
// keeps the set-group-ID bit beside the nine permission bits, which the 02775 comparison needs. A
// path that can't be read gives 0, which equals none of the modes expected here.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A grant that counts its calls and answers as told.
struct CountingGrant {
    std::atomic<int> calls{0};
    bool answer = true;
    // The returned function holds a pointer to this object, so the grant must outlive each call
    // that uses it.
    OV::dawcontrol::FolderGrant function() {
        return [this](const fs::path&) {
            ++calls;
            return answer;
        };
    }
};

TEST(SettingsFolder, FirstCallCreatesTheFolderWithItsParentsAndGrantsIt) {
    ASSERT_FALSE(fs::exists(OV::GP::knownFolderProgramData())) << "the vendor folder is made too";
    CountingGrant grant;
    const fs::path path = settingsFilePath("Plenara Dirix AM Settings.dat", grant.function());
    EXPECT_EQ(path, settingsFolder() / "Plenara Dirix AM Settings.dat");
    EXPECT_TRUE(fs::is_directory(settingsFolder()));
    EXPECT_EQ(grant.calls, 1);
    // A second file name in the same folder: the folder exists by now, so the count stays at 1.
    EXPECT_EQ(settingsFilePath("Plenara Dirix MK2 Settings.dat", grant.function()),
              settingsFolder() / "Plenara Dirix MK2 Settings.dat");
    EXPECT_EQ(grant.calls, 1) << "only a folder that was missing is granted";
}

// Whether this process may hand a folder to the suite's group: the group exists and the process is its member or
// the super-user.
bool mayShareWithTheSuitesGroup() {
    const group* suite = getgrnam("orvanta");
    if (suite == nullptr)
        return false;
    // The effective group is compared on its own because POSIX leaves open whether getgroups lists
    // it.
    if (geteuid() == 0 || getegid() == suite->gr_gid)
        return true;
    // With size 0, getgroups only reports how many groups there are. A failure is -1, which max
    // turns into 0 before the cast could make it a huge size.
    std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)));
    groups.resize(size_t(std::max(getgroups(int(groups.size()), groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), suite->gr_gid) != groups.end();
}

TEST(SettingsFolder, TheSuitesGrantSharesTheNewFolderOrKeepsItPrivate) {
    EXPECT_EQ(settingsFilePath(OV::dawcontrol::kAMSettingsFileName),
              settingsFolder() / OV::dawcontrol::kAMSettingsFileName)
        << "a user outside the group keeps a folder of their own";
    // 02775 gives owner and group full access and lets new entries inherit the folder's group;
    // 0700 leaves access to the owner alone.
    EXPECT_EQ(modeOf(settingsFolder()), mayShareWithTheSuitesGroup() ? mode_t(02775) : mode_t(0700));
}

TEST(SettingsFolder, FailingGrantKeepsTheNewFolderPrivateAndGivesThePath) {
    CountingGrant grant;
    grant.answer = false;
    EXPECT_EQ(settingsFilePath("x.dat", grant.function()), settingsFolder() / "x.dat");
    EXPECT_EQ(modeOf(settingsFolder()), mode_t(0700)) << "no other user reads or changes the settings";
    // The folder exists now, so the refused grant is not tried again and the count stays at 1.
    EXPECT_EQ(settingsFilePath("x.dat", grant.function()), settingsFolder() / "x.dat");
    EXPECT_EQ(grant.calls, 1);
}

TEST(SettingsFolder, ExistingFolderKeepsItsRights) {
    fs::create_directories(settingsFolder());
    // Set explicitly because the mode from create_directories depends on the umask: 022 would
    // leave 0755.
    fs::permissions(settingsFolder(), fs::perms(0700));
    CountingGrant grant;
    EXPECT_EQ(settingsFilePath("x.dat", grant.function()), settingsFolder() / "x.dat");
    // This call passes no counting grant, so only the mode check below can show whether it changed
    // the rights.
    EXPECT_EQ(settingsFilePath("x.dat"), settingsFolder() / "x.dat");
    EXPECT_EQ(grant.calls, 0);
    EXPECT_EQ(modeOf(settingsFolder()), mode_t(0700));
}

TEST(SettingsFolder, LinkOrFileInPlaceOfTheFolderGivesTheEmptyPath) {
    const OV::TestSupport::ScratchFolder elsewhere;
    fs::create_directories(OV::GP::knownFolderProgramData());
    fs::create_directory_symlink(elsewhere.path(), settingsFolder());
    CountingGrant grant;
    EXPECT_TRUE(settingsFilePath("x.dat", grant.function()).empty());
    EXPECT_EQ(grant.calls, 0) << "nothing is done through the link";
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));

    // Removes the link itself, not the folder it points to.
    fs::remove(settingsFolder());
    fs::create_symlink(elsewhere / "missing", settingsFolder());
    EXPECT_TRUE(settingsFilePath("x.dat", grant.function()).empty()) << "a dangling link";
    // Creating the folder through the dangling link would have made this target.
    EXPECT_FALSE(fs::exists(elsewhere / "missing"));

    fs::remove(settingsFolder());
    OV::TestSupport::writeTextFile(settingsFolder(), "not a folder");
    EXPECT_TRUE(settingsFilePath("x.dat", grant.function()).empty());
    EXPECT_EQ(grant.calls, 0);
}

TEST(SettingsFolder, FolderOfAnotherUserGivesTheEmptyPath) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the super-user can give a folder to another user";
    fs::create_directories(settingsFolder());
    // A group of -1 leaves the group unchanged, so only the owner differs.
    ASSERT_EQ(chown(settingsFolder().c_str(), OV::TestSupport::NobodyId, gid_t(-1)), 0);
    EXPECT_TRUE(settingsFilePath("x.dat").empty()) << "its owner could point the writes elsewhere";
}

TEST(SettingsFolder, FolderThatCannotBeMadeGivesTheEmptyPath) {
    // Makes the parent only, leaving the vendor folder's place free for the file.
    fs::create_directories(OV::GP::knownFolderProgramData().parent_path());
    OV::TestSupport::writeTextFile(OV::GP::knownFolderProgramData(), "a file where the vendor folder goes");
    CountingGrant grant;
    EXPECT_TRUE(settingsFilePath("x.dat", grant.function()).empty());
    EXPECT_EQ(grant.calls, 0);
}

TEST(SettingsFolder, ThreadsAskingAtOnceAllGetThePath) {
    constexpr int kThreads = 8;
    std::vector<fs::path> paths(kThreads);
    std::atomic<int> ready{0};
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                // Holds each thread until all eight have started, so that their calls overlap
                // while the folder is still missing.
                while (ready < kThreads) {
                    std::this_thread::yield();
                }
                // Each thread writes only its own element, so the vector needs no lock; the
                // jthreads join at the end of the block, before the paths are read.
                paths[size_t(i)] = settingsFilePath("x.dat", [](const fs::path&) { return true; });
            });
        }
    }
    for (const fs::path& path : paths)
        EXPECT_EQ(path, settingsFolder() / "x.dat");
}

} // namespace
