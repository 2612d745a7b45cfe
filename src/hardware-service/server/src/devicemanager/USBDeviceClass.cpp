#include "OV/QHL2/SERVER/USBDeviceManager.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "core/LockOrder.h"
#include "core/RequestText.h"
#include "devices/DeviceText.h"
#include "devices/USBDeviceFactory.h"

#include <algorithm>
#include <exception>

namespace OV::QHL2::SERVER {

namespace {

using ClassLock = LeveledLock<std::recursive_mutex>;

// The serial text of an attach request 'DI': UTF-16 before protocol 3, UTF-8 from 3 on. None when the text is not
// terminated within the request or is not valid UTF-16.
std::optional<std::string> requestedSerial(const Message& request) {
    try {
        return request.version() < kProtocolVersion
                   ? receivedTextUTF16(request, AttachFrame::kNameOffset, AttachFrame::kMaxNameCount)
                   : receivedText(request, AttachFrame::kNameOffset, AttachFrame::kMaxNameCount);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string serialOf(const ControllerBase& controller) {
    std::string serial;
    controller.getSerialString(serial);
    return serial;
}

} // namespace

USBDeviceClass::USBDeviceClass(std::string name, const USBDeviceFilter& filter, uint32_t instanceLimit)
    : m_name(std::move(name)), m_filter(filter), m_instanceLimit(instanceLimit),
      m_factory(std::make_unique<USBDeviceFactory>()) {
    // HID classes get no callbacks: the manager dispatches HID interfaces itself.
    if (m_filter.kind != kHID) {
        m_factory->setCallbacks(
            [this](const USBDeviceOSHandle& path, const USBDeviceFilter& found) { onDeviceArrival(path, found.kind); },
            [this](const USBDeviceOSHandle& path, const USBDeviceFilter&) { onDeviceRemoval(path); });
    }
}

USBDeviceClass::~USBDeviceClass() {
    m_factory.reset();
}

void USBDeviceClass::attach(USBDeviceManager* manager) {
    m_deviceManager.store(manager);
}

void USBDeviceClass::detach() {
    m_deviceManager.store(nullptr);
}

size_t USBDeviceClass::controllerCount() const {
    ClassLock lock(m_mutex, kLockLevelDeviceClass);
    return m_controllers.size();
}

void USBDeviceClass::forEachController(const ControllerVisitor& visitor) {
    ClassLock lock(m_mutex, kLockLevelDeviceClass);
    for (const auto& controller : m_controllers) {
        visitor(controller);
    }
}

std::shared_ptr<ControllerBase> USBDeviceClass::newController() {
    std::shared_ptr<ControllerBase> controller = createController();
    if (!controller) {
        return nullptr;
    }
    controller->connectDeviceCallbacks();
    const USBDeviceManager* manager = deviceManager();
    if (ClientManager* server = manager != nullptr ? manager->ipcServer() : nullptr) {
        controller->setClientManager(server);
        controller->createInternalClients(controller);
    }
    return controller;
}

std::shared_ptr<ControllerBase> USBDeviceClass::singleController() {
    if (m_instanceLimit == 1 && m_controllers.empty() && deviceManager() != nullptr) {
        if (std::shared_ptr<ControllerBase> controller = newController()) {
            m_controllers.push_back(std::move(controller));
        }
    }
    return m_controllers.empty() ? nullptr : m_controllers.front();
}

void USBDeviceClass::notifySubscribers(uint32_t code, const std::string& serial) {
    const USBDeviceManager* manager = deviceManager();
    ClientManager* server = manager != nullptr ? manager->ipcServer() : nullptr;
    if (server == nullptr) {
        return;
    }
    Message note;
    note.initWithString(code, serial);
    note.setWord(StringFrame::kDeviceTypeOffset, notifiedTypeId());
    server->notifySubscribers(note);
}

void USBDeviceClass::onDeviceArrival(const std::string& path, uint32_t kind) {
    USBDeviceInfo identity;
    if (m_instanceLimit >= 2 && !openDeviceByKind(path, kind, identity, true)) {
        return; // gone again, or not readable: the arrival is dropped
    }
    addDevice(path, identity);
}

void USBDeviceClass::addDevice(const std::string& path, const USBDeviceInfo& identity) {
    ClassLock lock(m_mutex, kLockLevelDeviceClass);
    // An interface its controller has open already is reported twice when it arrives while the service starts (the
    // start's enumeration finds it, and the bus's notice of it waits for the start): it is served already, and
    // opening it again would stop and start the unit a second time.
    const auto servesPath = [&path](const ControllerBase& controller) {
        return controller.isDevicePresent() && lowerCasePath(controller.getDevicePath()) == lowerCasePath(path);
    };
    if (m_instanceLimit < 2) {
        const std::shared_ptr<ControllerBase> controller = singleController();
        if (!controller) {
            return;
        }
        if (servesPath(*controller)) {
            return;
        }
        if (controller->isDevicePresent()) {
            controller->onDeviceRemoved();
            notifySubscribers(Codes::DeviceRemoved, serialOf(*controller));
        }
        if (controller->onDeviceAdded(path)) {
            notifySubscribers(Codes::DeviceAdded, serialOf(*controller));
        }
        return;
    }
    const auto open = std::count_if(m_controllers.begin(), m_controllers.end(),
                                    [](const auto& candidate) { return candidate->isDevicePresent(); });
    std::shared_ptr<ControllerBase> controller;
    const auto known = std::find_if(m_controllers.begin(), m_controllers.end(), [&](const auto& candidate) {
        return serialOf(*candidate) == identity.serialNumber;
    });
    if (known != m_controllers.end()) {
        controller = *known;
        if (servesPath(*controller)) {
            return;
        }
    }
    // A unit beyond the model's limit is ignored until one leaves, whether its controller is known or not.
    if ((!controller || !controller->isDevicePresent()) && uint32_t(open) >= m_instanceLimit) {
        return;
    }
    if (!controller) {
        controller = newController();
        if (!controller) {
            return;
        }
        m_controllers.push_back(controller); // stays, closed, when its device fails to open
    }
    if (controller->onDeviceAdded(path)) {
        notifySubscribers(Codes::DeviceAdded, identity.serialNumber);
    }
}

void USBDeviceClass::onDeviceRemoval(const std::string& path) {
    ClassLock lock(m_mutex, kLockLevelDeviceClass);
    for (const auto& controller : m_controllers) {
        if (controller->isDevicePresent() && controller->getDevicePath() == path) {
            controller->onDeviceRemoved();
            notifySubscribers(Codes::DeviceRemoved, serialOf(*controller));
            return;
        }
    }
}

void USBDeviceClass::onClassDriverArrival(const std::string& path) {
    if (controllerCount() == 0) {
        return;
    }
    USBDeviceInfo identity;
    if (!readDeviceInfoByPath(path, identity, true)) {
        return;
    }
    ClassLock lock(m_mutex, kLockLevelDeviceClass);
    const auto found = std::find_if(m_controllers.begin(), m_controllers.end(), [&](const auto& controller) {
        return serialOf(*controller) == identity.serialNumber;
    });
    if (found != m_controllers.end() && (*found)->isDevicePresent()) {
        (*found)->openMIDIDevice(path);
    }
}

void USBDeviceClass::onClassDriverRemoval(const std::string& path) {
    ClassLock lock(m_mutex, kLockLevelDeviceClass);
    for (const auto& controller : m_controllers) {
        if (controller->isDevicePresent() && controller->ownsMIDIInterface(path)) {
            controller->closeMIDIDevice(path);
            return;
        }
    }
}

std::shared_ptr<ControllerBase> USBDeviceClass::findController(const Message& request) {
    ClassLock lock(m_mutex, kLockLevelDeviceClass);
    switch (request.code()) {
    case Codes::AttachDeviceV2:
        return m_instanceLimit == 1 ? singleController() : nullptr;
    case Codes::AttachDevice: {
        const std::optional<std::string> serial = requestedSerial(request);
        if (!serial || serial->empty()) {
            return nullptr;
        }
        if (*serial == kWildcardDeviceName) {
            // The first unit that is here: a kept controller whose unit left is no unit to attach to.
            const auto present = std::find_if(m_controllers.begin(), m_controllers.end(),
                                              [](const auto& controller) { return controller->isDevicePresent(); });
            return present == m_controllers.end() ? nullptr : *present;
        }
        for (const auto& controller : m_controllers) {
            if (serialOf(*controller) == *serial) {
                return controller;
            }
        }
        return nullptr;
    }
    default:
        return nullptr;
    }
}

void USBDeviceClass::closeAll() {
    ClassLock lock(m_mutex, kLockLevelDeviceClass);
    for (const auto& controller : m_controllers) {
        if (controller->isDevicePresent()) {
            controller->refreshOutputs();
            controller->onDeviceRemoved();
        }
    }
    m_controllers.clear();
}

} // namespace OV::QHL2::SERVER
