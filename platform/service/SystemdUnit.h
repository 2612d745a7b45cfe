#pragma once

// The systemd unit of a service program: its text, and writing it into and removing it from a unit folder.

#include "OV/GP/Expected.h"

#include <string>

namespace OV::Platform {

// The unit folder that systemd reads for units the administrator installs.
inline constexpr const char* kSystemUnitFolder = "/etc/systemd/system";

struct ServiceUnit {
    std::string name;                 // the unit file is <name>.service
    std::string description;          // empty: the unit's name stands in for it
    std::string executable;           // absolute path; the program is started without arguments
    std::string account;              // user and group the service runs as: a static system account (sysusers.d)
    std::string runtimeFolder;        // /run/<runtimeFolder>: the account's and its group's (0770), for the pipes; kept
                                      // when the service stops, since the suite's services share it
    std::string stateFolder;          // /var/lib/<stateFolder>: the service's own (0700), for its settings and logs
    bool usesLoopbackNetwork = false; // speaks UDP or TCP with programs on this machine (IPv4 and IPv6 loopback)
};

// The machine settings of the suite's services, shared by them: /var/lib/<this>, the account's own (0700).
inline constexpr const char* kServiceMachineSettingsFolder = "orvanta/settings";

// "<name>.service".
std::string unitFileName(const std::string& name);

// The unit text: started in the foreground with readiness notices, as the dedicated account (a static system user
// and group that the suite's sysusers.d file declares, so that udev rules and desktop users can name the group),
// sandboxed as a hardware daemon without privileges: no capabilities, no new privileges, a read-only system with a
// private temporary folder, only the raw HID and USB device nodes, local sockets and netlink (and the loopback
// network when the service uses it), the system-service system calls. The pipe folder is /run/<runtimeFolder>,
// mode 3770; the machine settings live in kServiceMachineSettingsFolder. Empty when a field cannot be written into
// a unit: a line break anywhere, a relative executable, or folder and account names other than letters, digits,
// '-' and '_'.
std::string renderServiceUnit(const ServiceUnit& unit);

// Success when the folder exists as a folder (not a link) that this process may write into.
GP::Status checkUnitFolder(const std::string& folder);

// Writes the unit file through a temporary file in the same folder and a rename, so that readers see the old or
// the new file whole; a link of that name is replaced, never followed. Without replace, an existing unit file
// fails with EEXIST and stays as it is. EINVAL for a unit that cannot be rendered.
GP::Status writeUnitFile(const std::string& folder, const ServiceUnit& unit, bool replace);

// Removes the unit file; ENOENT when there is none.
GP::Status removeUnitFile(const std::string& folder, const std::string& name);

bool unitFileExists(const std::string& folder, const std::string& name);

} // namespace OV::Platform
