#pragma once

// A one-shot timer that merges requests: the first trigger after a quiet period runs the callback a minimum delay
// later, never sooner than a minimum interval after the previous deadline; triggers while one is scheduled are
// picked up by that one. The timer runs on an I/O context that another thread runs.

#include <cstdint>
#include <functional>
#include <memory>

namespace boost::asio {
class io_context;
} // namespace boost::asio

namespace OV::dawcontrol::hw {

class RateLimitedTrigger {
public:
    RateLimitedTrigger(boost::asio::io_context& io, std::int64_t minimumDelayMicroseconds,
                       std::int64_t minimumIntervalMicroseconds, std::function<void()> callback);
    // Waits for a callback that runs, then cancels the outstanding wait; a completion already queued finds the
    // trigger gone and does nothing.
    ~RateLimitedTrigger();
    RateLimitedTrigger(const RateLimitedTrigger&) = delete;
    RateLimitedTrigger& operator=(const RateLimitedTrigger&) = delete;

    // Safe from any thread.
    void trigger();
    // A callback is scheduled and has not yet ended: from a trigger that schedules one until that callback returns
    // (or its wait is cancelled). Safe from any thread.
    bool isPending() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace OV::dawcontrol::hw
