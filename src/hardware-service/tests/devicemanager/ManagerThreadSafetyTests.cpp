// The device manager under concurrent use, as the service has it: hot-plug events on one thread while the IPC
// server's threads look controllers up and list devices, then shut-down. Also built with ThreadSanitizer into its
// own binary; the lock-order checker ends the process on a wrong order.

#include "devicemanager/ManagerTestSupport.h"

#include "OV/QHL2/SERVER/Connection.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "core/LockOrder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace OV::QHL2::Testing {
namespace {

namespace P = DeviceIds::Product;

// Counts what it is sent, from several threads at once.
class CountingConnection : public ListConnection {
public:
    bool write(Message& message) override {
        if (message.code() == Codes::DeviceAdded) {
            ++m_added;
        }
        return true;
    }
    std::string name() const override { return "counting"; }

    std::atomic<int> m_added{0};
};

class ManagerThreadSafetyTest : public DeviceManagerFixture {};

TEST_F(ManagerThreadSafetyTest, HotPlugRacesLookupsAndListingsThenShutdown) {
    // The real client table, so that announcements take its lock (level 10000) under the class locks (100).
    const auto server = std::make_shared<SERVER::IPCServer>(m_manager);
    m_manager->setIPCServer(server.get());
    registerClasses();
    std::vector<SimulatedDeviceDescription> units;
    for (const char* serial : {"RV-A", "RV-B", "RV-C"}) {
        units.push_back(unit(P::kBrakkaRove, serial));
    }
    units.push_back(unit(P::kSpindraDirixS2MK1, "S2-A"));
    units.push_back(unit(P::kBrakkaStudio, "ST-A"));

    std::atomic<bool> stop{false};
    std::atomic<int> lookups{0};
    std::atomic<uint32_t> levelLeft{0};
    auto ipcThread = [&](const std::string& serial) {
        CountingConnection connection;
        while (!stop.load()) {
            for (const uint32_t type : {uint32_t(P::kBrakkaRove), uint32_t(P::kSpindraDirixS2MK1Alias)}) {
                if (m_manager->isOwnedDeviceType(type)) {
                    attach(Codes::AttachDevice, type, serial);
                    attach(Codes::AttachDevice, type, "Don't care");
                    m_manager->forEachDeviceOfType(type, connection);
                }
            }
            // The studio's one controller is made by whichever comes first, this attach or its unit.
            attach(Codes::AttachDeviceV2, P::kBrakkaStudio, "", 2);
            std::string port;
            m_manager->forwardPortOf(P::kPlenaraDirixS49MK1, port);
            ++lookups;
        }
        levelLeft.fetch_or(SERVER::currentLockLevel());
    };
    std::thread first(ipcThread, "RV-A");
    std::thread second(ipcThread, "S2-A");

    std::thread hotPlug([&] {
        for (int round = 0; round < 60; ++round) {
            for (const auto& description : units) {
                arrive(description);
            }
            m_manager->suspendDevices();
            m_manager->resumeDevices();
            for (const auto& description : units) {
                leave(description);
            }
        }
        levelLeft.fetch_or(SERVER::currentLockLevel());
    });
    hotPlug.join();
    EXPECT_TRUE(waitUntil([&] { return lookups.load() > 10; }));
    m_manager->shutdown(); // while the lookups go on
    stop.store(true);
    first.join();
    second.join();

    m_manager->setIPCServer(nullptr);

    EXPECT_EQ(levelLeft.load(), 0u) << "a thread kept a lock level";
    EXPECT_TRUE(m_manager->deviceClasses().empty());
    EXPECT_EQ(controllersOf(P::kBrakkaRove).size(), 3u);
    EXPECT_EQ(controllersOf(P::kBrakkaStudio).size(), 1u);
    for (const auto& controller : controllersOf(P::kBrakkaRove)) {
        EXPECT_FALSE(controller->isDevicePresent());
    }
}

} // namespace
} // namespace OV::QHL2::Testing
