/*
 * Exercises FileStorage on real files: opening in each mode, locking, reading and writing in
 * place, and mapped access. Each test gets its own folder from the fixture, acts through one or
 * more storages and then reads the file back independently. Locks are tried between storages in
 * one process, between processes and between threads. Several checks come only after close() or
 * destruction, because written data may stay buffered until then.
 */
#include "OV/GP/FileStorage.h"

#include "StorageTestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace OV::GP;
using OV::GP::Testing::StorageTestFolder;

class FileStorageTest : public ::testing::Test {
protected:
    StorageTestFolder folder;
};

TEST_F(FileStorageTest, OpenAnswersAndStates) {
    const auto existing = folder.file("existing.bin", "ABCD");
    const auto notAFolder = folder.file("plain.txt", "x");
    // A failed open ends in one of two states. The error state goes with a missing path, or with a
    // folder opened for update. The closed state goes with a folder opened for reading, a path
    // that runs through a plain file, or a mode outside the three known ones.
    const struct {
        const char* name;
        std::filesystem::path path;
        std::int32_t mode;
        bool answer;
        std::int32_t state;
        std::uint64_t size;
        const char* contentsAfter; // nullptr: the path does not exist afterwards
    } cases[] = {
        {"read an existing file", existing, kStorageRead, true, kStorageOk, 4, "ABCD"},
        {"update an existing file", existing, kStorageUpdate, true, kStorageOk, 4, "ABCD"},
        {"write empties an existing file", existing, kStorageWrite, true, kStorageOk, 0, ""},
        {"read a missing file", folder.path() / "missing", kStorageRead, false, kStorageError, 0, nullptr},
        {"update creates a missing file", folder.path() / "new-update", kStorageUpdate, true, kStorageOk, 0, ""},
        {"write creates a missing file", folder.path() / "new-write", kStorageWrite, true, kStorageOk, 0, ""},
        {"read a folder", folder.path(), kStorageRead, false, kStorageClosed, 0, nullptr},
        {"update a folder", folder.path(), kStorageUpdate, false, kStorageError, 0, nullptr},
        {"write into a missing folder", folder.path() / "no" / "file", kStorageWrite, false, kStorageError, 0, nullptr},
        {"a file used as a folder", notAFolder / "file", kStorageWrite, false, kStorageClosed, 0, nullptr},
        {"mode 0", existing, 0, false, kStorageClosed, 0, "ABCD"},
        {"mode 4", existing, 4, false, kStorageClosed, 0, "ABCD"},
    };
    for (const auto& c : cases) {
        // The write case empties this file, so it is filled again before each round.
        folder.file("existing.bin", "ABCD");
        FileStorage storage;
        EXPECT_EQ(storage.open(c.path, c.mode), c.answer) << c.name;
        EXPECT_EQ(storage.state(), c.state) << c.name;
        // The error state counts as open: after a failed open, isOpen() may still be true, and
        // only the answer of open() tells whether the file can be used.
        EXPECT_EQ(storage.isOpen(), c.state != kStorageClosed) << c.name;
        // The mode is kept only after a successful open and reads as 0 otherwise.
        EXPECT_EQ(storage.openMode(), c.answer ? c.mode : 0) << c.name;
        EXPECT_EQ(storage.fileSize(), c.size) << c.name;
        storage.close();
        EXPECT_EQ(storage.state(), kStorageClosed) << c.name;
        if (c.contentsAfter != nullptr) {
            EXPECT_EQ(StorageTestFolder::contents(c.path), c.contentsAfter) << c.name;
        } else if (c.path != folder.path()) {
            // A failed open must not leave a new file behind. The test folder itself is left out
            // of this check because it does exist.
            EXPECT_FALSE(std::filesystem::exists(c.path)) << c.name;
        }
    }
}

TEST_F(FileStorageTest, ReopeningClosesTheFirstFile) {
    const auto first = folder.file("first", "11");
    const auto second = folder.file("second", "2222");
    FileStorage storage;
    ASSERT_TRUE(storage.open(first, kStorageUpdate, kFileLockOrFail));
    // No lock is asked for in this second open, so isLocked() must be false even though the first
    // open did lock.
    ASSERT_TRUE(storage.open(second, kStorageRead));
    EXPECT_EQ(storage.path(), second);
    EXPECT_EQ(storage.fileSize(), 4u);
    EXPECT_FALSE(storage.isLocked());
    FileStorage other;
    // The first storage is still alive and open here, so this lock succeeds only if reopening gave
    // up the old one.
    EXPECT_TRUE(other.open(first, kStorageUpdate, kFileLockOrFail)) << "the first file's lock was released";
}

TEST_F(FileStorageTest, LockOrFailRefusesAFileLockedByAnotherStorage) {
    const auto file = folder.file("locked", "ABCD");
    FileStorage holder;
    ASSERT_TRUE(holder.open(file, kStorageUpdate, kFileLockOrFail));
    EXPECT_TRUE(holder.isLocked());

    // Even a reading open is refused while the holder has the file for update, and two storages
    // conflict although they belong to the same process.
    for (std::int32_t mode : {kStorageRead, kStorageUpdate, kStorageWrite}) {
        FileStorage second;
        EXPECT_FALSE(second.open(file, mode, kFileLockOrFail)) << mode;
        EXPECT_EQ(second.state(), kStorageError) << mode;
    }
    // A write-mode open that cannot lock must not have emptied the holder's file.
    EXPECT_EQ(StorageTestFolder::contents(file), "ABCD");

    FileStorage unlocked;
    EXPECT_TRUE(unlocked.open(file, kStorageRead, kFileNoLock)) << "no lock asked, none checked";
}

TEST_F(FileStorageTest, LockOrFailRefusesAFileLockedByAnotherProcess) {
    const auto file = folder.file("locked", "ABCD");
    FileStorage holder;
    // The holder only reads, yet its lock must still keep out a writer.
    ASSERT_TRUE(holder.open(file, kStorageRead, kFileLockOrFail));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileStorage other;
        const bool opened = other.open(file, kStorageWrite, kFileLockOrFail);
        // The result travels in the exit code: 10 if the open succeeded, the state otherwise.
        // _exit ends the child without running the destructors or the test framework's exit work,
        // both of which were copied from the parent by fork.
        _exit(opened ? 10 : other.state());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 10 would mean that the child got the lock. The contents check after it shows that
    // the refused write did not empty the file first.
    EXPECT_EQ(WEXITSTATUS(status), kStorageError);
    EXPECT_EQ(StorageTestFolder::contents(file), "ABCD");
}

TEST_F(FileStorageTest, LockAndWaitWaitsForTheHolderAndSeesItsFlushedData) {
    const auto file = folder.file("shared", "");
    // More than a stream buffer holds, so that some of it is still buffered when close() begins.
    const std::string payload(200000, 'p');

    auto holder = std::make_unique<FileStorage>();
    ASSERT_TRUE(holder->open(file, kStorageWrite, kFileLockOrFail));
    ASSERT_EQ(holder->write(payload.data(), payload.size()), payload.size());

    std::atomic<bool> opened{false};
    // This needs no atomic: the waiter writes it and the test reads it only after join(), which
    // orders the two.
    std::uint64_t sizeSeenByWaiter = 0;
    std::jthread waiter([&] {
        FileStorage storage;
        if (storage.open(file, kStorageRead, kFileLockAndWait)) {
            sizeSeenByWaiter = storage.fileSize();
            opened = true;
        }
    });
    // Gives the waiter time to reach the lock. The check after it can only catch an open that
    // returns within this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(opened) << "the waiting open returned while the lock was held";

    // close() has to write out the buffered rest before it releases the lock. In the other order
    // the waiter could measure fewer than 200000 bytes.
    holder->close();
    waiter.join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(sizeSeenByWaiter, payload.size()) << "the lock was released before the data was written out";
}

TEST_F(FileStorageTest, DestructionClosesAndUnlocks) {
    const auto file = folder.file("scoped", "");
    {
        // There is no close() in this block: the destructor must both write out the data and
        // release the lock.
        FileStorage storage;
        ASSERT_TRUE(storage.open(file, kStorageWrite, kFileLockAndWait));
        ASSERT_EQ(storage.write("data", 4), 4u);
    }
    EXPECT_EQ(StorageTestFolder::contents(file), "data");
    FileStorage again;
    EXPECT_TRUE(again.open(file, kStorageRead, kFileLockOrFail));
}

TEST_F(FileStorageTest, UpdateReadsAndWritesInPlace) {
    const auto file = folder.file("update", "ABCDEF");
    FileStorage storage;
    ASSERT_TRUE(storage.open(file, kStorageUpdate));
    char buffer[4] = {};
    ASSERT_EQ(storage.read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "AB");
    // Standard file streams want a seek between reading and writing. A zero offset keeps the
    // position at 2, so "xy" replaces "CD".
    storage.seek(0, kSeekFromCurrent);
    ASSERT_EQ(storage.write("xy", 2), 2u);
    // One before the end of six bytes is position 5. Writing "zz" there replaces "F" and adds a
    // byte, so the position becomes 7 and the file grows to "ABxyEzz".
    storage.seek(-1, kSeekFromEnd);
    ASSERT_EQ(storage.write("zz", 2), 2u);
    EXPECT_EQ(storage.position(), 7);
    storage.close();
    EXPECT_EQ(StorageTestFolder::contents(file), "ABxyEzz");
}

TEST_F(FileStorageTest, MappedFileWritesReachTheFileOnClose) {
    const auto file = folder.file("mapped", "ABCDEF");
    FileStorage storage;
    // Write mode is refused for mapping and leaves the storage closed, while a missing file leaves
    // it in the error state. Neither stops the same storage from being mapped successfully
    // afterwards.
    EXPECT_FALSE(storage.openMapped(file, kStorageWrite));
    EXPECT_EQ(storage.state(), kStorageClosed);
    EXPECT_FALSE(storage.openMapped(folder.path() / "missing", kStorageRead));
    EXPECT_EQ(storage.state(), kStorageError);

    ASSERT_TRUE(storage.openMapped(file, kStorageUpdate));
    EXPECT_EQ(storage.fileSize(), 6u);
    storage.seek(2, kSeekFromStart);
    // Replaces bytes inside the mapped range, so the file keeps its six bytes.
    ASSERT_EQ(storage.write("cd", 2), 2u);
    storage.close();
    EXPECT_EQ(storage.state(), kStorageClosed);
    EXPECT_EQ(StorageTestFolder::contents(file), "ABcdEF");
}

} // namespace
