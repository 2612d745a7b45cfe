#include "HttpRequests.h"

#include "OV/GP/Trace.h"

#include <cpprest/base_uri.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

namespace ov::uret {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;

// The exchange's access to its request's cancellation and end.
class HttpExchange {
public:
    static bool setCanceller(HttpRequest& request, std::function<void()> canceller) {
        return request.setCanceller(std::move(canceller));
    }
    static bool isCancelled(HttpRequest& request) { return request.isCancelled(); }
    static void markFinished(HttpRequest& request) { request.markFinished(); }
};

namespace {

constexpr const char* kTraceCategory = "+URET";
constexpr std::size_t kReadBufferBytes = 64 * 1024;

void traceLine(const std::string& line) {
    OV::GP::trace(kTraceCategory, line.data(), line.size());
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// What one exchange (one request and its answer) ended with.
struct Answer {
    std::string error; // a client error's text; empty when an answer was read
    unsigned status = 0;
    std::string location;
    std::string body;
};

std::string errorText(const beast::error_code& error) {
    if (error == http::error::body_limit) {
        return "HTTP response body too large";
    }
    if (error == http::error::header_limit || error == http::error::buffer_overflow) {
        return "HTTP response header too large";
    }
    if (error == beast::error::timeout) {
        return "HTTP request timed out";
    }
    return error.message();
}

// Where a request goes, taken apart once.
struct Target {
    UrlOrigin origin;
    std::string hostForSocket; // without the brackets of an IPv6 literal
    std::string hostHeader;
    std::string pathAndQuery;
};

std::optional<Target> targetOf(const std::string& url) {
    const std::optional<UrlOrigin> origin = originOf(url);
    if (!origin) {
        return std::nullopt;
    }
    const web::uri uri(url);
    Target target;
    target.origin = *origin;
    target.hostForSocket = origin->host;
    if (target.hostForSocket.size() > 2 && target.hostForSocket.front() == '[') {
        target.hostForSocket = target.hostForSocket.substr(1, target.hostForSocket.size() - 2);
    }
    target.hostHeader = uri.host();
    if (uri.port() > 0) {
        target.hostHeader += ":" + std::to_string(uri.port());
    }
    target.pathAndQuery = uri.path().empty() ? "/" : uri.path();
    if (!uri.query().empty()) {
        target.pathAndQuery += "?" + uri.query();
    }
    return target;
}

// One request and its answer over one connection, asynchronously on the io_context of the request's thread. The
// stream is a TCP stream or TLS over one.
class Session {
public:
    virtual ~Session() = default;
    virtual void start() = 0;
    // On the io_context's thread: ends whatever is in progress.
    virtual void abort() = 0;
    Answer& answer() { return m_answer; }

protected:
    Answer m_answer;
};

template <class Stream>
class StreamSession final : public Session, public std::enable_shared_from_this<StreamSession<Stream>> {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    // tls: the TLS context of a TLS stream; a plain stream takes none.
    StreamSession(asio::io_context& io, ssl::context* tls, Target target, bool isPost, const std::string& body,
                  SteadyTime deadline)
        : m_resolver(io), m_stream(makeStream(io, tls)), m_target(std::move(target)), m_deadline(deadline) {
        m_request.method(isPost ? http::verb::post : http::verb::get);
        m_request.target(m_target.pathAndQuery);
        m_request.version(11);
        m_request.set(http::field::host, m_target.hostHeader);
        m_request.set(http::field::connection, "close");
        if (isPost) {
            m_request.set(http::field::content_type, "text/plain; charset=utf-8");
            m_request.body() = body;
        }
        m_request.prepare_payload();
        m_parser.header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
        m_parser.body_limit(kMaxResponseBytes);
    }

    void start() override {
        auto self = this->shared_from_this();
        m_resolver.async_resolve(m_target.hostForSocket, std::to_string(m_target.origin.port),
                                 [self](const beast::error_code& error, const tcp::resolver::results_type& found) {
                                     self->onResolved(error, found);
                                 });
    }

    void abort() override {
        m_resolver.cancel();
        beast::get_lowest_layer(m_stream).close();
    }

private:
    static Stream makeStream(asio::io_context& io, ssl::context* tls) {
        if constexpr (kTls) {
            return Stream(io, *tls);
        } else {
            (void)tls;
            return Stream(io);
        }
    }

    bool failed(const beast::error_code& error) {
        if (!error) {
            return false;
        }
        m_answer.error = errorText(error);
        return true;
    }

    void onResolved(const beast::error_code& error, const tcp::resolver::results_type& found) {
        if (failed(error)) {
            return;
        }
        beast::get_lowest_layer(m_stream).expires_at(m_deadline);
        auto self = this->shared_from_this();
        beast::get_lowest_layer(m_stream).async_connect(
            found, [self](const beast::error_code& connected, const tcp::endpoint&) { self->onConnected(connected); });
    }

    void onConnected(const beast::error_code& error) {
        if (failed(error)) {
            return;
        }
        if constexpr (kTls) {
            // The name goes out for the server to pick its certificate, and the certificate must be for it.
            if (!SSL_set_tlsext_host_name(m_stream.native_handle(), m_target.hostForSocket.c_str())) {
                m_answer.error = "TLS: the server name could not be set";
                return;
            }
            m_stream.set_verify_mode(ssl::verify_peer);
            m_stream.set_verify_callback(ssl::host_name_verification(m_target.hostForSocket));
            auto self = this->shared_from_this();
            m_stream.async_handshake(ssl::stream_base::client,
                                     [self](const beast::error_code& shaken) { self->onHandshaken(shaken); });
        } else {
            send();
        }
    }

    void onHandshaken(const beast::error_code& error) {
        if (!failed(error)) {
            send();
        }
    }

    void send() {
        auto self = this->shared_from_this();
        http::async_write(m_stream, m_request, [self](const beast::error_code& error, std::size_t) {
            if (!self->failed(error)) {
                self->receive();
            }
        });
    }

    // The header first: a declared length past the limit ends the exchange before a byte of the body is read (the
    // parser's own check of a declared length is not to be relied on). The body then arrives under the parser's
    // limit, which also counts chunks and a body that runs to the end of the connection.
    void receive() {
        auto self = this->shared_from_this();
        http::async_read_header(m_stream, m_buffer, m_parser, [self](const beast::error_code& error, std::size_t) {
            if (self->failed(error)) {
                return;
            }
            if (const auto declared = self->m_parser.content_length(); declared && *declared > kMaxResponseBytes) {
                self->m_answer.error = errorText(http::error::body_limit);
                return;
            }
            http::async_read(self->m_stream, self->m_buffer, self->m_parser,
                             [self](const beast::error_code& read, std::size_t) { self->onReceived(read); });
        });
    }

    void onReceived(const beast::error_code& error) {
        if (failed(error)) {
            return;
        }
        auto& response = m_parser.get();
        if (response.body().size() > kMaxResponseBytes) {
            m_answer.error = errorText(http::error::body_limit);
            return;
        }
        m_answer.status = response.result_int();
        if (const auto location = response.find(http::field::location); location != response.end()) {
            m_answer.location = std::string(location->value());
        }
        m_answer.body = std::move(response.body());
        beast::error_code ignored;
        beast::get_lowest_layer(m_stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
    }

    tcp::resolver m_resolver;
    Stream m_stream;
    Target m_target;
    SteadyTime m_deadline;
    http::request<http::string_body> m_request;
    beast::flat_buffer m_buffer{kReadBufferBytes};
    http::response_parser<http::string_body> m_parser;
};

// The URL a redirect names, resolved against the one that was asked; empty when it makes no URL.
std::string redirectTarget(const std::string& from, const std::string& location) {
    try {
        const std::string resolved = web::uri(from).resolve_uri(location);
        return isUsableUrl(resolved) ? resolved : std::string();
    } catch (...) {
        return {};
    }
}

// A request from its start to its callback, on the request's own thread.
class ExchangeRun {
public:
    static void run(const std::shared_ptr<HttpRequest>& request, bool isPost, const std::string& url,
                    const std::string& body, Redirects redirects, const HttpCallback& callback) {
        std::optional<std::pair<bool, std::string>> outcome = exchange(request, isPost, url, body, redirects);
        if (outcome && !HttpExchange::isCancelled(*request)) {
            try {
                callback(outcome->first, outcome->second);
            } catch (...) {
                // a throwing callback ends here, not the program
            }
        }
        HttpExchange::markFinished(*request);
    }

private:
    // The outcome for the callback; none when the request was cancelled.
    static std::optional<std::pair<bool, std::string>> exchange(const std::shared_ptr<HttpRequest>& request,
                                                                bool isPost, const std::string& url,
                                                                const std::string& body, Redirects redirects) {
        asio::io_context io{1};
        // Made for the first https target only: a TLS context that has read the system's certificate store costs
        // more than a whole plain exchange with a local host, and far more under instrumentation.
        std::optional<ssl::context> tls;
        const SteadyTime deadline = std::chrono::steady_clock::now() + kExchangeTimeout;
        const std::optional<UrlOrigin> asked = originOf(url);
        std::string current = url;
        for (int redirect = 0;; ++redirect) {
            const std::optional<Target> target = targetOf(current);
            if (!target) {
                return std::pair{false, std::string("HTTP request URL not usable")};
            }
            std::shared_ptr<Session> session;
            if (target->origin.scheme == "https") {
                if (!tls) {
                    tls.emplace(ssl::context::tls_client);
                    tls->set_default_verify_paths();
                }
                session = std::make_shared<StreamSession<beast::ssl_stream<beast::tcp_stream>>>(io, &*tls, *target,
                                                                                                isPost, body, deadline);
            } else {
                session =
                    std::make_shared<StreamSession<beast::tcp_stream>>(io, nullptr, *target, isPost, body, deadline);
            }
            if (!HttpExchange::setCanceller(*request,
                                            [&io, session] { asio::post(io, [session] { session->abort(); }); })) {
                return std::nullopt;
            }
            session->start();
            io.run();
            io.restart();
            if (!HttpExchange::setCanceller(*request, {})) {
                return std::nullopt;
            }
            Answer& answer = session->answer();
            if (!answer.error.empty()) {
                return std::pair{false, answer.error};
            }
            if (answer.status / 100 == 3 && redirects == Redirects::SameOrigin && !answer.location.empty()) {
                const std::string next = redirectTarget(current, answer.location);
                if (next.empty() || originOf(next) != asked) {
                    traceLine("configuration download: redirect from " + current +
                              " to another host refused: " + answer.location);
                    return std::pair{false, std::string("HTTP redirect to another host refused")};
                }
                if (redirect >= kMaxRedirects) {
                    return std::pair{false, std::string("HTTP too many redirects")};
                }
                current = next;
                continue;
            }
            if (answer.status / 100 != 2) {
                return std::pair{false, std::string(kStatusNotInRange)};
            }
            return std::pair{true, std::move(answer.body)};
        }
    }
};

} // namespace

void HttpRequest::cancel() {
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_canceller) {
        m_canceller();
    }
}

bool HttpRequest::waitUntil(SteadyTime deadline) {
    std::unique_lock lock(m_mutex);
    return m_finishedChanged.wait_until(lock, deadline, [this] { return m_finished; });
}

bool HttpRequest::isFinished() {
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

bool HttpRequest::setCanceller(std::function<void()> canceller) {
    const std::lock_guard lock(m_mutex);
    m_canceller = std::move(canceller);
    return !m_cancelled;
}

bool HttpRequest::isCancelled() {
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void HttpRequest::markFinished() {
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_canceller = nullptr;
    }
    m_finishedChanged.notify_all();
}

bool isUsableUrl(const std::string& url) {
    return originOf(url).has_value();
}

std::optional<UrlOrigin> originOf(const std::string& url) {
    if (url.empty() || std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }) ||
        !web::uri::validate(url)) {
        return std::nullopt;
    }
    const web::uri uri(url);
    UrlOrigin origin{lowerCase(uri.scheme()), lowerCase(uri.host()), 0};
    if ((origin.scheme != "http" && origin.scheme != "https") || origin.host.empty() || uri.port() > 65535) {
        return std::nullopt;
    }
    origin.port = uri.port() > 0 ? static_cast<uint16_t>(uri.port()) : (origin.scheme == "https" ? 443 : 80);
    return origin;
}

HttpClient::~HttpClient() {
    std::list<Running> running;
    {
        const std::lock_guard lock(m_mutex);
        running.swap(m_running);
    }
    for (Running& entry : running) {
        entry.request->cancel();
    }
    for (Running& entry : running) {
        entry.thread.join();
    }
}

std::shared_ptr<HttpRequest> HttpClient::post(const std::string& url, const std::string& body, HttpCallback callback) {
    return start(true, url, body, Redirects::None, std::move(callback));
}

std::shared_ptr<HttpRequest> HttpClient::get(const std::string& url, Redirects redirects, HttpCallback callback) {
    return start(false, url, {}, redirects, std::move(callback));
}

std::shared_ptr<HttpRequest> HttpClient::start(bool isPost, const std::string& url, const std::string& body,
                                               Redirects redirects, HttpCallback callback) {
    if (!isUsableUrl(url)) {
        return nullptr;
    }
    auto request = std::make_shared<HttpRequest>();
    const std::lock_guard lock(m_mutex);
    joinFinishedLocked();
    Running& entry = m_running.emplace_back();
    entry.request = request;
    try {
        entry.thread.start("URET_Http", [request, isPost, url, body, redirects, callback = std::move(callback)] {
            ExchangeRun::run(request, isPost, url, body, redirects, callback);
        });
    } catch (const std::system_error&) {
        m_running.pop_back();
        return nullptr;
    }
    return request;
}

void HttpClient::joinFinishedLocked() {
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (it->request->isFinished()) {
            it->thread.join();
            it = m_running.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace ov::uret
