#pragma once

// The entry of a service program of the suite (Devicehost's, and the agent's through the same code). Without arguments
// it runs as the service in the foreground, the way the service manager starts it. With a switch character followed by
// "install" or "remove" (any letter case) it installs or removes itself as a systemd unit and exits. "--help" prints
// the usage and ends with 0; anything else is refused with the usage and ends with 2, doing nothing.

#include "OV/VAR1/ServiceIdentity.h"

#include <functional>
#include <memory>
#include <string>

namespace OV::VAR1 {

enum class CommandLineAction { RunService, Install, Remove, Help, None };

// The command line's first character is skipped unseen; the rest is compared as a whole, ignoring letter case.
CommandLineAction parseCommandLine(const std::string& commandLine);
// The arguments after the program name, joined by blanks.
std::string commandLineOf(int argc, char** argv);
// The action of a program's arguments: the service runs only without any; "--help" among them asks for the usage; an
// empty argument is a command line of its own, which names nothing.
CommandLineAction actionOf(int argc, char** argv);
// The answer to a command line that asks for the usage (Help: on standard output, status 0) or names nothing (None:
// the refusal on standard error, status 2); program is the name the usage and the messages give.
int answerCommandLine(CommandLineAction action, std::string_view program, int argc, char** argv);

class ServiceModule;

// A service program: who it is and how its application module is made.
struct ServiceProgram {
    ServiceIdentity identity;
    std::function<std::unique_ptr<ServiceModule>()> makeModule;
};

// The service in the foreground until SIGTERM or SIGINT (the service manager's stop, shut-down and pre-shut-down
// controls), with the system's suspend and resume as power events. The exit status: 0, or 1 when the service could
// not start or ended by an error.
int runServiceInForeground(const ServiceProgram& program);
// One install or remove run: the module initialised (no port opened, no device registered), the installer log's
// entry line, the steps, the module released. True when the steps succeeded.
bool runInstall(const ServiceProgram& program);
bool runRemove(const ServiceProgram& program);
// The unit folder the install and remove runs use: the product setting "ServiceUnitFolder", else systemd's.
std::string unitFolderSetting();

// Runs the action. Answers the exit status: 0, or 1 when the service could not start or the install or remove
// run failed.
int processEntry(int argc, char** argv);

// Devicehost's runs on their own (tests).
int runServiceInForeground();
int runInstall();
int runRemove();

} // namespace OV::VAR1
