#pragma once

// The agent as a program in the foreground, the way the service manager starts it: it serves its main port until
// SIGTERM or SIGINT, telling the service manager when it is ready and when it stops (systemd's notices), and reports
// to the system log. A start that cannot create the main port (another agent serves the pipe folder) or finds the
// pipe folder open to others ends at once with a failure status.

namespace OV::HWS2 {

// The program's exit status: 0 after a stop signal, 1 when the agent could not start serving.
int runAgentInForeground();

// Without arguments runs the agent; with any it says so and answers 2.
int agentProcessEntry(int argc, char** argv);

} // namespace OV::HWS2
