#include "platform/devices/LinuxDeviceBackend.h"

#include "platform/devices/DeviceStatus.h"
#include "platform/devices/DriverControlCodes.h"
#include "platform/devices/HidReportDescriptor.h"
#include "platform/devices/LittleEndian.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <libudev.h>
#include <libusb-1.0/libusb.h>
#include <linux/hidraw.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Platform {

// The libudev calls, resolved from the library loaded at run time.
struct LinuxDeviceBackend::Udev {
    void* handle = nullptr;
    udev* context = nullptr;
    decltype(&udev_new) newUdev = nullptr;
    decltype(&udev_unref) unrefUdev = nullptr;
    decltype(&udev_enumerate_new) newEnumerate = nullptr;
    decltype(&udev_enumerate_add_match_subsystem) matchSubsystem = nullptr;
    decltype(&udev_enumerate_scan_devices) scan = nullptr;
    decltype(&udev_enumerate_get_list_entry) firstEntry = nullptr;
    decltype(&udev_list_entry_get_next) nextEntry = nullptr;
    decltype(&udev_list_entry_get_name) entryName = nullptr;
    decltype(&udev_enumerate_unref) unrefEnumerate = nullptr;
    decltype(&udev_device_new_from_syspath) fromSyspath = nullptr;
    decltype(&udev_device_new_from_devnum) fromDevnum = nullptr;
    decltype(&udev_device_get_devnode) devnode = nullptr;
    decltype(&udev_device_get_devtype) devtype = nullptr;
    decltype(&udev_device_get_subsystem) subsystem = nullptr;
    decltype(&udev_device_get_parent_with_subsystem_devtype) parent = nullptr;
    decltype(&udev_device_get_sysattr_value) sysattr = nullptr;
    decltype(&udev_device_get_property_value) property = nullptr;
    decltype(&udev_device_unref) unrefDevice = nullptr;
    decltype(&udev_monitor_new_from_netlink) newMonitor = nullptr;
    decltype(&udev_monitor_filter_add_match_subsystem_devtype) monitorMatch = nullptr;
    decltype(&udev_monitor_enable_receiving) enableReceiving = nullptr;
    decltype(&udev_monitor_get_fd) monitorFd = nullptr;
    decltype(&udev_monitor_receive_device) receiveDevice = nullptr;
    decltype(&udev_monitor_unref) unrefMonitor = nullptr;
    decltype(&udev_device_get_action) action = nullptr;

    template <typename F> bool resolve(F& function, const char* name) {
        function = reinterpret_cast<F>(::dlsym(handle, name));
        return function != nullptr;
    }

    bool load() {
        handle = ::dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return false;
        }
        const bool all =
            resolve(newUdev, "udev_new") && resolve(unrefUdev, "udev_unref") &&
            resolve(newEnumerate, "udev_enumerate_new") &&
            resolve(matchSubsystem, "udev_enumerate_add_match_subsystem") &&
            resolve(scan, "udev_enumerate_scan_devices") && resolve(firstEntry, "udev_enumerate_get_list_entry") &&
            resolve(nextEntry, "udev_list_entry_get_next") && resolve(entryName, "udev_list_entry_get_name") &&
            resolve(unrefEnumerate, "udev_enumerate_unref") && resolve(fromSyspath, "udev_device_new_from_syspath") &&
            resolve(fromDevnum, "udev_device_new_from_devnum") && resolve(devnode, "udev_device_get_devnode") &&
            resolve(devtype, "udev_device_get_devtype") && resolve(subsystem, "udev_device_get_subsystem") &&
            resolve(parent, "udev_device_get_parent_with_subsystem_devtype") &&
            resolve(sysattr, "udev_device_get_sysattr_value") && resolve(property, "udev_device_get_property_value") &&
            resolve(unrefDevice, "udev_device_unref") && resolve(newMonitor, "udev_monitor_new_from_netlink") &&
            resolve(monitorMatch, "udev_monitor_filter_add_match_subsystem_devtype") &&
            resolve(enableReceiving, "udev_monitor_enable_receiving") && resolve(monitorFd, "udev_monitor_get_fd") &&
            resolve(receiveDevice, "udev_monitor_receive_device") && resolve(unrefMonitor, "udev_monitor_unref") &&
            resolve(action, "udev_device_get_action");
        if (all) {
            context = newUdev();
        }
        return context != nullptr;
    }

    ~Udev() {
        if (context != nullptr) {
            unrefUdev(context);
        }
        if (handle != nullptr) {
            ::dlclose(handle);
        }
    }
};

namespace {

constexpr int kControlTimeoutMs = 1000;

struct Identity {
    std::string interfaceClass;
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t revision = 0;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
};

std::string text(const char* value) {
    return value != nullptr ? std::string(value) : std::string();
}

uint16_t hex16(const char* value) {
    return value != nullptr ? uint16_t(std::strtoul(value, nullptr, 16)) : 0;
}

std::string makePath(const std::string& devnode, uint16_t vendorId, uint16_t productId, uint16_t revision) {
    char ids[40];
    std::snprintf(ids, sizeof ids, "#vid_%04x&pid_%04x&rev_%04x", vendorId, productId, revision);
    std::string path = devnode + ids;
    for (char& c : path) {
        c = char(std::tolower(uint8_t(c)));
    }
    return path;
}

// The identity of a hidraw or USB device node; nothing for other devices or ones without ids.
std::optional<Identity> identify(LinuxDeviceBackend::Udev& u, udev_device* device) {
    const std::string subsystem = text(u.subsystem(device));
    const std::string devnode = text(u.devnode(device));
    if (devnode.empty()) {
        return std::nullopt;
    }
    Identity identity;
    udev_device* usb = nullptr;
    if (subsystem == "hidraw") {
        udev_device* hid = u.parent(device, "hid", nullptr);
        unsigned bus = 0, vendor = 0, product = 0;
        if (hid == nullptr ||
            std::sscanf(text(u.property(hid, "HID_ID")).c_str(), "%x:%x:%x", &bus, &vendor, &product) != 3) {
            return std::nullopt;
        }
        identity.interfaceClass = std::string(kHidInterfaceClass);
        identity.vendorId = uint16_t(vendor);
        identity.productId = uint16_t(product);
        usb = u.parent(device, "usb", "usb_device");
        if (usb != nullptr) {
            identity.revision = hex16(u.sysattr(usb, "bcdDevice"));
        }
    } else if (subsystem == "usb" && text(u.devtype(device)) == "usb_device") {
        usb = device;
        identity.interfaceClass = std::string(kUsbDeviceInterfaceClass);
        identity.vendorId = hex16(u.sysattr(usb, "idVendor"));
        identity.productId = hex16(u.sysattr(usb, "idProduct"));
        identity.revision = hex16(u.sysattr(usb, "bcdDevice"));
    } else {
        return std::nullopt;
    }
    if (usb != nullptr) {
        identity.manufacturer = text(u.sysattr(usb, "manufacturer"));
        identity.product = text(u.sysattr(usb, "product"));
        identity.serialNumber = text(u.sysattr(usb, "serial"));
    }
    identity.path = makePath(devnode, identity.vendorId, identity.productId, identity.revision);
    return identity;
}

std::vector<Identity> enumerate(LinuxDeviceBackend::Udev& u, const char* subsystem) {
    std::vector<Identity> found;
    udev_enumerate* e = u.newEnumerate(u.context);
    if (e == nullptr) {
        return found;
    }
    u.matchSubsystem(e, subsystem);
    u.scan(e);
    for (udev_list_entry* entry = u.firstEntry(e); entry != nullptr; entry = u.nextEntry(entry)) {
        udev_device* device = u.fromSyspath(u.context, u.entryName(entry));
        if (device == nullptr) {
            continue;
        }
        if (auto identity = identify(u, device)) {
            found.push_back(std::move(*identity));
        }
        u.unrefDevice(device);
    }
    u.unrefEnumerate(e);
    return found;
}

// Waits until fd is ready for events, abort is set or the time-out passes: 1 ready, 0 time-out, -1 aborted,
// -2 the device hung up.
int waitReady(int fd, short events, int timeoutMs, const StopEvent* abort) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {abort != nullptr ? abort->fd() : -1, POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return 0;
        }
        if (fds[1].revents != 0) {
            return -1;
        }
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fds[0].revents & events) == 0) {
            return -2;
        }
        return 1;
    }
}

// An opened hidraw node. Devices that number no reports get a 0 id byte in front of what they send, and lose
// it from what they are sent, so that callers always see the id in byte 0.
class HidrawHandle : public DeviceHandle {
public:
    HidrawHandle(int fd, Identity identity) : m_fd(fd), m_identity(std::move(identity)) {
        if (const auto descriptor = hidReportDescriptor()) {
            if (const auto lengths = parseHidReportLengths(*descriptor)) {
                m_numbered = lengths->usesReportIds;
            }
        }
    }
    ~HidrawHandle() override { ::close(m_fd); }

    uint32_t ioControl(uint32_t, std::span<const uint8_t>, std::span<uint8_t>, uint32_t& returned, int,
                       const StopEvent*) override {
        returned = 0;
        return DeviceStatus::kInvalidFunction;
    }
    GP::Expected<HidAttributes> hidAttributes() override {
        hidraw_devinfo info{};
        if (::ioctl(m_fd, HIDIOCGRAWINFO, &info) < 0) {
            return GP::unexpectedErrno(errno, "HID attributes");
        }
        return HidAttributes{uint16_t(info.vendor), uint16_t(info.product), m_identity.revision};
    }
    GP::Expected<std::string> hidString(HidStringKind kind) override {
        const std::string& found = kind == HidStringKind::Manufacturer ? m_identity.manufacturer
                                   : kind == HidStringKind::Product    ? m_identity.product
                                                                       : m_identity.serialNumber;
        if (found.empty()) {
            return GP::unexpected(std::errc::no_such_file_or_directory, "HID string");
        }
        return found;
    }
    GP::Expected<std::vector<uint8_t>> hidReportDescriptor() override {
        int size = 0;
        if (::ioctl(m_fd, HIDIOCGRDESCSIZE, &size) < 0) {
            return GP::unexpectedErrno(errno, "HID report descriptor");
        }
        if (size < 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
            return GP::unexpected(std::errc::bad_message, "HID report descriptor");
        }
        hidraw_report_descriptor raw{};
        raw.size = uint32_t(size);
        if (::ioctl(m_fd, HIDIOCGRDESC, &raw) < 0) {
            return GP::unexpectedErrno(errno, "HID report descriptor");
        }
        return std::vector<uint8_t>(raw.value, raw.value + size);
    }
    GP::Status getInputReport(std::span<uint8_t> report) override {
        if (report.empty()) {
            return GP::unexpected(std::errc::invalid_argument, "HID input report");
        }
        if (::ioctl(m_fd, HIDIOCGINPUT(report.size()), report.data()) < 0) {
            return GP::unexpectedErrno(errno, "HID input report");
        }
        return {};
    }
    GP::Expected<size_t> getFeature(std::span<uint8_t> report) override {
        if (report.empty()) {
            return GP::unexpected(std::errc::invalid_argument, "HID feature report");
        }
        // hidraw answers the number of bytes the device sent, id included.
        const int answered = ::ioctl(m_fd, HIDIOCGFEATURE(report.size()), report.data());
        if (answered < 0) {
            return GP::unexpectedErrno(errno, "HID feature report");
        }
        return std::min(size_t(answered), report.size());
    }
    GP::Status setFeature(std::span<const uint8_t> report) override {
        if (report.empty()) {
            return GP::unexpected(std::errc::invalid_argument, "HID feature report");
        }
        std::vector<uint8_t> copy(report.begin(), report.end());
        if (::ioctl(m_fd, HIDIOCSFEATURE(copy.size()), copy.data()) < 0) {
            return GP::unexpectedErrno(errno, "HID feature report");
        }
        return {};
    }
    uint32_t writeReport(std::span<const uint8_t> report, int timeoutMs, const StopEvent* abort) override {
        if (report.empty()) {
            return DeviceStatus::kInvalidParameter;
        }
        const std::span<const uint8_t> bytes = m_numbered ? report : report.subspan(1);
        const int ready = waitReady(m_fd, POLLOUT, timeoutMs, abort);
        if (ready <= 0) {
            return ready == 0    ? DeviceStatus::kWaitTimeout
                   : ready == -1 ? DeviceStatus::kCancelled
                                 : DeviceStatus::kDeviceNotConnected;
        }
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        return written < 0 ? DeviceStatus::fromErrno(errno) : DeviceStatus::kSuccess;
    }
    uint32_t readReport(std::span<uint8_t> buffer, size_t& length, int timeoutMs, const StopEvent* stop) override {
        length = 0;
        if (buffer.empty()) {
            return DeviceStatus::kInvalidParameter;
        }
        const int ready = waitReady(m_fd, POLLIN, timeoutMs, stop);
        if (ready <= 0) {
            return ready == 0    ? DeviceStatus::kWaitTimeout
                   : ready == -1 ? DeviceStatus::kCancelled
                                 : DeviceStatus::kDeviceNotConnected;
        }
        const std::span<uint8_t> into = m_numbered ? buffer : buffer.subspan(1);
        const ssize_t got = ::read(m_fd, into.data(), into.size());
        if (got < 0) {
            return errno == EAGAIN ? DeviceStatus::kWaitTimeout : DeviceStatus::fromErrno(errno);
        }
        if (!m_numbered) {
            buffer[0] = 0;
        }
        length = size_t(got) + (m_numbered ? 0 : 1);
        return DeviceStatus::kSuccess;
    }

private:
    int m_fd;
    Identity m_identity;
    bool m_numbered = true;
};

// An opened USB device node, through libusb: descriptors and control transfers.
class UsbHandle : public DeviceHandle {
public:
    UsbHandle(libusb_context* context, libusb_device_handle* handle, int fd)
        : m_context(context), m_handle(handle), m_fd(fd) {}
    ~UsbHandle() override {
        libusb_close(m_handle);
        libusb_exit(m_context);
        ::close(m_fd);
    }

    uint32_t ioControl(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output, uint32_t& returned,
                       int, const StopEvent*) override {
        returned = 0;
        if (code == DriverCode::kGetDescriptor) {
            using R = DriverCode::DescriptorRequest;
            if (input.size() < R::kSize) {
                return DeviceStatus::kInvalidParameter;
            }
            const uint16_t value = uint16_t((input[R::kTypeOffset] << 8) | input[R::kIndexOffset]);
            const int got =
                libusb_control_transfer(m_handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR, value,
                                        loadLE16(&input[R::kLanguageOffset]), output.data(),
                                        uint16_t(std::min<size_t>(output.size(), 0xFFFF)), kControlTimeoutMs);
            if (got < 0) {
                return statusOf(got);
            }
            returned = uint32_t(got);
            return DeviceStatus::kSuccess;
        }
        return DeviceStatus::kInvalidFunction;
    }
    uint32_t writeReport(std::span<const uint8_t>, int, const StopEvent*) override {
        return DeviceStatus::kInvalidFunction;
    }
    uint32_t readReport(std::span<uint8_t>, size_t& length, int, const StopEvent*) override {
        length = 0;
        return DeviceStatus::kInvalidFunction;
    }

private:
    static uint32_t statusOf(int error) {
        switch (error) {
        case LIBUSB_ERROR_NO_DEVICE:
            return DeviceStatus::kDeviceNotConnected;
        case LIBUSB_ERROR_TIMEOUT:
            return DeviceStatus::kWaitTimeout;
        case LIBUSB_ERROR_PIPE:
            return DeviceStatus::kGenFailure;
        case LIBUSB_ERROR_OVERFLOW:
            return DeviceStatus::kInsufficientBuffer;
        case LIBUSB_ERROR_ACCESS:
            return DeviceStatus::kAccessDenied;
        default:
            return DeviceStatus::kGenFailure;
        }
    }

    libusb_context* m_context;
    libusb_device_handle* m_handle;
    int m_fd;
};

std::string devnodeOf(std::string_view path) {
    return std::string(path.substr(0, path.find('#')));
}

} // namespace

LinuxDeviceBackend::LinuxDeviceBackend() : m_udev(std::make_unique<Udev>()) {
    if (!m_udev->load()) {
        m_udev.reset();
    }
}

LinuxDeviceBackend::~LinuxDeviceBackend() {
    listenersChanged(false);
}

bool LinuxDeviceBackend::hasUdev() const {
    return m_udev != nullptr;
}

std::vector<std::string> LinuxDeviceBackend::listInterfaces(std::string_view interfaceClass) {
    std::vector<std::string> paths;
    m_driverInterfaces.list(interfaceClass, paths);
    if (!m_udev) {
        return paths;
    }
    const std::string wanted = normalizeInterfaceClass(interfaceClass);
    const char* subsystem = wanted == kHidInterfaceClass         ? "hidraw"
                            : wanted == kUsbDeviceInterfaceClass ? "usb"
                                                                 : nullptr;
    if (subsystem == nullptr) {
        return paths;
    }
    std::lock_guard lock(m_mutex);
    for (const Identity& identity : enumerate(*m_udev, subsystem)) {
        m_known[devnodeOf(identity.path)] = {identity.interfaceClass, identity.path};
        paths.push_back(identity.path);
    }
    return paths;
}

std::unique_ptr<DeviceHandle> LinuxDeviceBackend::open(std::string_view path) {
    if (DriverInterfaces::isDriverInterfacePath(path)) {
        return m_driverInterfaces.open(path);
    }
    const std::string devnode = devnodeOf(path);
    const int fd = ::open(devnode.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    Identity identity;
    if (m_udev) {
        if (udev_device* device = m_udev->fromDevnum(m_udev->context, 'c', status.st_rdev)) {
            if (auto found = identify(*m_udev, device)) {
                identity = std::move(*found);
            }
            m_udev->unrefDevice(device);
        }
    }
    if (devnode.rfind("/dev/hidraw", 0) == 0) {
        return std::make_unique<HidrawHandle>(fd, std::move(identity));
    }
    if (devnode.rfind("/dev/bus/usb/", 0) == 0) {
        libusb_context* context = nullptr;
        libusb_device_handle* handle = nullptr;
        if (libusb_init(&context) == 0) {
            if (libusb_wrap_sys_device(context, intptr_t(fd), &handle) == 0) {
                return std::make_unique<UsbHandle>(context, handle, fd);
            }
            libusb_exit(context);
        }
    }
    ::close(fd);
    return nullptr;
}

void LinuxDeviceBackend::listenersChanged(bool any) {
    m_driverInterfaces.watch(
        any ? DriverInterfaces::Notify([this](const DeviceInterfaceEvent& event) { notifyListeners(event); })
            : nullptr);
    if (any && !m_watcher.isStarted() && m_udev) {
        // Without the udev daemon the monitor simply stays quiet.
        udev_monitor* monitor = m_udev->newMonitor(m_udev->context, "udev");
        if (monitor == nullptr) {
            return;
        }
        if (m_udev->enableReceiving(monitor) < 0 || m_udev->monitorFd(monitor) < 0) {
            m_udev->unrefMonitor(monitor);
            return;
        }
        m_monitor = monitor;
        m_stop.reset();
        m_watcher.start("OVUdevWatch", [this] { watch(); });
    } else if (!any && m_watcher.isStarted()) {
        m_stop.set();
        m_watcher.join();
        m_udev->unrefMonitor(static_cast<udev_monitor*>(m_monitor));
        m_monitor = nullptr;
    }
}

void LinuxDeviceBackend::watch() {
    Udev& u = *m_udev;
    auto* monitor = static_cast<udev_monitor*>(m_monitor);
    while (!m_stop.isSet()) {
        pollfd fds[2] = {{u.monitorFd(monitor), POLLIN, 0}, {m_stop.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || fds[1].revents != 0) {
            continue;
        }
        udev_device* device = u.receiveDevice(monitor);
        if (device == nullptr) {
            continue;
        }
        const std::string action = text(u.action(device));
        const std::string devnode = text(u.devnode(device));
        DeviceInterfaceEvent notice;
        notice.removed = action == "remove";
        bool announce = false;
        {
            std::lock_guard lock(m_mutex);
            if (notice.removed) {
                // A removed device's attributes are gone: its path is the one it arrived with.
                if (const auto found = m_known.find(devnode); found != m_known.end()) {
                    notice.interfaceClass = found->second.first;
                    notice.path = found->second.second;
                    m_known.erase(found);
                    announce = true;
                }
            } else if (action == "add") {
                if (const auto identity = identify(u, device)) {
                    notice.interfaceClass = identity->interfaceClass;
                    notice.path = identity->path;
                    m_known[devnode] = {notice.interfaceClass, notice.path};
                    announce = true;
                }
            }
        }
        u.unrefDevice(device);
        if (announce) {
            notifyListeners(notice);
        }
    }
}

} // namespace OV::Platform
