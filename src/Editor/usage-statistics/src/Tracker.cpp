#include "Tracker.h"

#include "CommonProperties.h"
#include "Configuration.h"
#include "ProductSettings.h"

#include "OV/GP/Registry.h"

#include <cstdlib>
#include <thread>

namespace ov::uret {

namespace {

using Clock = std::chrono::steady_clock;

// The singleton's slot. It is made after the settings store's process-wide state, so its exit-time destruction (a
// program that ends without shutdown) still finds the store working.
struct TrackerSlot {
    TrackerSlot() { OV::GP::DETAIL::registryMutex(); }
    ~TrackerSlot() { tracker.reset(); }

    std::mutex mutex;
    std::unique_ptr<Tracker> tracker;
};

TrackerSlot& trackerSlot() {
    static TrackerSlot slot;
    return slot;
}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

Tracker& Tracker::instance() {
    TrackerSlot& slot = trackerSlot();
    const std::lock_guard lock(slot.mutex);
    if (!slot.tracker) {
        slot.tracker = std::make_unique<Tracker>();
    }
    return *slot.tracker;
}

std::unique_ptr<Tracker> Tracker::release() {
    TrackerSlot& slot = trackerSlot();
    const std::lock_guard lock(slot.mutex);
    return std::move(slot.tracker);
}

Tracker::Tracker() : m_worker(std::make_shared<Worker>(*this, m_queue)) {
    readLocation();
}

Tracker::~Tracker() {
    m_worker->close(Clock::now() + m_worker->timings().exitWindow);
    std::shared_ptr<HttpRequest> last;
    {
        const std::lock_guard lock(m_mutex);
        last = std::move(m_lastRequest);
    }
    if (last) {
        last->cancel();
    }
}

void Tracker::readLocation() {
    std::string location = configurationLocation();
    const std::lock_guard lock(m_mutex);
    m_location = std::move(location);
}

bool Tracker::hasService() const {
    const std::lock_guard lock(m_mutex);
    return !m_location.empty();
}

void Tracker::configure(const OV::GP::VersionNumber& version, int flavour, bool addCommonProperties) {
    m_startTimeNs.store(nowNs());
    readLocation();
    if (addCommonProperties) {
        ov::uret::addCommonProperties(m_queue, version, flavour);
        m_queue.setPropertyProvider("Time since app start (seconds)", [this](Context) {
            return Value(static_cast<int64_t>((nowNs() - m_startTimeNs.load()) / 1000000000));
        });
    }
    if (m_sendStartEvent.load()) {
        track(makeApplicationStartEvent(), 0);
    }
    if (flavour == Beta || flavour == Test) {
        Configuration::selectSecondToken();
    }
    if (isTransferAllowed()) {
        fetchConfigurationThenStartWorker();
    }
}

bool Tracker::track(const Event& event, Context context, Completion callback) {
    if (!isTransferAllowed() || !hasService()) {
        return false;
    }
    m_queue.push(event, context, true, std::move(callback));
    m_worker->wake();
    return true;
}

std::shared_ptr<HttpRequest> Tracker::fetchConfiguration(std::function<void(bool)> callback) {
    std::string location;
    {
        const std::lock_guard lock(m_mutex);
        location = m_location;
    }
    if (location.empty()) {
        return nullptr;
    }
    return get(location + "/tracking.cfg", [callback = std::move(callback)](bool success, const std::string& text) {
        onConfigurationDownloaded(success, text, callback);
    });
}

void Tracker::fetchConfigurationThenStartWorker() {
    std::weak_ptr<Worker> worker = m_worker;
    fetchConfiguration([worker](bool) {
        if (auto running = worker.lock()) {
            running->start();
        }
    });
}

std::shared_ptr<HttpRequest> Tracker::post(const std::string& url, const std::string& body, HttpCallback callback) {
    auto request = m_http.post(url, body, std::move(callback));
    if (request) {
        const std::lock_guard lock(m_mutex);
        m_lastRequest = request;
    }
    return request;
}

std::shared_ptr<HttpRequest> Tracker::get(const std::string& url, HttpCallback callback) {
    auto request = m_http.get(url, Redirects::SameOrigin, std::move(callback));
    if (request) {
        const std::lock_guard lock(m_mutex);
        m_lastRequest = request;
    }
    return request;
}

void Tracker::waitForRequests(SteadyTime deadline) {
    std::this_thread::sleep_until(deadline);
    std::shared_ptr<HttpRequest> last;
    {
        const std::lock_guard lock(m_mutex);
        last = m_lastRequest;
    }
    if (last && !last->waitUntil(deadline)) {
        last->cancel();
    }
}

void Tracker::runStopSequence(SteadyTime deadline) {
    m_worker->requestStop(deadline);
    waitForRequests(deadline);
    m_worker->stop(deadline);
}

} // namespace ov::uret
