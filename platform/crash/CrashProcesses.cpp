#include "crash/CrashProcesses.h"

#include "crash/CrashSignals.h"
#include "messagebox/ZenityMessageBox.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OV::Platform {
namespace {

constexpr int kPollMilliseconds = 20;
// A core of a large process takes a while; a debugger that hangs must not keep the process from ending.
constexpr int kCoreDumpTimeoutMilliseconds = 5 * 60 * 1000;

// Appends `text` to the buffer; false when it does not fit (with its terminating zero).
bool appendText(char* buffer, std::size_t capacity, std::size_t& length, const char* text) {
    const std::size_t add = std::strlen(text);
    if (length + add + 1 > capacity)
        return false;
    std::memcpy(buffer + length, text, add + 1);
    length += add;
    return true;
}

void formatDecimal(char* buffer, std::size_t capacity, long value) {
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < sizeof digits);
    std::size_t i = 0;
    for (; i < count && i + 1 < capacity; ++i)
        buffer[i] = digits[count - 1 - i];
    buffer[i] = '\0';
}

void writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= std::size_t(written);
    }
}

[[noreturn]] void execInChild(const char* program, char* const argv[], const RunOptions& options, int gate) {
    if (gate >= 0) {
        char go = 0;
        while (::read(gate, &go, 1) < 0 && errno == EINTR) {
        }
    }
    // The crash handler runs with the fault signals blocked; the program must not inherit that.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::umask(077);
    if (options.quiet) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
    }
    ::execve(program, argv, environ);
    ::_exit(127);
}

} // namespace

PreparedCommand::PreparedCommand(std::string program, std::vector<std::string> arguments) {
    strings_.push_back(std::move(program));
    for (auto& argument : arguments)
        strings_.push_back(std::move(argument));
    for (auto& text : strings_)
        argv_.push_back(text.data());
    argv_.push_back(nullptr);
}

int runAndWait(const char* program, char* const argv[], const RunOptions& options) {
    int gate[2] = {-1, -1};
    if (options.allowTracingParent && ::pipe2(gate, O_CLOEXEC) != 0)
        return -1;
    // _Fork runs no fork handlers and takes no library locks, so it is safe where a fault may have left them held.
    const pid_t child = ::_Fork();
    if (child == 0)
        execInChild(program, argv, options, gate[0]);
    if (gate[0] >= 0) {
        ::close(gate[0]);
        if (child > 0) {
            // Where ptrace is limited to descendants, name the child as the one allowed to attach, then let it go.
            ::prctl(PR_SET_PTRACER, child, 0, 0, 0);
            writeAll(gate[1], "g", 1);
        }
        ::close(gate[1]);
    }
    if (child < 0)
        return -1;

    int status = 0;
    int waited = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, options.timeoutMilliseconds < 0 ? 0 : WNOHANG);
        if (done == child)
            break;
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno == ECHILD ? -2 : -1;
        }
        if (waited >= options.timeoutMilliseconds) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        sleepMilliseconds(kPollMilliseconds);
        waited += kPollMilliseconds;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CoreDumper::CoreDumper(std::string gcorePath) : gcorePath_(std::move(gcorePath)) {
    std::strcpy(name_.data(), "gcore");
    std::strcpy(outputOption_.data(), "-o");
}

bool CoreDumper::dump(const char* outputPath) {
    if (gcorePath_.empty())
        return false;
    // gcore names its file "<prefix>.<pid>"; it is written under a temporary name and renamed into place.
    std::size_t prefixLength = 0;
    if (!appendText(prefix_.data(), prefix_.size(), prefixLength, outputPath) ||
        !appendText(prefix_.data(), prefix_.size(), prefixLength, ".partial"))
        return false;
    formatDecimal(pid_.data(), pid_.size(), long(::getpid()));
    std::size_t producedLength = 0;
    if (!appendText(produced_.data(), produced_.size(), producedLength, prefix_.data()) ||
        !appendText(produced_.data(), produced_.size(), producedLength, ".") ||
        !appendText(produced_.data(), produced_.size(), producedLength, pid_.data()))
        return false;
    char* const argv[] = {name_.data(), outputOption_.data(), prefix_.data(), pid_.data(), nullptr};
    const int status = runAndWait(gcorePath_.c_str(), argv, RunOptions{true, true, kCoreDumpTimeoutMilliseconds});
    if ((status == 0 || status == -2) && ::rename(produced_.data(), outputPath) == 0)
        return true;
    ::unlink(produced_.data());
    return false;
}

CrashMessage::CrashMessage(const std::string& title, const std::string& text) {
    // The same report the stderr message box gives for a box with OK alone.
    stderrReport_ = "[" + title + "]\n" + text + "\n(buttons: OK*; icon: error; answer: OK)\n";
    const char* display = std::getenv("DISPLAY");
    const char* provider = std::getenv("OV_MESSAGEBOX");
    if (display == nullptr || *display == '\0' || (provider != nullptr && std::string_view(provider) == "stderr"))
        return;
    std::string zenity = findZenity();
    if (zenity.empty())
        return;
    MessageBoxRequest request{title, text, {MessageBoxButton::Ok}, 0, MessageBoxIcon::Error};
    dialog_ = std::make_unique<PreparedCommand>(std::move(zenity), ZenityMessageBox::arguments(request));
}

CrashMessage::~CrashMessage() = default;

void CrashMessage::show() const {
    if (dialog_ != nullptr && runAndWait(dialog_->program(), dialog_->argv(), RunOptions{}) != -1)
        return;
    writeToStandardError();
}

void CrashMessage::writeToStandardError() const {
    writeAll(STDERR_FILENO, stderrReport_.data(), stderrReport_.size());
}

} // namespace OV::Platform
