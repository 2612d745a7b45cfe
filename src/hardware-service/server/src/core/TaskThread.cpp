#include "core/TaskThread.h"

namespace OV::QHL2::SERVER {

TaskThread::TaskThread(std::string name) {
    m_thread.start(std::move(name), [this] { run(); });
}

TaskThread::~TaskThread() {
    stop();
}

void TaskThread::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_tasks.push_back(std::move(task));
            ++m_posted;
            m_changed.notify_all();
            return;
        }
    }
    task();
}

void TaskThread::drain() {
    if (m_thread.isCurrentThread()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    const uint64_t target = m_posted;
    m_changed.wait(lock, [&] { return m_done >= target; });
}

void TaskThread::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    if (!m_thread.isCurrentThread()) {
        m_thread.join();
    }
}

void TaskThread::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_tasks.empty()) {
            return; // stopping, and nothing left
        }
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A task that fails leaves the others to run; its owner reports what it needs to.
        }
        task = nullptr; // whatever the task held goes here, off the lock
        lock.lock();
        ++m_done;
        m_changed.notify_all();
    }
}

} // namespace OV::QHL2::SERVER
