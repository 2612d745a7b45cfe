#pragma once

// Who Devicehost is: one set of constants for the install and remove runs and the running service.

#include "OV/GP/Init.h"

#include <cstdint>
#include <string>

namespace OV::VAR1 {

// The service's name: its unit, its display name, the product name given to the base library and the event-log
// source.
inline constexpr const char* kServiceName = "Devicehost";
inline constexpr const char* kServiceDescription =
    "Manages Orvanta controller hardware. If this service is stopped, the hardware becomes unavailable.";
inline constexpr uint32_t kApplicationCode = GP::fourCC('H', 'W', 'C', 'S');
inline constexpr const char* kSettingsProduct = "Controller Settings";
inline constexpr const char* kMainPortName = "OVHWMainHandler";
// The program's file version, as the installer log names it.
inline constexpr const char* kFileVersion = "2.8.2.0";
// The service's version word as its IPC server answers it.
inline constexpr uint32_t kServiceVersion = 0x20802;

// The dedicated account the installed service runs as, the folder its pipes live in (/run/<name>) and its own
// state folder (/var/lib/<name>).
inline constexpr const char* kServiceAccount = "orvanta";
inline constexpr const char* kRuntimeFolderName = "orvanta";
inline constexpr const char* kStateFolderName = "devicehost";

// What a service's install, removal, unit and running shell tell apart: Devicehost's and the agent's differ only
// in these fields.
struct ServiceIdentity {
    std::string name;                 // the unit, the display name and the event-log source
    std::string description;          // the unit's description
    std::string fileVersion;          // the program's file version, as the installer log's file name gives it
    std::string account;              // the dedicated account the installed service runs as
    std::string runtimeFolder;        // /run/<runtimeFolder>: the pipe folder, shared by the suite's services
    std::string stateFolder;          // /var/lib/<stateFolder>: the service's own
    bool usesLoopbackNetwork = false; // the agent's DAW links speak UDP on the loopback network
};

inline ServiceIdentity devicehostIdentity() {
    return {kServiceName, kServiceDescription, kFileVersion, kServiceAccount, kRuntimeFolderName, kStateFolderName};
}

// The product setting that names the folder the unit is installed into (default: systemd's system unit folder).
inline constexpr const char* kUnitFolderSetting = "ServiceUnitFolder";

} // namespace OV::VAR1
