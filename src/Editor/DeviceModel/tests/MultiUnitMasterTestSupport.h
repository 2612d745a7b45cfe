#pragma once

// The masters of the families of several units against the recording test server: the unit number and serial number
// that the devices answer as the test says, four instance models with a listener and a manager, the bound and
// waiting devices, and what an arrival sent on the device's request pipe.

#include "UnitTestSupport.h"

#include "OV/QHL2/Connection.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::EditorTesting {

// An arrival's client mode by the age of the editor: "strt" within the start-up window, "inst" after it.
struct StartupWindowCase {
    const char* when;
    std::chrono::seconds age;
    const char* mode;
};
inline constexpr StartupWindowCase kStartupWindowCases[] = {
    {"in the start-up window", std::chrono::seconds(1), "CC strt"}, {"after it", std::chrono::seconds(60), "CC inst"}};

template <class Master> class MultiUnitMastersOf : public ::testing::Test {
protected:
    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        server.setRequestHandler([this](QHL2::Message& message) {
            if (message.code() == QHL2::Codes::GetUnitNumber) {
                if (unitAnswer < 0)
                    return false; // not answered
                message.setWord(QHL2::WordFrame::kSubjectOffset, uint32_t(unitAnswer.load()));
                message.setReply(QHL2::WordFrame::kSubjectOffset, QHL2::WordFrame::kWordSize);
                return true;
            }
            if (message.code() == QHL2::Codes::SerialNumber) {
                message.setReplyStringUTF8(serialAnswer);
                return true;
            }
            return false;
        });
        ASSERT_TRUE(server.start());
        // The agent's families attach at its port; the manager hands the master the port of the service that
        // announced them, here the test server's.
        master->setServicePortName(QHL2::kHardwareServicePortName);
        for (uint32_t unit = 0; unit < Master::kMaxUnitCount; ++unit) {
            typename Master::InstanceType* instance = master->getInstanceModel(unit);
            ASSERT_TRUE(instance->initLinkedControls());
            instance->setEventListener(&listener);
            instance->setManager(&manager);
        }
        master->setInstancesChangedCallback([this] { ++instancesChanged; });
    }

    // The device name bound to the unit, empty when none.
    std::string boundTo(uint32_t unit) {
        std::lock_guard lock(master->masterMutex);
        const auto found = master->attachedDevices.find(master->getInstanceModel(unit));
        return found == master->attachedDevices.end() ? std::string() : found->second;
    }
    std::vector<std::string> pending() {
        std::lock_guard lock(master->masterMutex);
        std::vector<std::string> names;
        for (const auto& [unit, device] : master->pendingDevices)
            names.push_back(device.deviceName);
        return names;
    }
    // Arrives with the unit number the device reports, and answers what the device's request pipe carried.
    std::vector<std::string> arrive(const std::string& deviceName, int unit) {
        unitAnswer = unit;
        master->onDeviceAdded(deviceName);
        const std::string pipe = server.requestPipeName();
        // The names and the client mode go without an answer: a request that is answered comes after them.
        std::optional<uint32_t> boundUnit;
        {
            std::lock_guard lock(master->masterMutex);
            if (const auto found = master->deviceUnits.find(deviceName); found != master->deviceUnits.end())
                boundUnit = found->second;
        }
        if (!boundUnit)
            return describeAll(receivedOn(server, pipe));
        EXPECT_TRUE(flushRequests(*master->getInstanceModel(*boundUnit)->getController()));
        std::vector<std::string> lines = describeAll(receivedOn(server, pipe));
        if (!lines.empty() && lines.back() == "SgV")
            lines.pop_back(); // the flush's own request
        return lines;
    }
    // A keyboard proxy attached to the test server as an arrival attaches it (no pause, no unit asked).
    std::unique_ptr<typename Master::ControllerType> attachedProxy(const std::string& deviceName) {
        auto proxy = std::make_unique<typename Master::ControllerType>();
        EXPECT_TRUE(proxy->attach(deviceName, QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, nullptr,
                                  std::make_shared<QHL2::IPCConnection>(QHL2::kHardwareServicePortName)));
        return proxy;
    }

    QHL2::IPCTesting::PipeFolderScope pipes;
    QHL2::IPCTesting::TestHardwareServer server;
    std::atomic<int> unitAnswer{0};
    std::string serialAnswer;
    FakeControllerManager manager;
    ApplyingListener listener;
    int instancesChanged = 0;
    std::unique_ptr<Master> master = std::make_unique<Master>();
};

} // namespace OV::EditorTesting
