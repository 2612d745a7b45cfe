/*
 * Keeps the device classes by type id and steers device arrivals and removals to the class that
 * handles them. addDeviceClass fills that table and two maps keyed by interface GUID text. HID
 * devices found by the factory then arrive through its callbacks, and interface events through
 * onDeviceInterfaceEvent; both hand a device path to a class, which holds the controllers.
 * m_mapMutex guards the maps, and calls that reach devices are made on copied class pointers after
 * it is released. shutdown empties the main table but leaves the GUID maps to the destructor.
 */
#include "OV/QHL2/SERVER/USBDeviceManager.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/DeviceCatalog.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/Connection.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "core/RequestText.h"
#include "core/ServerTrace.h"
#include "devices/DeviceText.h"
#include "devices/USBDeviceFactory.h"

#include "platform/devices/DeviceBackend.h"

namespace OV::QHL2::SERVER {

namespace {

// Gives an empty text when the filter resolves to no interface GUID; addDeviceClass then leaves
// the class out of the GUID maps.
std::string guidTextOf(const USBDeviceFilter& filter) {
    InterfaceGuid guid;
    if (!resolveInterfaceGUID(filter, guid)) {
        return {};
    }
    return interfaceGuidText(guid);
}

// Normalized once, on first use, in the same way as the GUID of each event, so that plain string
// comparison is enough.
const std::string& hidClassText() {
    static const std::string text = Platform::normalizeInterfaceClass(Platform::kHidInterfaceClass);
    return text;
}

const std::string& usbClassText() {
    static const std::string text = Platform::normalizeInterfaceClass(Platform::kUsbDeviceInterfaceClass);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Supported classes

bool USBDeviceManager::SupportedDeviceClass::matches(const USBDeviceInfo& identity, uint32_t kind) const {
    return this->kind() == kind && identity.vendorId == filter().vendorId && identity.productId == filter().productId;
}

USBDeviceManager::SupportedDeviceClassImpl::SupportedDeviceClassImpl(std::string name, const USBDeviceFilter& filter,
                                                                     bool owned, bool readsDescription,
                                                                     uint32_t instanceLimit, ControllerCreator creator)
    : SupportedDeviceClass(std::move(name), filter, owned, readsDescription, instanceLimit),
      m_creator(std::move(creator)) {}

// A class built with an empty creator yields a null controller.
std::shared_ptr<ControllerBase> USBDeviceManager::SupportedDeviceClassImpl::createController() {
    return m_creator ? m_creator(*this) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// USBDeviceManager

USBDeviceManager::USBDeviceManager() : m_hidFactory(std::make_unique<USBDeviceFactory>()) {
    m_hidFactory->setCallbacks(
        [this](const USBDeviceOSHandle& path, const USBDeviceFilter& filter) { onHIDDeviceArrival(path, filter); },
        [this](const USBDeviceOSHandle& path, const USBDeviceFilter&) { onHIDDeviceRemoval(path); });
}

// shutdown leaves both GUID maps filled, and they hold shared ownership of the classes, so they
// are cleared here.
USBDeviceManager::~USBDeviceManager() {
    USBDeviceManager::shutdown();
    std::unique_lock lock(m_mapMutex);
    m_classesByGuid.clear();
    m_classesByClassDriverGuid.clear();
}

void USBDeviceManager::registerDeviceClasses() {}

// An alias is followed one step and wins over a class filed under the same number. If a class of
// type 10 has alias 20, both 10 and 20 find it; an unknown id gives null.
USBDeviceManager::ClassPointer USBDeviceManager::deviceClass(uint32_t deviceType) const {
    std::shared_lock lock(m_mapMutex);
    if (const auto alias = m_aliases.find(deviceType); alias != m_aliases.end()) {
        deviceType = alias->second;
    }
    const auto found = m_classes.find(deviceType);
    return found == m_classes.end() ? nullptr : found->second;
}

// A snapshot in ascending type id order. Callers walk it without the map lock, and the shared
// pointers keep each class alive even if shutdown empties the table meanwhile.
std::vector<USBDeviceManager::ClassPointer> USBDeviceManager::deviceClasses() const {
    std::shared_lock lock(m_mapMutex);
    std::vector<ClassPointer> classes;
    classes.reserve(m_classes.size());
    for (const auto& [type, deviceClass] : m_classes) {
        classes.push_back(deviceClass);
    }
    return classes;
}

USBDeviceManager::ClassPointer USBDeviceManager::servedClass(uint32_t deviceType) const {
    ClassPointer found = deviceClass(deviceType);
    return found && found->isServed() ? found : nullptr;
}

// The map passed in must be one that m_mapMutex guards, and the text must already be normalized,
// since the keys are.
USBDeviceManager::ClassPointer USBDeviceManager::classByText(const std::map<std::string, ClassPointer>& map,
                                                             const std::string& text) const {
    std::shared_lock lock(m_mapMutex);
    const auto found = map.find(text);
    return found == map.end() ? nullptr : found->second;
}

bool USBDeviceManager::isOwnedDeviceType(uint32_t deviceType) {
    return servedClass(deviceType) != nullptr;
}

void USBDeviceManager::forEachDeviceOfType(uint32_t deviceType, Connection& connection) {
    const ClassPointer found = servedClass(deviceType);
    if (!found) {
        return;
    }
    std::vector<std::string> serials;
    found->forEachController([&](const std::shared_ptr<ControllerBase>& controller) {
        std::string serial;
        // A unit that is away is not announced, though its controller still knows its serial text.
        if (controller->isDevicePresent() && controller->getSerialString(serial)) {
            serials.push_back(std::move(serial));
        }
    });
    // Sent once the class lock is released: a slow client holds its sender for the write time-out.
    for (const std::string& serial : serials) {
        Message note;
        note.initWithString(Codes::DeviceAdded, serial);
        // The type id comes from the class rather than from the deviceType argument, which may
        // have been an alias.
        note.setWord(StringFrame::kDeviceTypeOffset, found->notifiedTypeId());
        connection.send(note);
    }
}

// Looks at registered classes whether served or not. On false, portName is left untouched.
bool USBDeviceManager::forwardPortOf(uint32_t deviceType, std::string& portName) {
    const ClassPointer found = deviceClass(deviceType);
    if (!found || found->forwardPortName().empty()) {
        return false;
    }
    portName = found->forwardPortName();
    return true;
}

std::shared_ptr<ControllerBase> USBDeviceManager::findDevice(const Message& request) {
    // The request must reach past all four bytes of the type word before it is read: one that ends
    // at the offset plus 3 gives null.
    if (receivedEnd(request) < AttachFrame::kDeviceTypeOffset + 4) {
        return nullptr;
    }
    const ClassPointer found = servedClass(request.word(AttachFrame::kDeviceTypeOffset));
    return found ? found->findController(request) : nullptr;
}

// Registers a class and starts it. The order matters: it enters the main table first, is attached
// to this manager next, and only then are its present devices enumerated. A class added under an
// existing type id replaces the earlier table entry. Null is ignored.
void USBDeviceManager::addDeviceClass(const ClassPointer& deviceClass) {
    if (!deviceClass) {
        return;
    }
    {
        std::unique_lock lock(m_mapMutex);
        m_classes[deviceClass->typeId()] = deviceClass;
        if (deviceClass->aliasId() != 0) {
            m_aliases[deviceClass->aliasId()] = deviceClass->typeId();
        }
    }
    deviceClass->loadDeviceDescription();
    if (deviceClass->isServed()) {
        deviceClass->attach(this);
        // HID classes are left out here because one enumeration in enumerateHIDDevices covers them
        // together.
        if (deviceClass->kind() != kHID) {
            // Only what is present now: every later arrival and removal comes through onDeviceInterfaceEvent.
            deviceClass->factory().enumerate(deviceClass->filter(), false);
        }
    }
    const std::string guidText = guidTextOf(deviceClass->filter());
    std::unique_lock lock(m_mapMutex);
    if (!guidText.empty()) {
        // Classes that share a GUID overwrite each other here, as the HID classes do. For those
        // the entry only shows that some class uses the GUID, and onDeviceInterfaceEvent searches
        // the whole table for the right one.
        m_classesByGuid[guidText] = deviceClass;
    }
    if (guidText != hidClassText()) {
        return;
    }
    // A HID class may also have a vendor USB record in the catalog under the same vendor and
    // product. The GUID of that record becomes a second key, so that events of the class driver
    // find the HID class too.
    const USBDeviceFilter* classDriver =
        findCatalogRecord(deviceClass->filter().vendorId, deviceClass->filter().productId, kVendorUSB);
    if (classDriver == nullptr) {
        return;
    }
    if (const std::string driverText = guidTextOf(*classDriver); !driverText.empty()) {
        m_classesByClassDriverGuid[driverText] = deviceClass;
    }
}

// Arrivals from this one enumeration are sorted to their classes by onHIDDeviceArrival.
void USBDeviceManager::enumerateHIDDevices() {
    USBDeviceFilter filter;
    filter.kind = kHID;
    filter.vendorId = DeviceIds::kVendorId;
    filter.productId = 0;
    filter.windowsId = hidGuidMagic();
    m_hidFactory->enumerate(filter, false);
}

void USBDeviceManager::onHIDDeviceArrival(const std::string& path, const USBDeviceFilter& filter) {
    USBDeviceInfo identity;
    // The path alone does not tell the model, so the device is opened for its vendor and product
    // ids. Other vendors and a product id of 0 are dropped.
    if (!openDeviceByKind(path, filter.kind, identity, true) || identity.vendorId != DeviceIds::kVendorId ||
        identity.productId == 0) {
        return;
    }
    for (const ClassPointer& candidate : deviceClasses()) {
        if (candidate->isServed() && candidate->matches(identity, filter.kind)) {
            // The first served class that matches takes the device, and the search ends there.
            candidate->onDeviceArrival(path, filter.kind);
            return;
        }
    }
}

// A device that is gone can no longer be opened for its ids, so each served class is given the
// path to compare with its own.
void USBDeviceManager::onHIDDeviceRemoval(const std::string& path) {
    for (const ClassPointer& candidate : deviceClasses()) {
        if (candidate->isServed()) {
            candidate->onDeviceRemoval(path);
        }
    }
}

// Routes one interface event in one of three ways. The shared HID and USB GUIDs need a search
// through the table, a GUID with its own class goes straight to that class, and a GUID known only
// as a class driver goes to the class driver handlers. Paths are lower-cased first so that arrival
// and removal of a device carry the same text; an empty path is dropped.
void USBDeviceManager::onDeviceInterfaceEvent(bool arrival, const std::string& classGuid, const std::string& path) {
    const std::string text = Platform::normalizeInterfaceClass(classGuid);
    const bool hid = text == hidClassText();
    const bool usb = text == usbClassText();
    const std::string devicePath = lowerCasePath(path);
    if (devicePath.empty()) {
        return;
    }
    const ClassPointer byInterface = classByText(m_classesByGuid, text);
    if (!byInterface) {
        // No registered class uses the shared GUID, so there is nothing to search for. Other
        // unknown GUIDs may still belong to a class driver.
        if (hid || usb) {
            return;
        }
        const ClassPointer byDriver = classByText(m_classesByClassDriverGuid, text);
        if (byDriver && byDriver->isServed() && byDriver->deviceManager() == this) {
            if (arrival) {
                byDriver->onClassDriverArrival(devicePath);
            } else {
                byDriver->onClassDriverRemoval(devicePath);
            }
        }
        return;
    }
    if (hid || usb) {
        if (arrival) {
            USBDeviceInfo identity;
            if (!identifyDevicePath(devicePath, identity, false)) {
                return;
            }
            for (const ClassPointer& candidate : deviceClasses()) {
                // Passing the candidate's own kind makes the kind test in matches hold, so only
                // the vendor and product ids decide.
                if (candidate->isServed() && candidate->matches(identity, candidate->kind())) {
                    candidate->onDeviceArrival(devicePath, candidate->kind());
                    return;
                }
            }
            return;
        }
        // On removal the ids cannot be read any more, so the path goes to each class whose filter
        // carries the same interface id.
        const WindowsInterfaceId& magic = hid ? hidGuidMagic() : usbGuidMagic();
        for (const ClassPointer& candidate : deviceClasses()) {
            if (candidate->filter().windowsId == magic) {
                candidate->onDeviceRemoval(devicePath);
            }
        }
        return;
    }
    // A class detached at shut-down stays in this map but takes no device any more.
    if (!byInterface->isServed() || byInterface->deviceManager() != this) {
        return;
    }
    if (arrival) {
        byInterface->onDeviceArrival(devicePath, byInterface->kind());
    } else {
        byInterface->onDeviceRemoval(devicePath);
    }
}

// Works on a snapshot of the classes and skips units that are away. The serial is used only for
// the trace and stays in the message as it is, even if it could not be read.
void USBDeviceManager::visitOpenControllers(bool suspending) {
    for (const ClassPointer& deviceClass : deviceClasses()) {
        deviceClass->forEachController([&](const std::shared_ptr<ControllerBase>& controller) {
            if (!controller->isDevicePresent()) {
                return;
            }
            std::string serial;
            controller->getSerialString(serial);
            if (suspending) {
                serverTrace(kTraceInfo, "Device", "%s: Suspending %s (%s)\n", controller->name().c_str(),
                            serial.c_str());
                controller->resetControls();
            } else {
                serverTrace(kTraceInfo, "Device", "%s: Resuming %s (%s)\n", controller->name().c_str(), serial.c_str());
                controller->setFocusClient();
            }
        });
    }
}

// The mutex makes suspend and resume take turns. The flag is set after the controllers were
// visited, so a repeated suspend does nothing and a reader sees true only once the controls have
// been reset.
void USBDeviceManager::suspendDevices() {
    std::lock_guard lock(m_suspendMutex);
    if (m_suspended.load()) {
        return;
    }
    visitOpenControllers(true);
    m_suspended.store(true);
}

void USBDeviceManager::resumeDevices() {
    std::lock_guard lock(m_suspendMutex);
    if (!m_suspended.load()) {
        return;
    }
    visitOpenControllers(false);
    // Cleared last, so the manager counts as suspended until each present controller has been
    // given its focus client again.
    m_suspended.store(false);
}

// May run twice, since the destructor calls it again: the second run finds an empty table and has
// no class left to close.
void USBDeviceManager::shutdown() {
    // Stopped before the table is emptied, because its callbacks look up classes there.
    m_hidFactory->stop();
    std::map<uint32_t, ClassPointer> classes;
    {
        std::unique_lock lock(m_mapMutex);
        // Swapped out under the lock and closed outside it, so that lookups are not held up while
        // devices close.
        classes.swap(m_classes);
        m_aliases.clear();
    }
    for (const auto& [type, deviceClass] : classes) {
        // Detached first, so that an event still finding the class through a GUID map fails the
        // deviceManager check and brings no new device in.
        deviceClass->detach();
        deviceClass->factory().stop();
        deviceClass->closeAll();
    }
}

} // namespace OV::QHL2::SERVER
