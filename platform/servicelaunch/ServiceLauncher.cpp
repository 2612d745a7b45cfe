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
// is adopted by init) and waits for that child. Answers 0 or the error number of the fork or the exec, and the
// child's wait status.
int runChild(const std::string& path, const std::vector<std::string>& arguments, bool detached, int& status) {
    std::vector<char*> argv = argumentVector(path, arguments);
    ExecReport report;
    if (!report.open()) {
        return errno;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return errno;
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
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return execFailed ? execError : 0;
}

} // namespace

bool isSystemdRunning() {
    struct stat info {};
    return ::lstat("/run/systemd/system", &info) == 0 && S_ISDIR(info.st_mode);
}

int runProgram(const std::string& path, const std::vector<std::string>& arguments, int& exitStatus) {
    int status = 0;
    if (const int error = runChild(path, arguments, false, status); error != 0) {
        return error;
    }
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return 0;
}

int spawnDetachedProgram(const std::string& path, const std::vector<std::string>& arguments) {
    int status = 0;
    return runChild(path, arguments, true, status);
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

int SystemServiceLauncher::startService(const std::string& serviceName) {
    if (isSystemdRunning()) {
        int exitStatus = 0;
        return runProgram("/bin/systemctl", {"start", "--no-ask-password", serviceName + ".service"}, exitStatus);
    }
    if (m_programPath.empty()) {
        return ENOENT;
    }
    return spawnDetachedProgram(m_programPath, {});
}

} // namespace OV::Platform
