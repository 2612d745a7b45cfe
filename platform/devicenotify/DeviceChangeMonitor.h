#pragma once

// One thread that waits for mount-table changes and udev device events and reports them through callbacks.

#include "platform/devicenotify/UdevMonitor.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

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
    bool isMonitorThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    DeviceChangeMonitor() = default;
    void run();

    Callbacks m_callbacks;
    std::unique_ptr<MountTableWatcher> m_mountTable;
    std::unique_ptr<UdevMonitor> m_udev;
    int m_stopFd = -1;
    std::thread m_thread;
};

} // namespace OV::Platform
