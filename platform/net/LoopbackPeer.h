#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace OV::Platform {

// One end of a TCP connection on this machine: an IPv4 address (the first four bytes) or an IPv6 address (all
// sixteen), in network byte order, and the port.
struct TcpEndpoint {
    bool isV6 = false;
    std::array<uint8_t, 16> address{};
    uint16_t port = 0;
};

// The user that owns the socket at the other end of an accepted loopback connection: the kernel's socket table
// (/proc/net/tcp or tcp6, by the connection's address family) lists the client's socket with `peer` as its local
// end and `local` (the accepting socket's end) as its remote one, beside the socket's owner. No answer when the
// table cannot be read or holds no such socket (the client has already gone).
std::optional<uint32_t> loopbackPeerUserId(const TcpEndpoint& peer, const TcpEndpoint& local);

} // namespace OV::Platform
