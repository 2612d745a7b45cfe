// Two simulated Brakka MK2 units on the service's simulated bus and their family's master, handed the service's
// notifications in order as the controller manager's watcher hands them. The service serves one unit of the family
// at a time: a second unit takes the place of the first there, which it announces as the first one's removal and
// the second one's arrival, and the master follows it from one unit to the other.

#include "OV/TestSupport/DevicehostTestSupport.h"
#include "UnitTestSupport.h"

#include "OV/Editor/BrakkaControllers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>

using namespace OV;
using namespace OV::EditorTesting;
using Clock = std::chrono::steady_clock;

namespace {

class DevicehostArrival : public ::testing::Test {
protected:
    void SetUp() override {
        OV_ASSERT_SET_UP(session.start());
        controller = std::make_unique<BrakkaMK2Controller>();
        master = BrakkaMK2Controller::sharedMaster.get();
        model = controller->getModel();
        // The controller manager's attach sequence.
        ASSERT_TRUE(model->initLinkedControls());
        model->setEventListener(&listener);
        model->setManager(&manager);
        model->attachMapHandler();
        model->loadTemplates();
        master->setInstancesChangedCallback([this] { ++instancesChanged; });
        master->setInstanceCallback([this](uint32_t unit) { instanceCalls.push_back(unit); });
    }
    void TearDown() override { controller.reset(); }

    // Waits for the service's notice and hands it to the master; answers how long the master took.
    Clock::duration handOver(const std::string& serial, bool arrived) {
        EXPECT_TRUE(session.awaitNotice(serial, arrived)) << serial << (arrived ? " arrives" : " leaves");
        const auto start = Clock::now();
        if (arrived)
            master->onDeviceAdded(serial);
        else
            master->onDeviceRemoved(serial);
        return Clock::now() - start;
    }
    std::string bound() {
        std::lock_guard lock(master->masterMutex);
        const auto found = master->attachedDevices.find(master->getInstanceModel(0));
        return found == master->attachedDevices.end() ? std::string() : found->second;
    }
    std::vector<std::string> waiting() {
        std::lock_guard lock(master->masterMutex);
        std::vector<std::string> names;
        for (const auto& [unit, device] : master->pendingDevices)
            names.push_back(device.deviceName);
        return names;
    }

    DevicehostSession session;
    FakeControllerManager manager;
    ApplyingListener listener;
    int instancesChanged = 0;
    std::vector<uint32_t> instanceCalls;
    std::unique_ptr<BrakkaMK2Controller> controller;
    BrakkaMK2Controller::MasterType* master = nullptr;
    Model* model = nullptr;
};

TEST_F(DevicehostArrival, TheMasterFollowsTheServiceFromTheFirstUnitToTheSecondAndLetsGoWhenItLeaves) {
    OV_ASSERT_SET_UP(session.plug("Brakka MK2", "OVSIM0001"));
    const auto took = handOver("OVSIM0001", true);
    EXPECT_EQ(bound(), "OVSIM0001");
    EXPECT_TRUE(waitUntil([&] { return model->isConnected() && hasConnectedController(*model); }));
    EXPECT_EQ(instancesChanged, 1);
    std::cout << "[ figure ] devicehost arrival to bound instance: "
              << std::chrono::duration_cast<std::chrono::microseconds>(took).count() / 1000.0 << " ms\n";
    const QHL2::Controller* first = model->getController();

    OV_ASSERT_SET_UP(session.plug("Brakka MK2", "OVSIM0002"));
    handOver("OVSIM0001", false);
    EXPECT_EQ(instanceCalls, (std::vector<uint32_t>{0}));
    EXPECT_EQ(bound(), "");
    handOver("OVSIM0002", true);
    EXPECT_EQ(bound(), "OVSIM0002");
    EXPECT_TRUE(waiting().empty());
    EXPECT_EQ(listener.countOf(DeviceConflictEvent::kType), 0u) << "the service never had both";
    EXPECT_EQ(instancesChanged, 2);
    EXPECT_TRUE(waitUntil([&] { return model->isConnected() && hasConnectedController(*model); }));
    EXPECT_NE(model->getController(), first);
    std::string serial;
    ASSERT_TRUE(model->getController()->getSerialNumber(serial));
    EXPECT_EQ(serial, "OVSIM0002") << "the proxy talks to the second unit";

    session.unplug("OVSIM0002");
    handOver("OVSIM0002", false);
    EXPECT_EQ(bound(), "");
    EXPECT_EQ(instanceCalls, (std::vector<uint32_t>{0, 0}));
    EXPECT_TRUE(waitUntil([&] { return !model->isConnected() && !hasConnectedController(*model); }));
}

} // namespace
