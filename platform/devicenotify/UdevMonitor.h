#pragma once

// Device arrivals and removals as udev announces them. libudev is loaded when the monitor starts, so programs
// run (quietly, without device events) where it or the udev daemon is missing.

#include <memory>
#include <optional>
#include <string>

namespace OV::Platform {

struct DeviceEvent {
    bool removed = false;
    std::string subsystem; // "hidraw", "usb", "block", ...
    std::string devnode;   // "/dev/hidraw3"; empty for devices without a node
    std::string syspath;   // "/sys/devices/..."
};

class UdevMonitor {
public:
    // Null where udev does not run or libudev cannot be loaded.
    static std::unique_ptr<UdevMonitor> open();
    ~UdevMonitor();
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    // Readable when an event waits.
    int fd() const;
    // The waiting event; nothing for events other than arrival and removal, or when none waits.
    std::optional<DeviceEvent> receive();

private:
    struct Library;
    UdevMonitor() = default;
    std::unique_ptr<Library> m_library;
    void* m_udev = nullptr;
    void* m_monitor = nullptr;
};

} // namespace OV::Platform
