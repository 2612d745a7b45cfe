#pragma once

// The entry of the Devicehost program. Without arguments it runs as the service in the foreground, the way the
// service manager starts it. With a switch character followed by "install" or "remove" (any letter case) it
// installs or removes itself as a systemd unit and exits; anything else exits at once.

#include <string>

namespace OV::VAR1 {

enum class CommandLineAction { RunService, Install, Remove, None };

// The command line's first character is skipped unseen; the rest is compared as a whole, ignoring letter case.
CommandLineAction parseCommandLine(const std::string& commandLine);
// The arguments after the program name, joined by blanks.
std::string commandLineOf(int argc, char** argv);

// Runs the action. Answers the exit status: 0, or 1 when the service could not start or the install or remove
// run failed.
int processEntry(int argc, char** argv);

// The runs on their own (tests).
int runServiceInForeground();
int runInstall();
int runRemove();

} // namespace OV::VAR1
