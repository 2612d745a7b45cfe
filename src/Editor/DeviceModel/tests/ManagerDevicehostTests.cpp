// The controller manager against the hardware service on the simulated bus: a simulated unit is bound to its
// family's model through the manager's own subscription and watcher, leaves again, and the service's end and
// return reach the status callback.

#include "DevicehostTestSupport.h"
#include "UnitTestSupport.h"

#include "OV/Editor/ControllerManager.h"
#include "OV/QHL2/Connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

using namespace OV;
using namespace OV::EditorTesting;
using Clock = std::chrono::steady_clock;

namespace {

// The main port's probe, counting how often it was asked.
class CountingProbe : public IHardwareServiceProbe {
public:
    explicit CountingProbe(std::atomic<int>& polls) : m_polls(polls) {}
    bool isHardwareServiceRunning() override {
        ++m_polls;
        return m_port->isHardwareServiceRunning();
    }

private:
    std::atomic<int>& m_polls;
    std::unique_ptr<IHardwareServiceProbe> m_port = makeMainPortProbe(QHL2::kHardwareServicePortName);
};

class ManagerDevicehost : public ::testing::Test {
protected:
    void SetUp() override {
        OV_ASSERT_SET_UP(session.start());
        manager = std::make_unique<ControllerManager>(std::make_unique<CountingProbe>(polls));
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
    void TearDown() override { manager.reset(); }

    Model& mk2() { return *manager->findControllerByDisplayName("Brakka Controller MK2", 0)->getModel(); }
    std::vector<std::pair<bool, Clock::time_point>> reports() {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

    DevicehostSession session;
    std::atomic<int> polls{0};
    ApplyingListener listener;
    std::unique_ptr<ControllerManager> manager;

private:
    std::mutex m_mutex;
    std::vector<std::pair<bool, Clock::time_point>> m_reports;
};

} // namespace

TEST_F(ManagerDevicehost, AUnitIsBoundWhenItArrivesAndLetGoWhenItLeaves) {
    EXPECT_TRUE(manager->lastServiceState()) << "the service ran at start";
    EXPECT_NE(manager->serviceVersion.load(), 0u);
    OV_ASSERT_SET_UP(session.plug("Brakka MK2", "OVSIM0001"));
    const auto plugged = Clock::now();
    ASSERT_TRUE(waitUntil([&] { return mk2().isConnected() && hasConnectedController(mk2()); },
                          std::chrono::seconds(10)));
    std::cout << "[ figure ] plugged to bound through the manager: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - plugged).count() << " ms\n";
    EXPECT_TRUE(manager->isAnyDeviceConnected());
    std::string serial;
    ASSERT_TRUE(mk2().getController()->getSerialNumber(serial));
    EXPECT_EQ(serial, "OVSIM0001");

    session.unplug("OVSIM0001");
    EXPECT_TRUE(waitUntil([&] { return !mk2().isConnected() && !hasConnectedController(mk2()); },
                          std::chrono::seconds(10)));
    EXPECT_FALSE(manager->isAnyDeviceConnected());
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
