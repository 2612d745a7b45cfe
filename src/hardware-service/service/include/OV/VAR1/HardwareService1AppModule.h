#pragma once

// The application module of Devicehost: it starts the base library and owns the three long-lived objects, the
// device manager, the IPC server and the main receive port "OVHWMainHandler". The service entry drives it itself
// (no runner, no application, no windows): init at start, release (the module's shutdown) at stop. It is the
// service's own module, not the UI layer's windowed one, so the service carries no window code.

#include "OV/VAR1/ServiceModule.h"

#include <functional>
#include <memory>
#include <string>

namespace OV::QHL2 {
class MessageReceivePort;
}

namespace OV::VAR1 {

class DeviceManager;
class IPCServer;

class HardwareService1AppModule : public ServiceModule {
public:
    using DeviceManagerFactory = std::function<std::shared_ptr<DeviceManager>()>;

    // A factory other than the default one makes the device manager (tests).
    explicit HardwareService1AppModule(DeviceManagerFactory factory = {});
    // Releases the three objects.
    ~HardwareService1AppModule() override;
    HardwareService1AppModule(const HardwareService1AppModule&) = delete;
    HardwareService1AppModule& operator=(const HardwareService1AppModule&) = delete;

    // Starts the base library (application code 'HWCS', product "Devicehost"), makes "Controller Settings" the
    // settings root, creates the device manager, the IPC server and the main port object (no pipe yet) and
    // applies the trace settings. Always true.
    bool init() override;
    // Registers the device classes, then opens the main port and serves it with the IPC server's handler. False,
    // with the reason traced and every device closed, when the port cannot be created.
    bool start() override;
    // Drops the main port, the IPC server and the device manager, then shuts the base library down.
    virtual void release();
    // The module's shut-down is release.
    void shutdown(bool initOk) override;

    std::shared_ptr<QHL2::MessageReceivePort> servicePort() const override { return m_mainPort; }
    std::shared_ptr<QHL2::SERVER::USBDeviceManager> serviceDevices() const override;

    std::shared_ptr<QHL2::MessageReceivePort> mainPort() const { return m_mainPort; }
    std::shared_ptr<DeviceManager> deviceManager() const { return m_deviceManager; }
    std::shared_ptr<IPCServer> ipcServer() const { return m_ipcServer; }

    // The running program's file name without its extension.
    static std::string moduleName();
    // The running program's full path.
    static std::string moduleFilePath();

private:
    DeviceManagerFactory m_factory;
    std::shared_ptr<QHL2::MessageReceivePort> m_mainPort;
    std::shared_ptr<DeviceManager> m_deviceManager;
    std::shared_ptr<IPCServer> m_ipcServer;
};

} // namespace OV::VAR1
