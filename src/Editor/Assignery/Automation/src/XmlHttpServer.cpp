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
#include <optional>
#include <vector>

namespace anyrpc {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kTraceCategory = "AX.Automation";

void traceLine(const std::string& line)
{
    if (OV::GP::isTraceEnabled(kTraceCategory))
        OV::GP::trace(kTraceCategory, line.data(), line.size());
}

OV::Platform::TcpEndpoint toPlatform(const tcp::endpoint& endpoint)
{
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
bool isOwnUsersConnection(const tcp::socket& socket)
{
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

struct XmlHttpServer::Core {
    MethodManager methods;
    size_t openConnections = 0;
    size_t repliesInFlight = 0;
    uint16_t port = 0;
    // Destroyed first (members go in reverse order): its pending handlers hold the connections, which count
    // themselves out of this core as they go.
    asio::io_context io{1};
    std::vector<std::unique_ptr<tcp::acceptor>> acceptors;

    ~Core()
    {
        acceptors.clear();
        io.stop();
    }

    void accept(tcp::acceptor& acceptor);
    std::string handleRequest(std::string_view body);
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, XmlHttpServer::Core& core) : m_stream(std::move(socket)), m_core(core)
    {
        ++m_core.openConnections;
    }
    ~Connection() { --m_core.openConnections; }

    void readRequest()
    {
        m_parser.emplace();
        m_parser->body_limit(XmlHttpServer::kMaxBodyBytes);
        m_stream.expires_after(XmlHttpServer::kIdleTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code error, size_t) { self->onRead(error); });
    }

private:
    void onRead(beast::error_code error)
    {
        if (error == http::error::body_limit) {
            reply(http::status::payload_too_large, "text/plain", "Request body too large\n", false);
            return;
        }
        if (error == http::error::end_of_stream || error == beast::error::timeout || error == asio::error::operation_aborted) {
            close();
            return;
        }
        if (error) {
            reply(http::status::bad_request, "text/plain", "Bad request\n", false);
            return;
        }
        const auto& request = m_parser->get();
        if (request.method() != http::verb::post) {
            reply(http::status::method_not_allowed, "text/plain", "Only POST is served\n", request.keep_alive());
            return;
        }
        reply(http::status::ok, "text/xml", m_core.handleRequest(request.body()), request.keep_alive());
    }

    void reply(http::status status, const char* contentType, std::string body, bool keepAlive)
    {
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
        http::async_write(m_stream, m_response, [self = shared_from_this(), keepAlive](beast::error_code error, size_t) {
            --self->m_core.repliesInFlight;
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
    void lingerThenClose()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.expires_after(std::chrono::seconds(1));
        discardInput();
    }

    void discardInput()
    {
        m_buffer.clear();
        m_stream.async_read_some(m_buffer.prepare(64 * 1024), [self = shared_from_this()](beast::error_code error, size_t) {
            if (error)
                self->close();
            else
                self->discardInput();
        });
    }

    void close()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.close();
    }

    beast::tcp_stream m_stream;
    XmlHttpServer::Core& m_core;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    http::response<http::string_body> m_response;
};

} // namespace

void XmlHttpServer::Core::accept(tcp::acceptor& acceptor)
{
    acceptor.async_accept([this, &acceptor](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted)
            return;
        if (!error) {
            if (openConnections >= kMaxConnections) {
                traceLine("automation server: connection refused, " + std::to_string(kMaxConnections) + " are open");
            } else if (!isOwnUsersConnection(socket)) {
                traceLine("automation server: connection of another user closed unread");
            } else {
                std::make_shared<Connection>(std::move(socket), *this)->readRequest();
            }
        }
        accept(acceptor);
    });
}

std::string XmlHttpServer::Core::handleRequest(std::string_view body)
{
    try {
        MethodCall call = parseMethodCall(body);
        Value result;
        methods.execute(call.methodName, call.params, result);
        return writeResponse(result);
    } catch (const AnyRpcException& error) {
        return writeFault(error.code(), error.message());
    } catch (const std::exception& error) {
        // A method's own failure must not end the program that polls the server.
        return writeFault(kInternalError, std::string("Internal error: ") + error.what());
    }
}

XmlHttpServer::XmlHttpServer() : m_core(std::make_unique<Core>()) {}

XmlHttpServer::~XmlHttpServer() = default;

MethodManager& XmlHttpServer::methodManager() { return m_core->methods; }

bool XmlHttpServer::bindAndListen(uint16_t port, int backlog)
{
    const auto listenOn = [&](const tcp::endpoint& endpoint) -> std::unique_ptr<tcp::acceptor> {
        auto acceptor = std::make_unique<tcp::acceptor>(m_core->io);
        beast::error_code error;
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
    auto v4 = listenOn(tcp::endpoint(asio::ip::address_v4::loopback(), port));
    if (!v4)
        return false;
    m_core->port = v4->local_endpoint().port();
    m_core->acceptors.push_back(std::move(v4));
    if (auto v6 = listenOn(tcp::endpoint(asio::ip::address_v6::loopback(), m_core->port)))
        m_core->acceptors.push_back(std::move(v6));
    for (auto& acceptor : m_core->acceptors)
        m_core->accept(*acceptor);
    return true;
}

uint16_t XmlHttpServer::port() const { return m_core->port; }

void XmlHttpServer::work(std::chrono::milliseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    if (m_core->io.stopped())
        m_core->io.restart();
    m_core->io.run_until(deadline);
}

void XmlHttpServer::finishReplies(std::chrono::milliseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (m_core->repliesInFlight > 0 && std::chrono::steady_clock::now() < deadline) {
        if (m_core->io.stopped())
            m_core->io.restart();
        m_core->io.run_one_until(deadline);
    }
}

std::string XmlHttpServer::handleRequest(std::string_view body) { return m_core->handleRequest(body); }

} // namespace anyrpc
