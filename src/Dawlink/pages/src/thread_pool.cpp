#include "ov/thread_pool.h"

#include "OV/GP/Check.h"
#include "OV/QHL2/HWLog.h"

#include <exception>
#include <string>

namespace ov {

void logTaskFailure(std::string_view text) {
    if (OV::QHL2::isLogEnabled(OV::QHL2::kLogWarning, kPicLogChannel))
        OV::QHL2::logPrint(OV::QHL2::kLogWarning, "%s: a task failed: %.*s\n", kPicLogChannel,
                           static_cast<int>(text.size()), text.data());
}

thread_pool::thread_pool(int threadCount) : m_threadCount(threadCount) {
    OV_CHECK(threadCount >= 1);
}

void thread_pool::startWorkers() {
    if (m_started.load(std::memory_order_relaxed))
        return;
    // A start that failed part way (no thread could be made) goes on from where it stopped at the next submission.
    m_workers.reserve(static_cast<std::size_t>(m_threadCount));
    while (m_workers.size() < static_cast<std::size_t>(m_threadCount))
        m_workers.emplace_back("ThreadPool", [this] { serve(); });
    // Set before the lock is let go: a worker takes the lock before its first task, so every task sees it set.
    m_started.store(true, std::memory_order_release);
}

thread_pool::~thread_pool() {
    OV_CHECK(!isCurrentThread());
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_idle.wait(hold, [this] { return m_pending.load() == 0; });
        m_stopping = true;
    }
    m_work.notify_all();
    for (OV::Platform::OwnedThread& worker : m_workers)
        worker.join();
}

bool thread_pool::submit(function_wrapper task) {
    {
        // Counted under the lock that the workers take to pop, and only once queued: a queue that cannot grow
        // throws with nothing counted, so the destructor never waits for a task that does not exist.
        std::lock_guard<std::mutex> hold(m_lock);
        startWorkers();
        m_tasks.push_back(std::move(task));
        m_pending.fetch_add(1);
        m_submitted.fetch_add(1);
    }
    m_work.notify_one();
    return true;
}

bool thread_pool::isCurrentThread() const {
    // Before the first submission there are no workers; after it the list no longer changes.
    if (!m_started.load(std::memory_order_acquire))
        return false;
    for (const OV::Platform::OwnedThread& worker : m_workers)
        if (worker.isCurrentThread())
            return true;
    return false;
}

void thread_pool::serve() {
    for (;;) {
        function_wrapper task;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_work.wait(hold, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        runTask(std::move(task));
    }
}

void thread_pool::runTask(function_wrapper task) {
    {
        // The task is destroyed at the end of this block, before pending goes down: once pending reaches 0 the
        // destructor may return and the owner may free what the task's captures refer to.
        function_wrapper running = std::move(task);
        try {
            running();
        } catch (const std::exception& failure) {
            logTaskFailure(failure.what());
        } catch (...) {
            logTaskFailure("an exception of unknown type");
        }
    }
    // The waiters are woken while the lock is held, so the destructor cannot see pending at 0, return and free the
    // condition before the notification is done.
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_pending.fetch_sub(1) == 1)
        m_idle.notify_all();
}

} // namespace ov
