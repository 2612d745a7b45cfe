/*
 * Runs process ids, lock files and file replacement against the real kernel and file system, with
 * a scratch folder for each test that touches files. The lock tests rely on two acquires within
 * one process shutting each other out just as those of two processes do, so most of them need only
 * threads or plain locals; a child is forked where a process has to end. Locks and replacement
 * files act through their lifetime, so the scopes, resets and joins in the tests are steps of the
 * scenario and cannot be moved freely.
 */
#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/process/InterProcessLock.h"
#include "platform/process/ProcessIds.h"
#include "platform/process/ReplacementFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using OV::Platform::InterProcessLock;
using OV::Platform::ReplacementFile;
using OV::TestSupport::ScratchFolder;

// A file that cannot be opened gives an empty string, so a missing file and an empty one look
// alike here.
std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns the result into an optional, so that a test can release the lock with reset() at a chosen
// point. A lock that the caller does not keep is released at the end of the calling statement.
std::optional<InterProcessLock> lockOf(const fs::path& file, InterProcessLock::Mode mode, InterProcessLock::Open open,
                                       std::chrono::milliseconds wait, std::error_code& error) {
    OV::GP::Expected<InterProcessLock> lock = InterProcessLock::acquire(file, mode, open, wait);
    if (!lock) {
        error = lock.error().code();
        return std::nullopt;
    }
    // Without this a code from an earlier refused call would linger in the caller's variable.
    error.clear();
    return std::move(*lock);
}

// --- process ids ---

TEST(ProcessIds, LiveEndedAndImpossibleIds) {
    EXPECT_EQ(OV::Platform::currentProcessId(), static_cast<uint32_t>(getpid()));
    EXPECT_TRUE(OV::Platform::isProcessRunning(getpid()));
    EXPECT_TRUE(OV::Platform::isProcessRunning(1)); // another user's process still counts
    EXPECT_FALSE(OV::Platform::isProcessRunning(0));
    // Cast to pid_t this value would turn negative, and the all-ones value below would become -1,
    // which kill() takes as every process it may signal.
    EXPECT_FALSE(OV::Platform::isProcessRunning(static_cast<uint64_t>(INT_MAX) + 1));
    EXPECT_FALSE(OV::Platform::isProcessRunning(0xFFFFFFFFFFFFFFFFull));

    // The child stays a zombie until waitpid, and kill(child, 0) succeeds on a zombie, so only the
    // state letter in /proc can show that it ended. The loop gives it up to 200 rounds of 5 ms,
    // about a second, to get there.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Ended but not yet collected: gone for the purposes of a lock.
    for (int i = 0; i < 200 && OV::Platform::isProcessRunning(child); ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(OV::Platform::isProcessRunning(child));
    // Collecting the child frees its id, so the next answer comes from kill() failing instead of
    // from the state letter.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(OV::Platform::isProcessRunning(child));
}

// --- locks ---

TEST(InterProcessLock, SharedHoldersShareAndExclusiveWaitsBoundedly) {
    ScratchFolder scratch;
    const fs::path file = scratch / "x.lock";
    std::error_code error;
    auto writer = lockOf(file, InterProcessLock::Mode::Exclusive, InterProcessLock::Open::CreateIfMissing, 0ms, error);
    ASSERT_TRUE(writer) << error.message();
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // A usual umask of 022 would cut a requested 0660 to 0640, so this fails there if the mode is
    // left to the file's creation alone.
    EXPECT_EQ(status.st_mode & 0777, 0660u);
    EXPECT_TRUE(writer->replaceContent("123"));
    // The second text is shorter on purpose: written over "123" without cutting the file, it would
    // leave "723".
    EXPECT_TRUE(writer->replaceContent("7"));
    EXPECT_EQ(contentOf(file), "7");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lockOf(file, InterProcessLock::Mode::Shared, InterProcessLock::Open::ExistingOnly, 100ms, error));
    EXPECT_EQ(error, std::errc::timed_out);
    // Only the lower bound is checked: a loaded machine may stretch the wait, but less than 100 ms
    // would mean that acquire gave up early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    // The shared locks below wait 0 ms, so the exclusive one has to be gone before they are tried.
    writer.reset();

    auto first = lockOf(file, InterProcessLock::Mode::Shared, InterProcessLock::Open::ExistingOnly, 0ms, error);
    auto second = lockOf(file, InterProcessLock::Mode::Shared, InterProcessLock::Open::ExistingOnly, 0ms, error);
    EXPECT_TRUE(first && second);
    // Both shared holders are still in scope, and either is enough to keep an exclusive one out.
    EXPECT_FALSE(lockOf(file, InterProcessLock::Mode::Exclusive, InterProcessLock::Open::ExistingOnly, 0ms, error));
}

TEST(InterProcessLock, RefusesLinksFifosAndMissingFiles) {
    ScratchFolder scratch;
    std::ofstream(scratch / "target") << "keep";
    fs::create_symlink(scratch / "target", scratch / "link.lock");
    // Opening a FIFO can block until its other end is opened, so a careless open would hang the
    // test instead of failing it.
    ASSERT_EQ(mkfifo((scratch / "fifo.lock").c_str(), 0600), 0);
    std::error_code error;
    // CreateIfMissing is passed for the link and the FIFO to show that a name already taken is
    // refused, not replaced; the missing file needs ExistingOnly, or it would be created.
    for (const auto mode : {InterProcessLock::Mode::Shared, InterProcessLock::Mode::Exclusive}) {
        EXPECT_FALSE(lockOf(scratch / "link.lock", mode, InterProcessLock::Open::CreateIfMissing, 0ms, error));
        EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
        EXPECT_FALSE(lockOf(scratch / "fifo.lock", mode, InterProcessLock::Open::CreateIfMissing, 0ms, error));
        EXPECT_EQ(error, std::errc::invalid_argument);
        EXPECT_FALSE(lockOf(scratch / "none.lock", mode, InterProcessLock::Open::ExistingOnly, 0ms, error));
        EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    }
    EXPECT_EQ(contentOf(scratch / "target"), "keep");

    // A hard link planted at the lock file's name: neither written, truncated nor changed in mode.
    fs::permissions(scratch / "target", fs::perms(0644));
    // The file now has two names and a link count of 2, although it is a regular file in every
    // other respect.
    fs::create_hard_link(scratch / "target", scratch / "hard.lock");
    for (const auto mode : {InterProcessLock::Mode::Shared, InterProcessLock::Mode::Exclusive}) {
        EXPECT_FALSE(lockOf(scratch / "hard.lock", mode, InterProcessLock::Open::CreateIfMissing, 0ms, error));
        EXPECT_EQ(error, std::errc::too_many_links);
    }
    EXPECT_EQ(contentOf(scratch / "target"), "keep");
    // Both names share one mode, so a lock that set its own 0660 before checking the link count
    // would show here.
    EXPECT_EQ(fs::status(scratch / "target").permissions(), fs::perms(0644));
}

// A holder that removes the lock file while a second process waits on it: the waiter must not end up holding the
// removed file while a third holds the new one.
TEST(InterProcessLock, WaiterOfARemovedLockFileLocksTheFileThatReplacedIt) {
    ScratchFolder scratch;
    const fs::path file = scratch / "x.lock";
    std::error_code error;
    auto holder = lockOf(file, InterProcessLock::Mode::Exclusive, InterProcessLock::Open::CreateIfMissing, 0ms, error);
    ASSERT_TRUE(holder);
    std::optional<InterProcessLock> waiter;
    std::thread waiting([&] {
        std::error_code waitError;
        // The lock is stored outside the thread so that it outlives it. The main thread reads it
        // only after join, so the two never touch it at once.
        waiter =
            lockOf(file, InterProcessLock::Mode::Exclusive, InterProcessLock::Open::CreateIfMissing, 2s, waitError);
    });
    // Gives the thread time to begin waiting on the original file. Should it start later, it finds
    // the file locked or gone and the checks below still hold.
    std::this_thread::sleep_for(50ms);
    // Removal comes before release, so the waiter can be granted a lock on a file that no longer
    // has a name. It has to notice that and start again at the path.
    EXPECT_TRUE(holder->removeFile());
    holder.reset();
    waiting.join();
    ASSERT_TRUE(waiter);
    // The holder removed its own file, so the one found here was created by the waiter.
    EXPECT_TRUE(fs::exists(file));
    // The file at the path is the waiter's: nobody else can take it.
    EXPECT_FALSE(lockOf(file, InterProcessLock::Mode::Shared, InterProcessLock::Open::ExistingOnly, 0ms, error));
}

// Holders that remove the lock file as they let go, as writers do: a file removed between another's open and its
// checks is no planted link; that one opens the new file and gets its turn.
TEST(InterProcessLock, HoldersRemovingTheFileNeverRefuseEachOther) {
    ScratchFolder scratch;
    const fs::path file = scratch / "x.lock";
    std::atomic<int> refused{0};
    std::vector<std::thread> holders;
    // Four threads with 300 rounds each make 1200 acquisitions of one path, enough for opens,
    // removals and checks to overlap in many orders.
    for (int t = 0; t < 4; ++t)
        holders.emplace_back([&] {
            for (int round = 0; round < 300; ++round) {
                std::error_code error;
                auto lock =
                    lockOf(file, InterProcessLock::Mode::Exclusive, InterProcessLock::Open::CreateIfMissing, 5s, error);
                // A time-out counts as a refusal too; the 5 s leave room for the turns of the
                // other three holders.
                if (!lock) {
                    ++refused;
                    continue;
                }
                static_cast<void>(lock->removeFile()); // another holder may have removed it first
            }
        });
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(refused.load(), 0);
}

TEST(InterProcessLock, KilledHolderReleasesTheLock) {
    ScratchFolder scratch;
    const fs::path file = scratch / "x.lock";
    // The child reports through this pipe once it has tried for the lock, so the parent need not
    // guess with a sleep.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    // The child must never return from the test body, or a second process would go on with the
    // remaining tests.
    if (child == 0) {
        auto lock = InterProcessLock::acquire(file, InterProcessLock::Mode::Exclusive,
                                              InterProcessLock::Open::CreateIfMissing, 1s);
        const char byte = lock ? '1' : '0';
        (void)!::write(ready[1], &byte, 1);
        // Keeps the lock until SIGKILL ends the child. No destructor runs then, so the release can
        // come only from the kernel.
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    std::error_code error;
    // Proves that the lock is really held before the kill; otherwise the success below would show
    // nothing.
    EXPECT_FALSE(lockOf(file, InterProcessLock::Mode::Shared, InterProcessLock::Open::ExistingOnly, 50ms, error));
    kill(child, SIGKILL);
    // The kill takes effect at some later moment. Once waitpid returns, the child's descriptors
    // are closed, so the attempt with 0 ms cannot come too early.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(lockOf(file, InterProcessLock::Mode::Exclusive, InterProcessLock::Open::ExistingOnly, 0ms, error));
    close(ready[0]);
    close(ready[1]);
}

// --- replacing files ---

TEST(ReplacementFile, CommitReplacesWholeAndAbandonedFilesLeaveNoTrace) {
    ScratchFolder scratch;
    const fs::path target = scratch / "set.qcs";
    std::ofstream(target) << "old";
    {
        // Leaving the block without commit destroys the object, which has to take any temporary
        // file with it.
        auto abandoned = ReplacementFile::create(target);
        ASSERT_TRUE(abandoned);
        abandoned->write("half", 4);
    }
    EXPECT_EQ(contentOf(target), "old");
    // Counts the folder's entries: the target alone may be left.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);

    auto file = ReplacementFile::create(target);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->temporaryPath().parent_path(), scratch.path());
    file->write("new ", 4);
    file->write("content", 7);
    const auto committed = file->commit();
    ASSERT_TRUE(committed) << committed.error().message();
    EXPECT_EQ(contentOf(target), "new content");
    EXPECT_NE(file->versionStamp(), 0u);
    // commit computes its stamp from the open file before the rename, yet it must equal one taken
    // from the target's path afterwards.
    EXPECT_EQ(OV::Platform::fileVersionStamp(target).value(), file->versionStamp());
}

TEST(ReplacementFile, ALinkAtTheTargetFailsTheSaveAndItsTargetStaysAsItWas) {
    ScratchFolder scratch;
    std::ofstream(scratch / "elsewhere") << "precious";
    fs::permissions(scratch / "elsewhere", fs::perms(0640));
    fs::create_symlink(scratch / "elsewhere", scratch / "soft.qcs");
    // This second name raises the link count of "elsewhere" to 2, while the symbolic link leaves
    // the count alone.
    fs::create_hard_link(scratch / "elsewhere", scratch / "hard.qcs");
    for (const auto& [name, expected] : {std::pair{"soft.qcs", std::errc::too_many_symbolic_link_levels},
                                         std::pair{"hard.qcs", std::errc::too_many_links}}) {
        SCOPED_TRACE(name);
        auto file = ReplacementFile::create(scratch / name);
        // create succeeds even on a link: the refusal is left to commit, which examines the target
        // just before the rename.
        ASSERT_TRUE(file);
        file->write("mine", 4);
        const auto committed = file->commit();
        ASSERT_FALSE(committed);
        EXPECT_EQ(committed.error(), expected);
        EXPECT_NE(committed.error().text().find(name), std::string::npos) << committed.error().message();
        EXPECT_EQ(contentOf(scratch / "elsewhere"), "precious");
        EXPECT_EQ(fs::status(scratch / "elsewhere").permissions(), fs::perms(0640));
    }
    // A rename would have put a regular file in the link's place without touching "elsewhere", so
    // the content checks above would miss it.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(scratch / "soft.qcs"))) << "the link itself is left too";
}

TEST(ReplacementFile, AGroupWritableFolderKeepsSaving) {
    ScratchFolder scratch;
    // Write permission for the group must not by itself make a save or a lock fail.
    fs::permissions(scratch.path(), fs::perms(0775));
    std::error_code error;
    // The first round creates the target, the second replaces it.
    for (const char* text : {"first", "second"}) {
        auto file = ReplacementFile::create(scratch / "set.qcs");
        ASSERT_TRUE(file);
        file->write(text, std::strlen(text));
        const auto committed = file->commit();
        ASSERT_TRUE(committed) << committed.error().message();
        EXPECT_EQ(contentOf(scratch / "set.qcs"), text);
    }
    auto lock = lockOf(scratch / "set.qcs.lock", InterProcessLock::Mode::Exclusive,
                       InterProcessLock::Open::CreateIfMissing, 0ms, error);
    ASSERT_TRUE(lock) << error.message();
    EXPECT_TRUE(lock->replaceContent("1234"));
}

TEST(ReplacementFile, ASaveKeepsTheReplacedFilesModeAndANewFileFollowsTheUmask) {
    struct Case {
        const char* label;
        mode_t umask;
        std::optional<mode_t> existing; // the replaced file's mode; none: a new file
        mode_t expected;
    };
    // An existing file's mode wins over the umask: 0664 stays 0664 under 077, where creation alone
    // would give 0600. A new file gets 0666 less the umask: 0644 under 022, 0600 under 077, 0664
    // under 002.
    const Case cases[] = {
        {"private file, usual umask", 022, 0600, 0600},         {"group-readable file", 022, 0640, 0640},
        {"group-writable file, strict umask", 077, 0664, 0664}, {"new file, usual umask", 022, std::nullopt, 0644},
        {"new file, strict umask", 077, std::nullopt, 0600},    {"new file, group umask", 002, std::nullopt, 0664},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        ScratchFolder scratch;
        const fs::path target = scratch / "set.qcs";
        if (testCase.existing) {
            std::ofstream(target) << "old";
            // The stream creates the file with a mode that depends on the umask in force, so the
            // wanted one is set explicitly.
            ASSERT_EQ(::chmod(target.c_str(), *testCase.existing), 0);
        }
        // The umask belongs to the whole process and matters only while create makes the file. It
        // is put back before the first ASSERT, which could leave the test with it changed.
        const mode_t previousUmask = ::umask(testCase.umask);
        auto file = ReplacementFile::create(target);
        ::umask(previousUmask);
        ASSERT_TRUE(file) << file.error().message();
        file->write("new", 3);
        const auto committed = file->commit();
        ASSERT_TRUE(committed) << committed.error().message();
        struct stat status {};
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        // The wider mask also takes in the set-id and sticky bits, which must be clear.
        EXPECT_EQ(status.st_mode & 07777, testCase.expected);
        EXPECT_EQ(contentOf(target), "new");
    }
}

TEST(ReplacementFile, LeftoversOfTheTargetAloneAreRemoved) {
    ScratchFolder scratch;
    const fs::path target = scratch / "set.qcs";
    // Only this name is a leftover of the target: the next has another file's prefix, and the
    // third has a middle part of five letters where this one has twelve.
    std::ofstream(scratch / ".set.qcs.abcdefghijkl.tmp") << "left";
    std::ofstream(scratch / ".other.qcs.abcdefghijkl.tmp") << "another file's";
    std::ofstream(scratch / ".set.qcs.short.tmp") << "not ours";
    // create clears leftovers itself, so the first file is already gone after this line. The
    // explicit call below tests that a removal passes by a writer at work.
    auto inProgress = ReplacementFile::create(target); // a writer still at work
    ASSERT_TRUE(inProgress) << inProgress.error().message();
    inProgress->write("new", 3);
    ReplacementFile::removeLeftovers(target);
    EXPECT_FALSE(fs::exists(scratch / ".set.qcs.abcdefghijkl.tmp"));
    EXPECT_TRUE(fs::exists(scratch / ".other.qcs.abcdefghijkl.tmp"));
    EXPECT_TRUE(fs::exists(scratch / ".set.qcs.short.tmp"));
    // Where the file system offers unnamed files, the folder has no entry to look for before
    // commit.
    if (inProgress->isNamed()) {
        EXPECT_TRUE(fs::exists(inProgress->temporaryPath())) << "a file being written is no leftover";
    }
    // Had the removal taken a named temporary file, the rename in commit would fail for want of
    // it.
    const auto committed = inProgress->commit();
    ASSERT_TRUE(committed) << committed.error().message();
    EXPECT_EQ(contentOf(target), "new");
}

TEST(ReadRegularFile, ReadsOnlyRegularFilesWithinTheLimit) {
    ScratchFolder scratch;
    std::ofstream(scratch / "file") << "0123456789";
    fs::create_symlink(scratch / "file", scratch / "link");
    // The file holds exactly 10 bytes, so the limit is inclusive; the same file is refused below
    // with a limit of 9.
    const auto content = OV::Platform::readRegularFile(scratch / "file", 10);
    ASSERT_TRUE(content) << content.error().message();
    EXPECT_EQ(content->bytes, "0123456789");
    EXPECT_EQ(content->versionStamp, OV::Platform::fileVersionStamp(scratch / "file").value());

    struct Refused {
        const char* label;
        fs::path file;
        size_t limit;
        std::errc expected;
    };
    // A folder can be opened for reading, so it is the type check on the open descriptor that
    // refuses it, whereas the link and the missing file already fail at the open.
    for (const Refused& refused : {Refused{"too large", scratch / "file", 9, std::errc::file_too_large},
                                   Refused{"a link", scratch / "link", 10, std::errc::too_many_symbolic_link_levels},
                                   Refused{"a folder", scratch.path(), 10, std::errc::invalid_argument},
                                   Refused{"missing", scratch / "none", 10, std::errc::no_such_file_or_directory}}) {
        SCOPED_TRACE(refused.label);
        const auto read = OV::Platform::readRegularFile(refused.file, refused.limit);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), refused.expected);
        EXPECT_NE(read.error().text().find(refused.file.string()), std::string::npos) << read.error().message();
    }
    EXPECT_FALSE(OV::Platform::fileVersionStamp(scratch / "none"));
}

} // namespace
