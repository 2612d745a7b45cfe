#pragma once

// The programs the crash path starts: gcore for a full dump and the dialog program for the crash message.
// Everything is prepared ahead, so that starting and waiting for them allocates nothing.

#include "platform/process/ProgramSearch.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace OV::Platform {

// A program and its arguments, held so that they can be handed to execve as they are.
class PreparedCommand {
public:
    PreparedCommand(std::string program, std::vector<std::string> arguments);
    PreparedCommand(const PreparedCommand&) = delete;
    PreparedCommand& operator=(const PreparedCommand&) = delete;

    const char* program() const { return m_strings.front().c_str(); }
    char* const* argv() const { return m_argv.data(); }

private:
    std::vector<std::string> m_strings;
    std::vector<char*> m_argv;
};

struct RunOptions {
    bool quiet = false;              // standard input, output and error go to /dev/null
    bool allowTracingParent = false; // the child may attach to this process with a debugger
    int timeoutMilliseconds = -1;    // killed after this long; -1 waits for good
};

// Starts the program (a new process, private file mode 0600 for what it creates) and waits for it. Answers its
// exit status (127 when the program cannot be run); -1 when no process could be made, or it was killed or ran too
// long; -2 when it ran but its status is lost (child processes are reaped automatically). Async-signal-safe.
int runAndWait(const char* program, char* const argv[], const RunOptions& options);

// Writes a core file of this process with gcore.
class CoreDumper {
public:
    // `gcorePath` may be empty (gcore missing): every dump then fails.
    explicit CoreDumper(std::string gcorePath);

    // Writes the core to `outputPath` (mode 0600). Async-signal-safe.
    bool dump(const char* outputPath);

private:
    std::string m_gcorePath;
    std::array<char, 4200> m_prefix{};
    std::array<char, 4240> m_produced{};
    std::array<char, 24> m_pid{};
    std::array<char, 8> m_outputOption{};
    std::array<char, 8> m_name{};
};

// The crash message box: the dialog program where a display is present and the message-box settings allow it,
// else the same report the stderr message box writes.
class CrashMessage {
public:
    CrashMessage(const std::string& title, const std::string& text);
    ~CrashMessage();
    CrashMessage(const CrashMessage&) = delete;
    CrashMessage& operator=(const CrashMessage&) = delete;

    // Shows the message and waits until it is closed. Async-signal-safe.
    void show() const;

private:
    void writeToStandardError() const;

    std::string m_stderrReport;
    std::unique_ptr<PreparedCommand> m_dialog; // null: standard error only
};

} // namespace OV::Platform
