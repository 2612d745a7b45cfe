/*
 * Decides from the command line whether the process runs the service, installs it, removes it or
 * prints usage, and carries that out. A foreground run gives the service the calling thread, while
 * a second thread turns stop signals and power events into service controls. Install and remove
 * share one frame, runSetup(), which initialises a module, builds a log and an installer, runs the
 * given steps and shuts the module down. The functions that take a ServiceProgram work for any
 * service; those without one use the devicehost program.
 */
#include "OV/VAR1/ProcessEntry.h"

#include "OV/GP/CommandLine.h"
#include "OV/GP/ModuleHandle.h"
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

// Waited between the removal and the new installation in runInstall().
constexpr auto kInstallPause = std::chrono::milliseconds(1000);

// Only the text is folded to lower case, so the word must be given in lower case. The folding
// covers A to Z and doesn't depend on the locale.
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

// Finding the log folder may throw; setup then goes on with a log that has an empty path, because
// a missing log must not stop an install or a removal.
InstallerLog installerLog(const ServiceIdentity& identity) {
    try {
        return InstallerLog(InstallerLog::defaultPath(GP::moduleHandle().path.stem().string(), identity.fileVersion));
    } catch (const std::exception&) {
        return InstallerLog({}); // no log folder: the entries are lost
    }
}

// One install or remove run: the module is initialised (nothing is opened), the steps run, the module is released.
template <typename Steps> bool runSetup(const ServiceProgram& program, const char* entry, Steps steps) {
    const std::unique_ptr<ServiceModule> module = program.makeModule();
    const bool initOk = module->init();
    const InstallerLog log = installerLog(program.identity);
    log.writeInstallerLog(entry);
    // Read after init(), because the devicehost module sets the registry root there and the
    // setting is looked up under it.
    const std::string folder = unitFolderSetting();
    const auto control = Platform::serviceManagerFor(folder);
    ServiceInstaller installer(log, *control, folder, GP::moduleHandle().path.string(), program.identity);
    const bool succeeded = steps(installer);
    // The steps' result is kept first, so that the module can be shut down before returning,
    // whether they succeeded or not.
    module->shutdown(initOk);
    return succeeded;
}

ServiceProgram devicehostProgram() {
    return {devicehostIdentity(), [] { return std::make_unique<HardwareService1AppModule>(); }};
}

} // namespace

// A user's setting is looked up before the machine's, and the system unit folder is the default.
std::string unitFolderSetting() {
    std::string folder;
    GP::registryGetString(kUnitFolderSetting, Platform::kSystemUnitFolder, folder, GP::kRegistryScopeUserThenMachine);
    return folder;
}

CommandLineAction parseCommandLine(const std::string& commandLine) {
    if (commandLine.empty()) {
        return CommandLineAction::RunService;
    }
    // The first character is dropped unchecked, which is why any switch character works:
    // "-install" and "/INSTALL" both match, while plain "install" becomes "nstall" and matches
    // nothing. A single "-" leaves an empty word and gives None.
    const std::string_view word = std::string_view(commandLine).substr(1);
    if (equalsIgnoringCase(word, "install")) {
        return CommandLineAction::Install;
    }
    if (equalsIgnoringCase(word, "remove")) {
        return CommandLineAction::Remove;
    }
    return CommandLineAction::None;
}

// Joins the arguments after the program name with single spaces, so "-install" followed by "now"
// becomes "-install now", which parseCommandLine() doesn't accept.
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

CommandLineAction actionOf(int argc, char** argv) {
    if (argc <= 1) {
        return CommandLineAction::RunService;
    }
    if (GP::asksForHelp(argc, argv)) {
        return CommandLineAction::Help;
    }
    const std::string line = commandLineOf(argc, argv);
    // One empty argument also gives an empty line, which parseCommandLine() would take as a
    // request to run the service. It is turned into None here, so that only a call without
    // arguments starts the service.
    return line.empty() ? CommandLineAction::None : parseCommandLine(line);
}

int answerCommandLine(CommandLineAction action, std::string_view program, int argc, char** argv) {
    const std::string name(program);
    const std::string text = "usage: " + name + " [-install | -remove]\n" +
                             "  without an argument: runs the service in the foreground, as the service manager "
                             "starts it\n"
                             "  -install: writes the service's systemd unit; -remove: removes it (any switch "
                             "character, any letter case)\n";
    const GP::ProgramUsage usage(name, text);
    if (action == CommandLineAction::Help) {
        return usage.help();
    }
    // Reached for None: the refusal quotes the joined arguments, or says that the argument was
    // empty.
    const std::string line = commandLineOf(argc, argv);
    return line.empty() ? usage.refuse("an empty argument names nothing") : usage.refuseArgument(line);
}

int runServiceInForeground(const ServiceProgram& program) {
    Platform::StopSignals signals; // before any thread starts, so that every thread leaves the signals to it
    const std::unique_ptr<ServiceModule> module = program.makeModule();
    SystemdStatusSink sink;
    HardwareService service(*module, sink, program.identity.name);
    Platform::StopEvent finished;
    // Declared after the service it refers to, so it is destroyed before the service. Every event
    // other than Suspend is passed on as an automatic resume.
    Platform::PowerEventMonitor power([&service](Platform::PowerEvent event) {
        service.controlHandler(kControlPowerEvent,
                               event == Platform::PowerEvent::Suspend ? kPowerSuspend : kPowerResumeAutomatic, nullptr);
    });
    // The stop signals and the power events become controls on a thread of their own; the service runs on this
    // thread, so that its start-up waits for no other thread to be scheduled.
    Platform::OwnedThread control("ServiceControl", [&] {
        power.start();
        // The wait gives 0 once `finished` is set, which ends the loop. Until then each signal
        // sends another stop control, so a second signal is delivered too.
        while (signals.wait(finished) != 0) {
            service.controlHandler(kControlStop, 0, nullptr);
        }
        power.stop();
    });
    service.serviceMain();
    // Releases the control thread from its wait; without this the join would hang until a signal
    // arrived. The join must come before the return, since that thread uses the locals of this
    // function.
    finished.set();
    control.join();
    Platform::closeEventLog();
    return service.exitStatus();
}

bool runInstall(const ServiceProgram& program) {
    return runSetup(program, "install", [](ServiceInstaller& installer) {
        // The result is not needed: a unit file that is still there makes installService() fail
        // with ServiceExists.
        installer.removeService();
        std::this_thread::sleep_for(kInstallPause);
        // The system log needs no event source registered: the running service opens it under its name.
        return installer.installService();
    });
}

bool runRemove(const ServiceProgram& program) {
    return runSetup(program, "remove", [](ServiceInstaller& installer) { return installer.removeService(); });
}

int runServiceInForeground() {
    return runServiceInForeground(devicehostProgram());
}

// Turns the result into a process exit status, 0 for success and 1 for failure.
int runInstall() {
    return runInstall(devicehostProgram()) ? 0 : 1;
}

int runRemove() {
    return runRemove(devicehostProgram()) ? 0 : 1;
}

int processEntry(int argc, char** argv) {
    const CommandLineAction action = actionOf(argc, argv);
    switch (action) {
    case CommandLineAction::RunService:
        return runServiceInForeground();
    case CommandLineAction::Install:
        return runInstall();
    case CommandLineAction::Remove:
        return runRemove();
    case CommandLineAction::Help:
    case CommandLineAction::None:
        break;
    }
    // Help and None both end here, and answerCommandLine() tells them apart by the action.
    return answerCommandLine(action, "devicehost", argc, argv);
}

} // namespace OV::VAR1
