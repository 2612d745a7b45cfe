/*
 * Runs the application module as a service: serviceMain starts it, waits for the stop signal,
 * tears it down and reports each state to the status sink. Controls arrive through controlHandler,
 * from the device bus listener or from outside, possibly on other threads. m_critical keeps the
 * two sides apart: the run procedure holds it while starting and tearing down and gives it up only
 * while running, and m_running tells a handler that gets it whether the devices may be used. The
 * status record and the stop flags have mutexes of their own, so reporting or signalling a stop
 * never waits for a long start-up.
 */
#include "OV/VAR1/HardwareService.h"

#include "OV/GP/DeviceNotifications.h"
#include "OV/QHL2/HWLog.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/SERVER/USBDeviceManager.h"
#include "OV/VAR1/ServiceModule.h"

#include "platform/devices/DeviceBackend.h"
#include "platform/pipes/PipeFolder.h"
#include "platform/service/EventLog.h"
#include "platform/service/ServiceNotify.h"

#include <cerrno>
#include <cstdio>

namespace OV::VAR1 {

namespace {

constexpr uint32_t kStartWaitHintMs = 3000;
constexpr const char* kNoPortText = "Couldn't create connection port. Is the service already running?";

// The event-log source of the trace output's warnings and errors; the pipe layer reports through it too.
void initEventLog(const std::string& sourceName) {
    Platform::openEventLog(sourceName);
    QHL2::registerLogEventSource(sourceName);
}

} // namespace

void HardwareService::listenToDeviceBus() {
    m_deviceBus = Platform::deviceBackend();
    m_deviceBusListener = m_deviceBus->addListener([this](const Platform::DeviceInterfaceEvent& notice) {
        const GP::DeviceInterfaceBroadcast interface {
            notice.interfaceClass, notice.path, {}
        };
        // Both records live on this stack frame; that is enough because controlHandler uses them
        // only during the call.
        const DeviceBroadcast event{kDeviceTypeInterface, &interface};
        controlHandler(kControlDeviceEvent, notice.removed ? kDeviceRemoveComplete : kDeviceArrival, &event);
    });
}

void HardwareService::stopListeningToDeviceBus() {
    if (m_deviceBus) {
        m_deviceBus->removeListener(m_deviceBusListener); // waits for a call in progress
        m_deviceBus.reset();
        m_deviceBusListener = 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Status

std::string SystemdStatusSink::noticeOf(const ServiceStatus& status) {
    // A pending state's wait hint is how much longer the service manager is to wait for the next report.
    const auto pending = [&status](const std::string& head, const std::string& text) {
        std::string notice = head;
        if (status.waitHint != 0) {
            // Milliseconds become microseconds, widened first because a hint above 4294967 would
            // overflow 32 bits. The start hint of 3000 gives EXTEND_TIMEOUT_USEC=3000000.
            notice += "EXTEND_TIMEOUT_USEC=" + std::to_string(uint64_t(status.waitHint) * 1000) + "\n";
        }
        return notice + Platform::statusAssignment(text + " (check point " + std::to_string(status.checkPoint) + ")");
    };
    switch (status.currentState) {
    case kServiceStartPending:
        return pending("", "Starting");
    case kServiceRunning:
        return "READY=1\n" + Platform::statusAssignment("Running");
    case kServiceStopPending:
        return pending("STOPPING=1\n", "Stopping");
    case kServiceStopped:
        return Platform::statusAssignment("Stopped");
    default:
        break;
    }
    // States without a notice give an empty text, which setServiceStatus does not send.
    return {};
}

void SystemdStatusSink::setServiceStatus(const ServiceStatus& status) {
    if (const std::string notice = noticeOf(status); !notice.empty()) {
        Platform::notifyServiceManager(notice);
    }
}

void SystemdStatusSink::reportFailure(const std::string& text, int error) {
    Platform::notifyServiceManager(Platform::statusAssignment(text) + "\nERRNO=" + std::to_string(error));
}

HardwareService::HardwareService(ServiceModule& module, ServiceStatusSink& sink, std::string serviceName)
    : m_module(module), m_sink(sink), m_serviceName(std::move(serviceName)) {}

HardwareService::~HardwareService() = default;

bool HardwareService::reportServiceStatus(uint32_t state, uint32_t win32ExitCode, uint32_t waitHint) {
    ServiceStatus reported;
    {
        std::lock_guard lock(m_statusMutex);
        m_status.serviceType = kServiceOwnProcess;
        m_status.currentState = state;
        m_status.win32ExitCode = win32ExitCode;
        m_status.serviceSpecificExitCode = 0;
        m_status.waitHint = waitHint;
        m_status.controlsAccepted = state == kServiceStartPending ? 0 : kControlsAcceptedRunning;
        // Only pending reports use up a check point: two start-pending reports in a row carry n
        // and n + 1, while running and stopped carry 0.
        m_status.checkPoint = state == kServiceRunning || state == kServiceStopped ? 0 : m_checkPoint++;
        reported = m_status;
    }
    // The sink gets a copy outside the lock, so a slow sink does not block status() and may even
    // call it.
    m_sink.setServiceStatus(reported);
    return true;
}

ServiceStatus HardwareService::status() const {
    std::lock_guard lock(m_statusMutex);
    return m_status;
}

bool HardwareService::isRunning() const {
    // Waits while the run procedure is starting or tearing down, so the answer can take as long as
    // the module's start.
    std::lock_guard lock(m_critical);
    return m_running;
}

int HardwareService::exitStatus() const {
    return m_exitStatus;
}

// ---------------------------------------------------------------------------------------------------------------
// Stop event

void HardwareService::signalStop() {
    // A stop that comes before waitForStop has been entered is kept in m_stopRequested, as there
    // is nothing to wake yet; waitForStop takes it over under the same mutex, so it cannot be lost
    // between the two.
    std::lock_guard lock(m_stopMutex);
    if (m_stopEventExists) {
        m_stopSignalled = true;
        m_stopChanged.notify_all();
    } else {
        m_stopRequested = true; // honoured as soon as the service runs
    }
}

void HardwareService::waitForStop() {
    std::unique_lock lock(m_stopMutex);
    m_stopEventExists = true;
    m_stopSignalled = m_stopRequested;
    // Returns at once when an early stop was taken over; the predicate also covers spurious
    // wake-ups.
    m_stopChanged.wait(lock, [this] { return m_stopSignalled; });
}

// ---------------------------------------------------------------------------------------------------------------
// Service entry and run

void HardwareService::serviceMain() {
    // Taken before the first report, so device and power events wait from the very start.
    // runService gives the section back, and the stopped report is made without it.
    std::unique_lock critical(m_critical);
    reportServiceStatus(kServiceStartPending, kNoError, kStartWaitHintMs);
    runService(critical);
    reportServiceStatus(kServiceStopped, kNoError, 0);
}

void HardwareService::runService(std::unique_lock<std::mutex>& critical) {
    const bool initOk = m_module.init();
    m_tornDown = false;
    // Listening begins before the module starts so that a device plugged in meanwhile is not
    // missed: its event waits for m_critical and is passed on once m_running is set.
    listenToDeviceBus();
    reportServiceStatus(kServiceStartPending, kNoError, kStartWaitHintMs);
    try {
        initEventLog(m_serviceName);
        const std::string pipeFolder = Platform::defaultPipeFolder();
        if (const GP::Status servable = Platform::checkServingPipeFolder(pipeFolder); !servable) {
            const int error = servable.error().errorNumber();
            // Another user could plant sockets under the names the service and its clients use, or a member of
            // the group remove the service's own and listen in their place.
            const std::string text = "The pipe folder " + pipeFolder +
                                     " must belong to the service's user or root, must not be writable by others, and "
                                     "may be writable by its group only with the sticky bit (mode 1770).";
            std::fprintf(stderr, "%s\n", text.c_str());
            m_exitStatus = 1;
            m_sink.reportFailure(text, error);
        } else if (createConnectionPort()) {
            // Set before the section is released, so that an event waiting since start-up finds
            // the service running and is not dropped.
            m_running = true;
            critical.unlock();
            reportServiceStatus(kServiceRunning, kNoError, 0);
            waitForStop();
            // Waits for a device or power event in progress; clearing m_running then makes later
            // ones do nothing before the teardown begins.
            critical.lock();
            m_running = false;
        } else {
            // Start-up failed: the service manager hears of it and the process ends with a failure status.
            m_exitStatus = 1;
            std::fprintf(stderr, "%s\n", kNoPortText);
            m_sink.reportFailure(kNoPortText, EADDRINUSE);
        }
        tearDown();
    } catch (const std::exception& error) {
        endByError(critical, std::string("The service ended by an error: ") + error.what());
    } catch (...) {
        endByError(critical, "The service ended by an error.");
    }
    // The device bus's notification thread calls the handler, which takes the critical section: leave it before
    // the listener goes (its removal waits for a call in progress). The teardown is done, so a late shut-down
    // control finds nothing left to do.
    if (critical.owns_lock()) {
        critical.unlock();
    }
    stopListeningToDeviceBus();
    // Last, because until the listener is gone an event could still ask the module for its
    // devices.
    m_module.shutdown(initOk);
}

void HardwareService::endByError(std::unique_lock<std::mutex>& critical, const std::string& text) {
    // The error may have come with the section held, as in start-up, or released, as while waiting
    // for the stop; locking a held one again would throw.
    if (!critical.owns_lock()) {
        critical.lock();
    }
    m_running = false;
    m_tornDown = true; // the module's release closes what is left
    m_exitStatus = 1;
    m_sink.reportFailure(text, EIO);
}

bool HardwareService::createConnectionPort() {
    return m_module.start();
}

void HardwareService::tearDown() {
    // Callers hold m_critical, which guards the flag and makes the teardown happen once per run.
    // The port is closed before the devices are shut down, and either may be null.
    if (m_tornDown) {
        return;
    }
    m_tornDown = true;
    if (const auto port = m_module.servicePort()) {
        port->stop();
        port->close();
    }
    if (const auto deviceManager = m_module.serviceDevices()) {
        deviceManager->shutdown();
        deviceManager->setIPCServer(nullptr);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Control handler

uint32_t HardwareService::controlHandler(uint32_t control, uint32_t eventType, const void* eventData) {
    switch (control) {
    case kControlStop:
        // Reported before the signal, because the signal lets the run procedure go on to its
        // stopped report, which must come later.
        reportServiceStatus(kServiceStopPending, kNoError, 0);
        signalStop();
        return kNoError;

    case kControlShutdown:
    case kControlPreshutdown: {
        // No status report: the run procedure tears down and the entry reports stopped. While the run procedure
        // holds the critical section it is starting or tearing down, and the stop signal ends both.
        signalStop();
        // Only tried, so that the control returns at once during a long start. When the service is
        // running, the signalled run procedure does the teardown itself.
        std::unique_lock critical(m_critical, std::try_to_lock);
        if (critical.owns_lock() && !m_running) {
            tearDown();
        }
        return kNoError;
    }

    case kControlDeviceEvent: {
        // A refused removal (0x8002) counts as an arrival, so a device given up at the query
        // (0x8001) is offered again.
        const bool arrival = eventType == kDeviceArrival || eventType == kDeviceQueryRemoveFailed;
        const bool removal = eventType == kDeviceQueryRemove || eventType == kDeviceRemoveComplete;
        if (!arrival && !removal) {
            break;
        }
        const auto* broadcast = static_cast<const DeviceBroadcast*>(eventData);
        if (broadcast == nullptr || broadcast->deviceType != kDeviceTypeInterface || broadcast->interface == nullptr) {
            return kNoError;
        }
        std::lock_guard critical(m_critical);
        if (m_running) {
            if (const auto deviceManager = m_module.serviceDevices()) {
                deviceManager->onDeviceInterfaceEvent(arrival, broadcast->interface->classGuid,
                                                      broadcast->interface->devicePath);
            }
        }
        return kNoError;
    }

    case kControlPowerEvent: {
        const bool suspend = eventType == kPowerSuspend;
        // A failed suspend query counts as a resume.
        const bool resume = eventType == kPowerQuerySuspendFailed || eventType == kPowerResumeSuspend ||
                            eventType == kPowerResumeAutomatic;
        if (!suspend && !resume) {
            break;
        }
        std::lock_guard critical(m_critical);
        if (m_running) {
            if (const auto deviceManager = m_module.serviceDevices()) {
                if (suspend) {
                    deviceManager->suspendDevices();
                } else {
                    deviceManager->resumeDevices();
                }
            }
        }
        return kNoError;
    }

    default:
        break;
    }
    // Controls and event types not handled above, such as interrogate, end here and have the
    // current state reported again, with exit code and wait hint 0. In a pending state this also
    // uses up a check point.
    reportServiceStatus(status().currentState, kNoError, 0);
    return kNoError;
}

} // namespace OV::VAR1
