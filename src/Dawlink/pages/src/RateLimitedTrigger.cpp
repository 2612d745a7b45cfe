#include "OV/dawcontrol/RateLimitedTrigger.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace OV::dawcontrol::hw {

// Shared with the timer's completion, which holds it weakly: a completion that outlives the trigger does nothing.
struct RateLimitedTrigger::State {
    State(boost::asio::io_context& io, std::int64_t delay, std::int64_t interval, std::function<void()> action)
        : m_timer(io), m_minimumDelay(delay), m_callback(std::move(action)), m_minimumInterval(interval) {}

    std::mutex m_timerMutex; // the timer object is not safe for concurrent use
    boost::asio::steady_timer m_timer;
    std::int64_t m_minimumDelay;
    std::mutex m_callbackMutex; // held while the callback runs, so destruction waits for it
    std::function<void()> m_callback;
    std::atomic<std::uint32_t> m_pending{0};
    std::atomic<std::uint32_t> m_outstanding{0}; // waits scheduled whose completion has not ended
    std::int64_t m_minimumInterval;
    std::int64_t m_lastDeadline = 0; // steady clock, nanoseconds; under the timer mutex
};

RateLimitedTrigger::RateLimitedTrigger(boost::asio::io_context& io, std::int64_t minimumDelayMicroseconds,
                                       std::int64_t minimumIntervalMicroseconds, std::function<void()> callback)
    : m_state(std::make_shared<State>(io, minimumDelayMicroseconds, minimumIntervalMicroseconds, std::move(callback))) {
}

RateLimitedTrigger::~RateLimitedTrigger() {
    {
        const std::lock_guard lock(m_state->m_callbackMutex);
        m_state->m_callback = nullptr;
    }
    const std::lock_guard lock(m_state->m_timerMutex);
    m_state->m_timer.cancel();
}

void RateLimitedTrigger::trigger() {
    if (m_state->m_pending.fetch_or(1u) & 1u)
        return; // a render is scheduled already and takes this change along
    using Clock = std::chrono::steady_clock;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    const std::lock_guard lock(m_state->m_timerMutex);
    const std::int64_t deadline =
        std::max(now + m_state->m_minimumDelay * 1000, m_state->m_lastDeadline + m_state->m_minimumInterval * 1000);
    m_state->m_lastDeadline = deadline;
    m_state->m_timer.cancel();
    m_state->m_timer.expires_at(Clock::time_point(std::chrono::nanoseconds(deadline)));
    m_state->m_outstanding.fetch_add(1);
    m_state->m_timer.async_wait([weak = std::weak_ptr<State>(m_state)](const boost::system::error_code& error) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        // Every completion ends its wait, the cancelled ones too; a callback's wait ends after the callback.
        struct Ended {
            State& state;
            ~Ended() { state.m_outstanding.fetch_sub(1); }
        } ended{*state};
        if (error)
            return;
        state->m_pending.fetch_and(~1u);
        const std::lock_guard callbackLock(state->m_callbackMutex);
        if (state->m_callback)
            state->m_callback();
    });
}

bool RateLimitedTrigger::isPending() const {
    return m_state->m_outstanding.load() != 0;
}

} // namespace OV::dawcontrol::hw
