#pragma once

// The tracker's two HTTP operations, each on a thread of its own that the client owns and joins, and a handle to a
// request in flight that can be cancelled and waited for up to a deadline. HTTP/1.1 over TCP, or TLS with the
// system's certificate store and the host name checked.
//
// Answers are read with their limits in force while they arrive: headers of at most kMaxHeaderBytes, a body of at
// most kMaxResponseBytes whether it comes with a length, chunked or until the connection closes (a longer one ends
// the exchange there, "HTTP response body too large"). A request takes at most kExchangeTimeout.
//
// Completion, on the request's thread: a status outside 200-299 fails with "HTTP status code not in 2xx range";
// otherwise the body is passed on as text with success. A client error (no connection, transport, limits, a
// refused redirect) reaches the callback as (false, its message); a cancelled request reaches no callback.

#include "platform/threads/OwnedThread.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ov::uret {

using HttpCallback = std::function<void(bool success, const std::string& text)>;
using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr const char* kStatusNotInRange = "HTTP status code not in 2xx range";
// Replies past this size fail ("HTTP response body too large"): a tracking.cfg is a few lines, an upload's answer a
// few bytes.
inline constexpr std::size_t kMaxResponseBytes = 1 << 20;
inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
inline constexpr std::chrono::seconds kExchangeTimeout{30};
inline constexpr int kMaxRedirects = 5;

// Which redirects a request follows. An upload follows none (a 3xx answer is not 2xx); the configuration download
// follows those to the scheme, host and port it was sent to, and refuses others ("HTTP redirect to another host
// refused"), so that nothing is taken from, or later posted to, a host the answer named.
enum class Redirects { None, SameOrigin };

class HttpRequest {
public:
    // Cancels the request: the callback is not called.
    void cancel();
    // Waits until the request, its callback included, has finished, or until the deadline; true when finished.
    bool waitUntil(SteadyTime deadline);
    bool isFinished();

private:
    friend class HttpExchange;
    // Sets what a cancel does while the exchange runs (nothing once cleared); false when already cancelled.
    bool setCanceller(std::function<void()> canceller);
    bool isCancelled();
    void markFinished();

    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    bool m_finished = false;
    bool m_cancelled = false;
    std::function<void()> m_canceller;
};

// An absolute http or https URL with a host and without blanks or control characters.
bool isUsableUrl(const std::string& url);

// The scheme (in lower case), host (in lower case) and port (the scheme's own when none is given) of a URL.
struct UrlOrigin {
    std::string scheme;
    std::string host;
    uint16_t port = 0;
    bool operator==(const UrlOrigin&) const = default;
};
std::optional<UrlOrigin> originOf(const std::string& url);

// Starts requests and owns their threads: destroying it cancels the requests still in flight and joins them.
class HttpClient {
public:
    HttpClient() = default;
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // POST of body as "text/plain; charset=utf-8" to url (empty path), or GET of url. Null, and nothing sent, when
    // the URL cannot be used or no thread could be started.
    std::shared_ptr<HttpRequest> post(const std::string& url, const std::string& body, HttpCallback callback);
    std::shared_ptr<HttpRequest> get(const std::string& url, Redirects redirects, HttpCallback callback);

private:
    std::shared_ptr<HttpRequest> start(bool isPost, const std::string& url, const std::string& body,
                                       Redirects redirects, HttpCallback callback);
    // Joins the threads of finished requests (with m_mutex held).
    void joinFinishedLocked();

    struct Running {
        std::shared_ptr<HttpRequest> request;
        OV::Platform::OwnedThread thread;
    };
    std::mutex m_mutex;
    std::list<Running> m_running;
};

} // namespace ov::uret
