#pragma once

// Tests that make sockets in a temporary folder. A socket address holds at most 107 bytes, so a $TMPDIR deep enough
// leaves no room for a socket below it: such a test skips and says why instead of failing or passing untested.

#include "platform/pipes/PipeFolder.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace OV::TestSupport {

// Why a socket for a pipe of any name cannot be made in the folder; empty when it can. A name too long for the
// folder is shortened to fit, so this asks for room for a shortened name; a short name may fit where that does not.
inline std::string whySocketDoesNotFit(const std::string& folder) {
    if (Platform::pipeSocketPath(folder, std::string(Platform::kMaxPipeNameLength, 'n')))
        return {};
    return "the temporary folder " + folder + " is too deep for a socket (a socket address holds 107 bytes)";
}

// Why the socket of the pipe cannot have its whole name in the folder, as loopback MIDI ports need; empty when it
// can.
inline std::string whySocketDoesNotFit(const std::string& folder, const std::string& name) {
    const auto path = Platform::pipeSocketPath(folder, name);
    if (path && path->ends_with("/" + name))
        return {};
    return "the temporary folder " + folder + " is too deep for the socket \"" + name +
           "\" (a socket address holds 107 bytes)";
}

// The socket of the pipe in the folder, where servers and clients put it (a name too long for the folder is
// shortened); folder/name when there is none.
inline std::string socketPath(const std::string& folder, const std::string& name) {
    return Platform::pipeSocketPath(folder, name).value_or(folder + "/" + name);
}

// Leaves a socket file at path that nobody listens on, as a process that died leaves one; false when it cannot.
inline bool makeStaleSocket(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// A TCP port of the loopback address that nobody listens on now; -1 when none could be had.
inline int freeLoopbackPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

} // namespace OV::TestSupport

// Skips the running test, saying why, when the socket does not fit (the arguments of whySocketDoesNotFit). Use it in
// a test's body or SetUp().
#define OV_SKIP_IF_SOCKET_DOES_NOT_FIT(...)                                                                            \
    do {                                                                                                               \
        if (const std::string ovWhy = ::OV::TestSupport::whySocketDoesNotFit(__VA_ARGS__); !ovWhy.empty())             \
            GTEST_SKIP() << ovWhy;                                                                                     \
    } while (false)

// Runs a set-up step that may skip the test (or fail it fatally), and ends the test when it did.
#define OV_ASSERT_SET_UP(statement)                                                                                    \
    do {                                                                                                               \
        ASSERT_NO_FATAL_FAILURE(statement);                                                                            \
        if (::testing::Test::IsSkipped())                                                                              \
            return;                                                                                                    \
    } while (false)
