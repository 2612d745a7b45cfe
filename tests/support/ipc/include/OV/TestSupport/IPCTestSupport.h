#pragma once

// Shared helpers of the pipe tests: a private pipe folder per test, helper processes, and waiting.

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace OV::QHL2::IPCTesting {

// A private temporary folder under $TMPDIR (or the base given), removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::filesystem::path& base = OV::TestSupport::temporaryFolder())
        : m_folder(base, "ovipc"), m_path(m_folder.path().string()) {}
    const std::string& path() const { return m_path; }

private:
    OV::TestSupport::ScratchFolder m_folder;
    std::string m_path;
};

// Points OV_PIPE_DIR at a private folder (under $TMPDIR or the base given) for the lifetime of the object.
class PipeFolderScope {
public:
    explicit PipeFolderScope(const std::filesystem::path& base = OV::TestSupport::temporaryFolder()) : m_folder(base) {
        m_environment.set("OV_PIPE_DIR", m_folder.path());
    }
    const std::string& path() const { return m_folder.path(); }
    // The socket of the pipe, where the servers put it (a name too long for the folder is shortened).
    std::string socket(const std::string& name) const { return OV::TestSupport::socketPath(m_folder.path(), name); }

private:
    TempFolder m_folder;
    OV::TestSupport::ScopedEnvironment m_environment;
};

inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return OV::TestSupport::waitUntil(condition, timeout);
}

inline std::string testServerProgram() {
    return std::string(OV_TEST_BIN_DIR) + "/ovipc_testserver";
}

enum class RunAs { Caller, Nobody };

// The exit statuses of a child run as "nobody" that never got to run the program.
inline constexpr int kCouldNotBecomeNobody = 126;
inline constexpr int kCouldNotStartTheProgram = 127; // e.g. the program lies in a folder "nobody" cannot enter

// A helper program run by a test; killed and reaped when the object goes. RunAs::Nobody runs it as the user
// "nobody" (the caller must be the super-user, and the program must be where "nobody" can reach it: see
// OV::TestSupport::SharedProgramCopy).
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments, RunAs user = RunAs::Caller) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (user == RunAs::Caller) {
            if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
                m_pid = -1;
            }
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(kCouldNotBecomeNobody);
            }
            ::execve(program.c_str(), argv.data(), environ);
            ::_exit(kCouldNotStartTheProgram);
        }
    }
    ~ChildProcess() {
        if (m_pid > 0) {
            kill(SIGKILL);
            wait();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    void kill(int signal) {
        if (m_pid > 0) {
            ::kill(m_pid, signal);
        }
    }
    // Waits for the process to end; answers its wait status.
    int wait() {
        int status = 0;
        if (m_pid > 0) {
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        return status;
    }

private:
    pid_t m_pid = -1;
};

// Runs the program as the user "nobody" in a child process and answers its exit status (-1 when it could not run).
inline int runAsNobody(const std::string& program, const std::vector<std::string>& arguments) {
    ChildProcess child(program, arguments, RunAs::Nobody);
    if (!child.started()) {
        return -1;
    }
    const int status = child.wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace OV::QHL2::IPCTesting
