#pragma once

// The device backend of real machines: udev lists and watches HID interfaces (hidraw nodes) and USB devices;
// hidraw nodes are read and written with the HIDIOC* calls, USB devices are asked for descriptors and control
// transfers through libusb. The maker's driver interfaces are served by the user-space driver framework; this
// backend lists them from the drivers' interface folder (DriverInterfaces).
//
// Paths: "<device node>#vid_xxxx&pid_xxxx&rev_xxxx", lower-cased.

#include "platform/devices/DeviceBackend.h"
#include "platform/devices/DriverInterfaceHandle.h"
#include "platform/threads/OwnedThread.h"

#include <map>
#include <memory>
#include <mutex>

namespace OV::Platform {

class LinuxDeviceBackend : public DeviceBackend {
public:
    LinuxDeviceBackend();
    ~LinuxDeviceBackend() override;
    LinuxDeviceBackend(const LinuxDeviceBackend&) = delete;
    LinuxDeviceBackend& operator=(const LinuxDeviceBackend&) = delete;

    std::vector<std::string> listInterfaces(std::string_view interfaceClass) override;
    std::unique_ptr<DeviceHandle> open(std::string_view path) override;

    // Whether libudev could be loaded (enumeration works without the udev daemon; hot-plug needs it).
    bool hasUdev() const;

    struct Udev;

protected:
    void listenersChanged(bool any) override;

private:
    void watch();

    std::unique_ptr<Udev> m_udev;
    std::mutex m_mutex;
    std::map<std::string, std::pair<std::string, std::string>> m_known; // device node -> (class, path)
    void* m_monitor = nullptr;                                          // the udev monitor while someone listens
    StopEvent m_stop;
    OwnedThread m_watcher;
    DriverInterfaces m_driverInterfaces;
};

} // namespace OV::Platform
