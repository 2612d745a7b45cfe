#pragma once

// A private X server for tests and benchmarks that need a display: Xvfb picks a free display number itself
// (-displayfd), optionally with the openbox window manager, and both end with the session. Commands run with
// DISPLAY set to it. Header-only; nothing of Xlib.

#include "OV/TestSupport/FolderTestSupport.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace OV::TestSupport {

// The program's path, or empty when it is not installed (a PATH look-up).
inline std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= folders.size()) {
        size_t end = folders.find(':', at);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(at, end - at)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        at = end + 1;
    }
    return {};
}

// The number after a label in xwininfo's text ("Width: 320", "Absolute upper-left X:  12"); -1 when the label is
// missing.
inline int xwininfoField(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

struct CommandResult {
    int status = -1;
    std::string output;
};

class XvfbSession {
public:
    // Starts Xvfb with one screen of the size (24-bit colour); with a window manager when asked. ready() tells
    // whether it worked, why() why not.
    explicit XvfbSession(bool windowManager = false, int width = 1280, int height = 1024) {
        const std::string xvfb = findProgram("Xvfb");
        if (xvfb.empty()) {
            m_why = "Xvfb is not installed (Debian package xvfb)";
            return;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            m_why = "pipe failed";
            return;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        m_server = ::fork();
        if (m_server == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::setpgid(0, 0);
            std::freopen("/dev/null", "w", stderr);
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                    "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd watch{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (::poll(&watch, 1, 200) <= 0) {
                continue;
            }
            char c = 0;
            const ssize_t got = ::read(fds[0], &c, 1);
            if (got <= 0 || c == '\n') {
                break;
            }
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            m_why = "Xvfb did not start";
            return;
        }
        m_display = ":" + number;
        if (windowManager) {
            const std::string openbox = findProgram("openbox");
            if (openbox.empty()) {
                m_why = "openbox is not installed";
                return;
            }
            m_manager = ::fork();
            if (m_manager == 0) {
                ::setenv("DISPLAY", m_display.c_str(), 1);
                std::freopen("/dev/null", "w", stdout);
                std::freopen("/dev/null", "w", stderr);
                ::execl(openbox.c_str(), "openbox", "--sm-disable", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            // Ready once it announces itself on the root window.
            // Generous limits: the machine may be busy building.
            bool announced = false;
            for (int i = 0; i < 300 && !announced; ++i) {
                announced = run("xprop -root _NET_SUPPORTING_WM_CHECK").output.find("window id") != std::string::npos;
                if (!announced) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
            if (!announced) {
                m_why = "openbox did not start";
                return;
            }
            // It announces itself before it manages windows, and a window mapped meanwhile may never be managed:
            // ready once a probe window shows in its client list (a new probe after each one lost).
            bool managing = false;
            std::string probe;
            for (int attempt = 0; attempt < 6 && !managing; ++attempt) {
                probe = run("sh -c 'xmessage -title ovprobe probe >/dev/null 2>&1 & echo $!'").output;
                for (int i = 0; i < 120 && !managing; ++i) {
                    managing = run("wmctrl -l").output.find("ovprobe") != std::string::npos;
                    if (!managing) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(25));
                    }
                }
                const pid_t probePid = pid_t(std::atoi(probe.c_str()));
                if (probePid > 0) {
                    ::kill(probePid, SIGTERM);
                }
            }
            for (int i = 0; i < 200 && run("wmctrl -l").output.find("ovprobe") != std::string::npos; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            if (!managing) {
                m_why = "openbox does not manage windows";
                return;
            }
        }
        m_ready = true;
    }

    ~XvfbSession() {
        for (const pid_t child : {m_manager, m_server}) {
            if (child > 0) {
                ::kill(child, SIGTERM);
                int status = 0;
                ::waitpid(child, &status, 0);
            }
        }
    }
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool ready() const { return m_ready; }
    const std::string& why() const { return m_why; }
    // ":N"
    const std::string& display() const { return m_display; }

    // Runs a shell command (fixed text of the test) on this display; its standard output and exit status. The
    // command runs in the UTF-8 C locale, whatever the user's: the tools' messages are the same everywhere, and they
    // print UTF-8 text (a window's title) as it is rather than escaped.
    CommandResult run(const std::string& command) const {
        CommandResult result;
        const std::string line = "DISPLAY=" + m_display + " LC_ALL=C.UTF-8 " + command + " 2>/dev/null";
        FILE* pipe = ::popen(line.c_str(), "r");
        if (pipe == nullptr) {
            return result;
        }
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.output.append(buffer, got);
        }
        const int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // What a failed end-to-end run keeps: the whole screen as name + ".png" in a folder made for it alone under the
    // temporary folder (keptFolder), so that runs side by side, or of another user, never write over each other's
    // picture; its path printed and returned (empty when no folder could be made).
    std::filesystem::path keepScreenshot(const std::string& name) const {
        const std::filesystem::path folder = keptFolder(name);
        if (folder.empty()) {
            std::printf("no folder for the screen at the failure under %s\n", temporaryFolder().c_str());
            return {};
        }
        const std::filesystem::path shot = folder / (fileNamePart(name) + ".png");
        keepScreenshotAs(shot);
        return shot;
    }
    // The whole screen, as the server's root window shows it now, into the PNG file; its path printed.
    void keepScreenshotAs(const std::filesystem::path& shot) const {
        run("import -window root png:'" + shot.string() + "'");
        std::printf("the screen at the failure: %s\n", shot.c_str());
    }

private:
    bool m_ready = false;
    std::string m_why;
    std::string m_display;
    pid_t m_server = -1;
    pid_t m_manager = -1;
};

} // namespace OV::TestSupport
