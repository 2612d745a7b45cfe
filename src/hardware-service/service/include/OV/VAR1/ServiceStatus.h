#pragma once

// The status record a service reports to its service manager, with the values of its fields, and the control
// codes the service manager (or, here, the process's signal and event sources) hands to the control handler.

#include <cstdint>

namespace OV::VAR1 {

// Service types.
inline constexpr uint32_t kServiceKernelDriver = 1;
inline constexpr uint32_t kServiceFileSystemDriver = 2;
inline constexpr uint32_t kServiceOwnProcess = 16;
inline constexpr uint32_t kServiceShareProcess = 32;
inline constexpr uint32_t kServiceInteractiveProcess = 256;

// States.
inline constexpr uint32_t kServiceStopped = 1;
inline constexpr uint32_t kServiceStartPending = 2;
inline constexpr uint32_t kServiceStopPending = 3;
inline constexpr uint32_t kServiceRunning = 4;
inline constexpr uint32_t kServiceContinuePending = 5;
inline constexpr uint32_t kServicePausePending = 6;
inline constexpr uint32_t kServicePaused = 7;

// Controls accepted.
inline constexpr uint32_t kAcceptStop = 1;
inline constexpr uint32_t kAcceptPowerEvent = 64;
inline constexpr uint32_t kAcceptPreshutdown = 256;
inline constexpr uint32_t kControlsAcceptedRunning = kAcceptStop | kAcceptPowerEvent | kAcceptPreshutdown; // 321

// Control codes.
inline constexpr uint32_t kControlStop = 1;
inline constexpr uint32_t kControlPause = 2;
inline constexpr uint32_t kControlInterrogate = 4;
inline constexpr uint32_t kControlShutdown = 5;
inline constexpr uint32_t kControlDeviceEvent = 11;
inline constexpr uint32_t kControlPowerEvent = 13;
inline constexpr uint32_t kControlPreshutdown = 15;

// Device event types and the device type of an interface broadcast.
inline constexpr uint32_t kDeviceArrival = 0x8000;
inline constexpr uint32_t kDeviceQueryRemove = 0x8001;
inline constexpr uint32_t kDeviceQueryRemoveFailed = 0x8002;
inline constexpr uint32_t kDeviceRemoveComplete = 0x8004;
inline constexpr uint32_t kDeviceTypeInterface = 5;

// Power event types.
inline constexpr uint32_t kPowerQuerySuspendFailed = 2;
inline constexpr uint32_t kPowerSuspend = 4;
inline constexpr uint32_t kPowerResumeSuspend = 7;
inline constexpr uint32_t kPowerResumeAutomatic = 18;

// Win32 exit codes.
inline constexpr uint32_t kNoError = 0;
inline constexpr uint32_t kServiceSpecificError = 1066;

struct ServiceStatus {
    uint32_t serviceType = kServiceOwnProcess;
    uint32_t currentState = 0;
    uint32_t controlsAccepted = 0;
    uint32_t win32ExitCode = kNoError;
    uint32_t serviceSpecificExitCode = 0;
    uint32_t checkPoint = 0;
    uint32_t waitHint = 0;

    friend bool operator==(const ServiceStatus&, const ServiceStatus&) = default;
};

} // namespace OV::VAR1
