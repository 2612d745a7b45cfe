#include "platform/service/ServiceManagerControl.h"

#include "platform/service/SystemdUnit.h"
#include "platform/servicelaunch/ServiceLauncher.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OV::Platform {

namespace {

constexpr size_t kMaxOutput = 64 * 1024;

class Pipe {
public:
    Pipe() {
        if (::pipe2(m_fds, O_CLOEXEC) != 0) {
            m_fds[0] = m_fds[1] = -1;
        }
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool isOpen() const { return m_fds[0] >= 0; }
    int end(int which) const { return m_fds[which]; }
    void closeEnd(int which) {
        if (m_fds[which] >= 0) {
            ::close(m_fds[which]);
            m_fds[which] = -1;
        }
    }

private:
    int m_fds[2];
};

} // namespace

UnitActiveState parseActiveState(const std::string& word) {
    std::string trimmed = word;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' ')) {
        trimmed.pop_back();
    }
    if (trimmed == "inactive") {
        return UnitActiveState::Inactive;
    }
    if (trimmed == "activating") {
        return UnitActiveState::Activating;
    }
    if (trimmed == "active" || trimmed == "reloading") {
        return UnitActiveState::Active;
    }
    if (trimmed == "deactivating") {
        return UnitActiveState::Deactivating;
    }
    if (trimmed == "failed") {
        return UnitActiveState::Failed;
    }
    return UnitActiveState::Unknown;
}

int runProgramForOutput(const std::string& path, const std::vector<std::string>& arguments, std::string& output,
                        int& exitStatus) {
    output.clear();
    Pipe pipe;
    if (!pipe.isOpen()) {
        return errno;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipe.end(1), STDOUT_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    pipe.closeEnd(1);
    if (spawned != 0) {
        return spawned;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipe.end(0), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        if (output.size() < kMaxOutput) {
            output.append(buffer, std::min(size_t(n), kMaxOutput - output.size()));
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return 0;
}

int SystemctlControl::run(const std::vector<std::string>& arguments) {
    int status = 0;
    if (const int error = runProgram(m_program, arguments, status); error != 0) {
        return error;
    }
    return status == 0 ? 0 : EIO;
}

int SystemctlControl::reload() {
    return run({"daemon-reload"});
}

int SystemctlControl::enable(const std::string& unit) {
    return run({"enable", unit});
}

int SystemctlControl::disable(const std::string& unit) {
    return run({"disable", unit});
}

int SystemctlControl::start(const std::string& unit) {
    return run({"start", "--no-block", unit});
}

int SystemctlControl::stop(const std::string& unit) {
    return run({"stop", "--no-block", unit});
}

int SystemctlControl::activeState(const std::string& unit, UnitActiveState& state) {
    std::string output;
    int status = 0;
    if (const int error =
            runProgramForOutput(m_program, {"show", "--property=ActiveState", "--value", unit}, output, status);
        error != 0) {
        return error;
    }
    if (status != 0) {
        return EIO;
    }
    state = parseActiveState(output);
    return 0;
}

std::unique_ptr<ServiceManagerControl> serviceManagerFor(const std::string& unitFolder) {
    if (isSystemdRunning() && unitFolder == kSystemUnitFolder) {
        return std::make_unique<SystemctlControl>();
    }
    return std::make_unique<UnmanagedUnitFolder>();
}

} // namespace OV::Platform
