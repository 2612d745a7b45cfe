#pragma once

// One worker thread that runs posted tasks one at a time, in the order they were posted, and a task that waits for
// the worker to be quiet. The worker is an OwnedThread and keeps its contract: the owner that constructs a
// TaskThread starts the worker (at once, or with the first task it is given), and the worker is joined by stop() or
// the destructor, whichever comes first.
//
// - post() may be called from any thread, the worker's own tasks included. Once stop() has begun, a posted task
//   runs at once on the thread that posts it, so that no task is lost.
// - A task that throws is dropped; the tasks after it still run. Its owner reports what it needs to.
// - stop() runs the tasks still queued, then joins the worker. Called on the worker itself (from a task), it only
//   marks the end: the worker finishes the queue and ends, and the destructor joins it. A TaskThread does not start
//   again after stop().
// - drain() waits for every task posted before the call; on the worker it returns at once (a task cannot wait for
//   its own queue), and after stop() there is nothing left to wait for.
// - A task never destroys its own TaskThread: the worker goes on using the TaskThread's queue once the task returns
//   (the destructor ends the process when it runs on the worker). Code that must run on the worker says so with
//   OV_DCHECK_RUNS_ON(worker) (OV/GP/Check.h).

#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace OV::Platform {

class TaskThread {
public:
    enum class Start {
        Now,           // the constructor starts the worker
        WithFirstTask, // the first post() or postWhenQuiet() does: an owner that is never given work holds no thread
    };

    // Starts the worker, named name (see OwnedThread::start), when `start` says. Throws std::system_error when no
    // thread can be made (from the call that starts it).
    explicit TaskThread(std::string name, Start start = Start::Now);
    // stop(). Never on the worker (see above).
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Queues the task. After stop, or on the worker itself while it stops, the task runs on the calling thread.
    void post(std::function<void()> task);
    // Runs the task on the worker once no task has been posted or run for `quiet`; a later call replaces a task
    // still waiting. Dropped when the worker stops first.
    void postWhenQuiet(std::function<void()> task, std::chrono::milliseconds quiet);
    // Waits until every task posted before the call has run. On the worker itself it returns at once.
    void drain();
    // Runs what is queued and joins the worker (see above for a call on the worker).
    void stop();

    // The calling thread is the worker.
    bool isCurrentThread() const { return m_workerId.load() == std::this_thread::get_id(); }

private:
    void run();
    // Starts the worker unless it runs. Called with the mutex held.
    void startLocked();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    std::function<void()> m_quietTask;
    std::chrono::milliseconds m_quiet{0};
    std::chrono::steady_clock::time_point m_quietDeadline;
    uint64_t m_posted = 0;
    uint64_t m_done = 0;
    bool m_stopping = false;
    std::string m_name;
    std::atomic<std::thread::id> m_workerId{}; // set by the worker as it begins
    OwnedThread m_thread; // last: started once the members above exist; guarded by the mutex until stop()
};

} // namespace OV::Platform
