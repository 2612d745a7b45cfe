#include "platform/crash/CrashProcesses.h"

#include "platform/crash/CrashSignals.h"
#include "platform/files/WriteAll.h"
#include "platform/messagebox/ZenityMessageBox.h"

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
    m_strings.push_back(std::move(program));
    for (auto& argument : arguments)
        m_strings.push_back(std::move(argument));
    for (auto& text : m_strings)
        m_argv.push_back(text.data());
    m_argv.push_back(nullptr);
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
            Platform::writeAll(gate[1], "g", 1);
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

CoreDumper::CoreDumper(std::string gcorePath) : m_gcorePath(std::move(gcorePath)) {
    std::strcpy(m_name.data(), "gcore");
    std::strcpy(m_outputOption.data(), "-o");
}

bool CoreDumper::dump(const char* outputPath) {
    if (m_gcorePath.empty())
        return false;
    // gcore names its file "<prefix>.<pid>"; it is written under a temporary name and renamed into place.
    std::size_t prefixLength = 0;
    if (!appendText(m_prefix.data(), m_prefix.size(), prefixLength, outputPath) ||
        !appendText(m_prefix.data(), m_prefix.size(), prefixLength, ".partial"))
        return false;
    formatDecimal(m_pid.data(), m_pid.size(), long(::getpid()));
    std::size_t producedLength = 0;
    if (!appendText(m_produced.data(), m_produced.size(), producedLength, m_prefix.data()) ||
        !appendText(m_produced.data(), m_produced.size(), producedLength, ".") ||
        !appendText(m_produced.data(), m_produced.size(), producedLength, m_pid.data()))
        return false;
    char* const argv[] = {m_name.data(), m_outputOption.data(), m_prefix.data(), m_pid.data(), nullptr};
    const int status = runAndWait(m_gcorePath.c_str(), argv, RunOptions{true, true, kCoreDumpTimeoutMilliseconds});
    if ((status == 0 || status == -2) && ::rename(m_produced.data(), outputPath) == 0)
        return true;
    ::unlink(m_produced.data());
    return false;
}

CrashMessage::CrashMessage(const std::string& title, const std::string& text) {
    // The same report the stderr message box gives for a box with OK alone.
    m_stderrReport = "[" + title + "]\n" + text + "\n(buttons: OK*; icon: error; answer: OK)\n";
    const char* display = std::getenv("DISPLAY");
    const char* provider = std::getenv("OV_MESSAGEBOX");
    if (display == nullptr || *display == '\0' || (provider != nullptr && std::string_view(provider) == "stderr"))
        return;
    std::string zenity = findZenity();
    if (zenity.empty())
        return;
    MessageBoxRequest request{title, text, {MessageBoxButton::Ok}, 0, MessageBoxIcon::Error};
    m_dialog = std::make_unique<PreparedCommand>(std::move(zenity), ZenityMessageBox::arguments(request));
}

CrashMessage::~CrashMessage() = default;

void CrashMessage::show() const {
    if (m_dialog != nullptr && runAndWait(m_dialog->program(), m_dialog->argv(), RunOptions{}) != -1)
        return;
    writeToStandardError();
}

void CrashMessage::writeToStandardError() const {
    Platform::writeAll(STDERR_FILENO, m_stderrReport.data(), m_stderrReport.size());
}

} // namespace OV::Platform
