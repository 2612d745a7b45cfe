#pragma once

// The kit's XML-RPC server over HTTP/1.1. It has no thread of its own: `work` serves connections and requests on
// the calling thread for the time given, so every method runs there. It listens on the loopback addresses only
// and serves only connections whose client socket belongs to the user running it; others are closed unread.
//
// Requests are answered one after the other, in the order they arrived, each between the socket work and never
// inside another: a `work` called from inside a method (a modal loop's tick) serves the sockets only, and requests
// that waited kRequestWait behind a method that has not returned are answered with a fault. A multicall runs one
// call per turn, so its calls spread over as many `work` calls as their time needs.
//
// Limits: a body over kMaxBodyBytes is answered 413, a method other than POST 405, a reply over kMaxAnswerBytes
// becomes the fault -32603 "Answer too large"; a connection idle for kIdleTimeout is closed. At most
// kMaxConnections are open at once: a newcomer takes the slot of the connection that has waited longest without a
// request being answered, and is closed at once only while every slot has one. Any request path is accepted.
// Replies are HTTP 200 with "text/xml", faults included.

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
    static constexpr size_t kMaxAnswerBytes = 1024 * 1024;
    static constexpr std::chrono::seconds kRequestWait{30};

    XmlHttpServer();
    ~XmlHttpServer(); // closes the sockets; requests in progress are dropped
    XmlHttpServer(const XmlHttpServer&) = delete;
    XmlHttpServer& operator=(const XmlHttpServer&) = delete;

    MethodManager& methodManager();

    // Listens on 127.0.0.1 and, where the machine has it, ::1 at the port (0: one the system picks), with address
    // reuse and the backlog. Where ::1 exists and cannot be bound (another program took it), nothing listens: the
    // robot's calls to [::1] would reach that program.
    enum class Listening { Both, Ipv4Refused, Ipv6Refused };
    Listening bindAndListen(uint16_t port, int backlog);
    // The port listened on, 0 before a successful bind.
    uint16_t port() const;

    // How long a request may wait behind a method that has not returned (kRequestWait; shorter in tests).
    void setRequestWait(std::chrono::milliseconds wait);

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
