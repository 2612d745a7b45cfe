/*
 * Runs real programs and shell scripts to check exit statuses, start errors and the separation of
 * a detached program from its caller. A detached program cannot be waited for, so the scripts
 * leave files in the test's temporary folder, and the tests poll for those. One test puts a pipe
 * in place of this process's output streams to see whether the started program holds on to them.
 * The last test covers the launcher without systemd and is skipped where systemd runs.
 */
#include "platform/servicelaunch/ServiceLauncher.h"

#include "OV/TestSupport/ExpectedTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace OV::Platform;
using OV::TestSupport::errorCodeOf;

namespace {

// Points this process's standard output and error at a pipe until restore(): what a program started meanwhile
// inherits as its standard streams.
class CapturedStandardStreams {
public:
    CapturedStandardStreams() {
        int fds[2];
        // Close-on-exec keeps the pipe's own descriptors out of started programs. The copies that
        // dup2 puts on the two streams do not carry the flag, so a program would inherit those.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        m_readEnd = fds[0];
        // Text still buffered would otherwise be written into the pipe later and show up as the
        // program's output.
        std::fflush(stdout);
        std::fflush(stderr);
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[1]);
    }
    ~CapturedStandardStreams() {
        restore();
        if (m_readEnd >= 0) {
            ::close(m_readEnd);
        }
    }
    CapturedStandardStreams(const CapturedStandardStreams&) = delete;
    CapturedStandardStreams& operator=(const CapturedStandardStreams&) = delete;

    // The constructor cannot return an error; a failed step leaves its descriptor at -1, which
    // shows here.
    bool ok() const { return m_readEnd >= 0 && m_savedOut >= 0 && m_savedErr >= 0; }

    // Gives this process its own streams back; the pipe's write end then stays open only in other processes.
    void restore() {
        // Pointers to the members let the loop set them to -1, so a second call, such as the
        // destructor's after an explicit restore(), does nothing.
        for (auto [saved, stream] : {std::pair{&m_savedOut, STDOUT_FILENO}, std::pair{&m_savedErr, STDERR_FILENO}}) {
            if (*saved >= 0) {
                ::dup2(*saved, stream);
                ::close(*saved);
                *saved = -1;
            }
        }
    }

    // Reads the pipe until every write end is closed or the time-out passes. True when it ended.
    bool readToEnd(std::string& text, std::chrono::milliseconds timeout) const {
        // The deadline is fixed once, so a program that keeps writing cannot extend the wait.
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd fd{m_readEnd, POLLIN, 0};
            // poll also wakes when the last write end closes; the read below then answers 0, the
            // end of the pipe.
            if (left.count() <= 0 || ::poll(&fd, 1, int(left.count())) <= 0) {
                return false;
            }
            char buffer[256];
            const ssize_t got = ::read(m_readEnd, buffer, sizeof buffer);
            if (got <= 0) {
                return got == 0;
            }
            text.append(buffer, size_t(got));
        }
    }

private:
    int m_readEnd = -1;
    int m_savedOut = -1;
    int m_savedErr = -1;
};

class ServiceLauncherTest : public ::testing::Test {
protected:
    ServiceLauncherTest() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovlaunch-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_folder = ::mkdtemp(buffer.data()) ? buffer.data() : "";
    }
    ~ServiceLauncherTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // A shell script that records its parent process and its session.
    std::string writeScript(const std::string& name) {
        const std::string script = m_folder + "/" + name;
        // The shell splits its own stat line into parameters; the fourth is the parent process,
        // the sixth the session. This needs a script name without blanks, as the name is the
        // second field. The rename makes the file appear only when it is complete.
        std::ofstream(script) << "#!/bin/sh\nset -- $(cat /proc/$$/stat)\necho $4 $6 > " << m_folder << "/ran.tmp\nmv "
                              << m_folder << "/ran.tmp " << m_folder << "/ran\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }

    bool waitForFile(const std::string& path) {
        // 500 rounds of 10 ms: gives up after about five seconds.
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(path)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string m_folder;
};

TEST_F(ServiceLauncherTest, RunProgramAnswersTheExitStatusOrTheError) {
    const auto three = runProgram("/bin/sh", {"-c", "exit 3"});
    ASSERT_TRUE(three);
    EXPECT_EQ(*three, 3);
    const auto zero = runProgram("/bin/true", {});
    ASSERT_TRUE(zero);
    EXPECT_EQ(*zero, 0);
    // The failed exec comes back as its error number, not as the child's exit status 127.
    EXPECT_EQ(errorCodeOf(runProgram(m_folder + "/missing", {})), std::errc::no_such_file_or_directory);
}

TEST_F(ServiceLauncherTest, ADetachedProgramIsNoChildOfTheCaller) {
    const std::string script = writeScript("service");
    ASSERT_TRUE(spawnDetachedProgram(script, {}));
    // Success above only means that the script was executed, not that it has written anything yet.
    ASSERT_TRUE(waitForFile(m_folder + "/ran"));
    std::ifstream ran(m_folder + "/ran");
    long parent = 0;
    long session = 0;
    ran >> parent >> session;
    // Holds even if the script reads its parent before the process in between has exited: that one
    // is not the caller either.
    EXPECT_NE(parent, long(::getpid()));
    EXPECT_NE(session, long(::getsid(0))) << "a session of its own";
    EXPECT_EQ(errorCodeOf(spawnDetachedProgram(m_folder + "/missing", {})), std::errc::no_such_file_or_directory);
}

TEST_F(ServiceLauncherTest, ADetachedProgramKeepsNoneOfTheCallersStandardStreams) {
    // A program that writes to both streams and then stays, as a service does.
    const std::string script = m_folder + "/service";
    // The process number is written before any output, and exec lets sleep keep that number, so
    // the kill below reaches it. If the test stops early, the program ends by itself after 30
    // seconds.
    std::ofstream(script) << "#!/bin/sh\necho $$ > " << m_folder << "/pid.tmp\nmv " << m_folder << "/pid.tmp "
                          << m_folder << "/pid\necho out\necho err >&2\nexec sleep 30\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    CapturedStandardStreams captured;
    ASSERT_TRUE(captured.ok());
    const OV::GP::Status started = spawnDetachedProgram(script, {});
    // Restored before anything is asserted: messages then reach the real output, and this process
    // no longer holds a write end, which would keep the pipe from ever ending.
    captured.restore();
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitForFile(m_folder + "/pid"));
    pid_t program = 0;
    std::ifstream(m_folder + "/pid") >> program;
    // kill with 0 would signal the test's own process group, so an unread number must stop the
    // test here.
    ASSERT_GT(program, 1);

    std::string text;
    // Five seconds is well below the program's 30, so the pipe cannot end merely because the
    // program finished.
    const bool ended = captured.readToEnd(text, std::chrono::seconds(5));
    ::kill(program, SIGKILL);
    EXPECT_TRUE(ended) << "the program still holds the caller's output";
    EXPECT_EQ(text, "");
}

TEST_F(ServiceLauncherTest, WithoutSystemdTheServiceProgramIsStarted) {
    if (isSystemdRunning()) {
        GTEST_SKIP() << "systemd runs here: the launcher asks systemctl";
    }
    SystemServiceLauncher launcher(writeScript("Devicehost"));
    EXPECT_TRUE(launcher.startService("Devicehost"));
    EXPECT_TRUE(waitForFile(m_folder + "/ran"));
    // An empty path is refused before any process is created, while the missing program below
    // fails at the exec; both give the same error.
    EXPECT_EQ(errorCodeOf(SystemServiceLauncher("").startService("Devicehost")), std::errc::no_such_file_or_directory);
    EXPECT_EQ(errorCodeOf(SystemServiceLauncher(m_folder + "/missing").startService("Devicehost")),
              std::errc::no_such_file_or_directory);
}

} // namespace
