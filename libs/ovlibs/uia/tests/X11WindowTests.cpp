// End to end on a real display: a program of this layer (WindowPeer.cc) under a private Xvfb with a window manager
// at 144 DPI, seen from outside with the X tools.

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

namespace OV::UIA {
namespace {

using TestSupport::XvfbSession;

// The peer program on the session's display, its standard output read line by line.
class Peer {
public:
    explicit Peer(const std::string& display) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::setenv("DISPLAY", display.c_str(), 1);
            ::unsetenv("OV_WINDOW_SYSTEM");
            const std::string program = std::string(OV_TEST_BIN_DIR) + "/ovuia_window_peer";
            ::execl(program.c_str(), "ovuia_window_peer", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~Peer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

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
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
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

// "Absolute upper-left X:  12" and the like from xwininfo.
int field(const std::string& text, const std::string& name) {
    const size_t at = text.find(name);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size());
}

TEST(X11WindowTests, ProgramWindowsShowTheirPicturesAt144DpiAndTakePointerAndClose) {
    XvfbSession session(true);
    if (!session.ready()) {
        GTEST_SKIP() << "no X server for the test: " << session.why();
    }
    ASSERT_EQ(session.run("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi:\t144\n'").status, 0);
    Peer peer(session.display());
    ASSERT_EQ(peer.line(), "ready 2");

    // The main window: its title with the modified marker, its client area 400 x 300 logical at 1.5.
    const std::string id = session.run("xdotool search --name '^Window Peer[*]$'").output;
    ASSERT_FALSE(id.empty());
    const std::string window = id.substr(0, id.find('\n'));
    EXPECT_NE(session.run("xprop -id " + window + " _NET_WM_NAME").output.find("\"Window Peer*\""),
              std::string::npos);
    const std::string info = session.run("xwininfo -id " + window).output;
    EXPECT_EQ(field(info, "Width:"), 600) << info;
    EXPECT_EQ(field(info, "Height:"), 450) << info;
    const int x = field(info, "Absolute upper-left X:");
    const int y = field(info, "Absolute upper-left Y:");

    // The layered popup: the one 200 x 120 window of the tree.
    const std::string tree = session.run("xwininfo -root -tree").output;
    const size_t popupAt = tree.find("200x120+");
    ASSERT_NE(popupAt, std::string::npos) << tree;
    int popupX = 0;
    int popupY = 0;
    std::sscanf(tree.c_str() + popupAt, "200x120+%*d+%*d  +%d+%d", &popupX, &popupY);

    const TestSupport::ScratchFolder folder;
    const std::string shot = (folder.path() / "shot.png").string();
    ASSERT_EQ(session.run("import -window root png:" + shot).status, 0);
    auto pixel = [&](int px, int py) {
        const std::string text =
            session.run("convert " + shot + " -format '%[hex:p{" + std::to_string(px) + "," + std::to_string(py) +
                        "}]' info:")
                .output;
        return text.substr(0, 6);
    };
    EXPECT_EQ(pixel(x + 10, y + 10), "FF0000");  // the back buffer's left half, stretched
    EXPECT_EQ(pixel(x + 590, y + 10), "0000FF"); // its right half
    EXPECT_EQ(pixel(x + 35, y + 305), "00FF00"); // the child at (20, 200) logical
    EXPECT_EQ(pixel(popupX + 5, popupY + 5), "808000");    // half-transparent yellow, premultiplied
    EXPECT_EQ(pixel(popupX + 100, popupY + 60), "00FFFF"); // opaque cyan

    // Buttons report logical points, the wheel physical ones.
    ASSERT_EQ(session.run("xdotool mousemove --sync " + std::to_string(x + 150) + " " + std::to_string(y + 90) +
                          " click 1 click 4")
                  .status,
              0);
    EXPECT_EQ(peer.line(), "button 100 60 1 1");
    EXPECT_EQ(peer.line(), "button 100 60 1 2");
    EXPECT_EQ(peer.line(), "wheel 150 90 120");

    // Closing the main window ends the program.
    ASSERT_EQ(session.run("wmctrl -i -c " + window).status, 0);
    EXPECT_EQ(peer.waitExit(), 0);
}

} // namespace
} // namespace OV::UIA
