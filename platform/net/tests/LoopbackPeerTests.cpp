/*
 * Checks the lookup of a loopback client's user against real sockets of this process, once per
 * address family. A helper listens, connects and accepts within one thread, then reads both ends
 * from the accepted socket. The test passes those ends to the lookup while its socket owners still
 * hold the descriptors open, so the kernel's table still lists the connection. A second test looks
 * up a made-up endpoint.
 */
#include "platform/net/LoopbackPeer.h"
#include "platform/process/ProcessIds.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace OV::Platform {
namespace {

// Owns one descriptor; a negative value means none. Copying is deleted because two owners would
// close the same number twice.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

TcpEndpoint endpointOf(const sockaddr_storage& address) {
    TcpEndpoint endpoint;
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        endpoint.isV6 = true;
        std::memcpy(endpoint.address.data(), &v6.sin6_addr, 16);
        endpoint.port = ntohs(v6.sin6_port);
    } else {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        std::memcpy(endpoint.address.data(), &v4.sin_addr, 4);
        endpoint.port = ntohs(v4.sin_port);
    }
    return endpoint;
}

// A loopback connection of the given family: the accepted socket's ends, as a server sees them.
struct AcceptedEnds {
    TcpEndpoint peer;
    TcpEndpoint local;
};

// The caller owns the sockets, so the connection outlives this call.
std::optional<AcceptedEnds> connectOverLoopback(int family, Socket& client, Socket& accepted, Socket& listener) {
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        length = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof v4;
    }
    listener.reset(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The port is still zero here, so bind picks a free one; getsockname writes it back into
    // address for the connect below.
    if (listener.fd() < 0 || ::bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener.fd(), 1) != 0 ||
        ::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::nullopt;
    client.reset(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The kernel completes the connection from the listen queue, so this blocking call returns
    // before accept runs. If socket failed, connect fails on -1 as well.
    if (::connect(client.fd(), reinterpret_cast<sockaddr*>(&address), length) != 0)
        return std::nullopt;
    accepted.reset(::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    sockaddr_storage peer{};
    sockaddr_storage local{};
    socklen_t peerLength = sizeof peer;
    socklen_t localLength = sizeof local;
    if (accepted.fd() < 0 || ::getpeername(accepted.fd(), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        ::getsockname(accepted.fd(), reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
        return std::nullopt;
    return AcceptedEnds{endpointOf(peer), endpointOf(local)};
}

TEST(LoopbackPeer, TheClientOfALoopbackConnectionIsThisUser) {
    for (const int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family == AF_INET ? "IPv4" : "IPv6");
        Socket client(-1), accepted(-1), listener(-1);
        const auto ends = connectOverLoopback(family, client, accepted, listener);
        if (!ends) {
            if (family == AF_INET6)
                continue; // no IPv6 loopback on this machine
            FAIL() << "no IPv4 loopback connection";
        }
        EXPECT_EQ(loopbackPeerUserId(ends->peer, ends->local), effectiveUserId());
        // The accepting side's own socket is listed the other way round: it is not taken for the client.
        EXPECT_EQ(loopbackPeerUserId(ends->local, ends->local), std::nullopt);
    }
}

TEST(LoopbackPeer, AConnectionThatIsNotInTheTableHasNoUser) {
    TcpEndpoint nowhere;
    nowhere.address = {127, 0, 0, 1};
    // Both ends are 0100007F:0001, so a row would match only if a socket on port 1 were connected
    // to itself.
    nowhere.port = 1;
    EXPECT_EQ(loopbackPeerUserId(nowhere, nowhere), std::nullopt);
}

} // namespace
} // namespace OV::Platform
