#pragma once

// The outcome of one request, shared between whoever waits for it and the request's completion, which holds it only
// weakly: a result that arrives after the waiter gave up is dropped.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace ov::uret {

inline constexpr const char* kTimeoutExpired = "Timeout expired";

class AsyncHttpResult {
public:
    void complete(bool success, const std::string& text);
    // Waits until completed or timeoutMs have passed (0: not at all; clamped to 10 days); without a completion the
    // result becomes (false, "Timeout expired"). Answers the success flag.
    bool wait(uint32_t timeoutMs);

    bool isComplete() const;
    bool success() const;
    std::string text() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_completed;
    bool m_complete = false;
    bool m_success = false;
    std::string m_text;
};

} // namespace ov::uret
