#pragma once

// The hardware service as a peer of the model tests: devicehost on the simulated device bus in a private pipe folder
// and private settings, simulated units plugged and unplugged by ovsim, and the service's arrival and removal
// notifications as a queue that the test takes them from in order.

#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/Editor/HardwareServiceProbe.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/DeviceSubscription.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::EditorTesting {

// One arrival or removal as the service announced it.
struct DeviceNotice {
    bool arrived = false;
    uint32_t productId = 0;
    std::string name;
};

class DevicehostSession {
public:
    static std::string devicehost() { return std::string(OV_TEST_BIN_DIR) + "/devicehost"; }
    static std::string ovsim() { return std::string(OV_TEST_BIN_DIR) + "/ovsim"; }
    // Empty when both programs were built, else the one that was not.
    static std::string missingProgram() {
        for (const std::string& program : {devicehost(), ovsim()}) {
            if (!std::filesystem::exists(program))
                return program;
        }
        return {};
    }

    DevicehostSession() {
        for (const char* sub : {"common", "state", "config", "settings", "programdata"})
            std::filesystem::create_directories(m_root.path() / sub);
        m_environment.set("OV_DEVICE_BUS", "simulated")
            .set("OV_COMMONFILES_DIR", (m_root.path() / "common").string())
            .set("XDG_STATE_HOME", (m_root.path() / "state").string())
            .set("XDG_CONFIG_HOME", (m_root.path() / "config").string())
            .set("OV_SETTINGS_DIR", (m_root.path() / "settings").string())
            .set("OV_PROGRAMDATA_DIR", (m_root.path() / "programdata").string());
    }
    ~DevicehostSession() {
        m_notices.release();
        m_units.clear();
        if (m_service) {
            m_service->kill(SIGTERM);
            m_service->wait();
        }
        GP::shutdownRegistry();
    }
    DevicehostSession(const DevicehostSession&) = delete;
    DevicehostSession& operator=(const DevicehostSession&) = delete;

    // Starts the service and subscribes to every family's arrivals and removals as the editor does. Skips the test
    // when the programs were not built or the pipe folder's sockets do not fit.
    void start() {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_pipes.path());
        if (const std::string missing = missingProgram(); !missing.empty())
            GTEST_SKIP() << missing << " was not built";
        // A port that falls silent must not start another service.
        GP::setRegistryRoot("Assignery");
        ASSERT_TRUE(GP::registrySetString("HardwareServiceProgram", "/bin/true", GP::kRegistryScopeUser));
        m_service.emplace(devicehost(), std::vector<std::string>{});
        ASSERT_TRUE(m_service->started());
        ASSERT_TRUE(waitUntil([this] {
            return std::filesystem::exists(m_pipes.socket("OVHWMainHandler")) &&
                   std::filesystem::exists(m_pipes.socket("OVDeviceBus"));
        })) << "the service's main port and device bus";
        const auto record = [this](bool arrived) {
            return [this, arrived](const QHL2::DeviceRecord& device, const std::string& name) {
                {
                    std::lock_guard lock(m_mutex);
                    m_queue.push_back({arrived, device.productId, name});
                }
                m_noticed.notify_all();
            };
        };
        ASSERT_TRUE(m_notices.subscribe(0xFFFF, QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, record(true),
                                        record(false)))
            << m_notices.getErrorText();
        ASSERT_TRUE(m_notices.requestDevices());
    }

    // The service ends at once, as when it crashed: its main port's socket stays behind, dead. The session's own
    // subscription goes with it: a restarted service hands out the same client pipe names again, and a live
    // notification pipe of the old run under such a name would keep the next client from linking.
    void killService() {
        m_notices.release();
        if (m_service) {
            m_service->kill(SIGKILL);
            m_service->wait();
            m_service.reset();
        }
    }
    // Starts the service again after killService and waits for its main port and its simulated bus.
    void restartService() {
        m_service.emplace(devicehost(), std::vector<std::string>{});
        ASSERT_TRUE(m_service->started());
        const auto port = makeMainPortProbe("OVHWMainHandler");
        ASSERT_TRUE(waitUntil([&] { return port->isHardwareServiceRunning(); }, std::chrono::seconds(10)));
        const auto bus = makeMainPortProbe("OVDeviceBus");
        ASSERT_TRUE(waitUntil([&] { return bus->isHardwareServiceRunning(); }, std::chrono::seconds(10)))
            << "the simulated bus";
    }

    // Plugs a simulated unit of the model under the serial number.
    void plug(const std::string& model, const std::string& serial) {
        auto unit = std::make_unique<QHL2::IPCTesting::ChildProcess>(
            ovsim(), std::vector<std::string>{"--model", model, "--serial", serial});
        ASSERT_TRUE(unit->started());
        m_units[serial] = std::move(unit);
    }
    // The unit leaves the bus with its simulator.
    void unplug(const std::string& serial) {
        if (auto found = m_units.find(serial); found != m_units.end()) {
            found->second->kill(SIGTERM);
            found->second->wait();
            m_units.erase(found);
        }
    }

    // The next notice in the order the service sent them, or none by the deadline.
    std::optional<DeviceNotice> nextNotice(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        if (!m_noticed.wait_for(lock, timeout, [this] { return !m_queue.empty(); }))
            return std::nullopt;
        DeviceNotice notice = std::move(m_queue.front());
        m_queue.pop_front();
        return notice;
    }
    // Takes notices until one with this name and direction came; false by the deadline.
    bool awaitNotice(const std::string& name, bool arrived) {
        while (const std::optional<DeviceNotice> notice = nextNotice()) {
            if (notice->name == name && notice->arrived == arrived)
                return true;
        }
        return false;
    }

private:
    QHL2::IPCTesting::PipeFolderScope m_pipes;
    TestSupport::ScratchFolder m_root{TestSupport::temporaryFolder(), "oveditor"};
    TestSupport::ScopedEnvironment m_environment;
    std::optional<QHL2::IPCTesting::ChildProcess> m_service;
    std::map<std::string, std::unique_ptr<QHL2::IPCTesting::ChildProcess>> m_units;
    std::mutex m_mutex;
    std::condition_variable m_noticed;
    std::deque<DeviceNotice> m_queue;
    QHL2::AllFamiliesSubscription m_notices;
};

} // namespace OV::EditorTesting
