#include "OV/HWS2/ForegroundAgent.h"

#include "OV/HWS2/AgentIdentity.h"
#include "OV/HWS2/HWS2PlenaraAppModule.h"

#include "OV/QHL2/SERVER/devices/USBDevice.h"

#include "platform/devices/DeviceBackend.h"
#include "platform/service/StopSignals.h"

namespace OV::HWS2 {

VAR1::ServiceProgram agentProgram() {
    return {agentIdentity(), [] { return std::make_unique<HWS2PlenaraAppModule>(); }};
}

int agentProcessEntry(int argc, char** argv) {
    const VAR1::CommandLineAction action = VAR1::actionOf(argc, argv);
    switch (action) {
    case VAR1::CommandLineAction::RunService: {
        // The stop signals are blocked before the device bus starts its threads, so that SIGTERM reaches the
        // service shell's descriptor and not the default action in one of them.
        const Platform::StopSignals stopSignals;
        // The agent's own device bus, for the whole run: under OV_DEVICE_BUS=simulated it listens on its own pipe.
        const Platform::ScopedDeviceBackend deviceBus(Platform::makeSelectedDeviceBackend(kDeviceBusPipeName));
        // The agent reads the USB string descriptors in language 0 (Devicehost in 0x0409), before any device opens.
        QHL2::setStringDescriptorLanguage(0);
        return VAR1::runServiceInForeground(agentProgram());
    }
    case VAR1::CommandLineAction::Install:
        static_cast<void>(VAR1::runInstall(agentProgram()));
        break;
    case VAR1::CommandLineAction::Remove:
        static_cast<void>(VAR1::runRemove(agentProgram()));
        break;
    case VAR1::CommandLineAction::Help:
    case VAR1::CommandLineAction::None:
        return VAR1::answerCommandLine(action, "dawlink", argc, argv);
    }
    return 0;
}

} // namespace OV::HWS2
