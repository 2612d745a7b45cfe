#pragma once

// A time limit on the plug-in work of one scan request. A plug-in runs on the scanner's only thread and may never
// return (an entry point that loops); the deadline's own thread runs the expiry action once the limit passed, while
// that work still holds the scanner's thread.

#include "platform/threads/OwnedThread.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace OV::BRAKKA::HOSTING {

class RequestDeadline {
public:
    // expired runs on the deadline's thread; it may end the process.
    RequestDeadline(std::chrono::nanoseconds limit, std::function<void()> expired);
    // Stops the deadline's thread and joins it.
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline&) = delete;
    RequestDeadline& operator=(const RequestDeadline&) = delete;

    // Starts the limit for one request's work.
    void arm();
    // Ends the limit; false when it passed first (the expiry action ran, or runs, and the request has failed).
    // Waits while the expiry action runs, so that the work's result never races it.
    bool disarm();

private:
    void run();

    const std::chrono::nanoseconds m_limit;
    const std::function<void()> m_expired;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_passed = false;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_deadline;
    Platform::OwnedThread m_thread;
};

} // namespace OV::BRAKKA::HOSTING
