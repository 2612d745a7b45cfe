#pragma once

// The kit's XML-RPC server over HTTP/1.1. It has no thread of its own: `work` serves connections and requests on
// the calling thread for the time given, so every method runs there. It listens on the loopback addresses only
// and serves only connections whose client socket belongs to the user running it; others are closed unread.
//
// Limits: a body over kMaxBodyBytes is answered 413, a method other than POST 405; a connection idle for
// kIdleTimeout is closed; at most kMaxConnections are open at once (further ones are closed at once). Any request
// path is accepted. Replies are HTTP 200 with "text/xml", faults included.

#include "anyrpc/Method.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace anyrpc {

class XmlHttpServer {
public:
    static constexpr size_t kMaxBodyBytes = 1024 * 1024;
    static constexpr std::chrono::seconds kIdleTimeout{30};
    static constexpr size_t kMaxConnections = 16;

    XmlHttpServer();
    ~XmlHttpServer(); // closes the sockets; requests in progress are dropped
    XmlHttpServer(const XmlHttpServer&) = delete;
    XmlHttpServer& operator=(const XmlHttpServer&) = delete;

    MethodManager& methodManager();

    // Listens on 127.0.0.1 and, where the machine has it, ::1 at the port (0: one the system picks), with address
    // reuse and the backlog. False when the IPv4 loopback address cannot be bound.
    bool bindAndListen(uint16_t port, int backlog);
    // The port listened on, 0 before a successful bind.
    uint16_t port() const;

    // Serves for the time given and returns when it has passed.
    void work(std::chrono::milliseconds budget);
    // Serves only until no reply is being written any more, or the time has passed.
    void finishReplies(std::chrono::milliseconds budget);

    // One request body to its reply document, as a connection does it (for tests and measurements).
    std::string handleRequest(std::string_view body);

    struct Core; // the sockets, connections and methods, defined with the server's sources

private:
    std::unique_ptr<Core> m_core;
};

} // namespace anyrpc
