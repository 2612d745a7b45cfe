#pragma once

// A program of the build started by an end-to-end test on a given X display, its standard output read line by
// line with deadlines. The program is killed when the peer goes. Header-only.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace OV::TestSupport {

class ProgramPeer {
public:
    // Starts the program with the arguments and DISPLAY set to the display (the window system chosen by it).
    ProgramPeer(const std::string& display, const std::string& program, const std::vector<std::string>& arguments) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        std::vector<char*> argv;
        const std::string name = program.substr(program.find_last_of('/') + 1);
        argv.push_back(const_cast<char*>(name.c_str()));
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::setenv("DISPLAY", display.c_str(), 1);
            ::unsetenv("OV_WINDOW_SYSTEM");
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~ProgramPeer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    ProgramPeer(const ProgramPeer&) = delete;
    ProgramPeer& operator=(const ProgramPeer&) = delete;

    pid_t pid() const { return m_pid; }

    // The next line, or empty after the time-out or at the end.
    std::string line(int timeoutMs = 10'000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string result = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return result;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return {};
            }
            pollfd watch{m_out, POLLIN, 0};
            if (::poll(&watch, 1, int(left.count())) <= 0) {
                continue;
            }
            char chunk[256];
            const ssize_t got = ::read(m_out, chunk, sizeof chunk);
            if (got <= 0) {
                return {};
            }
            m_buffer.append(chunk, size_t(got));
        }
    }
    // The exit status once it ended within the time, else -1.
    int waitExit(int timeoutMs = 10'000) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            ::usleep(20'000);
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

} // namespace OV::TestSupport
