/*
 * Runs a time limit on a separate thread that sleeps on a condition variable. Arming, disarming
 * and stopping change flags under the mutex, and the thread rechecks those flags after each
 * wake-up.
 */
#include "RequestDeadline.h"

namespace OV::BRAKKA::HOSTING {

RequestDeadline::RequestDeadline(std::chrono::nanoseconds limit, std::function<void()> expired)
    : m_limit(limit), m_expired(std::move(expired)) {}

RequestDeadline::~RequestDeadline() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void RequestDeadline::arm() {
    {
        std::lock_guard lock(m_mutex);
        m_armed = true;
        m_passed = false;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    m_changed.notify_all();
    // The thread starts with the first arm and is reused by later ones.
    if (!m_thread.isStarted())
        m_thread.start("scandeadline", [this] { run(); });
}

bool RequestDeadline::disarm() {
    std::lock_guard lock(m_mutex); // held by the expiry action while it runs
    m_armed = false;
    return !m_passed;
}

void RequestDeadline::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_armed) {
            m_changed.wait(lock);
            continue;
        }
        // The flags and the clock are checked again because the limit may have been disarmed or
        // armed anew while the thread was taking the mutex back.
        if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed && !m_stopping &&
            std::chrono::steady_clock::now() >= m_deadline) {
            m_armed = false;
            m_passed = true;
            // Runs with the mutex held, so the action must not call arm or disarm on this object:
            // it would deadlock.
            if (m_expired)
                m_expired();
        }
    }
}

} // namespace OV::BRAKKA::HOSTING
