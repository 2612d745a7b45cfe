#pragma once

// The entry of the agent's program, through the suite's service shell (the same code as Devicehost's). Without
// arguments the agent runs as the service in the foreground, the way the service manager starts it: it serves its
// main port until SIGTERM or SIGINT, reporting its states to the service manager (systemd's notices) and to the
// system log; a start that cannot create the main port (another agent serves the pipe folder) or finds the pipe
// folder open to others ends at once with a failure status. A switch character followed by "install" or "remove"
// (any letter case) installs or removes the agent's systemd unit, recording every step in the installer log;
// anything else does nothing.

#include "OV/VAR1/ProcessEntry.h"

namespace OV::HWS2 {

// The agent as a service program: its identity and its application module.
VAR1::ServiceProgram agentProgram();

// The service's exit status: 0 after a stop signal, 1 when the agent could not start serving. The install, the
// removal and any other command line answer 0, whatever happened (the installer log tells).
int agentProcessEntry(int argc, char** argv);

} // namespace OV::HWS2
