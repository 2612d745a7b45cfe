// The generic device operations of ControllerBase: open the unit of the controller's interface kind, take its
// serial number, tell the device's clients, and trace what happened. They live here, above the device layer,
// because the base's public header must not pull the device layer in.

#include "OV/QHL2/SERVER/ControllerBase.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "core/ServerTrace.h"
#include "devices/FX2Device.h"
#include "devices/HIDDevice.h"
#include "devices/OVUCDevice.h"

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kDeviceCategory = "Device";

std::shared_ptr<USBDevice> makeDevice(uint32_t kind) {
    switch (kind) {
    case kLegacyAudioUSB:
        return std::make_shared<FX2Device>();
    case kHID:
        return std::make_shared<HIDDevice>();
    case kVendorUSB:
        return std::make_shared<OVUCDevice>();
    default:
        return std::make_shared<USBDevice>();
    }
}

} // namespace

void ControllerBase::connectDeviceCallbacks() {}

void ControllerBase::setClientManager(ClientManager* manager) {
    m_clientManager.store(manager);
}

void ControllerBase::createInternalClients(const std::shared_ptr<ControllerBase>&) {}

void ControllerBase::resetControls() {}

void ControllerBase::setFocusClient() {}

void ControllerBase::refreshOutputs() {}

bool ControllerBase::getSerialString(std::string& serial) const {
    std::lock_guard lock(m_deviceMutex);
    if (m_serial.empty()) {
        return false;
    }
    serial = m_serial;
    return true;
}

std::string ControllerBase::getDevicePath() const {
    std::lock_guard lock(m_deviceMutex);
    return m_devicePath;
}

std::shared_ptr<USBDevice> ControllerBase::device() const {
    std::lock_guard lock(m_deviceMutex);
    return m_device;
}

void ControllerBase::sendDeviceState(bool open) {
    ClientManager* const clients = clientManager();
    if (clients == nullptr) {
        return;
    }
    Message state(Codes::DeviceState);
    state.setRequestSize(WordFrame::kSubjectSize);
    state.setReply(Message::kPayloadOffset, 0);
    state.setWord(WordFrame::kSubjectOffset, open ? FourCC::True : 0);
    clients->sendToClients(this, state, 0, 0);
}

void ControllerBase::closeDevice() {
    std::shared_ptr<USBDevice> device;
    {
        std::lock_guard lock(m_deviceMutex);
        device = std::move(m_device);
        m_devicePath.clear();
        m_midiPath.clear();
    }
    setDevicePresent(false);
    if (device) {
        device->close();
    }
}

bool ControllerBase::onDeviceAdded(const std::string& path) {
    closeDevice(); // a unit that arrives again replaces what was open
    auto opened = makeDevice(m_deviceKind);
    bool open = opened->open(path);
    const std::string serial = open ? opened->info().serialNumber : std::string();
    if (open && serial.empty()) {
        opened->close(); // a unit without a serial number cannot be told from its siblings
        open = false;
    }
    if (!open) {
        serverTrace(kTraceWarning, kDeviceCategory, "%s: failed to connect to instance of %s\n", m_name.c_str());
        return false;
    }
    {
        std::lock_guard lock(m_deviceMutex);
        m_device = std::move(opened);
        m_devicePath = path;
        m_serial = serial;
    }
    setDevicePresent(true);
    sendDeviceState(true);
    serverTrace(kTraceInfo, kDeviceCategory, "%s: %s (%s) added\n", m_name.c_str(), serial.c_str());
    return true;
}

void ControllerBase::onDeviceRemoved() {
    closeDevice();
    sendDeviceState(false);
    std::string serial;
    getSerialString(serial);
    serverTrace(kTraceInfo, kDeviceCategory, "%s: %s (%s) removed\n", m_name.c_str(), serial.c_str());
}

bool ControllerBase::isMIDIDevicePath(const std::string& path) const {
    std::lock_guard lock(m_deviceMutex);
    return !m_midiPath.empty() && m_midiPath == path;
}

bool ControllerBase::openMIDIDevice(const std::string& path) {
    std::lock_guard lock(m_deviceMutex);
    if (!m_device) {
        return false;
    }
    m_midiPath = path;
    return true;
}

void ControllerBase::closeMIDIDevice(const std::string& path) {
    std::lock_guard lock(m_deviceMutex);
    if (m_midiPath == path) {
        m_midiPath.clear();
    }
}

} // namespace OV::QHL2::SERVER
