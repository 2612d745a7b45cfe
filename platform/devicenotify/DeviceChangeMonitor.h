#pragma once

// One thread that waits for mount-table changes and udev device events and reports them through callbacks.

#include "platform/devicenotify/UdevMonitor.h"
#include "platform/threads/OwnedThread.h"

#include <functional>
#include <memory>
#include <string>

namespace OV::Platform {

class MountTableWatcher;

class DeviceChangeMonitor {
public:
    struct Callbacks {
        std::function<void()> mountTableChanged;
        std::function<void(const DeviceEvent&)> deviceChanged;
    };

    // Starts watching the mount table at `mountInfoPath` and, where udev runs, device events. Null when the
    // mount table cannot be watched or the thread cannot start. The callbacks run on the monitor's thread.
    static std::unique_ptr<DeviceChangeMonitor> start(const std::string& mountInfoPath, Callbacks callbacks);

    // Stops and joins the thread; must not run on that thread.
    ~DeviceChangeMonitor();
    DeviceChangeMonitor(const DeviceChangeMonitor&) = delete;
    DeviceChangeMonitor& operator=(const DeviceChangeMonitor&) = delete;

    bool watchesDevices() const { return m_udev != nullptr; }
    bool isMonitorThread() const { return m_thread.isCurrentThread(); }

private:
    DeviceChangeMonitor() = default;
    void run();

    Callbacks m_callbacks;
    std::unique_ptr<MountTableWatcher> m_mountTable;
    std::unique_ptr<UdevMonitor> m_udev;
    int m_stopFd = -1;
    OwnedThread m_thread; // last: joined before the members it reads go
};

} // namespace OV::Platform
