#include "platform/threads/TaskThread.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace OV::Platform {

TaskThread::TaskThread(std::string name, Start start) : m_name(std::move(name)) {
    if (start == Start::Now) {
        std::lock_guard lock(m_mutex);
        startLocked();
    }
}

void TaskThread::startLocked() {
    if (!m_thread.isStarted()) {
        m_thread.start(m_name, [this] { run(); });
    }
}

TaskThread::~TaskThread() {
    // A task that destroyed its own TaskThread would leave the worker running on freed state: a fault of the
    // program that ends it here, in every build (one comparison per TaskThread).
    if (isCurrentThread()) {
        std::fputs("TaskThread destroyed by one of its own tasks\n", stderr);
        std::abort();
    }
    stop();
}

void TaskThread::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            startLocked();
            m_tasks.push_back(std::move(task));
            ++m_posted;
            m_quietDeadline = std::chrono::steady_clock::now() + m_quiet;
            m_changed.notify_all();
            return;
        }
    }
    task();
}

void TaskThread::postWhenQuiet(std::function<void()> task, std::chrono::milliseconds quiet) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
        return;
    }
    startLocked();
    m_quietTask = std::move(task);
    m_quiet = quiet;
    m_quietDeadline = std::chrono::steady_clock::now() + quiet;
    m_changed.notify_all();
}

void TaskThread::drain() {
    if (isCurrentThread()) {
        return;
    }
    std::unique_lock lock(m_mutex);
    const uint64_t target = m_posted;
    m_changed.wait(lock, [&] { return m_done >= target; });
}

void TaskThread::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true; // from here on no call starts the worker
        m_changed.notify_all();
    }
    if (!isCurrentThread()) {
        m_thread.join();
        m_workerId.store({}); // a later thread may get the joined worker's id
    }
}

void TaskThread::run() {
    m_workerId.store(std::this_thread::get_id());
    std::unique_lock lock(m_mutex);
    const auto due = [this] { return m_stopping || !m_tasks.empty(); };
    for (;;) {
        if (m_quietTask) {
            m_changed.wait_until(lock, m_quietDeadline, due);
        } else {
            m_changed.wait(lock, due);
        }
        std::function<void()> task;
        const bool posted = !m_tasks.empty();
        if (posted) {
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        } else if (m_stopping) {
            return; // nothing left
        } else if (m_quietTask && std::chrono::steady_clock::now() >= m_quietDeadline) {
            task = std::exchange(m_quietTask, nullptr);
        } else {
            continue; // the quiet time is not over yet
        }
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A task that fails leaves the others to run; its owner reports what it needs to.
        }
        task = nullptr; // whatever the task held goes here, off the lock
        lock.lock();
        m_quietDeadline = std::chrono::steady_clock::now() + m_quiet;
        if (posted) {
            ++m_done;
            m_changed.notify_all();
        }
    }
}

} // namespace OV::Platform
