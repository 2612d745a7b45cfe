// The controller manager against the hardware service on the simulated bus: a simulated unit is bound to its
// family's model through the manager's own subscription and watcher, leaves again, and the service's end and
// return reach the status callback.

#include "OV/TestSupport/DevicehostTestSupport.h"
#include "UnitTestSupport.h"

#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/QHL2/Connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>

using namespace OV;
using namespace OV::EditorTesting;
using Clock = std::chrono::steady_clock;

namespace {

// Holds the watcher in its next poll of the service while closed, outside the manager's mutex, so that the records
// the service sends meanwhile are all queued before the watcher's next pass.
class PollGate {
public:
    void close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_closed = false;
        }
        m_changed.notify_all();
    }
    bool awaitHeld(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_held; });
    }
    // The poller's side.
    void pass() {
        std::unique_lock lock(m_mutex);
        if (!m_closed)
            return;
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_closed; });
        m_held = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    bool m_held = false;
};

// The main port's probe, counting how often it was asked and passing the gate first.
class CountingProbe : public IHardwareServiceProbe {
public:
    CountingProbe(std::atomic<int>& polls, PollGate& gate) : m_polls(polls), m_gate(gate) {}
    bool isHardwareServiceRunning() override {
        ++m_polls;
        m_gate.pass();
        return m_port->isHardwareServiceRunning();
    }

private:
    std::atomic<int>& m_polls;
    PollGate& m_gate;
    std::unique_ptr<IHardwareServiceProbe> m_port = makeMainPortProbe(QHL2::kHardwareServicePortName);
};

// The manager with the length of its queue of device records in view.
class InspectableManager : public ControllerManager {
public:
    using ControllerManager::ControllerManager;
    size_t pendingCount() const {
        std::lock_guard lock(m_managerMutex);
        return m_pendingDevices.size();
    }
};

class ManagerDevicehost : public ::testing::Test {
protected:
    void SetUp() override {
        OV_ASSERT_SET_UP(session.start());
        manager = std::make_unique<InspectableManager>(std::make_unique<CountingProbe>(polls, gate));
        manager->createFamilyControllers();
        manager->attachModels(&listener);
        manager->statusCallback = [this](bool running) {
            std::lock_guard lock(m_mutex);
            m_reports.emplace_back(running, Clock::now());
        };
        manager->start();
        ASSERT_TRUE(manager->isWatcherRunning());
        ASSERT_TRUE(manager->hasHardwareSubscription());
    }
    void TearDown() override {
        gate.open();
        manager.reset();
    }

    Model& mk2() { return *manager->findControllerByDisplayName("Brakka Controller MK2", 0)->getModel(); }
    // The device the family's master has bound to its unit, read under the master's lock; none before the family is
    // built (its unit's arrival builds it).
    std::string boundToMk2() {
        auto* master = BrakkaMK2Controller::sharedMaster.get();
        if (master == nullptr)
            return {};
        std::lock_guard lock(master->masterMutex);
        const auto found = master->attachedDevices.find(master->getInstanceModel(0));
        return found == master->attachedDevices.end() ? std::string() : found->second;
    }
    std::vector<std::pair<bool, Clock::time_point>> reports() {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

    DevicehostSession session;
    std::atomic<int> polls{0};
    PollGate gate;
    ApplyingListener listener;
    std::unique_ptr<InspectableManager> manager;

private:
    std::mutex m_mutex;
    std::vector<std::pair<bool, Clock::time_point>> m_reports;
};

TEST_F(ManagerDevicehost, AUnitIsBoundWhenItArrivesAndLetGoWhenItLeaves) {
    EXPECT_TRUE(manager->lastServiceState()) << "the service ran at start";
    EXPECT_NE(manager->serviceVersion.load(), 0u);
    OV_ASSERT_SET_UP(session.plug("Brakka MK2", "OVSIM0001"));
    const auto plugged = Clock::now();
    ASSERT_TRUE(
        waitUntil([&] { return mk2().isConnected() && hasConnectedController(mk2()); }, std::chrono::seconds(10)));
    std::cout << "[ figure ] plugged to bound through the manager: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - plugged).count() << " ms\n";
    EXPECT_TRUE(manager->isAnyDeviceConnected());
    std::string serial;
    ASSERT_TRUE(mk2().getController()->getSerialNumber(serial));
    EXPECT_EQ(serial, "OVSIM0001");

    session.unplug("OVSIM0001");
    EXPECT_TRUE(
        waitUntil([&] { return !mk2().isConnected() && !hasConnectedController(mk2()); }, std::chrono::seconds(10)));
    EXPECT_FALSE(manager->isAnyDeviceConnected());
}

// The service serves one unit of a family at a time: a second unit takes the first one's place, announced as the
// first one's removal and at once the second one's arrival. Queued within one of the watcher's waits, both must
// reach the master in that order: handed out the other way round, the arrival would find the unit still bound and
// wait as a conflict.
TEST_F(ManagerDevicehost, ARemovalAndAnArrivalQueuedTogetherReachTheMasterInTheirOrder) {
    OV_ASSERT_SET_UP(session.plug("Brakka MK2", "OVSIM0001"));
    ASSERT_TRUE(waitUntil([&] { return boundToMk2() == "OVSIM0001"; }, std::chrono::seconds(10)));
    ASSERT_TRUE(waitUntil([&] { return mk2().isConnected(); }, std::chrono::seconds(10)));

    gate.close();
    ASSERT_TRUE(gate.awaitHeld(ControllerManager::kServicePollInterval * 3)) << "the watcher's next poll";
    OV_ASSERT_SET_UP(session.plug("Brakka MK2", "OVSIM0002"));
    ASSERT_TRUE(session.awaitNotice("OVSIM0001", false));
    ASSERT_TRUE(session.awaitNotice("OVSIM0002", true));
    ASSERT_TRUE(waitUntil([&] { return manager->pendingCount() == 2; }, std::chrono::seconds(10)))
        << "both records queued while the watcher is away";
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return boundToMk2() == "OVSIM0002"; }, std::chrono::seconds(10)));
    ASSERT_TRUE(
        waitUntil([&] { return mk2().isConnected() && hasConnectedController(mk2()); }, std::chrono::seconds(10)));
    EXPECT_EQ(listener.countOf(DeviceConflictEvent::kType), 0u) << "the arrival came after the removal";
    std::string serial;
    ASSERT_TRUE(mk2().getController()->getSerialNumber(serial));
    EXPECT_EQ(serial, "OVSIM0002");
}

TEST_F(ManagerDevicehost, TheServicesEndAndReturnReachTheStatusCallbackOnce) {
    // Killed right after the watcher's first poll, so that the report waits for a whole interval.
    ASSERT_TRUE(waitUntil([&] { return polls.load() >= 2; }));
    const auto killed = Clock::now();
    session.killService();
    ASSERT_TRUE(waitUntil([&] { return reports().size() == 1; }, std::chrono::seconds(6)));
    const auto toStopped = reports()[0].second - killed;
    EXPECT_FALSE(reports()[0].first);
    // One poll interval and one timed wait at most, with room for a loaded machine.
    EXPECT_LT(toStopped, std::chrono::milliseconds(4000));
    std::cout << "[ figure ] service killed to statusCallback(false): "
              << std::chrono::duration_cast<std::chrono::milliseconds>(toStopped).count() << " ms\n";

    // What the application does when told: the device link goes, and comes back with the service.
    manager->unsubscribe();
    manager->shutdownModels();
    OV_ASSERT_SET_UP(session.restartService());
    ASSERT_TRUE(waitUntil([&] { return reports().size() == 2; }, std::chrono::seconds(6)));
    EXPECT_TRUE(reports()[1].first);
    manager->attachModels(&listener);
    manager->subscribe();
    EXPECT_TRUE(manager->hasHardwareSubscription());
    OV_ASSERT_SET_UP(session.plug("Brakka MK2", "OVSIM0002"));
    EXPECT_TRUE(waitUntil([&] { return mk2().isConnected(); }, std::chrono::seconds(10)));
    std::this_thread::sleep_for(ControllerManager::kServicePollInterval);
    EXPECT_EQ(reports().size(), 2u) << "no value twice";
}

} // namespace
