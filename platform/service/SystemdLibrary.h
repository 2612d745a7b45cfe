#pragma once

// libsystemd, loaded on first use, so that the programs run where it is not installed: there every entry point
// stays null and the callers act as if no service manager were present.

#include <systemd/sd-bus.h>
#include <systemd/sd-daemon.h>

namespace OV::Platform {

struct SystemdLibrary {
    decltype(&::sd_notify) notify = nullptr;

    decltype(&::sd_bus_open_system) busOpenSystem = nullptr;
    decltype(&::sd_bus_match_signal) busMatchSignal = nullptr;
    decltype(&::sd_bus_process) busProcess = nullptr;
    decltype(&::sd_bus_get_fd) busGetFd = nullptr;
    decltype(&::sd_bus_get_events) busGetEvents = nullptr;
    decltype(&::sd_bus_get_timeout) busGetTimeout = nullptr;
    decltype(&::sd_bus_message_read) busMessageRead = nullptr;
    decltype(&::sd_bus_slot_unref) busSlotUnref = nullptr;
    decltype(&::sd_bus_flush_close_unref) busFlushCloseUnref = nullptr;

    bool hasBus() const {
        return busOpenSystem && busMatchSignal && busProcess && busGetFd && busGetEvents && busGetTimeout &&
               busMessageRead && busSlotUnref && busFlushCloseUnref;
    }
};

// The process's one view of the library; loaded once, never unloaded.
const SystemdLibrary& systemdLibrary();

} // namespace OV::Platform
