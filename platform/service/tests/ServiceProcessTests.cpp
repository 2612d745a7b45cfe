/*
 * Checks against real kernel objects that notices arrive as datagrams at the socket NOTIFY_SOCKET
 * names, and that stop signals are read from a descriptor instead of ending the process. Both
 * tests work on state of the whole process, the environment and the pending signals, so the order
 * of steps within each matters.
 */
#include "platform/pipes/PipeSocket.h"
#include "platform/service/ServiceNotify.h"
#include "platform/service/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace OV::Platform;

TEST(ServiceNotify, NoticesReachTheServiceManagerThatListens) {
    ::unsetenv("NOTIFY_SOCKET");
    EXPECT_FALSE(notifyServiceManager("READY=1"));

    const std::string path =
        std::filesystem::temp_directory_path().string() + "/ovnotify-" + std::to_string(::getpid());
    sockaddr_un address{};
    // The path needs room for its terminating null: with the 108 bytes of Linux, 107 characters
    // still fit.
    if (path.size() >= sizeof address.sun_path) {
        GTEST_SKIP() << "the temporary folder is too deep for a socket path: " << path;
    }
    const int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::setenv("NOTIFY_SOCKET", path.c_str(), 1);

    const bool sent = notifyServiceManager("READY=1\n" + statusAssignment("Running\nnow"));
    char buffer[256] = {};
    // MSG_DONTWAIT makes a missing notice fail the comparison below instead of blocking the test.
    const ssize_t received = sent ? ::recv(listener, buffer, sizeof buffer - 1, MSG_DONTWAIT) : -1;
    ::unsetenv("NOTIFY_SOCKET");
    ::close(listener);
    ::unlink(path.c_str());
    // Asserted after the cleanup, since a failed ASSERT leaves the test at once.
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::string(buffer, size_t(std::max<ssize_t>(received, 0))), "READY=1\nSTATUS=Running now");
}

TEST(StopSignals, AStopSignalArrivesAsAnEventAndTheEventEndsTheWait) {
    StopEvent finished;
    {
        StopSignals signals;
        ASSERT_GE(signals.fd(), 0);
        EXPECT_EQ(signals.take(), 0);
        ::raise(SIGTERM); // blocked in this thread: it waits for the descriptor
        EXPECT_EQ(signals.wait(finished), SIGTERM);
        ::raise(SIGINT);
        EXPECT_EQ(signals.take(), SIGINT);
        finished.set();
        // SIGINT was consumed by take(), so only the event can end this wait.
        EXPECT_EQ(signals.wait(finished), 0);
        ::raise(SIGTERM); // still pending when the object goes: dropped, not delivered
    }
    SUCCEED(); // the process is still alive
}
