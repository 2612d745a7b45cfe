#include "OV/VAR1/ProcessEntry.h"

#include "OV/GP/Registry.h"
#include "OV/VAR1/HardwareService.h"
#include "OV/VAR1/HardwareService1AppModule.h"
#include "OV/VAR1/InstallerLog.h"
#include "OV/VAR1/ServiceIdentity.h"
#include "OV/VAR1/ServiceInstaller.h"

#include "platform/pipes/PipeSocket.h"
#include "platform/power/PowerEvents.h"
#include "platform/service/EventLog.h"
#include "platform/service/StopSignals.h"
#include "platform/threads/OwnedThread.h"

#include <chrono>
#include <thread>

namespace OV::VAR1 {

namespace {

constexpr auto kInstallPause = std::chrono::milliseconds(1000);

bool equalsIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (a != word[i]) {
            return false;
        }
    }
    return true;
}

std::string unitFolderSetting() {
    std::string folder;
    GP::registryGetString(kUnitFolderSetting, Platform::kSystemUnitFolder, folder, GP::kRegistryScopeUserThenMachine);
    return folder;
}

InstallerLog installerLog() {
    try {
        return InstallerLog(InstallerLog::defaultPath(HardwareService1AppModule::moduleName(), kFileVersion));
    } catch (const std::exception&) {
        return InstallerLog({}); // no log folder: the entries are lost
    }
}

// One install or remove run: the module is initialised (nothing is opened), the steps run, the module is released.
template <typename Steps> int runSetup(const char* entry, Steps steps) {
    HardwareService1AppModule module;
    module.init();
    const InstallerLog log = installerLog();
    log.writeInstallerLog(entry);
    const std::string folder = unitFolderSetting();
    const auto control = Platform::serviceManagerFor(folder);
    ServiceInstaller installer(log, *control, folder, HardwareService1AppModule::moduleFilePath());
    const bool succeeded = steps(installer);
    module.release();
    return succeeded ? 0 : 1;
}

} // namespace

CommandLineAction parseCommandLine(const std::string& commandLine) {
    if (commandLine.empty()) {
        return CommandLineAction::RunService;
    }
    const std::string_view word = std::string_view(commandLine).substr(1);
    if (equalsIgnoringCase(word, "install")) {
        return CommandLineAction::Install;
    }
    if (equalsIgnoringCase(word, "remove")) {
        return CommandLineAction::Remove;
    }
    return CommandLineAction::None;
}

std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

int runServiceInForeground() {
    Platform::StopSignals signals; // before any thread starts, so that every thread leaves the signals to it
    HardwareService1AppModule module;
    SystemdStatusSink sink;
    HardwareService service(module, sink);
    Platform::StopEvent finished;
    Platform::OwnedThread serviceThread("ServiceMain", [&] {
        service.serviceMain();
        finished.set();
    });
    Platform::PowerEventMonitor power([&service](Platform::PowerEvent event) {
        service.controlHandler(kControlPowerEvent,
                               event == Platform::PowerEvent::Suspend ? kPowerSuspend : kPowerResumeAutomatic, nullptr);
    });
    power.start();
    while (signals.wait(finished) != 0) {
        service.controlHandler(kControlStop, 0, nullptr);
    }
    power.stop();
    serviceThread.join();
    Platform::closeEventLog();
    return service.exitStatus();
}

int runInstall() {
    return runSetup("install", [](ServiceInstaller& installer) {
        installer.removeService();
        std::this_thread::sleep_for(kInstallPause);
        // The system log needs no event source registered: the running service opens it under its name.
        return installer.installService();
    });
}

int runRemove() {
    return runSetup("remove", [](ServiceInstaller& installer) { return installer.removeService(); });
}

int processEntry(int argc, char** argv) {
    switch (parseCommandLine(commandLineOf(argc, argv))) {
    case CommandLineAction::RunService:
        return runServiceInForeground();
    case CommandLineAction::Install:
        return runInstall();
    case CommandLineAction::Remove:
        return runRemove();
    case CommandLineAction::None:
        break;
    }
    return 0;
}

} // namespace OV::VAR1
