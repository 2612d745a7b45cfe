/*
 * Runs one thread's events over epoll, handing them to the caller one per call. next() checks the
 * quit flag, then asks takeReady() for a source already collected in m_ready, and calls epoll_wait
 * only when that mask is used up. Each descriptor is registered with a one-bit tag, so the results
 * of a poll simply OR into the mask. One-shot timers live in a sorted queue plus a map by id, and
 * a single timerfd follows the front of the queue through armEarliestTimer(). Failing system calls
 * that would leave the loop unusable throw std::system_error.
 */
#include "platform/eventloop/EventLoop.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <system_error>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

constexpr int64_t kNanosPerMilli = 1'000'000;
constexpr int64_t kNanosPerSecond = 1'000'000'000;

// Call it straight after the failed call, because it reads errno and any system call in between
// could change it.
[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// timerfd wants seconds and a nanosecond part below one second: 1'500'000'000 becomes 1 s and
// 500'000'000 ns. A firstNs of 0 gives an all-zero it_value, which disarms the timer, and an
// interval of 0 makes it one-shot.
itimerspec timerSpec(int64_t firstNs, int64_t intervalNs) {
    itimerspec timing{};
    timing.it_value.tv_sec = time_t(firstNs / kNanosPerSecond);
    timing.it_value.tv_nsec = long(firstNs % kNanosPerSecond);
    timing.it_interval.tv_sec = time_t(intervalNs / kNanosPerSecond);
    timing.it_interval.tv_nsec = long(intervalNs % kNanosPerSecond);
    return timing;
}

// The tag must be a single bit, since next() ORs it into m_ready. Registration is level-triggered,
// so a source that still has something to read is reported again by the next poll.
void addToEpoll(int epoll, int fd, unsigned tag) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u32 = tag;
    if (::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        throwErrno("epoll_ctl");
    }
}

// Reads the 8-byte counter of an eventfd or timerfd; false when there was nothing to read.
bool readCounter(int fd) {
    uint64_t value = 0;
    for (;;) {
        const ssize_t got = ::read(fd, &value, sizeof value);
        if (got == ssize_t(sizeof value)) {
            return true;
        }
        // A signal can interrupt the read before anything is taken. Other failures, such as EAGAIN
        // on an empty non-blocking descriptor, mean there is no event.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

int64_t monotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

EventLoop::EventLoop() {
    try {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0) {
            throwErrno("epoll_create1");
        }
        m_postFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
        if (m_postFd < 0) {
            throwErrno("eventfd");
        }
        m_tickFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
        m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
        if (m_tickFd < 0 || m_timerFd < 0) {
            throwErrno("timerfd_create");
        }
        addToEpoll(m_epoll, m_postFd, kPosted);
        addToEpoll(m_epoll, m_tickFd, kTick);
        addToEpoll(m_epoll, m_timerFd, kTimers);
    } catch (...) {
        // The destructor does not run when a constructor throws, so whatever was opened is closed
        // here. Descriptors not reached yet are still -1, which closeFd skips.
        closeFd(m_timerFd);
        closeFd(m_tickFd);
        closeFd(m_postFd);
        closeFd(m_epoll);
        throw;
    }
}

EventLoop::~EventLoop() {
    closeFd(m_timerFd);
    closeFd(m_tickFd);
    closeFd(m_postFd);
    closeFd(m_epoll);
}

std::shared_ptr<EventLoop> EventLoop::forCurrentThread() {
    // The weak pointer does not keep the loop alive: once the last user lets go, the next call on
    // this thread builds a new one.
    thread_local std::weak_ptr<EventLoop> current;
    auto loop = current.lock();
    if (!loop) {
        loop = std::make_shared<EventLoop>();
        current = loop;
    }
    return loop;
}

bool EventLoop::post() {
    const uint64_t one = 1;
    for (;;) {
        if (::write(m_postFd, &one, sizeof one) == ssize_t(sizeof one)) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

void EventLoop::postQuit() {
    m_quit = true;
}

void EventLoop::startTick(int periodMs) {
    if (periodMs < 1) {
        periodMs = 1;
    }
    const int64_t period = int64_t(periodMs) * kNanosPerMilli;
    const itimerspec timing = timerSpec(period, period);
    if (::timerfd_settime(m_tickFd, 0, &timing, nullptr) != 0) {
        throwErrno("timerfd_settime");
    }
    // Recorded only after the timer was set, so a throw leaves tickRunning() and tickPeriod() as
    // they were.
    m_tickPeriodMs = periodMs;
}

void EventLoop::startTickAt(int periodMs, int64_t firstNs) {
    if (periodMs < 1) {
        periodMs = 1;
    }
    // An absolute time of 0 would disarm the timer; anything up to now fires at once.
    const itimerspec timing = timerSpec(firstNs < 1 ? 1 : firstNs, int64_t(periodMs) * kNanosPerMilli);
    if (::timerfd_settime(m_tickFd, TFD_TIMER_ABSTIME, &timing, nullptr) != 0) {
        throwErrno("timerfd_settime");
    }
    m_tickPeriodMs = periodMs;
}

void EventLoop::stopTick() {
    const itimerspec off{};
    ::timerfd_settime(m_tickFd, 0, &off, nullptr);
    m_tickPeriodMs = 0;
    // Drops a tick that a poll has already collected but takeReady() has not handed out yet.
    m_ready &= ~unsigned(kTick);
}

void EventLoop::startTimer(uint64_t id, int64_t delayMicroseconds) {
    // Removing the old entry first keeps the invariant that an armed id has exactly one entry in
    // the queue and one in the map, both with the same deadline.
    stopTimer(id);
    int64_t delayMs = delayMicroseconds / 1000;
    if (delayMs < 1) {
        delayMs = 1;
    }
    // Far-away deadlines stay representable.
    constexpr int64_t kMaxDelayMs = int64_t(1) << 40;
    // 2^40 ms is about 1.1e18 ns, well below the int64_t limit of about 9.2e18, so neither the
    // multiplication nor adding the current time overflows.
    if (delayMs > kMaxDelayMs) {
        delayMs = kMaxDelayMs;
    }
    const int64_t deadline = monotonicNanoseconds() + delayMs * kNanosPerMilli;
    m_timerQueue.emplace(deadline, id);
    m_timerDeadlines[id] = deadline;
    armEarliestTimer();
}

void EventLoop::stopTimer(uint64_t id) {
    const auto found = m_timerDeadlines.find(id);
    if (found == m_timerDeadlines.end()) {
        return;
    }
    // The queue is keyed by deadline and id together, so the map supplies the deadline needed to
    // find the entry.
    m_timerQueue.erase({found->second, id});
    m_timerDeadlines.erase(found);
    armEarliestTimer();
}

std::vector<uint64_t> EventLoop::takeDueTimers() {
    std::vector<uint64_t> due;
    // The time is read once, so timers that come due during the loop wait for the next call. Equal
    // deadlines come out in order of id.
    const int64_t now = monotonicNanoseconds();
    while (!m_timerQueue.empty() && m_timerQueue.begin()->first <= now) {
        const uint64_t id = m_timerQueue.begin()->second;
        m_timerQueue.erase(m_timerQueue.begin());
        m_timerDeadlines.erase(id);
        due.push_back(id);
    }
    armEarliestTimer();
    return due;
}

void EventLoop::armEarliestTimer() {
    const int64_t deadline = m_timerQueue.empty() ? 0 : m_timerQueue.begin()->first;
    // Skips the system call when the front of the queue has not changed, for example after adding
    // a timer later than the earliest one.
    if (deadline == m_armedDeadline) {
        return;
    }
    const itimerspec timing = timerSpec(deadline, 0);
    if (::timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &timing, nullptr) != 0) {
        throwErrno("timerfd_settime");
    }
    m_armedDeadline = deadline;
    // With no timers left, a readiness bit collected earlier is stale.
    if (deadline == 0) {
        m_ready &= ~unsigned(kTimers);
    }
}

// The descriptor stays the caller's: neither replacing it nor destroying the loop closes it.
void EventLoop::watchWindowSystem(int fd) {
    if (m_windowSystemFd >= 0) {
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_windowSystemFd, nullptr);
        m_windowSystemFd = -1;
        m_ready &= ~unsigned(kWindowSystem);
    }
    if (fd >= 0) {
        addToEpoll(m_epoll, fd, kWindowSystem);
        m_windowSystemFd = fd;
    }
}

bool EventLoop::takeReady(LoopEvent& event) {
    while (m_ready != 0) {
        if (m_ready & kWindowSystem) {
            // Nothing is read here, so the descriptor is reported again in each round until the
            // caller has drained it.
            m_ready &= ~unsigned(kWindowSystem);
            event = LoopEvent::WindowSystem;
            return true;
        }
        if (m_ready & kPosted) {
            m_ready &= ~unsigned(kPosted);
            // Semaphore mode: one read takes one post.
            if (readCounter(m_postFd)) {
                event = LoopEvent::Posted;
                return true;
            }
            continue;
        }
        if (m_ready & kTimers) {
            m_ready &= ~unsigned(kTimers);
            // A one-shot timerfd that expired is disarmed; the due list decides what to report, and a timer that
            // was stopped or moved since leaves the descriptor armed to the new earliest one.
            if (readCounter(m_timerFd)) {
                // Recording the disarmed state makes the next armEarliestTimer() set the timer
                // again, even for an unchanged deadline. When timers are due, that call comes from
                // takeDueTimers().
                m_armedDeadline = 0;
            }
            if (!m_timerQueue.empty() && m_timerQueue.begin()->first <= monotonicNanoseconds()) {
                event = LoopEvent::Timers;
                return true;
            }
            armEarliestTimer();
            continue;
        }
        if (m_ready & kTick) {
            m_ready &= ~unsigned(kTick);
            // Expirations that piled up count as one tick.
            if (readCounter(m_tickFd)) {
                event = LoopEvent::Tick;
                return true;
            }
            continue;
        }
    }
    return false;
}

std::optional<LoopEvent> EventLoop::next(int timeoutMs) {
    const int64_t deadline = timeoutMs < 0 ? 0 : monotonicNanoseconds() + int64_t(timeoutMs) * kNanosPerMilli;
    for (;;) {
        // Sources waiting in m_ready are untouched by a quit and come out in later calls.
        if (m_quit) {
            m_quit = false;
            return LoopEvent::Quit;
        }
        LoopEvent event{};
        if (takeReady(event)) {
            return event;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            const int64_t left = deadline - monotonicNanoseconds();
            // Rounds up to whole milliseconds, so 2'300'000 ns left waits 3 ms. Rounding down
            // would turn the last fraction into a busy loop of zero waits. A time-out of 0 still
            // polls once.
            wait = left <= 0 ? 0 : int((left + kNanosPerMilli - 1) / kNanosPerMilli);
        }
        epoll_event events[4];
        // Four slots cover the three own descriptors and the window system's, so one poll can
        // report them all.
        const int count = ::epoll_wait(m_epoll, events, 4, wait);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno("epoll_wait");
        }
        for (int i = 0; i < count; ++i) {
            m_ready |= events[i].data.u32;
        }
        // When something was reported, the loop goes round to takeReady() instead, even past the
        // deadline. If that finds only stale readiness, it polls again with the time that is left.
        if (count == 0 && timeoutMs >= 0 && monotonicNanoseconds() >= deadline) {
            return std::nullopt;
        }
    }
}

} // namespace OV::Platform
