#pragma once

// The threads on which a listening port handles its requests side by side: each request runs on a thread of its
// own, so that a request that takes long (a device that is slow to answer, a forward to a slow service) delays no
// other peer. At most `limit` requests run at a time. A thread whose request is done waits for the next one for a
// while before it ends, so that under a steady stream of requests the port hands each to a waiting thread instead
// of starting and joining one per request: on a loaded machine a thread start or join can take a second, and the
// port's receive thread, which hands the requests out, would keep every later peer waiting that long. The hand-over
// to a waiting thread never waits for that thread: the job goes into the thread's own slot and its semaphore is
// posted (a condition variable's notify may wait until woken waiters have run, which under load took the receive
// thread up to 0.4 s). The most recently idle thread takes the next job, so that threads beyond the need end.
// run and stopAndJoin are called from one thread (the port's receive thread); interrupt from any.

#include "platform/threads/OwnedThread.h"
#include "platform/threads/Semaphore.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace OV::QHL2 {

class RequestWorkers {
public:
    // How long a thread without a request waits for the next one before it ends.
    static constexpr std::chrono::milliseconds kIdleEnd{2000};

    explicit RequestWorkers(size_t limit, std::chrono::milliseconds idleEnd = kIdleEnd)
        : m_limit(limit), m_idleEnd(idleEnd) {}
    // Joins every worker.
    ~RequestWorkers();
    RequestWorkers(const RequestWorkers&) = delete;
    RequestWorkers& operator=(const RequestWorkers&) = delete;

    // Hands the job to a waiting thread, or runs it on a new thread named name, first waiting while `limit` jobs
    // run. False (the job not run) once interrupted or when no thread could be started.
    bool run(const std::string& name, std::function<void()> job);
    // Ends the waits of run and refuses later jobs; running jobs go on, waiting threads end.
    void interrupt();
    // Interrupts, then joins every worker once the jobs handed out have run.
    void stopAndJoin();
    // Jobs that have not finished yet.
    size_t runningCount() const;
    // Threads alive, running a job or waiting for one.
    size_t threadCount() const;

private:
    struct Worker {
        Platform::Semaphore handedOver; // posted once a job was put in `job`, or to end the thread (no job)
        std::function<void()> job;      // guarded by m_mutex
        bool ended = false;             // guarded by m_mutex
        Platform::OwnedThread thread;   // last: joined before the rest goes
    };

    // A worker's life: the first job, then each job handed to it, until it waited m_idleEnd for none.
    void serve(Worker& self, std::function<void()> job);
    // Waits for the next job handed to the worker; an empty one when none came in time or the workers stop.
    std::function<void()> nextJob(Worker& self);
    // Under the lock: the worker no longer runs and may be joined.
    void endWorker(Worker& self);
    // Takes the ended workers out of the list, to be joined outside the lock.
    std::list<Worker> takeEnded();

    const size_t m_limit;
    const std::chrono::milliseconds m_idleEnd;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed; // a job finished, a worker ended, or interrupted
    std::list<Worker> m_workers;       // nodes stay where they are until joined
    std::vector<Worker*> m_idle;       // waiting for a job, the most recently idle last
    size_t m_running = 0;              // jobs handed out and not finished
    bool m_interrupted = false;
};

} // namespace OV::QHL2
