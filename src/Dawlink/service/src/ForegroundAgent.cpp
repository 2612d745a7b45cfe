#include "OV/HWS2/ForegroundAgent.h"

#include "OV/HWS2/AgentIdentity.h"
#include "OV/HWS2/HWS2PlenaraAppModule.h"
#include "OV/HWS2/PlenaraDeviceManager.h"
#include "OV/QHL2/HWLog.h"
#include "OV/QHL2/IPCPort.h"

#include "platform/devices/DeviceBackend.h"
#include "platform/pipes/PipeFolder.h"
#include "platform/service/EventLog.h"
#include "platform/service/ServiceNotify.h"
#include "platform/service/StopSignals.h"
#include "platform/pipes/PipeSocket.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace OV::HWS2 {

namespace {

// Tells the service manager and the person at the terminal why the agent ends.
void reportStartFailure(const std::string& text, int error) {
    std::fprintf(stderr, "%s\n", text.c_str());
    Platform::notifyServiceManager(Platform::statusAssignment(text) + "\nERRNO=" + std::to_string(error));
}

// Stops serving: no new clients or requests, every device closed, the manager's link to the server cleared.
void stopServing(HWS2PlenaraAppModule& module) {
    if (const auto port = module.mainPort()) {
        port->stop();
        port->close();
    }
    if (const auto deviceManager = module.deviceManager()) {
        deviceManager->shutdown();
        deviceManager->setIPCServer(nullptr);
    }
}

// Runs the initialised module until a stop signal; the exit status.
int serve(HWS2PlenaraAppModule& module, Platform::StopSignals& signals) {
    const std::string pipeFolder = Platform::defaultPipeFolder();
    if (const GP::Status servable = Platform::checkServingPipeFolder(pipeFolder); !servable) {
        // Another user could plant sockets under the names the agent and its clients use.
        reportStartFailure("The pipe folder " + pipeFolder +
                               " must belong to the service's user or root and must not be writable by others.",
                           servable.error().errorNumber());
        return 1;
    }
    if (!module.start()) {
        reportStartFailure(kNoPortText, EADDRINUSE);
        return 1;
    }
    Platform::notifyServiceManager("READY=1\n" + Platform::statusAssignment("Running"));
    const Platform::StopEvent never;
    static_cast<void>(signals.wait(never)); // a stop signal, or a wait that failed: either way the agent stops
    Platform::notifyServiceManager("STOPPING=1\n" + Platform::statusAssignment("Stopping"));
    return 0;
}

} // namespace

int runAgentInForeground() {
    Platform::StopSignals signals; // before any thread starts, so that every thread leaves the signals to it
    // The agent's own device bus, for the whole run: under OV_DEVICE_BUS=simulated it listens on its own pipe.
    const Platform::ScopedDeviceBackend deviceBus(Platform::makeSelectedDeviceBackend(kDeviceBusPipeName));
    HWS2PlenaraAppModule module;
    const bool initialised = module.init();
    Platform::openEventLog(kProgramName);
    QHL2::registerLogEventSource(kProgramName);
    const int status = serve(module, signals);
    stopServing(module);
    module.release(initialised);
    Platform::notifyServiceManager(Platform::statusAssignment("Stopped"));
    Platform::closeEventLog();
    return status;
}

int agentProcessEntry(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "%s runs the agent in the foreground and takes no arguments.\n",
                     argc > 0 && argv[0] != nullptr ? argv[0] : "dawlink");
        return 2;
    }
    return runAgentInForeground();
}

} // namespace OV::HWS2
