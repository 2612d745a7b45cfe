#pragma once

// The threads on which a listening port handles its requests side by side: each request runs on a thread of its
// own, so that a request that takes long (a device that is slow to answer, a forward to a slow service) delays no
// other peer. At most `limit` requests run at a time; threads whose request is done are joined before the next one
// starts and when the workers stop. run and stopAndJoin are called from one thread (the port's receive thread);
// interrupt from any.

#include "platform/threads/OwnedThread.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <mutex>

namespace OV::QHL2 {

class RequestWorkers {
public:
    explicit RequestWorkers(size_t limit) : m_limit(limit) {}
    // Joins every worker.
    ~RequestWorkers();
    RequestWorkers(const RequestWorkers&) = delete;
    RequestWorkers& operator=(const RequestWorkers&) = delete;

    // Runs the job on a new thread named name, first waiting while `limit` jobs run. False (the job not run) once
    // interrupted or when no thread could be started.
    bool run(const std::string& name, std::function<void()> job);
    // Ends the waits of run and refuses later jobs; running jobs go on.
    void interrupt();
    // Interrupts, then joins every worker.
    void stopAndJoin();
    // Jobs that have not finished yet.
    size_t runningCount() const;

private:
    struct Worker {
        Platform::OwnedThread thread;
        bool done = false; // guarded by m_mutex
    };

    // Takes the finished workers out of the list, to be joined outside the lock.
    std::list<Worker> takeFinished();

    const size_t m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Worker> m_workers;
    size_t m_running = 0;
    bool m_interrupted = false;
};

} // namespace OV::QHL2
