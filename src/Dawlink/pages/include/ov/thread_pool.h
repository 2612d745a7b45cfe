#pragma once

// A pool of worker threads of its own that runs submitted tasks (ov::function_wrapper). Every user in the agent
// makes it with one thread: then the tasks run one at a time, in the order in which they were submitted, and a task
// submitted after another from the same thread sees the other's effects.
//
// - The workers start with the first submission: a pool that is never given a task (that of a unit that is away)
//   holds no thread.
// - submit() may be called from any thread, the workers' own tasks included; no submission is refused while the
//   pool lives.
// - An exception that leaves a task is caught and logged (level 2, channel "Dlnk.pic"); the worker goes on with the
//   next task.
// - The destructor waits until no task is pending, tasks submitted by running tasks included, then ends and joins
//   the workers. It must not run on a worker (a task cannot wait for itself), and neither may a task wait on the
//   future of a task queued behind it.

#include "ov/function_wrapper.h"

#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

namespace ov {

// The channel of the page framework's log lines.
inline constexpr const char* kPicLogChannel = "Dlnk.pic";

// Logs, at level 2 on the page framework's channel, that a task ended with a failure nobody waits for.
void logTaskFailure(std::string_view text);

class thread_pool {
public:
    // A pool of threadCount workers (at least one), started by the first submit().
    explicit thread_pool(int threadCount);
    ~thread_pool();
    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    // Queues the task; answers true (kept for the callers that look at a submission's success). The first call
    // starts the workers and throws std::system_error, queuing nothing, when no thread can be made.
    bool submit(function_wrapper task);

    // Tasks submitted and not yet finished.
    std::int32_t pending() const { return m_pending.load(); }
    // Tasks submitted since construction: the work handed to the workers, each submission waking one.
    std::uint64_t submittedCount() const { return m_submitted.load(); }
    // The calling thread is one of the workers.
    bool isCurrentThread() const;

private:
    // Under m_lock: starts the workers unless they run.
    void startWorkers();
    void serve();
    void runTask(function_wrapper task);

    std::condition_variable m_idle; // signalled when the last pending task ends
    std::condition_variable m_work; // signalled when a task is queued or the pool stops
    std::mutex m_lock;              // guards the queue, the stop flag and the waits on both conditions
    std::atomic<std::int32_t> m_pending{0};
    std::atomic<std::uint64_t> m_submitted{0};
    std::deque<function_wrapper> m_tasks;
    bool m_stopping = false;
    const int m_threadCount;
    std::atomic<bool> m_started{false};               // the workers run: m_workers no longer changes
    std::vector<OV::Platform::OwnedThread> m_workers; // started by the first submission
};

} // namespace ov
