/*
 * Installs and removes a service as a systemd unit, while reporting each failure under the step
 * numbers and error codes of the Windows service manager. Unit files are written and deleted in
 * the unit folder, and a ServiceManagerControl reloads, enables, starts, stops and queries the
 * unit. System error numbers and unit states are translated before they reach the log. m_status
 * holds the last state that was queried successfully; the stop and wait helpers update it and
 * removeService() steers by it. Removal measures all its waiting from one start tick, so both
 * waits share a single time limit.
 */
#include "OV/VAR1/ServiceInstaller.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace OV::VAR1 {

namespace {

using Platform::UnitActiveState;

// Bounds for stopPendingSleep(), in milliseconds.
constexpr uint32_t kMinStopPendingSleepMs = 1000;
constexpr uint32_t kMaxStopPendingSleepMs = 10000;

// The service-manager code of a file-system or manager error. An error without one keeps its number with the bit of
// application-defined codes set, so that it never reads as another code and names itself "Unknown ..." in the log.
uint32_t managerCode(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return InstallerError::AccessDenied;
    case EINVAL:
        return InstallerError::InvalidParameter;
    default:
        return InstallerError::ApplicationDefined | uint32_t(error);
    }
}

// The unit folder stands in for the service control manager's database.
uint32_t openManagerCode(int error) {
    return error == ENOENT || error == ENOTDIR ? InstallerError::DatabaseDoesNotExist : managerCode(error);
}

// Inactive, failed and unknown units all count as stopped, so a removal sends them no stop
// request. queryInto() keeps a failed unit apart through its exit code.
uint32_t stateOf(UnitActiveState state) {
    switch (state) {
    case UnitActiveState::Activating:
        return kServiceStartPending;
    case UnitActiveState::Active:
        return kServiceRunning;
    case UnitActiveState::Deactivating:
        return kServiceStopPending;
    case UnitActiveState::Inactive:
    case UnitActiveState::Failed:
    case UnitActiveState::Unknown:
        break;
    }
    return kServiceStopped;
}

// Taken from the steady clock, so a change of the system time can't shorten or stretch a wait.
// Only differences between two values have a meaning.
uint64_t steadyMilliseconds() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

// The unit name is built from m_identity because the parameter has been moved from by then;
// m_identity must therefore stay declared before m_unitName in the class. Waiting and timing go
// through m_sleep and m_tickCount rather than straight to the thread and clock functions.
ServiceInstaller::ServiceInstaller(const InstallerLog& log, Platform::ServiceManagerControl& control,
                                   std::string unitFolder, std::string executable, ServiceIdentity identity)
    : m_log(log), m_control(control), m_unitFolder(std::move(unitFolder)), m_executable(std::move(executable)),
      m_identity(std::move(identity)), m_unitName(Platform::unitFileName(m_identity.name)),
      m_sleep([](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      m_tickCount(steadyMilliseconds) {}

Platform::ServiceUnit ServiceInstaller::unitFor(const ServiceIdentity& identity, std::string executable,
                                                bool withDescription) {
    Platform::ServiceUnit unit;
    unit.name = identity.name;
    unit.description = withDescription ? identity.description : "";
    unit.executable = std::move(executable);
    unit.account = identity.account;
    unit.runtimeFolder = identity.runtimeFolder;
    unit.stateFolder = identity.stateFolder;
    unit.usesLoopbackNetwork = identity.usesLoopbackNetwork;
    return unit;
}

// A tenth of the hint, kept within the bounds: a hint of 30000 gives 3000 ms, 0 gives 1000 ms and
// 200000 gives 10000 ms.
uint32_t ServiceInstaller::stopPendingSleep(uint32_t waitHint) {
    return std::clamp(waitHint / 10, kMinStopPendingSleepMs, kMaxStopPendingSleepMs);
}

// Returns true only once the manager has accepted the start. A failure before the unit is enabled
// leaves no unit behind as far as the clean-up succeeds, but a failed start leaves it installed
// and enabled.
bool ServiceInstaller::installService() {
    if (m_executable.empty()) {
        return false;
    }
    if (const GP::Status folder = Platform::checkUnitFolder(m_unitFolder); !folder) {
        m_log.logServiceError(1, openManagerCode(folder.error().errorNumber()));
        return false;
    }
    const std::string& unitName = m_unitName;
    // Written without replacing an existing file, so a unit that is already there is reported as
    // ServiceExists and left as it was.
    if (const GP::Status written = Platform::writeUnitFile(m_unitFolder, unit(false), false); !written) {
        m_log.logServiceError(2, written.error() == std::errc::file_exists
                                     ? InstallerError::ServiceExists
                                     : managerCode(written.error().errorNumber()));
        return false;
    }
    // An automatic service: the manager learns of the unit and starts it at boot.
    GP::Status enabled = m_control.reload();
    // After a failed reload the unit is not enabled, and `enabled` keeps the reload's error for
    // the log entry below.
    if (enabled) {
        enabled = m_control.enable(unitName);
    }
    if (!enabled) {
        // Undone as far as it goes: the installation has failed either way.
        static_cast<void>(Platform::removeUnitFile(m_unitFolder, m_identity.name));
        // The result of this reload is dropped rather than stored, so that the entry below reports
        // the error that caused the undo.
        static_cast<void>(m_control.reload());
        m_log.logServiceError(2, managerCode(enabled.error().errorNumber()));
        return false;
    }
    // The same file again, now replaced with one that has the description. A failure is logged as
    // step 3 but doesn't stop the installation, as the unit already works without it.
    if (!Platform::writeUnitFile(m_unitFolder, unit(true), true) || !m_control.reload()) {
        m_log.logServiceError(3, 0);
    }
    if (const GP::Status started = m_control.start(unitName); !started) {
        m_log.logServiceError(4, managerCode(started.error().errorNumber()));
        return false;
    }
    return true;
}

// On failure the error is logged and `status` keeps its old content, so callers must check the
// result or be content with the previous state. On success every field is reset first, so nothing
// of an earlier query remains.
bool ServiceInstaller::queryInto(ServiceStatus& status) {
    const GP::Expected<UnitActiveState> queried = m_control.activeState(m_unitName);
    if (!queried) {
        m_log.logServiceError(7, managerCode(queried.error().errorNumber()));
        return false;
    }
    const UnitActiveState state = *queried;
    status = ServiceStatus{};
    status.currentState = stateOf(state);
    const bool accepting = status.currentState == kServiceRunning || status.currentState == kServiceStopPending;
    status.controlsAccepted = accepting ? kControlsAcceptedRunning : 0;
    // A failed unit reads as stopped, with the service-specific error and the code 1; a plain stop
    // reads as stopped with no error.
    status.win32ExitCode = state == UnitActiveState::Failed ? kServiceSpecificError : kNoError;
    status.serviceSpecificExitCode = state == UnitActiveState::Failed ? 1 : 0;
    return true;
}

// A failed query also gives true, which makes removeService() skip the stop-pending wait instead
// of steering by an old m_status.
bool ServiceInstaller::queryServiceState() {
    if (!queryInto(m_status)) {
        return true;
    }
    return m_status.currentState == kServiceStopped;
}

// Sleeps once, queries once, and returns true while the caller should go on waiting. False means
// stopped, not queryable or out of time. With startTick 5000 and timeoutMs 30000, tick 35000 is
// still in time and 35001 is not.
bool ServiceInstaller::waitForServiceStopped(uint32_t sleepMs, uint64_t startTick, uint32_t timeoutMs) {
    m_sleep(sleepMs);
    const bool queried = queryInto(m_status);
    if (m_tickCount() - startTick <= timeoutMs) {
        return queried && m_status.currentState != kServiceStopped;
    }
    m_log.writeInstallerLog("removeService Wait timed out");
    return false;
}

// The stop control: a service that is not running cannot take it.
bool ServiceInstaller::stopService() {
    ServiceStatus current;
    if (!queryInto(current)) {
        return false;
    }
    // Set before the stop request, so that the log entries below show the state the request met.
    m_status = current;
    if (current.currentState == kServiceStopped) {
        m_log.logServiceStatus(InstallerError::ServiceNotActive, m_status);
        return false;
    }
    if (const GP::Status stopped = m_control.stop(m_unitName); !stopped) {
        m_log.logServiceStatus(managerCode(stopped.error().errorNumber()), m_status);
        return false;
    }
    // If this query fails, m_status still holds the state from before the stop, so removeService()
    // goes on to wait for the service.
    queryInto(m_status);
    return true;
}

// Succeeds when no unit file is left, including when none was there to begin with. A service that
// can't be stopped, or doesn't stop in time, doesn't keep its file from being removed.
bool ServiceInstaller::removeService() {
    if (const GP::Status folder = Platform::checkUnitFolder(m_unitFolder); !folder) {
        m_log.logServiceError(5, openManagerCode(folder.error().errorNumber()));
        return false;
    }
    if (!Platform::unitFileExists(m_unitFolder, m_identity.name)) {
        m_log.logServiceError(6, InstallerError::ServiceDoesNotExist);
        return true; // nothing is installed
    }
    // Taken once for both waits below, so time spent on a pending stop is no longer available
    // after the stop request.
    const uint64_t startTick = m_tickCount();

    // A stop already under way is waited for first; stopService() then finds the service stopped,
    // or asks again if it isn't.
    if (!queryServiceState() && m_status.currentState == kServiceStopPending) {
        do {
            m_log.writeInstallerLog("removeService Service stop pending...");
            if (!waitForServiceStopped(stopPendingSleep(m_status.waitHint), startTick, kRemovalTimeoutMs)) {
                break;
            }
        } while (m_status.currentState == kServiceStopPending);
    }

    // stopService() gives false for a service that is already stopped, and the removal simply goes
    // on.
    if (stopService() && m_status.currentState != kServiceStopped) {
        m_log.logNotStopped(m_status);
        // The loop body is empty because each pass sleeps and queries inside the condition.
        while (waitForServiceStopped(m_status.waitHint, startTick, kRemovalTimeoutMs)) {
        }
    }

    const std::string& unitName = m_unitName;
    // A unit that cannot be disabled or reloaded is still removed: its file is what decides.
    static_cast<void>(m_control.disable(unitName));
    const GP::Status removed = Platform::removeUnitFile(m_unitFolder, m_identity.name);
    static_cast<void>(m_control.reload());
    // A file that vanished in the meantime counts as removed, since the outcome is the same.
    if (!removed && removed.error() != std::errc::no_such_file_or_directory) {
        m_log.logServiceError(9, managerCode(removed.error().errorNumber()));
        return false;
    }
    return true;
}

} // namespace OV::VAR1
