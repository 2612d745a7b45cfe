/*
 * Binds to libudev at run time and turns its device messages into DeviceEvent values. open checks
 * for the daemon, loads the library, then creates the context and the monitor; a failure at any
 * step gives null and the destructor releases whatever exists by then. After a successful open
 * every function pointer is set, which fd and receive rely on.
 */
#include "platform/devicenotify/UdevMonitor.h"

#include <dlfcn.h>
#include <libudev.h>
#include <string_view>
#include <unistd.h>

namespace OV::Platform {

// The libudev calls the monitor makes, resolved from the loaded library.
struct UdevMonitor::Library {
    void* handle = nullptr;
    // The pointer types come from the libudev header through decltype, which is not evaluated, so
    // the program needs the header to build but does not link to the library for these calls.
    decltype(&udev_new) newUdev = nullptr;
    decltype(&udev_unref) unrefUdev = nullptr;
    decltype(&udev_monitor_new_from_netlink) newMonitor = nullptr;
    decltype(&udev_monitor_enable_receiving) enableReceiving = nullptr;
    decltype(&udev_monitor_get_fd) monitorFd = nullptr;
    decltype(&udev_monitor_receive_device) receiveDevice = nullptr;
    decltype(&udev_monitor_unref) unrefMonitor = nullptr;
    decltype(&udev_device_get_action) action = nullptr;
    decltype(&udev_device_get_subsystem) subsystem = nullptr;
    decltype(&udev_device_get_devnode) devnode = nullptr;
    decltype(&udev_device_get_syspath) syspath = nullptr;
    decltype(&udev_device_unref) unrefDevice = nullptr;

    // Closing the library makes all the pointers above invalid, so the udev objects have to be
    // released before this runs.
    ~Library() {
        if (handle != nullptr)
            ::dlclose(handle);
    }

    template <typename F> bool resolve(F& function, const char* name) {
        function = reinterpret_cast<F>(::dlsym(handle, name));
        return function != nullptr;
    }

    // The chain stops at the first missing symbol and leaves the later pointers null. open then
    // gives up before it calls any of them.
    bool load() {
        handle = ::dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return false;
        return resolve(newUdev, "udev_new") && resolve(unrefUdev, "udev_unref") &&
               resolve(newMonitor, "udev_monitor_new_from_netlink") &&
               resolve(enableReceiving, "udev_monitor_enable_receiving") && resolve(monitorFd, "udev_monitor_get_fd") &&
               resolve(receiveDevice, "udev_monitor_receive_device") && resolve(unrefMonitor, "udev_monitor_unref") &&
               resolve(action, "udev_device_get_action") && resolve(subsystem, "udev_device_get_subsystem") &&
               resolve(devnode, "udev_device_get_devnode") && resolve(syspath, "udev_device_get_syspath") &&
               resolve(unrefDevice, "udev_device_unref");
    }
};

std::unique_ptr<UdevMonitor> UdevMonitor::open() {
    // Without the daemon nothing would ever arrive on the monitor.
    if (::access("/run/udev/control", F_OK) != 0)
        return nullptr;
    std::unique_ptr<UdevMonitor> monitor(new UdevMonitor);
    monitor->m_library = std::make_unique<Library>();
    Library& lib = *monitor->m_library;
    if (!lib.load())
        return nullptr;
    monitor->m_udev = lib.newUdev();
    if (monitor->m_udev == nullptr)
        return nullptr;
    // The name "udev" selects events sent after the daemon has processed its rules, so device
    // nodes are set up by then; "kernel" would deliver the raw ones earlier.
    auto* udevMonitor = lib.newMonitor(static_cast<udev*>(monitor->m_udev), "udev");
    monitor->m_monitor = udevMonitor;
    // The order matters: the null check shields the two calls after it, and receiving must be
    // enabled before events can arrive.
    if (udevMonitor == nullptr || lib.enableReceiving(udevMonitor) < 0 || lib.monitorFd(udevMonitor) < 0)
        return nullptr;
    return monitor;
}

// The monitor is released before the context it was made from. m_library is a member and goes
// after this body, so the code behind both calls is still loaded.
UdevMonitor::~UdevMonitor() {
    if (m_library == nullptr)
        return;
    if (m_monitor != nullptr)
        m_library->unrefMonitor(static_cast<udev_monitor*>(m_monitor));
    if (m_udev != nullptr)
        m_library->unrefUdev(static_cast<udev*>(m_udev));
}

int UdevMonitor::fd() const {
    return m_library->monitorFd(static_cast<udev_monitor*>(m_monitor));
}

std::optional<DeviceEvent> UdevMonitor::receive() {
    udev_device* device = m_library->receiveDevice(static_cast<udev_monitor*>(m_monitor));
    if (device == nullptr)
        return std::nullopt;
    // libudev answers null for a property the device lacks, such as a node, and a std::string must
    // not be built from null.
    auto text = [](const char* value) { return value != nullptr ? std::string(value) : std::string(); };
    const std::string action = text(m_library->action(device));
    std::optional<DeviceEvent> event;
    // Other actions, for example "change" or "bind", leave event empty, but the message is
    // consumed all the same.
    if (action == "add" || action == "remove")
        event = DeviceEvent{action == "remove", text(m_library->subsystem(device)), text(m_library->devnode(device)),
                            text(m_library->syspath(device))};
    // The texts belong to the device, so they are copied into the event before this reference is
    // dropped.
    m_library->unrefDevice(device);
    return event;
}

} // namespace OV::Platform
