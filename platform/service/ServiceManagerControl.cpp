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

GP::Expected<ProgramOutput> runProgramForOutput(const std::string& path, const std::vector<std::string>& arguments) {
    ProgramOutput result;
    std::string& output = result.output;
    Pipe pipe;
    if (!pipe.isOpen()) {
        return GP::unexpectedErrno(errno, "running " + path);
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
        return GP::unexpectedErrno(spawned, "running " + path);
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
            return GP::unexpectedErrno(errno, "waiting for " + path);
        }
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

GP::Status SystemctlControl::run(const std::vector<std::string>& arguments) {
    const GP::Expected<int> status = runProgram(m_program, arguments);
    if (!status) {
        return GP::unexpected(status.error());
    }
    if (*status != 0) {
        return GP::unexpected(std::errc::io_error,
                              "systemctl " + arguments.front() + " ended with status " + std::to_string(*status));
    }
    return {};
}

GP::Status SystemctlControl::reload() {
    return run({"daemon-reload"});
}

GP::Status SystemctlControl::enable(const std::string& unit) {
    return run({"enable", unit});
}

GP::Status SystemctlControl::disable(const std::string& unit) {
    return run({"disable", unit});
}

GP::Status SystemctlControl::start(const std::string& unit) {
    return run({"start", "--no-block", unit});
}

GP::Status SystemctlControl::stop(const std::string& unit) {
    return run({"stop", "--no-block", unit});
}

GP::Expected<UnitActiveState> SystemctlControl::activeState(const std::string& unit) {
    const GP::Expected<ProgramOutput> shown =
        runProgramForOutput(m_program, {"show", "--property=ActiveState", "--value", unit});
    if (!shown) {
        return GP::unexpected(shown.error());
    }
    if (shown->exitStatus != 0) {
        return GP::unexpected(std::errc::io_error,
                              "systemctl show ended with status " + std::to_string(shown->exitStatus));
    }
    return parseActiveState(shown->output);
}

std::unique_ptr<ServiceManagerControl> serviceManagerFor(const std::string& unitFolder) {
    if (isSystemdRunning() && unitFolder == kSystemUnitFolder) {
        return std::make_unique<SystemctlControl>();
    }
    return std::make_unique<UnmanagedUnitFolder>();
}

} // namespace OV::Platform
