#pragma once

// The upload worker: one thread ("URET_Worker", lowest priority) per tracker that takes queued events in batches of
// at most 50, posts them to the service URL of the current configuration and reports each outcome to the event's
// callback. A failed post queues the kept events again and delays the next attempt (300 s, ended early by any
// wake-up). A stop drains the queue until its deadline; a post or download still running at the deadline is
// cancelled, so every stop ends in bounded time.
//
// The worker mutex is held while the worker decides and sends, and released while it waits, also while it waits for
// a post's answer: tracking never blocks on an upload in flight. The thread waits on the worker's condition only,
// each wait ended by a wake-up or a deadline. What runs on the thread alone (sending, the configuration copy, a
// download's cancel) checks so in debug builds.

#include "Configuration.h"
#include "HttpRequests.h"

#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ov::uret {

class EventQueue;
class Tracker;
struct EventRecord;

inline constexpr std::size_t kEventsPerUpload = 50;

struct WorkerTimings {
    std::chrono::milliseconds postWait{10000};    // longest wait for one post's answer
    std::chrono::milliseconds retryDelay{300000}; // after a failed post or configuration download
    std::chrono::milliseconds exitWindow{5000};   // flush window when the tracker goes without shutdown
};

// "ip=1&data=" and the standard base64 of the batch as one compact JSON array, after setting each event's "token".
std::string buildUploadBody(std::vector<EventRecord>& batch, const std::string& token);

class Worker : public std::enable_shared_from_this<Worker> {
public:
    Worker(Tracker& tracker, EventQueue& queue);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void setTimings(const WorkerTimings& timings);
    WorkerTimings timings() const;

    // Starts the thread unless a stop is requested, the worker was closed or a thread already runs.
    void start();
    // Asks the thread to drain the queue and end; posts and downloads are cut at deadline.
    void requestStop(SteadyTime deadline);
    // Ends the thread: it sends what it can until deadline (past, it ends at once) and is joined. Clears the stop
    // request, also when no thread ran, so a later start works.
    void stop(SteadyTime deadline);
    // stop, and no thread is started again.
    void close(SteadyTime deadline);
    // Wakes the thread (an event was queued, a request completed).
    void wake();

    bool isRunning() const;

private:
    void run();
    // Under the mutex: whether the main loop gives way to the flush loop.
    bool mainLoopEnds() const;
    void sendBatch(std::unique_lock<std::mutex>& lock);
    std::pair<bool, std::string> post(std::unique_lock<std::mutex>& lock, const std::string& body);
    void downloadCompleted(uint64_t generation, bool success);
    void cancelDownload();
    void reloadConfiguration();
    void delayNextAttempt();

    Tracker& m_tracker;
    EventQueue& m_queue;

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::mutex m_stopMutex; // one stop at a time
    OV::Platform::OwnedThread m_thread;
    WorkerTimings m_timings;
    bool m_running = false;
    bool m_closed = false;
    SteadyTime m_deadline = SteadyTime::max(); // end of the flush window or of a requested stop
    std::chrono::milliseconds m_delay{0};
    // Wake-ups so far, and their count when the delay was set: the delay ends at any later wake-up, also one that
    // came while the thread was not waiting (a track before a restart).
    uint64_t m_wakeups = 0;
    uint64_t m_delaySetAt = 0;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_busy{false}; // a download or post started by the worker is in flight
    Configuration m_configuration;
    bool m_configuredOk = false;
    bool m_downloading = false;
    uint64_t m_downloadGeneration = 0; // a cancelled download's late completion is ignored
    std::shared_ptr<HttpRequest> m_download;
};

} // namespace ov::uret
