#include "anyrpc/XmlHttpServer.h"

#include "anyrpc/XmlRpc.h"

#include "OV/GP/Trace.h"
#include "platform/net/LoopbackPeer.h"
#include "platform/process/ProcessIds.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <cstring>
#include <exception>
#include <iterator>
#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace anyrpc {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kTraceCategory = "AX.Automation";

void traceLine(const std::string& line) {
    if (OV::GP::isTraceEnabled(kTraceCategory))
        OV::GP::trace(kTraceCategory, line.data(), line.size());
}

OV::Platform::TcpEndpoint toPlatform(const tcp::endpoint& endpoint) {
    OV::Platform::TcpEndpoint result;
    result.port = endpoint.port();
    if (endpoint.address().is_v6()) {
        result.isV6 = true;
        const auto bytes = endpoint.address().to_v6().to_bytes();
        std::memcpy(result.address.data(), bytes.data(), 16);
    } else {
        const auto bytes = endpoint.address().to_v4().to_bytes();
        std::memcpy(result.address.data(), bytes.data(), 4);
    }
    return result;
}

// Whether the client at the other end of an accepted connection runs as this process's user.
bool isOwnUsersConnection(const tcp::socket& socket) {
    boost::system::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error)
        return false;
    const tcp::endpoint local = socket.local_endpoint(error);
    if (error)
        return false;
    const auto owner = OV::Platform::loopbackPeerUserId(toPlatform(peer), toPlatform(local));
    return owner && *owner == OV::Platform::effectiveUserId();
}

} // namespace

// The server's parts, in a namespace of their own (the core, declared in the header, holds them).
namespace serving {

class Connection;

// One request's work: a plain call runs in one turn, a multicall one call per turn.
class RequestRun {
public:
    explicit RequestRun(std::string body) : m_body(std::move(body)) {}

    // Does the next piece of work; true once the reply is there.
    bool step(MethodManager& methods) {
        try {
            if (!m_multicall) {
                MethodCall call = parseMethodCall(m_body);
                m_body.clear();
                if (call.methodName == "system.multicall") {
                    m_multicall.emplace(methods, call.params);
                    return finishIfDone();
                }
                Value result;
                methods.execute(call.methodName, call.params, result);
                return answer(writeResponse(result));
            }
            m_multicall->runNext();
            return finishIfDone();
        } catch (const AnyRpcException& error) {
            return answer(writeFault(error.code(), error.message()));
        } catch (const std::exception& error) {
            // A method's own failure must not end the program that polls the server.
            return answer(writeFault(kInternalError, std::string("Internal error: ") + error.what()));
        }
    }

    std::string takeReply() { return std::move(m_reply); }

private:
    bool finishIfDone() { return m_multicall->finished() ? answer(writeResponse(m_multicall->takeResult())) : false; }
    bool answer(std::string reply) {
        m_reply = reply.size() > XmlHttpServer::kMaxAnswerBytes
                      ? writeFault(kInternalError, "Answer too large: at most " +
                                                       std::to_string(XmlHttpServer::kMaxAnswerBytes) + " bytes")
                      : std::move(reply);
        return true;
    }

    std::string m_body;
    std::optional<MultiCallRun> m_multicall;
    std::string m_reply;
};

// A request read whole and waiting for its turn (or in it).
struct PendingRequest {
    std::shared_ptr<Connection> connection;
    RequestRun run;
    std::chrono::steady_clock::time_point waitLimit;
};

} // namespace serving

struct XmlHttpServer::Core {
    MethodManager methods;
    size_t repliesInFlight = 0;
    uint16_t port = 0;
    // Requests in arrival order; the front one is being worked on. None starts while a method runs: a poll from
    // inside a method (a dialog's own loop) only serves the sockets.
    std::list<serving::PendingRequest> requests;
    bool methodRunning = false;
    std::chrono::milliseconds requestWait = kRequestWait;
    // The open connections, oldest first (they remove themselves as they go).
    std::list<serving::Connection*> connections;
    // Destroyed first (members go in reverse order): its pending handlers hold the connections, which count
    // themselves out of this core as they go.
    asio::io_context io{1};
    std::vector<std::unique_ptr<tcp::acceptor>> acceptors;

    ~Core() {
        acceptors.clear();
        requests.clear();
        io.stop();
    }

    void accept(tcp::acceptor& acceptor);
    bool makeRoom();
    std::string handleRequest(std::string_view body);
    void serve(std::chrono::steady_clock::time_point deadline);
    void runRequests(std::chrono::steady_clock::time_point deadline);
    void answerOverdue();
};

namespace serving {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, XmlHttpServer::Core& core) : m_stream(std::move(socket)), m_core(core) {
        m_core.connections.push_back(this);
        m_place = std::prev(m_core.connections.end());
    }
    ~Connection() { m_core.connections.erase(m_place); }

    void readRequest() {
        m_state = State::Reading;
        m_parser.emplace();
        m_parser->body_limit(XmlHttpServer::kMaxBodyBytes);
        m_stream.expires_after(XmlHttpServer::kIdleTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code error, size_t) { self->onRead(error); });
    }

    void answer(std::string reply) { this->reply(http::status::ok, "text/xml", std::move(reply), m_keepAlive); }

    // Idle, or still sending its request: its slot may go to a newcomer.
    bool mayGiveWay() const { return m_state == State::Reading; }

    void close() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.close();
    }

private:
    enum class State { Reading, Waiting, Replying };

    void onRead(beast::error_code error) {
        if (error == http::error::body_limit) {
            reply(http::status::payload_too_large, "text/plain", "Request body too large\n", false);
            return;
        }
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == asio::error::operation_aborted) {
            close();
            return;
        }
        if (error) {
            reply(http::status::bad_request, "text/plain", "Bad request\n", false);
            return;
        }
        auto& request = m_parser->get();
        if (request.method() != http::verb::post) {
            reply(http::status::method_not_allowed, "text/plain", "Only POST is served\n", request.keep_alive());
            return;
        }
        // The methods run in the server's turns (XmlHttpServer::work), never inside a socket handler.
        m_keepAlive = request.keep_alive();
        m_state = State::Waiting;
        m_stream.expires_never();
        m_core.requests.push_back(PendingRequest{shared_from_this(), RequestRun(std::move(request.body())),
                                                 std::chrono::steady_clock::now() + m_core.requestWait});
    }

    void reply(http::status status, const char* contentType, std::string body, bool keepAlive) {
        m_state = State::Replying;
        m_response = {};
        m_response.result(status);
        m_response.version(11);
        m_response.set(http::field::content_type, contentType);
        if (status == http::status::method_not_allowed)
            m_response.set(http::field::allow, "POST");
        m_response.body() = std::move(body);
        m_response.keep_alive(keepAlive);
        m_response.prepare_payload();
        ++m_core.repliesInFlight;
        m_stream.expires_after(XmlHttpServer::kIdleTimeout);
        http::async_write(m_stream, m_response,
                          [self = shared_from_this(), keepAlive](beast::error_code error, size_t) {
                              --self->m_core.repliesInFlight;
                              self->m_response = {};
                              if (error)
                                  self->close();
                              else if (!keepAlive)
                                  self->lingerThenClose();
                              else
                                  self->readRequest();
                          });
    }

    // Ends the sending side and reads what the client still sends, for at most a second, before closing: closing
    // with unread bytes would reset the connection, and the client could lose the reply (a 413 to a large body).
    void lingerThenClose() {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.expires_after(std::chrono::seconds(1));
        discardInput();
    }

    void discardInput() {
        m_buffer.clear();
        m_stream.async_read_some(m_buffer.prepare(64 * 1024),
                                 [self = shared_from_this()](beast::error_code error, size_t) {
                                     if (error)
                                         self->close();
                                     else
                                         self->discardInput();
                                 });
    }

    beast::tcp_stream m_stream;
    XmlHttpServer::Core& m_core;
    std::list<Connection*>::iterator m_place;
    State m_state = State::Reading;
    bool m_keepAlive = true;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    http::response<http::string_body> m_response;
};

} // namespace serving

void XmlHttpServer::Core::accept(tcp::acceptor& acceptor) {
    acceptor.async_accept([this, &acceptor](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted)
            return;
        if (!error) {
            if (!isOwnUsersConnection(socket)) {
                traceLine("automation server: connection of another user closed unread");
            } else if (!makeRoom()) {
                traceLine("automation server: connection refused, " + std::to_string(kMaxConnections) +
                          " are being answered");
            } else {
                std::make_shared<serving::Connection>(std::move(socket), *this)->readRequest();
            }
        }
        accept(acceptor);
    });
}

// With every slot taken, the connection that has waited longest without a request to answer (idle, or still
// sending one) gives way to the newcomer: idle or dripping connections, however many one client opens, never
// shut the others out. Refused only while all slots have requests being answered.
bool XmlHttpServer::Core::makeRoom() {
    if (connections.size() < kMaxConnections)
        return true;
    for (serving::Connection* connection : connections) {
        if (connection->mayGiveWay()) {
            traceLine("automation server: the longest idle connection closed for a new one");
            connection->close();
            return true;
        }
    }
    return false;
}

std::string XmlHttpServer::Core::handleRequest(std::string_view body) {
    serving::RequestRun run{std::string(body)};
    methodRunning = true;
    while (!run.step(methods)) {
    }
    methodRunning = false;
    return run.takeReply();
}

void XmlHttpServer::Core::serve(std::chrono::steady_clock::time_point deadline) {
    if (io.stopped())
        io.restart();
    io.run_until(deadline);
}

// Works on the requests in turn, one call at a time, between the socket handlers, until the deadline: a
// multicall's calls spread over as many polls as they need.
void XmlHttpServer::Core::runRequests(std::chrono::steady_clock::time_point deadline) {
    while (std::chrono::steady_clock::now() < deadline) {
        if (io.stopped())
            io.restart();
        io.poll();
        if (requests.empty()) {
            io.run_one_until(deadline);
            continue;
        }
        serving::PendingRequest& front = requests.front();
        methodRunning = true;
        const bool answered = front.run.step(methods);
        methodRunning = false;
        if (answered) {
            serving::PendingRequest done = std::move(requests.front());
            requests.pop_front();
            done.connection->answer(done.run.takeReply());
        }
    }
}

// Requests that waited out their limit behind a method that does not end (one in a dialog's loop) are answered
// with a fault, so that their clients learn why.
void XmlHttpServer::Core::answerOverdue() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = requests.size() > 1 ? std::next(requests.begin()) : requests.end(); it != requests.end();) {
        if (it->waitLimit > now) {
            ++it;
            continue;
        }
        it->connection->answer(writeFault(kInternalError, "Server busy: another request is still being answered"));
        it = requests.erase(it);
    }
}

XmlHttpServer::XmlHttpServer() : m_core(std::make_unique<Core>()) {}

XmlHttpServer::~XmlHttpServer() = default;

MethodManager& XmlHttpServer::methodManager() {
    return m_core->methods;
}

XmlHttpServer::Listening XmlHttpServer::bindAndListen(uint16_t port, int backlog) {
    const auto listenOn = [&](const tcp::endpoint& endpoint,
                              beast::error_code& error) -> std::unique_ptr<tcp::acceptor> {
        auto acceptor = std::make_unique<tcp::acceptor>(m_core->io);
        acceptor->open(endpoint.protocol(), error);
        if (!error && endpoint.address().is_v6())
            acceptor->set_option(asio::ip::v6_only(true), error);
        if (!error)
            acceptor->set_option(asio::socket_base::reuse_address(true), error);
        if (!error)
            acceptor->bind(endpoint, error);
        if (!error)
            acceptor->listen(backlog, error);
        if (error)
            return nullptr;
        return acceptor;
    };
    // A port the system picks is tried again when only its IPv6 twin is taken.
    const int attempts = port == 0 ? 8 : 1;
    Listening result = Listening::Ipv4Refused;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        beast::error_code error;
        auto v4 = listenOn(tcp::endpoint(asio::ip::address_v4::loopback(), port), error);
        if (!v4)
            return Listening::Ipv4Refused;
        const uint16_t bound = v4->local_endpoint().port();
        auto v6 = listenOn(tcp::endpoint(asio::ip::address_v6::loopback(), bound), error);
        // A machine without IPv6 loopback has nothing there to be reached; anything else at ::1 (another program
        // on the port) would take the robot's calls meant for this one, so then nothing listens.
        const bool noIpv6 =
            error == asio::error::address_family_not_supported || error == boost::system::errc::address_not_available;
        if (!v6 && !noIpv6) {
            result = Listening::Ipv6Refused;
            continue;
        }
        m_core->port = bound;
        m_core->acceptors.push_back(std::move(v4));
        if (v6)
            m_core->acceptors.push_back(std::move(v6));
        for (auto& acceptor : m_core->acceptors)
            m_core->accept(*acceptor);
        return Listening::Both;
    }
    return result;
}

uint16_t XmlHttpServer::port() const {
    return m_core->port;
}

void XmlHttpServer::setRequestWait(std::chrono::milliseconds wait) {
    m_core->requestWait = wait;
}

void XmlHttpServer::work(std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    if (m_core->methodRunning) {
        // Called from inside a method (a modal loop's tick): no request starts until that method has returned.
        m_core->serve(deadline);
        m_core->answerOverdue();
        return;
    }
    m_core->runRequests(deadline);
    m_core->answerOverdue();
}

void XmlHttpServer::finishReplies(std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (m_core->repliesInFlight > 0 && std::chrono::steady_clock::now() < deadline) {
        if (m_core->io.stopped())
            m_core->io.restart();
        m_core->io.run_one_until(deadline);
    }
}

std::string XmlHttpServer::handleRequest(std::string_view body) {
    return m_core->handleRequest(body);
}

} // namespace anyrpc
