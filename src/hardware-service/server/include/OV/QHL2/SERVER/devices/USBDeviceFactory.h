#pragma once

// Discovery: a factory lists the present interfaces of a catalog record's interface class, probes each path for
// its ids when the record asks for it, remembers which paths it announced, and calls its owner's arrival
// callback for each matching path; while listening it does the same for later arrivals and reports the removal
// of announced paths. Also the stand-alone probes on a device path.

#include "OV/QHL2/SERVER/devices/USBDevice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace OV::QHL2 {

// The device path as the callbacks get it: lower-cased.
using USBDeviceOSHandle = std::string;

class USBDeviceFactory {
public:
    using Callback = std::function<void(const USBDeviceOSHandle& path, const USBDeviceFilter& filter)>;

    class OSImpl;

    USBDeviceFactory();
    ~USBDeviceFactory();
    USBDeviceFactory(const USBDeviceFactory&) = delete;
    USBDeviceFactory& operator=(const USBDeviceFactory&) = delete;

    void setCallbacks(Callback arrival, Callback removal);
    bool enumerate(const USBDeviceFilter& filter, bool listen);
    void stop();
    bool lastResult() const { return m_lastResult; }
    OSImpl* osImpl() const { return m_osImpl.get(); }

private:
    friend class OSImpl;
    std::unique_ptr<OSImpl> m_osImpl;
    bool m_lastResult = false;
    Callback m_arrival;
    Callback m_removal;
};

class USBDeviceFactory::OSImpl {
public:
    enum NotificationKind : int { kArrival = 0, kRemoval = 1 };

    explicit OSImpl(USBDeviceFactory& factory);
    ~OSImpl();
    OSImpl(const OSImpl&) = delete;
    OSImpl& operator=(const OSImpl&) = delete;

    bool enumerateInterfaces(const USBDeviceFilter& filter, bool listen);
    void openDevicePath(const std::string& path);
    void removeDevicePath(const std::string& path);
    // An arrival (0) or removal (1) of an interface of any class.
    void onDeviceNotification(int kind, const Platform::DeviceInterfaceEvent& event);
    // Forgets every path and stops listening.
    void stop();

    std::map<std::string, bool> pathTable() const;
    bool checksIds() const { return m_checkIds; }
    const InterfaceGuid& interfaceGuid() const { return m_guid; }
    bool isListening() const { return m_listenerToken != 0; }

private:
    bool probe(const std::string& path);

    USBDeviceFactory& m_factory;
    USBDeviceFilter m_filter;
    InterfaceGuid m_guid;
    bool m_checkIds = false;
    std::shared_ptr<Platform::DeviceBackend> m_backend;
    uint64_t m_listenerToken = 0;
    mutable std::mutex m_pathMutex;
    std::map<std::string, bool> m_paths;
};

// The interface class of the filter's identifier: a magic word or a braced GUID text.
bool resolveInterfaceGUID(const USBDeviceFilter& filter, InterfaceGuid& guid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string interfaceGuidText(const InterfaceGuid& guid);

bool identifyDevicePath(const std::string& path, USBDeviceInfo& info, bool withStrings);
bool readDeviceInfoByPath(const std::string& path, USBDeviceInfo& info, bool withStrings);
bool readDeviceInfoOrParsePath(const std::string& path, USBDeviceInfo& info, bool withStrings);
bool openDeviceByKind(const std::string& path, uint32_t kind, USBDeviceInfo& info, bool withStrings);

} // namespace OV::QHL2
