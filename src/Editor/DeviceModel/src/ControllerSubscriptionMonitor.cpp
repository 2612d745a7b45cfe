// The controller manager's device link: registered masters, subscriptions, the queue of device records, the watcher
// thread and the hardware service's state.

#include "OV/Editor/ControllerManager.h"

#include "OV/Editor/ModelInterfaces.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/DeviceSubscription.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/MessageCodes.h"

#include <algorithm>
#include <utility>

namespace OV {

namespace {

constexpr uint32_t kAllFamilies = 0xFFFF;

int64_t steadyNanoseconds(ControllerSubscriptionMonitor::Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

} // namespace

ControllerSubscriptionMonitor::ControllerSubscriptionMonitor(std::unique_ptr<IHardwareServiceProbe> probe)
    : m_probe(std::move(probe)), m_agentPortName(QHL2::agentPortName()) {}

ControllerSubscriptionMonitor::~ControllerSubscriptionMonitor() {
    // The manager stops the link first; this only makes sure no thread outlives the members it uses: the
    // subscriptions' receive threads queue under the mutex, and the watcher waits on it.
    dropSubscriptions(false);
    {
        // Under the mutex: a watcher between its test and its wait cannot miss the notice.
        std::lock_guard lock(m_managerMutex);
        m_watcherRunning.store(false);
    }
    m_wake.notify_all();
    if (!m_watcher.isCurrentThread())
        m_watcher.join();
}

bool ControllerSubscriptionMonitor::registerModel(IModel* master) {
    std::lock_guard lock(m_managerMutex);
    m_registeredModels.push_back(master);
    return true;
}

void ControllerSubscriptionMonitor::unregisterModel(IModel* master) {
    std::lock_guard lock(m_managerMutex);
    const auto found = std::find(m_registeredModels.begin(), m_registeredModels.end(), master);
    if (found != m_registeredModels.end())
        m_registeredModels.erase(found);
}

std::vector<IModel*> ControllerSubscriptionMonitor::registeredModels() const {
    std::lock_guard lock(m_managerMutex);
    return m_registeredModels;
}

bool ControllerSubscriptionMonitor::isWithinStartupWindow() const {
    return StartupWindow(m_startTime.load()).containsNow();
}

void ControllerSubscriptionMonitor::start() {
    m_serviceRunning.store(isHardwareServiceRunning());
    {
        std::lock_guard lock(m_managerMutex);
        m_startTime.store(Clock::now());
        if ((m_registeredModels.empty() && !buildsFamiliesOnArrival()) || m_watcher.isStarted())
            return;
        m_watcherRunning.store(true);
        m_watcher.start("OvCtlMgrWatcher", [this] { watchLoop(); });
    }
    // Subscribed outside the mutex: the new subscriptions' receive threads queue into it at once.
    subscribe();
}

void ControllerSubscriptionMonitor::subscribe() {
    // The previous subscriptions go without a release ('D-'), outside any lock.
    dropSubscriptions(false);
    // Each subscription's records carry its service's port, which the family's master attaches the device at.
    auto added = [this](std::string port) {
        return [this, port](const QHL2::DeviceRecord& device, const std::string& name) {
            onDeviceAdded(device.productId, name, port);
        };
    };
    auto removed = [this](std::string port) {
        return [this, port](const QHL2::DeviceRecord& device, const std::string& name) {
            onDeviceRemoved(device.productId, name, port);
        };
    };
    const std::string hardwarePort = QHL2::kHardwareServicePortName;
    auto hardware = std::make_unique<QHL2::AllFamiliesSubscription>();
    auto agent = std::make_unique<QHL2::AllFamiliesSubscription>(m_agentPortName);
    // A hardware subscription that failed stays: its device request then does nothing.
    hardware->subscribe(kAllFamilies, QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, added(hardwarePort),
                        removed(hardwarePort));
    const bool agentSubscribed = agent->subscribe(
        kAllFamilies, QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, added(m_agentPortName),
        removed(m_agentPortName), std::make_shared<QHL2::IPCConnection>(m_agentPortName));
    hardware->requestDevices();
    if (agentSubscribed)
        agent->requestDevices();
    else
        agent.reset();
    m_hardwareSubscription = std::move(hardware);
    m_agentSubscription = std::move(agent);
}

void ControllerSubscriptionMonitor::unsubscribe() {
    dropSubscriptions(true);
}

void ControllerSubscriptionMonitor::dropSubscriptions(bool release) {
    for (auto* held : {&m_hardwareSubscription, &m_agentSubscription}) {
        std::unique_ptr<QHL2::AllFamiliesSubscription> subscription = std::move(*held);
        if (subscription != nullptr && release)
            subscription->release();
    }
}

GP::Status ControllerSubscriptionMonitor::stop() {
    if (!m_active.load())
        return {};
    if (m_watcher.isCurrentThread())
        return GP::unexpected(std::errc::resource_deadlock_would_occur,
                              "the controller manager's watcher cannot stop itself");
    {
        std::lock_guard lock(m_managerMutex);
        m_watcherRunning.store(false);
    }
    m_wake.notify_all();
    m_watcher.join();
    // Released outside the mutex: a receive thread waiting for it to queue a record is joined here.
    dropSubscriptions(true);
    std::lock_guard lock(m_managerMutex);
    m_registeredModels.clear();
    m_active.store(false);
    return {};
}

void ControllerSubscriptionMonitor::onDeviceAdded(uint32_t productId, const std::string& deviceName,
                                                  const std::string& servicePortName) {
    queue(PendingDevice{1, deviceName, productId, servicePortName});
}

void ControllerSubscriptionMonitor::onDeviceRemoved(uint32_t productId, const std::string& deviceName,
                                                    const std::string& servicePortName) {
    queue(PendingDevice{0, deviceName, productId, servicePortName});
}

void ControllerSubscriptionMonitor::queue(PendingDevice record) {
    {
        std::lock_guard lock(m_managerMutex);
        m_pendingDevices.push_back(std::move(record));
    }
    m_wake.notify_one();
}

ControllerSubscriptionMonitor::Clock::time_point ControllerSubscriptionMonitor::nextServiceCheck() const {
    const int64_t last = m_lastServiceCheck.load();
    if (last == kNeverChecked)
        return Clock::now();
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(last))) +
           kServicePollInterval;
}

void ControllerSubscriptionMonitor::watchLoop() {
    // Records and the end wake the watcher through m_wake; otherwise it sleeps until the next poll of the service
    // is due, and without a status callback until woken.
    const auto woken = [this] { return !m_watcherRunning.load() || !m_pendingDevices.empty(); };
    while (m_watcherRunning.load()) {
        {
            std::unique_lock lock(m_managerMutex);
            if (statusCallback)
                m_wake.wait_until(lock, nextServiceCheck(), woken);
            else
                m_wake.wait(lock, woken);
            if (!m_watcherRunning.load())
                return;
            buildFamiliesOfUnservedArrivals(lock);
            if (!m_watcherRunning.load())
                return;
            processPendingDevices();
        }
        if (statusCallback)
            checkServiceState(false);
    }
}

bool ControllerSubscriptionMonitor::isServed(uint32_t productId) const {
    return std::any_of(m_registeredModels.begin(), m_registeredModels.end(),
                       [&](IModel* candidate) { return candidate != nullptr && candidate->handlesProduct(productId); });
}

void ControllerSubscriptionMonitor::buildFamiliesOfUnservedArrivals(std::unique_lock<std::mutex>& lock) {
    // A build registers the family's master, which takes the manager mutex: it runs without it, and records queued
    // meanwhile are looked at again, also after a pass that built nothing (an arrival of a family's unit queued
    // while the watcher tried a product of no family would otherwise go to processPendingDevices unserved, and be
    // dropped). Each product is tried once, so the loop ends.
    std::vector<uint32_t> tried;
    for (;;) {
        std::vector<uint32_t> products;
        for (const PendingDevice& record : m_pendingDevices) {
            if (record.arrived != 0 && !isServed(record.productId) &&
                std::find(tried.begin(), tried.end(), record.productId) == tried.end() &&
                std::find(products.begin(), products.end(), record.productId) == products.end())
                products.push_back(record.productId);
        }
        if (products.empty())
            return;
        tried.insert(tried.end(), products.begin(), products.end());
        lock.unlock();
        buildFamiliesFor(products);
        lock.lock();
        if (!m_watcherRunning.load())
            return;
    }
}

void ControllerSubscriptionMonitor::processPendingDevices() {
    // The records are taken first: a master's callback may take long, and records that arrive meanwhile wait for
    // the next pass.
    std::vector<PendingDevice> pending = std::move(m_pendingDevices);
    m_pendingDevices.clear();
    for (const PendingDevice& record : pending) {
        // By product id alone: the masters' own proxies are never attached, so asking them for a unit number would
        // only wait on the service for an answer that means nothing.
        const auto model = std::find_if(m_registeredModels.begin(), m_registeredModels.end(), [&](IModel* candidate) {
            return candidate != nullptr && candidate->handlesProduct(record.productId);
        });
        if (model == m_registeredModels.end())
            continue;
        const std::string name = record.deviceName;
        if (record.arrived != 0) {
            (*model)->setServicePortName(record.servicePortName);
            (*model)->onDeviceAdded(name);
        } else
            (*model)->onDeviceRemoved(name);
    }
}

bool ControllerSubscriptionMonitor::isHardwareServiceRunning() {
    return m_probe != nullptr && m_probe->isHardwareServiceRunning();
}

void ControllerSubscriptionMonitor::checkServiceState(bool force) {
    if (!statusCallback)
        return;
    if (!force) {
        const int64_t last = m_lastServiceCheck.load();
        const int64_t now = steadyNanoseconds(Clock::now());
        if (last != kNeverChecked &&
            now - last < std::chrono::duration_cast<std::chrono::nanoseconds>(kServicePollInterval).count())
            return;
    }
    pollServiceState();
}

void ControllerSubscriptionMonitor::pollServiceState() {
    m_lastServiceCheck.store(steadyNanoseconds(Clock::now()));
    const bool running = isHardwareServiceRunning();
    // One of two concurrent pollers sees the change.
    if (m_serviceRunning.exchange(running) != running)
        statusCallback(running);
}

} // namespace OV
