#include "RequestWorkers.h"

namespace OV::QHL2 {

RequestWorkers::~RequestWorkers() {
    stopAndJoin();
}

std::list<RequestWorkers::Worker> RequestWorkers::takeEnded() {
    std::list<Worker> ended;
    for (auto worker = m_workers.begin(); worker != m_workers.end();) {
        const auto next = std::next(worker);
        if (worker->ended) {
            ended.splice(ended.end(), m_workers, worker);
        }
        worker = next;
    }
    return ended;
}

bool RequestWorkers::run(const std::string& name, std::function<void()> job) {
    std::list<Worker> ended;
    std::list<Worker>::iterator worker;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_interrupted || m_running < m_limit; });
        if (m_interrupted) {
            return false;
        }
        ++m_running;
        if (m_waiting > m_jobs.size()) {
            // A waiting worker takes it: no thread starts or ends here.
            m_jobs.push_back(std::move(job));
            m_work.notify_one();
            return true;
        }
        ended = takeEnded();
        worker = m_workers.emplace(m_workers.end());
    }
    ended.clear(); // joined here, outside the lock: they have stopped waiting and are returning
    // The worker's list node stays where it is until its thread is joined, so the iterator stays valid.
    try {
        worker->thread.start(name, [this, worker, job = std::move(job)]() mutable { serve(worker, std::move(job)); });
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_workers.erase(worker);
        --m_running;
        m_changed.notify_all();
        return false;
    }
    return true;
}

void RequestWorkers::serve(std::list<Worker>::iterator self, std::function<void()> job) {
    for (;;) {
        try {
            job();
        } catch (...) {
            // The job reports its own failures; the worker goes on.
        }
        job = nullptr; // what the job held goes before it counts as finished
        std::unique_lock lock(m_mutex);
        --m_running;
        m_changed.notify_all();
        ++m_waiting;
        m_work.wait_for(lock, m_idleEnd, [this] { return m_interrupted || !m_jobs.empty(); });
        --m_waiting;
        if (m_jobs.empty()) {
            // Nothing came in time, or the workers stop: jobs already handed out are taken first.
            self->ended = true;
            m_changed.notify_all();
            return;
        }
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
}

void RequestWorkers::interrupt() {
    std::lock_guard lock(m_mutex);
    m_interrupted = true;
    m_changed.notify_all();
    m_work.notify_all();
}

void RequestWorkers::stopAndJoin() {
    std::list<Worker> workers;
    {
        std::unique_lock lock(m_mutex);
        m_interrupted = true;
        m_changed.notify_all();
        m_work.notify_all();
        m_changed.wait(lock, [this] { return m_running == 0; });
        workers.swap(m_workers);
    }
    workers.clear();
}

size_t RequestWorkers::runningCount() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

size_t RequestWorkers::threadCount() const {
    std::lock_guard lock(m_mutex);
    size_t alive = 0;
    for (const Worker& worker : m_workers) {
        alive += worker.ended ? 0 : 1;
    }
    return alive;
}

} // namespace OV::QHL2
