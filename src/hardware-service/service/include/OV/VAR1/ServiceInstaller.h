#pragma once

// Installing and removing a service of the suite (Devicehost unless told another identity) as a systemd unit. The steps
// follow a service control manager's: open the manager (the unit folder), create the service (write the unit and enable
// it), describe it, start it; for removal open the service (its unit), wait while it is stopping, stop it, wait until
// it stopped, delete it. Every failure is written to the installer log as the step's entry with the error's
// service-manager code.

#include "OV/VAR1/InstallerLog.h"
#include "OV/VAR1/ServiceIdentity.h"
#include "OV/VAR1/ServiceStatus.h"

#include "platform/service/ServiceManagerControl.h"
#include "platform/service/SystemdUnit.h"

#include <cstdint>
#include <functional>
#include <string>

namespace OV::VAR1 {

// Service-manager codes of the installer log's entries.
namespace InstallerError {
inline constexpr uint32_t PathNotFound = 3;
inline constexpr uint32_t AccessDenied = 5;
inline constexpr uint32_t InvalidParameter = 87;
inline constexpr uint32_t InvalidName = 123;
inline constexpr uint32_t ServiceDoesNotExist = 1060;
inline constexpr uint32_t ServiceNotActive = 1062;
inline constexpr uint32_t DatabaseDoesNotExist = 1065;
inline constexpr uint32_t ServiceMarkedForDelete = 1072;
inline constexpr uint32_t ServiceExists = 1073;
inline constexpr uint32_t ApplicationDefined = 0x20000000; // with the system's error number in the low bits
} // namespace InstallerError

inline constexpr uint32_t kRemovalTimeoutMs = 30000;

class ServiceInstaller {
public:
    ServiceInstaller(const InstallerLog& log, Platform::ServiceManagerControl& control, std::string unitFolder,
                     std::string executable, ServiceIdentity identity = devicehostIdentity());

    // Creates, describes and starts the service. True when it was created and started.
    bool installService();
    // Stops and deletes the service. True when no unit of the service is left.
    bool removeService();

    // Asks for the state into the status record; true when the service is stopped (also after a failed query,
    // which writes the step 7 entry).
    bool queryServiceState();
    // Sleeps, queries, and answers whether to keep waiting: true while within the time-out the service is not
    // stopped; past the time-out "removeService Wait timed out" is written and the answer is false.
    bool waitForServiceStopped(uint32_t sleepMs, uint64_t startTick, uint32_t timeoutMs);

    const ServiceStatus& status() const { return m_status; }
    Platform::ServiceUnit unit(bool withDescription) const {
        return unitFor(m_identity, m_executable, withDescription);
    }
    // The service's unit for a program at that path: the one an install writes, and the one the suite's package
    // ships for the installed program.
    static Platform::ServiceUnit unitFor(const ServiceIdentity& identity, std::string executable, bool withDescription);
    // Devicehost's.
    static Platform::ServiceUnit unitFor(std::string executable, bool withDescription) {
        return unitFor(devicehostIdentity(), std::move(executable), withDescription);
    }

    // Test seams: the sleep and the millisecond tick count of the waits.
    void setSleep(std::function<void(uint32_t)> sleep) { m_sleep = std::move(sleep); }
    void setTickCount(std::function<uint64_t()> tickCount) { m_tickCount = std::move(tickCount); }

    // The sleep of the first waiting loop: a tenth of the wait hint, at least 1000 and at most 10000 ms.
    static uint32_t stopPendingSleep(uint32_t waitHint);

private:
    bool queryInto(ServiceStatus& status);
    bool stopService();

    const InstallerLog& m_log;
    Platform::ServiceManagerControl& m_control;
    const std::string m_unitFolder;
    const std::string m_executable;
    const ServiceIdentity m_identity;
    const std::string m_unitName;
    ServiceStatus m_status;
    std::function<void(uint32_t)> m_sleep;
    std::function<uint64_t()> m_tickCount;
};

} // namespace OV::VAR1
