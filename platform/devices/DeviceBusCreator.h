#pragma once

// The creator's end of the simulated device bus socket: plugs SimulatedDevice objects into a host's bus, serves
// the host's requests with them, forwards their input reports, and unplugs them. Closing the connection unplugs
// every device it plugged.

#include "platform/devices/SimulatedDevice.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace OV::Platform {

class DeviceBusCreator {
public:
    DeviceBusCreator() = default;
    // Closes the connection and joins the reading thread.
    ~DeviceBusCreator();
    DeviceBusCreator(const DeviceBusCreator&) = delete;
    DeviceBusCreator& operator=(const DeviceBusCreator&) = delete;

    PipeResult connect(const std::string& socketPath, int timeoutMs);
    // Plugs the device under the number; answers the host's status (0 plugged), or nothing when the host did not
    // answer within the time-out or the connection is gone.
    std::optional<uint32_t> plug(uint32_t number, const std::shared_ptr<SimulatedDevice>& device, int timeoutMs);
    bool unplug(uint32_t number);
    void close();
    // True until the host ends the connection.
    bool isConnected() const { return m_connected.load(); }
    // Called on the reading thread when the host ends the connection.
    void setDisconnectHandler(std::function<void()> handler) { m_onDisconnect = std::move(handler); }

private:
    bool write(const std::vector<uint8_t>& frame);
    void run();

    PipeConnection m_connection;
    std::mutex m_writeMutex;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::map<uint32_t, std::shared_ptr<SimulatedDevice>> m_devices;
    std::map<uint32_t, uint32_t> m_plugStatus;
    std::atomic<bool> m_connected{false};
    std::function<void()> m_onDisconnect;
    OwnedThread m_thread;
};

} // namespace OV::Platform
