#pragma once

// Devicehost's device manager. It registers no device class yet, so it serves no device type: attach requests are
// answered as for an unknown device and subscribers get an empty device list. It keeps its link to the IPC server
// and its suspended state for the service shell.

#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/DeviceManager.h"

#include <atomic>
#include <string>

namespace OV::VAR1 {

class DeviceManager : public QHL2::SERVER::DeviceManager {
public:
    DeviceManager();
    ~DeviceManager() override;

    bool isOwnedDeviceType(uint32_t deviceType) override;
    void forEachDeviceOfType(uint32_t deviceType, QHL2::SERVER::Connection& connection) override;
    bool forwardPortOf(uint32_t deviceType, std::string& portName) override;
    std::shared_ptr<QHL2::SERVER::ControllerBase> findDevice(const QHL2::Message& request) override;
    void registerDeviceClasses() override;

    // The IPC server the controllers reach their clients through; null before start-up and after stop.
    void setIPCServer(QHL2::SERVER::ClientManager* server) { m_ipcServer.store(server); }
    QHL2::SERVER::ClientManager* ipcServer() const { return m_ipcServer.load(); }

    // A device interface arrived or left (class GUID text, device path).
    virtual void onDeviceInterfaceEvent(bool arrival, const std::string& classGuid, const std::string& path);
    // A second suspend without a resume, or a resume without a suspend, changes nothing.
    virtual void suspendDevices();
    virtual void resumeDevices();
    bool isSuspended() const { return m_suspended.load(); }
    // Closes every device; no device event is handled afterwards.
    virtual void shutdown();

private:
    std::atomic<QHL2::SERVER::ClientManager*> m_ipcServer{nullptr};
    std::atomic<bool> m_suspended{false};
};

} // namespace OV::VAR1
