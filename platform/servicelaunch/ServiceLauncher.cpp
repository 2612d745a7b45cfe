#include "platform/servicelaunch/ServiceLauncher.h"

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

std::vector<char*> argumentVector(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

// A pipe whose write end closes on a successful exec: the child reports a failed exec through it.
struct ExecReport {
    int fds[2] = {-1, -1};
    bool open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
    ~ExecReport() {
        for (int fd : fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

// In a child after fork: only calls that are safe there.
[[noreturn]] void reportAndExit(int reportFd, int error) {
    [[maybe_unused]] const auto written = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

// In a child after fork: points standard input, output and error at /dev/null.
bool redirectStandardStreamsToNull() {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) {
        return false;
    }
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (null != stream && ::dup2(null, stream) < 0) {
            return false;
        }
    }
    if (null > STDERR_FILENO) {
        ::close(null);
    }
    return true;
}

// Forks a child that runs the program (detached: from a grandchild in a session of its own, so that the program
// is adopted by init) and waits for that child. Answers the child's wait status, or the error of the fork or the
// exec.
GP::Expected<int> runChild(const std::string& path, const std::vector<std::string>& arguments, bool detached) {
    std::vector<char*> argv = argumentVector(path, arguments);
    ExecReport report;
    if (!report.open()) {
        return GP::unexpectedErrno(errno, "starting " + path);
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return GP::unexpectedErrno(errno, "starting " + path);
    }
    if (child == 0) {
        if (detached) {
            ::setsid();
            const pid_t grandchild = ::fork();
            if (grandchild < 0) {
                reportAndExit(report.fds[1], errno);
            }
            if (grandchild > 0) {
                ::_exit(0);
            }
            // The program outlives the caller: it keeps none of the caller's standard streams, so that a pipe
            // reading the caller's output (a terminal pipeline, a test runner) ends when the caller does.
            if (!redirectStandardStreamsToNull()) {
                reportAndExit(report.fds[1], errno);
            }
        }
        ::execv(path.c_str(), argv.data());
        reportAndExit(report.fds[1], errno);
    }
    ::close(report.fds[1]);
    report.fds[1] = -1;
    // Answers at the exec (the write end closes with it) or with the exec's error.
    int execError = 0;
    const bool execFailed = ::read(report.fds[0], &execError, sizeof execError) == sizeof execError;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return GP::unexpectedErrno(errno, "waiting for " + path);
        }
    }
    if (execFailed) {
        return GP::unexpectedErrno(execError, "starting " + path);
    }
    return status;
}

} // namespace

bool isSystemdRunning() {
    struct stat info {};
    return ::lstat("/run/systemd/system", &info) == 0 && S_ISDIR(info.st_mode);
}

GP::Expected<int> runProgram(const std::string& path, const std::vector<std::string>& arguments) {
    const GP::Expected<int> status = runChild(path, arguments, false);
    if (!status) {
        return GP::unexpected(status.error());
    }
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

GP::Status spawnDetachedProgram(const std::string& path, const std::vector<std::string>& arguments) {
    const GP::Expected<int> status = runChild(path, arguments, true);
    if (!status) {
        return GP::unexpected(status.error());
    }
    return {};
}

std::string runningProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return ".";
    }
    std::string program(path, size_t(length));
    const auto slash = program.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : program.substr(0, slash);
}

GP::Status SystemServiceLauncher::startService(const std::string& serviceName) {
    if (isSystemdRunning()) {
        // Asked for: whether systemctl then starts the unit is not waited for.
        const GP::Expected<int> asked =
            runProgram("/bin/systemctl", {"start", "--no-ask-password", serviceName + ".service"});
        if (!asked) {
            return GP::unexpected(asked.error());
        }
        return {};
    }
    if (m_programPath.empty()) {
        return GP::unexpected(std::errc::no_such_file_or_directory, "no program for the service " + serviceName);
    }
    return spawnDetachedProgram(m_programPath, {});
}

} // namespace OV::Platform
