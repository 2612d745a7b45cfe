// The S-MK1 and groove box MK3 controllers while they run on the service thread's ticks: destroyed after their
// unit went (the tick already dropped) and destroyed while the unit is still there (the ticks end before any DAW
// server goes), many times over.

#include "AgentControllerFixture.h"

#include "OV/dawcontrol/ServiceThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OV::dawcontrol::hw::testing::lifecycle {
namespace {

using namespace std::chrono_literals;

// A DAW server that asks the controller's handle for the controller's type as it goes: the handle must still be
// there (under AddressSanitizer a handle freed first is a use after free).
class HandleReadingServer final : public DawControlServer {
public:
    HandleReadingServer(IControllerHandle& handle, std::vector<int32_t>& types)
        : DawControlServer(handle), m_types(types) {}
    ~HandleReadingServer() override { m_types.push_back(controllerHandle().controllerType()); }
    uint64_t registerClient() override { return 0; }

private:
    std::vector<int32_t>& m_types;
};

class AgentControllerLifecycle : public AgentControllerFixture {
protected:
    // The controller of the round's model on the service thread's own ticks, with slow-ticking servers.
    void makeRunning(bool grooveBox, std::atomic<int>& ticks, std::atomic<bool>& tickAfterEnd) {
        const auto slowServers = [&](IControllerHandle& handle) {
            std::vector<std::unique_ptr<DawControlServer>> servers;
            servers.push_back(std::make_unique<SlowTickingServer>(handle, ticks, tickAfterEnd));
            servers.push_back(std::make_unique<SlowTickingServer>(handle, ticks, tickAfterEnd));
            return servers;
        };
        const TimerFactory serviceTicks = serviceTickFactory(ServiceThread::instance());
        if (grooveBox) {
            BrakkaMK3::Parts parts;
            parts.device = std::make_shared<QHL2::BrakkaMK3::Device>();
            parts.device->bulkDisplay().setWait([](std::chrono::milliseconds) {});
            parts.timerFactory = serviceTicks;
            parts.dawServers = slowServers;
            this->grooveBox = std::make_shared<TestedGrooveBox>(std::move(parts));
            controller = this->grooveBox;
        } else {
            DirixS_MK1::Parts parts;
            parts.device = QHL2::Plenara::DirixMK1::makeAgentDevice();
            parts.timerFactory = serviceTicks;
            parts.dawServers = slowServers;
            keyboard = std::make_shared<DirixS_MK1>(std::move(parts));
            controller = keyboard;
        }
        controller->setClientManager(&clients);
    }
    static bool waitForTicks(const std::atomic<int>& ticks, int count) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (ticks.load() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        return ticks.load() >= count;
    }
};

TEST_F(AgentControllerLifecycle, DestroyingWhileRunningEndsTheTicksBeforeTheDawServersGo) {
    const auto service = ServiceThread::instance();
    for (int round = 0; round < 6; ++round) {
        const bool grooveBox = round % 2 == 1;
        SCOPED_TRACE((grooveBox ? "groove box, round " : "S-MK1, round ") + std::to_string(round));
        std::atomic<int> ticks{0};
        std::atomic<bool> tickAfterEnd{false};
        makeRunning(grooveBox, ticks, tickAfterEnd);
        plugAndStart();
        if (grooveBox) {
            focusNew(namedClient("Ableton Live"));
            this->grooveBox->refreshOutputs(); // renders run meanwhile
        }
        ASSERT_TRUE(waitForTicks(ticks, 8)) << "the service thread ticks the servers";
        controller->setClientManager(nullptr);
        controller.reset();
        keyboard.reset();
        this->grooveBox.reset(); // the unit is still there: destroyed while running
        const int after = ticks.load();
        service->sync();
        EXPECT_EQ(ticks.load(), after) << "no tick after the controller went";
        EXPECT_FALSE(tickAfterEnd.load());
        m_bus->unplug(unit->description().path);
        unit.reset();
    }
}

TEST_F(AgentControllerLifecycle, DestroyingAfterTheRemovalIsSafeWithTheTickAlreadyDropped) {
    const auto service = ServiceThread::instance();
    for (const bool grooveBox : {false, true}) {
        SCOPED_TRACE(grooveBox ? "groove box" : "S-MK1");
        std::atomic<int> ticks{0};
        std::atomic<bool> tickAfterEnd{false};
        makeRunning(grooveBox, ticks, tickAfterEnd);
        plugAndStart();
        ASSERT_TRUE(waitForTicks(ticks, 4));
        controller->onDeviceRemoved();
        const int after = ticks.load();
        service->sync();
        EXPECT_EQ(ticks.load(), after) << "the removal dropped the tick";
        unplugAndDestroy(); // unsubscribing again in the destructor does nothing
        service->sync();
        EXPECT_EQ(ticks.load(), after);
        EXPECT_FALSE(tickAfterEnd.load());
    }
}

TEST(AgentControllerTeardown, TheHandleOutlivesTheDawServersThatAreBuiltWithIt) {
    std::vector<int32_t> types;
    const auto readingServer = [&types](IControllerHandle& handle) {
        DawServerList servers;
        servers.push_back(std::make_unique<HandleReadingServer>(handle, types));
        return servers;
    };
    {
        DirixS_MK1::Parts parts;
        parts.device = QHL2::Plenara::DirixMK1::makeAgentDevice();
        parts.dawServers = readingServer;
        DirixS_MK1 keyboard(std::move(parts));
    }
    {
        BrakkaMK3::Parts parts;
        parts.device = std::make_shared<QHL2::BrakkaMK3::Device>();
        parts.dawServers = readingServer;
        BrakkaMK3 grooveBox(std::move(parts));
    }
    EXPECT_EQ(types, (std::vector<int32_t>{0, 4}));
}

} // namespace
} // namespace OV::dawcontrol::hw::testing::lifecycle
