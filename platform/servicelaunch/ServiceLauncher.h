#pragma once

// Starting a system service of the suite. Where systemd runs, "systemctl start <service>.service"; elsewhere the
// service's program is started directly, as a process of its own that outlives the caller.

#include "OV/GP/Expected.h"

#include <string>
#include <vector>

namespace OV::Platform {

class ServiceLauncher {
public:
    virtual ~ServiceLauncher() = default;
    // Asks for the service to be started. Fails only when it could not even be asked for; whether the service
    // then runs is not waited for.
    virtual GP::Status startService(const std::string& serviceName) = 0;
};

class SystemServiceLauncher : public ServiceLauncher {
public:
    // programPath: the service program started when systemd does not run.
    explicit SystemServiceLauncher(std::string programPath) : m_programPath(std::move(programPath)) {}
    GP::Status startService(const std::string& serviceName) override;

private:
    std::string m_programPath;
};

// True when systemd is the running service manager.
bool isSystemdRunning();

// Runs the program with the arguments (without a shell) and waits for it. Answers its exit status (128 plus the
// signal's number for one ended by a signal), or the error when it could not be run.
GP::Expected<int> runProgram(const std::string& path, const std::vector<std::string>& arguments);

// Starts the program in a session of its own, not a child of this process, with its standard streams on /dev/null,
// and does not wait for it. Fails when it could not be started.
GP::Status spawnDetachedProgram(const std::string& path, const std::vector<std::string>& arguments);

// The folder of the running program, without a trailing separator.
std::string runningProgramFolder();

} // namespace OV::Platform
