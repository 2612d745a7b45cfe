#pragma once

// The process-wide tracker: the event queue, the upload worker, the most recent HTTP request, the start time and
// the flags of the events it sends itself.

#include "EventQueue.h"
#include "HttpRequests.h"
#include "Worker.h"

#include "OV/GP/VersionNumber.h"
#include "OV/URET/UsageStatistics.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ov::uret {

class Tracker {
public:
    // The singleton, created on first use.
    static Tracker& instance();
    // Takes the singleton out of the process-wide pointer; null when there is none.
    static std::unique_ptr<Tracker> release();

    Tracker();
    // The worker, when still running, gets its exit window to send what is queued.
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // Start time, common properties, "Application start", the second token for Beta and Test, and (while allowed)
    // the configuration download that starts the worker.
    void configure(const OV::GP::VersionNumber& version, int flavour, bool addCommonProperties);
    // Queues the event with the common properties and wakes the worker; false, and the event dropped without its
    // callback, while transfer is not allowed or no configuration server is set.
    bool track(const Event& event, Context context, Completion callback = {});

    // Downloads tracking.cfg from the configuration server; the completion stores it when newer and then calls
    // callback(success). Null, and no callback, without a usable configuration server.
    std::shared_ptr<HttpRequest> fetchConfiguration(std::function<void(bool)> callback);
    // fetchConfiguration, then Worker::start whatever the outcome.
    void fetchConfigurationThenStartWorker();
    std::shared_ptr<HttpRequest> post(const std::string& url, const std::string& body, HttpCallback callback);
    // The configuration download's GET: it follows redirects to the configured scheme, host and port only.
    std::shared_ptr<HttpRequest> get(const std::string& url, HttpCallback callback);
    // Sleeps until deadline, then cancels the most recent request when it has not finished.
    void waitForRequests(SteadyTime deadline);
    // requestStop, waitForRequests and stop, all with one deadline.
    void runStopSequence(SteadyTime deadline);

    EventQueue& queue() { return m_queue; }
    Worker& worker() { return *m_worker; }
    void setEndEventEnabled(bool enabled) { m_sendEndEvent.store(enabled); }
    bool endEventEnabled() const { return m_sendEndEvent.load(); }
    bool optOutEventEnabled() const { return m_sendOptOutEvent.load(); }
    // Whether a configuration server is set ("uret-configuration-location", read when created and configured).
    bool hasService() const;

private:
    void readLocation();

    // First, so that it goes last: the worker's requests, and a download's completion, end before it joins them.
    HttpClient m_http;
    EventQueue m_queue;
    std::shared_ptr<Worker> m_worker;
    mutable std::mutex m_mutex; // the location and the most recent request
    std::string m_location;
    std::shared_ptr<HttpRequest> m_lastRequest;
    std::atomic<int64_t> m_startTimeNs{0};
    std::atomic<bool> m_sendStartEvent{true};
    std::atomic<bool> m_sendEndEvent{true};
    std::atomic<bool> m_sendOptOutEvent{true};
};

} // namespace ov::uret
