#pragma once

// One worker thread that runs posted tasks in order: the server removes clients whose pipes broke and releases
// removed clients' connections there, off the threads that noticed. The thread is owned through
// Platform::OwnedThread.

#include "platform/threads/OwnedThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace OV::QHL2::SERVER {

class TaskThread {
public:
    explicit TaskThread(std::string name);
    // Runs the tasks still queued, then joins.
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Queues the task. After stop, or on the worker itself while it stops, the task runs on the calling thread.
    void post(std::function<void()> task);
    // Runs the task on the worker once no task has been posted or run for `quiet`; a later call replaces a task still
    // waiting. Dropped when the worker stops first.
    void postWhenQuiet(std::function<void()> task, std::chrono::milliseconds quiet);
    // Waits until every task posted before the call has run. On the worker itself it returns at once.
    void drain();
    // Runs what is queued and joins the worker.
    void stop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    std::function<void()> m_quietTask;
    std::chrono::milliseconds m_quiet{0};
    std::chrono::steady_clock::time_point m_quietDeadline;
    uint64_t m_posted = 0;
    uint64_t m_done = 0;
    bool m_stopping = false;
    Platform::OwnedThread m_thread; // last: started once the members above exist
};

} // namespace OV::QHL2::SERVER
