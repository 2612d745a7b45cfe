#pragma once

// The running life of a service of the suite (Devicehost, and the agent through the same code): the service entry that
// starts everything and reports the service states, the control handler through which stop, shut-down, device and power
// events arrive, and the run procedure that waits for the stop and tears everything down in a fixed order.
//
// Status reports go to a sink (systemd's notices in the program). A stop that arrives while the service is still
// starting is kept and ends the service as soon as it runs.

#include "OV/VAR1/ServiceStatus.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace OV::GP {
struct DeviceInterfaceBroadcast;
}

namespace OV::Platform {
class DeviceBackend;
}

namespace OV::VAR1 {

class ServiceModule;

inline constexpr const char* kDevicehostName = "Devicehost";

class ServiceStatusSink {
public:
    virtual ~ServiceStatusSink() = default;
    virtual void setServiceStatus(const ServiceStatus& status) = 0;
    // The service failed to start or ended by an error: the text and the error number for the service manager.
    virtual void reportFailure(const std::string& text, int error) = 0;
};

// Notices to systemd: start-up progress (each pending state's check point in the status text, its wait hint as a
// time-out extension), readiness, stopping, and a failure's text and error number.
class SystemdStatusSink : public ServiceStatusSink {
public:
    void setServiceStatus(const ServiceStatus& status) override;
    void reportFailure(const std::string& text, int error) override;

    // The notice of one status report.
    static std::string noticeOf(const ServiceStatus& status);
};

// The event data of a device control: the broadcast header's device type and, for interface broadcasts, the
// interface.
struct DeviceBroadcast {
    uint32_t deviceType = kDeviceTypeInterface;
    const GP::DeviceInterfaceBroadcast* interface = nullptr;
};

class HardwareService {
public:
    // The service named serviceName (its event-log source) over the module.
    HardwareService(ServiceModule& module, ServiceStatusSink& sink, std::string serviceName = kDevicehostName);
    ~HardwareService();
    HardwareService(const HardwareService&) = delete;
    HardwareService& operator=(const HardwareService&) = delete;

    // The service entry: reports start-pending, runs the service until it is stopped, reports stopped.
    void serviceMain();
    // The control handler; event data is a DeviceBroadcast for device events. Always answers 0.
    uint32_t controlHandler(uint32_t control, uint32_t eventType, const void* eventData);
    // Fills the status record (controls 0 while start-pending, else 321; checkpoint 0 when running or stopped,
    // else the counter's next value) and reports it.
    bool reportServiceStatus(uint32_t state, uint32_t win32ExitCode, uint32_t waitHint);

    ServiceStatus status() const;
    bool isRunning() const;
    // 0, or 1 when the service could not start (no main port) or its run ended by an error.
    int exitStatus() const;

private:
    void listenToDeviceBus();
    void stopListeningToDeviceBus();

    void runService(std::unique_lock<std::mutex>& critical);
    void endByError(std::unique_lock<std::mutex>& critical, const std::string& text);
    bool createConnectionPort();
    // Stops and closes the main port, shuts the device manager down and clears its IPC-server link; once.
    void tearDown();
    void signalStop();
    void waitForStop();

    ServiceModule& m_module;
    ServiceStatusSink& m_sink;
    const std::string m_serviceName;

    mutable std::mutex m_statusMutex;
    ServiceStatus m_status;
    uint32_t m_checkPoint = 1;

    mutable std::mutex m_critical; // held while starting and while tearing down; device and power events take it
    bool m_running = false;
    bool m_tornDown = false;

    std::mutex m_stopMutex;
    std::condition_variable m_stopChanged;
    bool m_stopEventExists = false;
    bool m_stopSignalled = false;
    bool m_stopRequested = false; // a stop before the stop event existed

    int m_exitStatus = 0;
    // The device bus's arrivals and removals, with their interface classes, reach the control handler too.
    std::shared_ptr<Platform::DeviceBackend> m_deviceBus;
    uint64_t m_deviceBusListener = 0;
};

} // namespace OV::VAR1
