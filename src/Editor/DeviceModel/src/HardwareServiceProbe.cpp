// The two ways of telling whether the hardware service runs.

#include "OV/Editor/HardwareServiceProbe.h"

#include "OV/QHL2/Connection.h"
#include "OV/QHL2/IPCPort.h"
#include "platform/pipes/PipeFolder.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/service/ServiceManagerControl.h"
#include "platform/service/SystemdUnit.h"
#include "platform/servicelaunch/ServiceLauncher.h"

namespace OV {

namespace {

// Asks the service manager anew on each call, so the answer follows the unit's state at that time.
class ServiceUnitProbe final : public IHardwareServiceProbe {
public:
    ServiceUnitProbe(const std::string& serviceName, std::unique_ptr<Platform::ServiceManagerControl> control)
        : m_control(std::move(control)), m_unit(Platform::unitFileName(serviceName)) {}

    bool isHardwareServiceRunning() override {
        // A query that fails is reported as not running; the caller can't tell the two apart.
        const GP::Expected<Platform::UnitActiveState> state = m_control->activeState(m_unit);
        if (!state)
            return false;
        // A unit that is still starting already counts as running.
        return *state == Platform::UnitActiveState::Active || *state == Platform::UnitActiveState::Activating;
    }

private:
    std::unique_ptr<Platform::ServiceManagerControl> m_control;
    std::string m_unit;
};

// Tests the service by connecting to its pipe socket, which works without systemd. Each call makes
// a real connection attempt, and the connection object lives only until the call returns.
class MainPortProbe final : public IHardwareServiceProbe {
public:
    explicit MainPortProbe(std::string portName) : m_portName(std::move(portName)) {}

    bool isHardwareServiceRunning() override {
        // The folder is looked up on every call rather than kept, so a change of pipe folder is
        // noticed by the next one.
        const auto path = Platform::pipeSocketPath(Platform::findPipeFolder(m_portName), m_portName);
        if (!path)
            return false;
        // A full listening queue is a busy service: it runs.
        Platform::PipeConnection connection;
        const Platform::PipeResult result = connection.connect(*path, 0);
        // Busy must be accepted next to success; otherwise a service with a full queue would be
        // reported as stopped.
        return result.ok() || result.status == Platform::PipeStatus::Busy;
    }

private:
    const std::string m_portName;
};

} // namespace

std::unique_ptr<IHardwareServiceProbe> makeServiceUnitProbe(const std::string& serviceName) {
    return makeServiceUnitProbe(serviceName, Platform::serviceManagerFor(Platform::kSystemUnitFolder));
}

// Takes ownership of the service manager control, so the probe can be used with one that the
// caller supplies. The overload above picks the one for the system unit folder.
std::unique_ptr<IHardwareServiceProbe> makeServiceUnitProbe(const std::string& serviceName,
                                                            std::unique_ptr<Platform::ServiceManagerControl> control) {
    return std::make_unique<ServiceUnitProbe>(serviceName, std::move(control));
}

std::unique_ptr<IHardwareServiceProbe> makeMainPortProbe(const std::string& portName) {
    return std::make_unique<MainPortProbe>(portName);
}

// The choice is made once, when the probe is created: the unit's state where systemd runs, the
// main port elsewhere. Callers see the same interface in both cases.
std::unique_ptr<IHardwareServiceProbe> makeHardwareServiceProbe() {
    if (Platform::isSystemdRunning())
        return makeServiceUnitProbe(QHL2::kHardwareServiceName);
    return makeMainPortProbe(QHL2::kHardwareServicePortName);
}

} // namespace OV
