#pragma once

// The event loop of one UI thread: one epoll set over
//  - an eventfd in semaphore mode for posted work: every post() makes one Posted event, however many came at once;
//  - a timerfd for the periodic tick;
//  - a timerfd re-armed to the earliest one-shot timer;
//  - the window system's descriptor, when it has one.
// All clocks are CLOCK_MONOTONIC. Only post() may be called from other threads; everything else belongs to the
// thread that runs the loop.
//
// Ready sources are handed out one at a time in a fixed order (window system, posted work, one-shot timers, tick),
// and the set is polled again only when all of them were handed out, so a flood of posted work cannot keep the
// timers or the tick from their turn.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace OV::Platform {

// CLOCK_MONOTONIC in nanoseconds.
int64_t monotonicNanoseconds();

enum class LoopEvent {
    Quit,         // postQuit() was called
    Posted,       // one post()
    WindowSystem, // the window system's descriptor is readable
    Timers,       // at least one one-shot timer is due: collect them with takeDueTimers()
    Tick,         // the periodic tick
};

class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The loop of the calling thread, made on first use. Its users share it, so it lives as long as the last one.
    static std::shared_ptr<EventLoop> forCurrentThread();

    // Any thread: one Posted event per call. False when the counter could not be raised (it never fills in
    // practice: the limit is 2^64 - 2 pending posts).
    bool post();

    // The next wait answers Quit once, before anything else.
    void postQuit();

    // Periodic tick every periodMs (at least 1) from now. Restarting a running tick is allowed.
    void startTick(int periodMs);
    // Periodic tick every periodMs (at least 1), the first at the CLOCK_MONOTONIC time firstNs (at once when that
    // has passed): a tick that was stopped resumes on the grid it had.
    void startTickAt(int periodMs, int64_t firstNs);
    void stopTick();
    bool tickRunning() const { return m_tickPeriodMs > 0; }
    int tickPeriod() const { return m_tickPeriodMs; }

    // One-shot timer: due delayMicroseconds / 1000 milliseconds from now (truncated), at least 1 ms: a delay
    // below 1000 microseconds (or negative) arms 1 ms. Starting a running id again re-arms it.
    void startTimer(uint64_t id, int64_t delayMicroseconds);
    // Nothing when the id is not armed.
    void stopTimer(uint64_t id);
    bool timerArmed(uint64_t id) const { return m_timerDeadlines.count(id) != 0; }
    // The ids whose time has come, earliest first; they are no longer armed.
    std::vector<uint64_t> takeDueTimers();

    // The window system's descriptor (one at a time); -1 removes it.
    void watchWindowSystem(int fd);

    // Waits for the next event; a negative time-out waits without limit. Nothing when the time-out passed.
    std::optional<LoopEvent> next(int timeoutMs = -1);

private:
    enum Source : unsigned { kWindowSystem = 1, kPosted = 2, kTimers = 4, kTick = 8 };

    bool takeReady(LoopEvent& event);
    void armEarliestTimer();

    int m_epoll = -1;
    int m_postFd = -1;
    int m_tickFd = -1;
    int m_timerFd = -1;
    int m_windowSystemFd = -1;
    unsigned m_ready = 0;
    bool m_quit = false;
    int m_tickPeriodMs = 0;
    std::set<std::pair<int64_t, uint64_t>> m_timerQueue; // (deadline ns, id)
    std::map<uint64_t, int64_t> m_timerDeadlines;        // id -> deadline ns
    int64_t m_armedDeadline = 0;                         // what the timerfd is armed to; 0 when disarmed
};

} // namespace OV::Platform
