#include "RequestWorkers.h"

#include <algorithm>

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
        if (!m_idle.empty()) {
            // A waiting worker takes it: no thread starts or ends here, and the post below waits for nobody.
            Worker* idle = m_idle.back();
            m_idle.pop_back();
            idle->job = std::move(job);
            lock.unlock();
            idle->handedOver.post();
            return true;
        }
        ended = takeEnded();
        worker = m_workers.emplace(m_workers.end());
    }
    ended.clear(); // joined here, outside the lock: they have stopped waiting and are returning
    // The worker's list node stays where it is until its thread is joined, so the reference stays valid.
    Worker& self = *worker;
    try {
        self.thread.start(name, [this, &self, job = std::move(job)]() mutable { serve(self, std::move(job)); });
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_workers.erase(worker);
        --m_running;
        m_changed.notify_all();
        return false;
    }
    return true;
}

void RequestWorkers::serve(Worker& self, std::function<void()> job) {
    do {
        try {
            if (job) {
                job();
            }
        } catch (...) {
            // The job reports its own failures; the worker goes on.
        }
        job = nullptr; // what the job held goes before it counts as finished
        job = nextJob(self);
    } while (job);
}

std::function<void()> RequestWorkers::nextJob(Worker& self) {
    {
        std::lock_guard lock(m_mutex);
        --m_running;
        m_changed.notify_all();
        if (m_interrupted) {
            endWorker(self);
            return nullptr;
        }
        m_idle.push_back(&self);
    }
    const bool handedOver = self.handedOver.waitFor(m_idleEnd);
    std::unique_lock lock(m_mutex);
    if (!handedOver) {
        const auto idle = std::find(m_idle.begin(), m_idle.end(), &self);
        if (idle != m_idle.end()) {
            m_idle.erase(idle); // nothing came in time
            endWorker(self);
            return nullptr;
        }
        // Taken out of the idle list as the wait ran out: a job (or the stop) is handed over, and its post is on
        // its way.
        lock.unlock();
        self.handedOver.wait();
        lock.lock();
    }
    std::function<void()> job = std::move(self.job);
    self.job = nullptr;
    if (!job) {
        endWorker(self); // the workers stop
    }
    return job;
}

void RequestWorkers::endWorker(Worker& self) {
    self.ended = true;
    m_changed.notify_all();
}

void RequestWorkers::interrupt() {
    std::vector<Worker*> idle;
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
        m_changed.notify_all();
        idle.swap(m_idle);
    }
    for (Worker* worker : idle) {
        worker->handedOver.post(); // without a job: the worker ends
    }
}

void RequestWorkers::stopAndJoin() {
    interrupt();
    std::list<Worker> workers;
    {
        std::unique_lock lock(m_mutex);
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
