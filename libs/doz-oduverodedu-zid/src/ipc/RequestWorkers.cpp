#include "RequestWorkers.h"

namespace OV::QHL2 {

RequestWorkers::~RequestWorkers() {
    stopAndJoin();
}

std::list<RequestWorkers::Worker> RequestWorkers::takeFinished() {
    std::list<Worker> finished;
    for (auto worker = m_workers.begin(); worker != m_workers.end();) {
        const auto next = std::next(worker);
        if (worker->done) {
            finished.splice(finished.end(), m_workers, worker);
        }
        worker = next;
    }
    return finished;
}

bool RequestWorkers::run(const std::string& name, std::function<void()> job) {
    std::list<Worker> finished;
    std::list<Worker>::iterator worker;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_interrupted || m_running < m_limit; });
        if (m_interrupted) {
            return false;
        }
        finished = takeFinished();
        ++m_running;
        worker = m_workers.emplace(m_workers.end());
    }
    finished.clear(); // joined here, outside the lock: their bodies have returned or are returning
    // The worker's list node stays where it is until its thread is joined, so the iterator stays valid.
    try {
        worker->thread.start(name, [this, worker, job = std::move(job)] {
            try {
                job();
            } catch (...) {
                // The job reports its own failures; the worker only ends.
            }
            std::lock_guard lock(m_mutex);
            worker->done = true;
            --m_running;
            m_changed.notify_all();
        });
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_workers.erase(worker);
        --m_running;
        m_changed.notify_all();
        return false;
    }
    return true;
}

void RequestWorkers::interrupt() {
    std::lock_guard lock(m_mutex);
    m_interrupted = true;
    m_changed.notify_all();
}

void RequestWorkers::stopAndJoin() {
    std::list<Worker> workers;
    {
        std::unique_lock lock(m_mutex);
        m_interrupted = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_running == 0; });
        workers.swap(m_workers);
    }
    workers.clear();
}

size_t RequestWorkers::runningCount() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

} // namespace OV::QHL2
