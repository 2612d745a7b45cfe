#include "Worker.h"

#include "AsyncHttpResult.h"
#include "EventQueue.h"
#include "Json.h"
#include "Tracker.h"

#include "OV/GP/Check.h"
#include "OV/GP/Digest.h"
#include "OV/GP/ThreadControl.h"

#include <algorithm>

namespace ov::uret {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24 * 10);

} // namespace

std::string buildUploadBody(std::vector<EventRecord>& batch, const std::string& token) {
    web::json::value list = web::json::value::array(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        setEventProperty(batch[i].json, "token", Value(token));
        list[i] = batch[i].json;
    }
    const std::string text = list.serialize();
    return "ip=1&data=" + OV::GP::base64Encode(text.data(), text.size());
}

Worker::Worker(Tracker& tracker, EventQueue& queue) : m_tracker(tracker), m_queue(queue) {}

Worker::~Worker() {
    close(Clock::now() + timings().exitWindow);
}

void Worker::setTimings(const WorkerTimings& timings) {
    const std::lock_guard lock(m_mutex);
    m_timings = timings;
}

WorkerTimings Worker::timings() const {
    const std::lock_guard lock(m_mutex);
    return m_timings;
}

bool Worker::isRunning() const {
    const std::lock_guard lock(m_mutex);
    return m_running;
}

void Worker::start() {
    if (m_stopRequested.load()) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    if (m_closed || m_running) {
        return;
    }
    m_running = true;
    // A thread of an earlier start has been joined by its stop, so this start never waits here.
    m_thread.start("URET_Worker", [this] { run(); });
}

void Worker::requestStop(SteadyTime deadline) {
    {
        const std::lock_guard lock(m_mutex);
        m_deadline = std::min(m_deadline, deadline);
        m_stopRequested.store(true);
        ++m_wakeups;
    }
    m_condition.notify_all();
}

void Worker::stop(SteadyTime deadline) {
    const std::lock_guard stopLock(m_stopMutex);
    {
        const std::lock_guard lock(m_mutex);
        if (!m_running) {
            m_stopRequested.store(false);
            m_deadline = SteadyTime::max();
            return;
        }
        m_running = false;
        m_deadline = std::min(m_deadline, deadline);
        m_stopRequested.store(true); // set before the mutex is released, so no start slips in before the join
    }
    m_condition.notify_all();
    m_thread.join();
    const std::lock_guard lock(m_mutex);
    m_stopRequested.store(false);
    m_deadline = SteadyTime::max();
}

void Worker::close(SteadyTime deadline) {
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    stop(deadline);
}

void Worker::wake() {
    // Taking the mutex orders this wake-up after the thread's last look at the queue or the request.
    {
        const std::lock_guard lock(m_mutex);
        ++m_wakeups;
    }
    m_condition.notify_all();
}

bool Worker::mainLoopEnds() const {
    if (!m_running) {
        return true;
    }
    // A stop drains the queue until its deadline, and ends early once the queue is empty or a post failed.
    return m_stopRequested.load() &&
           (Clock::now() >= m_deadline || m_delay.count() != 0 || (m_queue.empty() && !m_downloading));
}

void Worker::run() {
    OV::GP::setThreadName("URET_Worker");
    OV::GP::setThreadPriorityLowest(OV::GP::currentThreadHandle());

    std::unique_lock lock(m_mutex);
    while (!mainLoopEnds()) {
        reloadConfiguration();
        if (m_delay.count() != 0) {
            if (m_delay.count() > 0) {
                m_condition.wait_for(lock, std::min(m_delay, kLongestWait),
                                     [this] { return m_wakeups != m_delaySetAt; });
            }
            m_delay = std::chrono::milliseconds(0);
        } else if (m_queue.empty() || m_busy.load()) {
            if (m_stopRequested.load()) {
                m_condition.wait_until(lock, m_deadline);
            } else {
                m_condition.wait(lock);
            }
        } else {
            sendBatch(lock);
        }
    }
    // The flush window: send while events remain, until the deadline or the first failure.
    while (true) {
        if (Clock::now() >= m_deadline || m_delay.count() != 0) {
            cancelDownload();
            return;
        }
        if (m_stopRequested.load() && m_queue.empty() && !m_downloading) {
            return;
        }
        reloadConfiguration();
        if (!m_queue.empty() && !m_busy.load()) {
            sendBatch(lock);
        } else {
            m_condition.wait_until(lock, m_deadline);
        }
    }
}

void Worker::sendBatch(std::unique_lock<std::mutex>& lock) {
    OV_DCHECK_RUNS_ON(m_thread);
    if (!m_configuredOk && !m_downloading) {
        m_busy.store(true);
        m_downloading = true;
        const uint64_t generation = ++m_downloadGeneration;
        std::weak_ptr<Worker> weakSelf = weak_from_this();
        m_download = m_tracker.fetchConfiguration([weakSelf, generation](bool success) {
            if (auto self = weakSelf.lock()) {
                self->downloadCompleted(generation, success);
            }
        });
        if (!m_download) {
            // No configuration server, or it cannot be addressed: as a failed download.
            m_downloading = false;
            m_busy.store(false);
            delayNextAttempt();
        }
    }
    if (!m_busy.load()) {
        std::vector<EventRecord> batch = m_queue.takeFront(kEventsPerUpload);
        const std::string body = buildUploadBody(batch, m_configuration.token);
        const auto [ok, responseText] = post(lock, body);
        for (EventRecord& record : batch) {
            if (!ok && record.keep) {
                web::json::value again = record.json;
                removeProperty(again, "token");
                m_queue.requeue(std::move(again));
            }
            if (record.callback) {
                record.callback(ok, responseText);
            }
        }
    }
    m_condition.notify_all();
}

std::pair<bool, std::string> Worker::post(std::unique_lock<std::mutex>& lock, const std::string& body) {
    OV_DCHECK_RUNS_ON(m_thread);
    auto result = std::make_shared<AsyncHttpResult>();
    std::weak_ptr<AsyncHttpResult> weakResult = result;
    std::weak_ptr<Worker> weakSelf = weak_from_this();
    m_busy.store(true);
    const std::shared_ptr<HttpRequest> request =
        m_tracker.post(m_configuration.serviceUrl, body, [weakResult, weakSelf](bool success, const std::string& text) {
            if (auto waiting = weakResult.lock()) {
                waiting->complete(success, text);
            }
            if (auto self = weakSelf.lock()) {
                self->wake();
            }
        });
    const SteadyTime postEnd = Clock::now() + m_timings.postWait;
    while (!result->isComplete()) {
        const SteadyTime end = std::min(postEnd, m_deadline);
        if (Clock::now() >= end) {
            break;
        }
        m_condition.wait_until(lock, end);
    }
    if (!result->isComplete() && request && Clock::now() >= m_deadline) {
        request->cancel(); // a stop's deadline; a post that merely outlived its wait finishes on its own
    }
    m_busy.store(false);
    std::pair<bool, std::string> outcome{false, kTimeoutExpired};
    if (result->isComplete()) {
        outcome = {result->success(), result->text()};
    }
    if (!outcome.first) {
        delayNextAttempt();
    }
    return outcome;
}

void Worker::downloadCompleted(uint64_t generation, bool success) {
    {
        const std::lock_guard lock(m_mutex);
        if (generation != m_downloadGeneration || !m_downloading) {
            return;
        }
        m_configuredOk = success;
        m_downloading = false;
        m_busy.store(false);
        if (!success) {
            delayNextAttempt();
        }
    }
    m_condition.notify_all();
}

void Worker::cancelDownload() {
    OV_DCHECK_RUNS_ON(m_thread);
    if (!m_downloading) {
        return;
    }
    if (m_download) {
        m_download->cancel();
    }
    ++m_downloadGeneration;
    m_downloading = false;
    m_busy.store(false);
}

void Worker::delayNextAttempt() {
    m_delay = m_timings.retryDelay;
    m_delaySetAt = m_wakeups;
}

void Worker::reloadConfiguration() {
    OV_DCHECK_RUNS_ON(m_thread);
    m_configuration = Configuration::current();
}

} // namespace ov::uret
