#pragma once

// A keyboard whose interface is published in a private pipe folder, and the device layer that finds it.

#include "OV/TestSupport/DriverTestSupport.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "platform/devices/DeviceStatus.h"
#include "platform/devices/DriverInterfaceProtocol.h"
#include "platform/devices/SimulatedBus.h"
#include "platform/pipes/PipeFolder.h"

#include <chrono>
#include <thread>

namespace OV::Drivers::Testing {

using namespace std::chrono_literals;
using Platform::DeviceHandle;
using Platform::PipeConnection;
namespace DeviceStatus = Platform::DeviceStatus;
namespace DI = Platform::DriverInterface;

inline constexpr int kWaitMs = 5000;
// A raw connect waits while the interface socket's queue of connections the host has not taken yet is full. The host
// takes them one at a time, starting a connection thread for each and joining the ended ones; on a loaded machine,
// in an instrumented build above all, one of those steps has been seen to take seconds.
inline constexpr int kConnectWaitMs = 30000;

template <typename Condition> bool waitUntil(Condition condition, std::chrono::milliseconds limit = 10s) {
    return TestSupport::waitUntil(condition, limit);
}

class PublishedKeyboard : public KeyboardFixture {
protected:
    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_scratch.path().string() + "/drivers");
        m_environment.set("OV_PIPE_DIR", m_scratch.path().string());
        m_folder = DI::driverInterfaceFolder();
        m_host = std::make_unique<DriverHost>(ovpdsm2usbBuild());
        ASSERT_TRUE(m_host->publishInterfaces(m_folder));
        m_usb = makeSimulatedKeyboard(ovpdsm2usbBuild());
        m_device = m_host->plug(m_usb);
        ASSERT_TRUE(m_device);
        // An interface is listed by its class, which its socket's whole name carries: a shortened name is not.
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_folder, m_device->path());
        m_backend = std::make_shared<Platform::SimulatedBus>();
    }

    void TearDown() override {
        m_backend.reset();
        KeyboardFixture::TearDown();
    }

    std::unique_ptr<DeviceHandle> openInterface() { return m_backend->open(m_device->path()); }

    uint32_t control(DeviceHandle& handle, uint32_t code, const std::vector<uint8_t>& input,
                     std::vector<uint8_t>& output, int timeoutMs = kWaitMs,
                     const Platform::StopEvent* abort = nullptr) {
        uint32_t returned = 0;
        const uint32_t status = handle.ioControl(code, input, output, returned, timeoutMs, abort);
        output.resize(returned);
        return status;
    }

    // A raw connection to the interface socket, for clients that break the rules.
    std::unique_ptr<PipeConnection> connectRaw() {
        auto connection = std::make_unique<PipeConnection>();
        EXPECT_TRUE(connection->connect(*Platform::pipeSocketPath(m_folder, m_device->path()), kConnectWaitMs).ok());
        return connection;
    }

    static void writeFrame(PipeConnection& connection, const std::vector<uint8_t>& frame) {
        ASSERT_TRUE(connection.writeFrame(frame.data(), frame.size(), kWaitMs).ok());
    }

    void expectDriverAlive() {
        auto handle = openInterface();
        ASSERT_TRUE(handle);
        std::vector<uint8_t> info(12);
        EXPECT_EQ(control(*handle, 0x80892804, {}, info), DeviceStatus::kSuccess);
        EXPECT_EQ(info, (std::vector<uint8_t>{2, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }

    TestSupport::ScratchFolder m_scratch{TestSupport::temporaryFolder(), "ovdrv"};
    TestSupport::ScopedEnvironment m_environment;
    std::string m_folder;
    std::shared_ptr<Platform::DeviceBackend> m_backend;
};

} // namespace OV::Drivers::Testing
