/*
 * Finds devices that match a filter and reports their arrival and removal through callbacks.
 * enumerate resolves the filter to an interface GUID, optionally registers a backend listener, and
 * then walks the interfaces already present; listed paths and arrival events both end in
 * openDevicePath. That method probes a path by opening it and, where needed, comparing ids. A
 * mutex-guarded table keyed by lower-case path remembers which devices were announced, so repeated
 * reports stay quiet and removals are passed on only for announced devices. Free functions read a
 * device's info from a path without a factory.
 */
#include "devices/USBDeviceFactory.h"

#include "devices/DeviceText.h"
#include "devices/HIDDevice.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/DeviceCatalog.h"

namespace OV::QHL2 {

using namespace Platform;

namespace {

constexpr size_t kDeviceDescriptorSize = 18;

// The first Spindra Dirix S2 is also known by an alias id, its catalog id minus one. The alias only widens a
// filter when no catalog product carries that id itself: otherwise that product's filter would take the S2.
constexpr uint16_t kS2AliasId = uint16_t(DeviceIds::Product::kSpindraDirixS2MK1 - 1);

// The catalog is scanned on the first call only, and the answer is kept for the rest of the
// process.
bool aliasIsFree() {
    static const bool free = [] {
        for (const ProductRecord& record : DeviceCatalog::instance()) {
            if (record.productId == kS2AliasId) {
                return false;
            }
        }
        return true;
    }();
    return free;
}

bool isMagic(const WindowsInterfaceId& id) {
    return id == usbGuidMagic() || id == hidGuidMagic() || id == ovdfuGuidMagic() || id == oviapGuidMagic() ||
           id == ovbdGuidMagic();
}

// The identifier of the first keyboard generation's second interface, whose paths are checked by id.
bool isKeyboardSecondInterface(const WindowsInterfaceId& id) {
    const DeviceCatalog& catalog = DeviceCatalog::instance();
    for (const uint16_t product : {DeviceIds::Product::kPlenaraDirixS25MK1, DeviceIds::Product::kPlenaraDirixS49MK1,
                                   DeviceIds::Product::kPlenaraDirixS61MK1, DeviceIds::Product::kPlenaraDirixS88MK1}) {
        const InterfaceDescriptor* record = catalog.find(DeviceIds::kVendorId, product, kVendorUSB);
        if (record != nullptr && record->windowsId == id) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<DeviceHandle> openPath(const std::string& path) {
    return deviceBackend()->open(path);
}

} // namespace

std::string interfaceGuidText(const InterfaceGuid& g) {
    // Written digit by digit (a formatted print costs some twenty times as much): the start forms this text for
    // every device class, and each device event for its factory.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "{00000000-0000-0000-0000-000000000000}";
    // Writes the digits from right to left, taking the low four bits each time: put(10, 0x1A2B, 4)
    // sets position 13 to B, then 12 to 2, 11 to A and 10 to 1. The braces and dashes of the
    // template are never touched, so the positions must step over them.
    const auto put = [&text](size_t at, uint32_t value, size_t digits) {
        for (size_t i = digits; i > 0; --i, value >>= 4) {
            text[at + i - 1] = kDigits[value & 0xfU];
        }
    };
    put(1, g.data1, 8);
    put(10, g.data2, 4);
    put(15, g.data3, 4);
    put(20, g.data4[0], 2);
    put(22, g.data4[1], 2);
    for (size_t i = 2; i < g.data4.size(); ++i) {
        // The last six bytes follow the final dash, two digits each: index 2 lands at position 25
        // and index 7 at 35.
        put(25 + 2 * (i - 2), g.data4[i], 2);
    }
    return text;
}

bool resolveInterfaceGUID(const USBDeviceFilter& filter, InterfaceGuid& guid) {
    return InterfaceIdResolver::instance().resolve(filter.windowsId, guid);
}

bool identifyDevicePath(const std::string& path, USBDeviceInfo& info, bool withStrings) {
    const auto handle = openPath(path);
    return handle && readHIDStrings(handle.get(), info, withStrings);
}

bool readDeviceInfoByPath(const std::string& path, USBDeviceInfo& info, bool withStrings) {
    const auto handle = openPath(path);
    return handle && readDeviceDescriptor(handle.get(), info, withStrings);
}

// The path carries ids but no strings. After a failed read the parsed ids are therefore enough
// only when no strings were asked for; otherwise the result is false, though info already holds
// the ids.
bool readDeviceInfoOrParsePath(const std::string& path, USBDeviceInfo& info, bool withStrings) {
    if (readDeviceInfoByPath(path, info, withStrings)) {
        return true;
    }
    parseDevicePath(path, info);
    return !withStrings;
}

// The kind decides how the device is asked and whether the path may stand in for it: the first two
// kinds accept ids from the path, the others need an answer from the device. An unknown kind fails
// without opening anything.
bool openDeviceByKind(const std::string& path, uint32_t kind, USBDeviceInfo& info, bool withStrings) {
    switch (kind) {
    case kGenericUSB:
    case kVendorUSB2:
        return readDeviceInfoOrParsePath(path, info, withStrings);
    case kLegacyAudioUSB:
    case kVendorUSB:
        return readDeviceInfoByPath(path, info, withStrings);
    case kHID:
        return identifyDevicePath(path, info, withStrings);
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// USBDeviceFactory

USBDeviceFactory::USBDeviceFactory() : m_osImpl(std::make_unique<OSImpl>(*this)) {}

// Destroying the OSImpl first removes its listener while the callbacks it would call still exist.
USBDeviceFactory::~USBDeviceFactory() {
    m_osImpl.reset();
}

// Belongs before enumerate, which calls the arrival callback from within itself for devices
// already present. A path accepted while no callback is set is still marked as announced and isn't
// reported later.
void USBDeviceFactory::setCallbacks(Callback arrival, Callback removal) {
    m_arrival = std::move(arrival);
    m_removal = std::move(removal);
}

bool USBDeviceFactory::enumerate(const USBDeviceFilter& filter, bool listen) {
    m_lastResult = m_osImpl->enumerateInterfaces(filter, listen);
    return m_lastResult;
}

void USBDeviceFactory::stop() {
    m_lastResult = false;
    m_osImpl->stop();
}

// ---------------------------------------------------------------------------------------------------------------
// USBDeviceFactory::OSImpl

USBDeviceFactory::OSImpl::OSImpl(USBDeviceFactory& factory) : m_factory(factory) {}

USBDeviceFactory::OSImpl::~OSImpl() {
    stop();
}

// Forgets the announced paths without calling the removal callback. A later enumerate therefore
// announces devices that are still present once more.
void USBDeviceFactory::OSImpl::stop() {
    if (m_listenerToken != 0) {
        m_backend->removeListener(m_listenerToken);
        m_listenerToken = 0;
    }
    std::lock_guard lock(m_pathMutex);
    m_paths.clear();
}

std::map<std::string, bool> USBDeviceFactory::OSImpl::pathTable() const {
    std::lock_guard lock(m_pathMutex);
    return m_paths;
}

bool USBDeviceFactory::OSImpl::enumerateInterfaces(const USBDeviceFilter& filter, bool listen) {
    resolveInterfaceGUID(filter, m_guid); // a text that does not parse keeps the GUID as it was
    if (isMagic(filter.windowsId)) {
        // For these interface ids the device ids matter only if the filter names one; with vendor
        // and product both 0, being able to open the path is enough.
        m_checkIds = filter.vendorId != 0 || filter.productId != 0;
    } else {
        m_checkIds = filter.kind == kVendorUSB2 || isKeyboardSecondInterface(filter.windowsId);
    }
    if (!m_backend) {
        m_backend = deviceBackend();
    }
    m_filter = filter;
    // The GUID, the id check and the filter are set by now, as a notification uses all three.
    // Listening starts before the listing below, so a device plugged in between the two isn't
    // missed; one seen by both is caught by the path table. A listener that is already registered
    // is kept.
    if (listen && m_listenerToken == 0) {
        m_listenerToken = m_backend->addListener([this](const DeviceInterfaceEvent& event) {
            onDeviceNotification(event.removed ? kRemoval : kArrival, event);
        });
    }
    for (const std::string& path : m_backend->listInterfaces(interfaceGuidText(m_guid))) {
        openDevicePath(path);
    }
    // True even if nothing was found or every path was rejected; the result doesn't tell whether a
    // device is present.
    return true;
}

void USBDeviceFactory::OSImpl::onDeviceNotification(int kind, const DeviceInterfaceEvent& event) {
    // Backend events may concern other interface classes, so both sides are compared in their text
    // form.
    if (normalizeInterfaceClass(event.interfaceClass) != interfaceGuidText(m_guid)) {
        return;
    }
    if (kind == kArrival) {
        openDevicePath(event.path);
    } else if (kind == kRemoval) {
        removeDevicePath(event.path);
    }
}

bool USBDeviceFactory::OSImpl::probe(const std::string& path) {
    if (!m_checkIds) {
        return openPath(path) != nullptr;
    }
    USBDeviceInfo info;
    bool probed = false;
    switch (m_filter.kind) {
    case kGenericUSB: {
        const auto handle = openPath(path);
        // This kind counts as probed even when the device can't be opened, since the ids in the
        // path are enough for the comparison below.
        probed = true;
        if (!handle) {
            parseDevicePath(path, info);
            break;
        }
        // Only the ids are needed: a short descriptor falls back to the path's fields.
        using R = DriverCode::DescriptorRequest;
        uint8_t request[R::kSize] = {};
        request[R::kTypeOffset] = R::kDeviceType;
        uint8_t descriptor[kDeviceDescriptorSize] = {};
        uint32_t returned = 0;
        if (handle->ioControl(DriverCode::kGetDescriptor, request, descriptor, returned, kDirectRequestTimeoutMs,
                              nullptr) == DeviceStatus::kSuccess &&
            returned >= kDeviceDescriptorSize) {
            // The descriptor stores ids with the low byte first: 0x34 followed by 0x12 gives
            // 0x1234.
            info.vendorId = uint16_t(descriptor[8] | (descriptor[9] << 8));
            info.productId = uint16_t(descriptor[10] | (descriptor[11] << 8));
        } else {
            parseDevicePath(path, info);
        }
        break;
    }
    case kLegacyAudioUSB:
    case kVendorUSB: {
        const auto handle = openPath(path);
        probed = handle && readDeviceDescriptor(handle.get(), info, false);
        break;
    }
    case kHID: {
        const auto handle = openPath(path);
        probed = handle && readHIDStrings(handle.get(), info, false);
        break;
    }
    case kVendorUSB2: {
        const auto handle = openPath(path);
        // A device that is busy or gives no descriptor can still match by the ids in its path.
        if (!handle || !readDeviceDescriptor(handle.get(), info, false)) {
            parseDevicePath(path, info);
        }
        probed = true;
        break;
    }
    default:
        probed = false;
        break;
    }
    if (!probed) {
        return false;
    }
    // A 0 in the filter matches any id. The product test has one exception: a filter for the alias
    // id also accepts the id one above it, provided that no catalog product owns the alias.
    if (m_filter.vendorId != 0 && m_filter.vendorId != info.vendorId) {
        return false;
    }
    if (m_filter.productId != 0 && m_filter.productId != info.productId) {
        const bool alias = m_filter.productId == kS2AliasId && info.productId == kS2AliasId + 1 && aliasIsFree();
        if (!alias) {
            return false;
        }
    }
    return true;
}

void USBDeviceFactory::OSImpl::openDevicePath(const std::string& path) {
    if (path.empty()) {
        return;
    }
    const std::string key = lowerCasePath(path);
    {
        std::lock_guard lock(m_pathMutex);
        // Looking the key up also creates it as not announced. A path rejected earlier is thus
        // still false here and gets probed again at its next report.
        bool& announced = m_paths[key];
        if (announced) {
            return; // a path is announced once while it is present, however often it is reported
        }
    }
    // Runs without the lock, because opening and querying a device can take time and pathTable
    // would have to wait.
    if (!probe(key)) {
        return; // a rejected path stays in the table, not announced
    }
    {
        std::lock_guard lock(m_pathMutex);
        m_paths[key] = true;
    }
    // Called after the lock is released, so the callback may itself use methods that take the path
    // mutex.
    if (m_factory.m_arrival) {
        m_factory.m_arrival(key, m_filter);
    }
}

void USBDeviceFactory::OSImpl::removeDevicePath(const std::string& path) {
    if (path.empty()) {
        return;
    }
    const std::string key = lowerCasePath(path);
    bool announced = false;
    {
        std::lock_guard lock(m_pathMutex);
        const auto found = m_paths.find(key);
        if (found == m_paths.end()) {
            return;
        }
        announced = found->second;
        // Erased whether announced or not, so the same path is probed and announced afresh when
        // the device returns.
        m_paths.erase(found);
    }
    // Only a device whose arrival was announced gets a removal, which keeps the two callbacks
    // paired for the receiver.
    if (announced && m_factory.m_removal) {
        m_factory.m_removal(key, m_filter);
    }
}

} // namespace OV::QHL2
