#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/filelock/FileLock.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using OV::TestSupport::ScratchFolder;

// Runs the flock(1) command with the arguments; answers its exit code, or -1 when it could not run.
int runFlock(std::vector<std::string> arguments) {
    std::vector<char*> argv{const_cast<char*>("flock")};
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "flock", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// flock(1) holding an exclusive lock on a file from another process until it is stopped.
class OtherProcessLock {
public:
    explicit OtherProcessLock(const fs::path& file) {
        int ready[2];
        if (pipe(ready) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP); // its own group, ended as one
        posix_spawnattr_setpgroup(&attributes, 0);
        std::string path = file.string();
        std::vector<char*> argv{const_cast<char*>("flock"),
                                const_cast<char*>("-x"),
                                const_cast<char*>("-o"),
                                path.data(),
                                const_cast<char*>("-c"),
                                const_cast<char*>("echo locked; exec sleep 60"),
                                nullptr};
        const int spawned = posix_spawnp(&m_pid, "flock", &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(ready[1]);
        char byte = 0;
        const bool locked = spawned == 0 && read(ready[0], &byte, 1) == 1; // written once the lock is held
        close(ready[0]);
        if (!locked)
            throw std::runtime_error("flock(1) did not take the lock");
    }
    OtherProcessLock(const OtherProcessLock&) = delete;
    OtherProcessLock& operator=(const OtherProcessLock&) = delete;
    ~OtherProcessLock() { release(); }

    // Ends the holder and the command it runs; the kernel drops the lock with the last descriptor.
    void release() {
        if (m_pid <= 0)
            return;
        kill(-m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

class FileLockTest : public testing::Test {
protected:
    void SetUp() override {
        m_file = m_scratch / "locked.dat";
        OV::TestSupport::writeTextFile(m_file, "data");
        m_fd = open(m_file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override { close(m_fd); }

    ScratchFolder m_scratch;
    fs::path m_file;
    int m_fd = -1;
};

TEST_F(FileLockTest, OurLockIsSeenByOtherProcessesUntilUnlocked) {
    ASSERT_TRUE(OV::Platform::lockFileExclusive(m_fd, false));
    EXPECT_EQ(runFlock({"-n", "-x", m_file.string(), "true"}), 1) << "flock(1) must find the file locked";
    ASSERT_TRUE(OV::Platform::unlockFile(m_fd));
    EXPECT_EQ(runFlock({"-n", "-x", m_file.string(), "true"}), 0);
}

TEST_F(FileLockTest, TryFailsAtOnceWhileAnotherProcessHoldsTheLock) {
    OtherProcessLock holder(m_file);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OV::Platform::lockFileExclusive(m_fd, false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    holder.release();
    EXPECT_TRUE(OV::Platform::lockFileExclusive(m_fd, false));
}

TEST_F(FileLockTest, BlockingLockWaitsForTheOtherHolder) {
    OtherProcessLock holder(m_file);
    std::atomic<bool> released = false;
    std::atomic<bool> lockedBeforeRelease = false;
    std::thread waiter([&] {
        const bool locked = OV::Platform::lockFileExclusive(m_fd, true);
        lockedBeforeRelease = locked && !released;
    });
    std::this_thread::sleep_for(200ms);
    released = true;
    holder.release();
    waiter.join();
    EXPECT_FALSE(lockedBeforeRelease);
    EXPECT_EQ(runFlock({"-n", "-x", m_file.string(), "true"}), 1) << "the waiter got the lock in the end";
}

TEST(FileLock, DescriptorFromStreamOrNone) {
    const ScratchFolder scratch;
    OV::TestSupport::writeTextFile(scratch / "f", "x");
    std::FILE* stream = std::fopen((scratch / "f").c_str(), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(OV::Platform::lockableDescriptor(7, stream), 7) << "a descriptor wins over the stream";
    EXPECT_EQ(OV::Platform::lockableDescriptor(-1, stream), fileno(stream));
    EXPECT_EQ(OV::Platform::lockableDescriptor(-1, nullptr), -1);
    std::fclose(stream);

    EXPECT_FALSE(OV::Platform::lockFileExclusive(-1, true));
    EXPECT_FALSE(OV::Platform::lockFileExclusive(-1, false));
    EXPECT_FALSE(OV::Platform::unlockFile(-1));
}

} // namespace
