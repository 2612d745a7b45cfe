#include "platform/shellopen/ShellOpen.h"

#include "platform/debugout/DebugOutput.h"
#include "platform/threads/OwnedThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OV::Platform {

namespace {

// Waits for the children this process started and logs those that end with a failure. Its thread runs only while
// children are outstanding and is joined before a new one starts and at the end of the process; children still
// running then are left to the system.
class ChildReaper {
public:
    // The threads' list of ending threads is made first, so that it outlives this process-wide object, whose
    // destructor joins its thread at exit.
    ChildReaper() { OwnedThread::joinEndedThreads(); }

    ~ChildReaper() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void watch(pid_t child, std::string program) {
        std::lock_guard lock(m_mutex);
        m_children.push_back({child, std::move(program)});
        if (!m_running) {
            m_thread.join(); // it has ended: m_running is false only once its loop is left
            m_running = true;
            m_thread.start("ovShellReaper", [this] { run(); });
        }
    }

private:
    struct Child {
        pid_t pid;
        std::string program;
    };

    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_stopping && !m_children.empty()) {
            for (auto it = m_children.begin(); it != m_children.end();) {
                int status = 0;
                const pid_t done = ::waitpid(it->pid, &status, WNOHANG);
                if (done == 0) {
                    ++it;
                    continue;
                }
                if (done == it->pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                    const std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                              : "signal " + std::to_string(WTERMSIG(status));
                    writeDebugOutput("ShellOpen: " + it->program + " ended with " + how + "\n");
                }
                it = m_children.erase(it);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
        }
        m_running = false;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Child> m_children;
    OwnedThread m_thread;
    bool m_running = false;
    bool m_stopping = false;
};

ChildReaper& reaper() {
    static ChildReaper instance;
    return instance;
}

bool spawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        writeDebugOutput("ShellOpen: cannot start " + program + " (errno " + std::to_string(error) + ")\n");
        return false;
    }
    reaper().watch(child, program);
    return true;
}

} // namespace

bool openWithDesktop(const std::string& target) {
    if (target.empty()) {
        return false;
    }
    return spawn("xdg-open", {target.front() == '-' ? "./" + target : target});
}

bool startProgram(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) {
        return false;
    }
    return spawn(program, arguments);
}

std::vector<std::string> splitParameters(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            size_t count = 0;
            while (i < text.size() && text[i] == '\\') {
                ++count;
                ++i;
            }
            inArgument = true;
            if (i < text.size() && text[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            inArgument = true;
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(std::move(current));
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        current += c;
        inArgument = true;
        ++i;
    }
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace OV::Platform
