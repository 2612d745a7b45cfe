#pragma once

// What the service shell drives of a service's application module: init before anything else, start once the
// service is about to run, shutdown at the very end; between start and the stop sequence the shell reaches the
// main receive port and the device manager (stop sequence, device and power events).

#include <memory>

namespace OV::QHL2 {
class MessageReceivePort;
}

namespace OV::QHL2::SERVER {
class USBDeviceManager;
}

namespace OV::VAR1 {

class ServiceModule {
public:
    virtual ~ServiceModule() = default;

    // Brings the libraries up and creates the module's objects; the main port is not opened.
    virtual bool init() = 0;
    // Registers the supported devices, then opens and serves the main port. False when the port cannot be created;
    // every device is closed then.
    virtual bool start() = 0;
    // Drops the module's objects and shuts the libraries down; the flag tells whether init succeeded.
    virtual void shutdown(bool initOk) = 0;

    virtual std::shared_ptr<QHL2::MessageReceivePort> servicePort() const = 0;
    virtual std::shared_ptr<QHL2::SERVER::USBDeviceManager> serviceDevices() const = 0;
};

} // namespace OV::VAR1
