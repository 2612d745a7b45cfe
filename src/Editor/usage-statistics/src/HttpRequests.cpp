#include "HttpRequests.h"

#include <cpprest/http_client.h>
#include <pplx/threadpool.h>

#include <algorithm>
#include <cctype>

namespace ov::uret {

namespace http = web::http;

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// Reads a response body to its end, failing once it grows past the limit (an endless reply ends there).
class BodyReader : public std::enable_shared_from_this<BodyReader> {
public:
    BodyReader(concurrency::streams::istream stream, std::size_t limit) : m_stream(std::move(stream)), m_limit(limit) {}

    pplx::task<std::string> readAll() {
        auto self = shared_from_this();
        return m_stream.streambuf()
            .getn(m_chunk.data(), m_chunk.size())
            .then([self](std::size_t count) -> pplx::task<std::string> {
                if (count == 0) {
                    return pplx::task_from_result(std::move(self->m_text));
                }
                if (self->m_text.size() + count > self->m_limit) {
                    throw http::http_exception("HTTP response body too large");
                }
                self->m_text.append(reinterpret_cast<const char*>(self->m_chunk.data()), count);
                return self->readAll();
            });
    }

private:
    concurrency::streams::istream m_stream;
    std::vector<uint8_t> m_chunk = std::vector<uint8_t>(kReadChunk);
    std::string m_text;
    std::size_t m_limit;
};

bool isCancellation(const http::http_exception& error) {
    return error.error_code() == std::make_error_code(std::errc::operation_canceled);
}

} // namespace

class HttpRequestStarter {
public:
    static std::shared_ptr<HttpRequest> start(const http::method& method, const std::string& url,
                                              const std::string* body, HttpCallback callback) {
        if (!isUsableUrl(url)) {
            return nullptr;
        }
        auto request = std::make_shared<HttpRequest>();
        pplx::cancellation_token_source cancellation;
        request->m_cancel = [cancellation] { cancellation.cancel(); };
        try {
            http::client::http_client client{web::uri(url)};
            http::http_request message(method);
            if (body != nullptr) {
                message.set_body(*body, "text/plain; charset=utf-8");
            }
            client.request(message, cancellation.get_token())
                .then([](http::http_response response) {
                    if (response.status_code() / 100 != 2) {
                        throw http::http_exception(kStatusNotInRange);
                    }
                    return std::make_shared<BodyReader>(response.body(), kMaxResponseBytes)->readAll();
                })
                .then([callback = std::move(callback)](pplx::task<std::string> reply) {
                    std::string text;
                    try {
                        text = reply.get();
                    } catch (const http::http_exception& error) {
                        if (!isCancellation(error)) {
                            callback(false, error.what());
                        }
                        return;
                    } catch (...) {
                        return; // cancelled, or no client error: observed here, reported to nobody
                    }
                    callback(true, text);
                })
                .then([request](pplx::task<void> done) {
                    try {
                        done.get();
                    } catch (...) {
                        // a throwing callback: observed so that the task system does not end the process
                    }
                    request->markFinished();
                });
        } catch (...) {
            return nullptr;
        }
        return request;
    }
};

void HttpRequest::cancel() {
    m_cancel();
}

bool HttpRequest::waitUntil(SteadyTime deadline) {
    std::unique_lock lock(m_mutex);
    return m_finishedChanged.wait_until(lock, deadline, [this] { return m_finished; });
}

void HttpRequest::markFinished() {
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_finishedChanged.notify_all();
}

bool isUsableUrl(const std::string& url) {
    if (url.empty() || std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }) ||
        !web::uri::validate(url)) {
        return false;
    }
    const web::uri uri(url);
    std::string scheme = uri.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return (scheme == "http" || scheme == "https") && !uri.host().empty();
}

std::shared_ptr<HttpRequest> startPost(const std::string& url, const std::string& body, HttpCallback callback) {
    return HttpRequestStarter::start(http::methods::POST, url, &body, std::move(callback));
}

std::shared_ptr<HttpRequest> startGet(const std::string& url, HttpCallback callback) {
    return HttpRequestStarter::start(http::methods::GET, url, nullptr, std::move(callback));
}

void prepareHttpThreads() {
    crossplat::threadpool::shared_instance();
}

} // namespace ov::uret
