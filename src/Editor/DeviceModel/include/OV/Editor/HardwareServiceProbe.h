#pragma once

// Whether the hardware service runs. Where systemd is the service manager, the service's unit says so (active and
// activating count as running); elsewhere the service runs when its main port takes a connection. Neither way
// sends anything to the service or starts it.

#include <memory>
#include <string>

namespace OV::Platform {
class ServiceManagerControl;
}

namespace OV {

class IHardwareServiceProbe {
public:
    virtual ~IHardwareServiceProbe() = default;
    virtual bool isHardwareServiceRunning() = 0;
};

// The state of the unit "<serviceName>.service" as the system's service manager (or the one given) reports it.
std::unique_ptr<IHardwareServiceProbe> makeServiceUnitProbe(const std::string& serviceName);
std::unique_ptr<IHardwareServiceProbe> makeServiceUnitProbe(const std::string& serviceName,
                                                            std::unique_ptr<Platform::ServiceManagerControl> control);

// A connection to the named main port is accepted (and closed again at once, before a byte was sent). A service that
// is still starting has not opened its port yet and reads as stopped.
std::unique_ptr<IHardwareServiceProbe> makeMainPortProbe(const std::string& portName);

// The unit of the hardware service where systemd runs, else the probe of its main port.
std::unique_ptr<IHardwareServiceProbe> makeHardwareServiceProbe();

} // namespace OV
