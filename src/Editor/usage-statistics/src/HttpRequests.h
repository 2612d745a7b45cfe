#pragma once

// The tracker's two HTTP operations on cpprestsdk's client (one client per URL, default settings: TLS verified),
// and a handle to a request in flight that can be cancelled and waited for up to a deadline.
//
// Completion, on the HTTP client's threads: a status outside 200-299 fails with "HTTP status code not in 2xx
// range"; otherwise the body (at most kMaxResponseBytes) is passed on as text with success. A client error reaches
// the callback as (false, its message); a cancelled request and errors of any other kind reach no callback.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ov::uret {

using HttpCallback = std::function<void(bool success, const std::string& text)>;
using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr const char* kStatusNotInRange = "HTTP status code not in 2xx range";
// Replies past this size fail ("HTTP response body too large"): a tracking.cfg is a few lines, an upload's answer a
// few bytes.
inline constexpr std::size_t kMaxResponseBytes = 1 << 20;

class HttpRequest {
public:
    // Cancels the request through its token: the callback is not called.
    void cancel();
    // Waits until the request, its callback included, has finished, or until the deadline; true when finished.
    bool waitUntil(SteadyTime deadline);

private:
    friend class HttpRequestStarter;
    void markFinished();

    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    bool m_finished = false;
    std::function<void()> m_cancel;
};

// An absolute http or https URL with a host and without blanks or control characters.
bool isUsableUrl(const std::string& url);

// POST of body as "text/plain; charset=utf-8" to url (empty path), or GET of url. Null, and nothing sent, when the
// URL cannot be used or the client refuses it.
std::shared_ptr<HttpRequest> startPost(const std::string& url, const std::string& body, HttpCallback callback);
std::shared_ptr<HttpRequest> startGet(const std::string& url, HttpCallback callback);

// Makes sure the HTTP layer's thread pool exists. Exit handlers registered and objects made after this call end
// before the pool at exit, so they may still start, cancel and finish requests.
void prepareHttpThreads();

} // namespace ov::uret
