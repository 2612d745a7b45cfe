/*
 * One thread per timer sleeps in poll on two descriptors: a timerfd that start() and stop() set,
 * and an eventfd that the destructor writes to end the loop. The m_armed flag decides whether an
 * expiry still counts, and m_callbackLock makes stop() and the callback exclude each other.
 * start() leaves that lock alone, so the callback can re-arm its own timer.
 */
#include "platform/timers/OneShotTimer.h"

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

// Above ordinary threads, below the system's own interrupt threads.
constexpr int kRealTimePriority = 49;

// Zero disarms the timer, as timerfd_settime defines it; 1500000000 becomes 1 s and 500000000 ns.
void arm(int fd, uint64_t dueNs) {
    itimerspec due{};
    due.it_value.tv_sec = time_t(dueNs / 1000000000u);
    due.it_value.tv_nsec = long(dueNs % 1000000000u);
    ::timerfd_settime(fd, 0, &due, nullptr);
}

} // namespace

OneShotTimer::OneShotTimer(std::string threadName, std::function<void()> callback, bool realTime)
    : m_threadName(std::move(threadName)), m_callback(std::move(callback)), m_wantRealTime(realTime) {}

OneShotTimer::~OneShotTimer() {
    if (m_quitFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_quitFd, &one, sizeof one);
    }
    // The join comes before the closes, so the loop never polls a closed descriptor.
    m_thread.join();
    if (m_timerFd >= 0) {
        ::close(m_timerFd);
    }
    if (m_quitFd >= 0) {
        ::close(m_quitFd);
    }
}

GP::Status OneShotTimer::open() {
    std::lock_guard lock(m_openLock);
    if (m_timerFd >= 0) {
        return {};
    }
    const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer < 0) {
        return GP::unexpectedErrno(errno, "making the timer " + m_threadName);
    }
    const int quit = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (quit < 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(timer);
        return GP::unexpectedErrno(error, "making the timer " + m_threadName);
    }
    // Set only once both descriptors exist, so a failed open is tried again by the next start, and
    // before the thread starts, since run() reads them.
    m_timerFd = timer;
    m_quitFd = quit;
    m_thread.start(m_threadName, [this] { run(); });
    return {};
}

GP::Status OneShotTimer::start(uint64_t dueNs) {
    if (GP::Status opened = open(); !opened) {
        return opened;
    }
    // Set before arming, or a very short due time could expire while the flag is still false and
    // be dropped.
    m_armed.store(true);
    // A due time of 0 would disarm the timer, so it becomes 1 ns.
    arm(m_timerFd, dueNs == 0 ? 1 : dueNs);
    return {};
}

void OneShotTimer::stop() {
    std::lock_guard lock(m_callbackLock); // a callback that runs ends first
    m_armed.store(false);
    if (m_timerFd >= 0) {
        arm(m_timerFd, 0);
    }
}

void OneShotTimer::run() {
    if (m_wantRealTime) {
        sched_param parameters{};
        parameters.sched_priority = kRealTimePriority;
        m_realTime.store(::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &parameters) == 0);
    }
    pollfd fds[2] = {{m_timerFd, POLLIN, 0}, {m_quitFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        uint64_t expirations = 0;
        // The read does not block: if the timer was set again after poll returned, it fails and
        // the loop waits anew.
        if (::read(m_timerFd, &expirations, sizeof expirations) != sizeof expirations) {
            continue;
        }
        std::lock_guard lock(m_callbackLock);
        // A stop between the expiry and here disarmed the timer: this expiry no longer counts.
        if (m_armed.exchange(false)) {
            // The flag is already cleared here, so a start() from the callback sets it for the
            // next expiry.
            m_callback();
        }
    }
}

} // namespace OV::Platform
