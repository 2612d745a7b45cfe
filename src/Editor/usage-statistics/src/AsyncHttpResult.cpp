#include "AsyncHttpResult.h"

#include <algorithm>

namespace ov::uret {

namespace {
constexpr uint64_t kLongestWaitMs = 864000000; // 10 days
}

void AsyncHttpResult::complete(bool success, const std::string& text) {
    {
        const std::lock_guard lock(m_mutex);
        m_complete = true;
        m_success = success;
        m_text = text;
    }
    m_completed.notify_all();
}

bool AsyncHttpResult::wait(uint32_t timeoutMs) {
    std::unique_lock lock(m_mutex);
    const bool completed =
        timeoutMs != 0 &&
        m_completed.wait_for(lock, std::chrono::milliseconds(std::min<uint64_t>(timeoutMs, kLongestWaitMs)),
                             [this] { return m_complete; });
    if (!completed) {
        m_success = false;
        m_text = kTimeoutExpired;
    }
    return m_success;
}

bool AsyncHttpResult::isComplete() const {
    const std::lock_guard lock(m_mutex);
    return m_complete;
}

bool AsyncHttpResult::success() const {
    const std::lock_guard lock(m_mutex);
    return m_success;
}

std::string AsyncHttpResult::text() const {
    const std::lock_guard lock(m_mutex);
    return m_text;
}

} // namespace ov::uret
