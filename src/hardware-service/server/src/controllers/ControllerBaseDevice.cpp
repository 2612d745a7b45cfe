// The device side of ControllerBase: construction, the generic open of the unit of the controller's interface kind,
// the arrival and removal steps, and the input states. They live here, above the device layer, because the base's
// public header must not pull the device layer in.

#include "OV/QHL2/SERVER/ControllerBase.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "catalogue/ModelCatalogue.h"
#include "core/ServerTrace.h"
#include "devices/FX2Device.h"
#include "devices/HIDDevice.h"
#include "devices/OVUCDevice.h"
#include "focus/FocusControl.h"

#include <algorithm>
#include <thread>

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

ControllerBase::ControllerBase(const ModelDescription& counts, std::string name, uint32_t requestBufferSize,
                               uint32_t deviceKind)
    : OV::QHL2::ControllerBase(counts), m_name(std::move(name)), m_deviceKind(deviceKind),
      m_largestClientMessage(requestBufferSize) {
    FocusControl::Hooks hooks;
    hooks.onModeChange = [this](uint32_t mode) { onModeChange(mode); };
    hooks.refreshAfterFocusChange = [this] { refreshAfterFocusChange(); };
    hooks.saveSettings = [this] { saveSettings(); };
    // The focus control's own changes run the model's operations, whose base bodies return to the focus control.
    hooks.changeFocus = [this](uint64_t clientId, bool notify) { changeFocus(clientId, notify); };
    hooks.focusClientMatching = [this](uint32_t number, bool notify) { focusClientMatching(number, notify); };
    hooks.applyMode = [this](uint32_t mode, bool lock) { applyMode(mode, lock); };
    m_focus = std::make_unique<FocusControl>(*this, std::move(hooks));
}

ControllerBase::ControllerBase(std::string name, uint32_t requestBufferSize, uint32_t deviceKind)
    : ControllerBase(ModelDescription{}, std::move(name), requestBufferSize, deviceKind) {}

ControllerBase::~ControllerBase() = default;

bool ControllerBase::connectDeviceCallbacks() {
    return true;
}

void ControllerBase::resetInputState() {}

void ControllerBase::waitForDevice(std::chrono::milliseconds time) const {
    if (m_deviceWait) {
        m_deviceWait(time);
    } else {
        std::this_thread::sleep_for(time);
    }
}

void ControllerBase::prepareDevice(const std::string&) {
    resetInputState();
}

void ControllerBase::startDevice() {}

void ControllerBase::stopDevice() {
    saveSettings();
}

void ControllerBase::stopMIDIDevice() {}

void ControllerBase::setClientManager(ClientManager* manager) {
    m_clientManager.store(manager);
}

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

void ControllerBase::recordOpened(const std::string& path, const std::string& serial) {
    std::lock_guard lock(m_deviceMutex);
    m_devicePath = path;
    m_serial = serial;
}

void ControllerBase::recordClosed() {
    std::lock_guard lock(m_deviceMutex);
    m_devicePath.clear();
    m_midiPath.clear();
}

void ControllerBase::raiseLargestClientMessage(uint32_t size) {
    uint32_t current = m_largestClientMessage.load();
    while (size > current && !m_largestClientMessage.compare_exchange_weak(current, size)) {
    }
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

bool ControllerBase::openDevice(const std::string& path) {
    closeDevice(); // a device object still open from before is not left behind
    auto opened = makeDevice(m_deviceKind);
    if (!opened->open(path)) {
        return false;
    }
    const std::string serial = opened->info().serialNumber;
    {
        std::lock_guard lock(m_deviceMutex);
        m_device = std::move(opened);
    }
    recordOpened(path, serial);
    return true;
}

void ControllerBase::closeDevice() {
    std::shared_ptr<USBDevice> device;
    {
        std::lock_guard lock(m_deviceMutex);
        device = std::move(m_device);
    }
    recordClosed();
    if (device) {
        device->close();
    }
}

bool ControllerBase::onDeviceAdded(const std::string& path) {
    prepareDevice(path);
    if (!openDevice(path)) {
        serverTrace(kTraceWarning, kDeviceCategory, "%s: failed to connect to instance of %s\n", m_name.c_str());
        return false;
    }
    std::string serial;
    if (!getSerialString(serial) || getDevicePath() != path) {
        // A unit without a serial number cannot be told from its siblings: the arrival fails and the device, which
        // would otherwise stay open unnoticed, is closed again.
        closeDevice();
        return false;
    }
    setConnected(true);
    readUserData();
    loadSettings();
    startDevice();
    if (!isDevicePresent()) {
        closeDevice();
        serverTrace(kTraceWarning, kDeviceCategory, "%s: failed to establish connection to %s\n", m_name.c_str());
        return false;
    }
    sendDeviceState(true);
    serverTrace(kTraceInfo, kDeviceCategory, "%s: %s (%s) added\n", m_name.c_str(), serial.c_str());
    return true;
}

void ControllerBase::onDeviceRemoved() {
    setConnected(false);
    stopDevice();
    closeDevice();
    stopMIDIDevice();
    sendDeviceState(false);
    if (m_focus->mode() == kModeInstance) {
        m_focus->switchMode();
    }
    std::string serial;
    getSerialString(serial);
    serverTrace(kTraceInfo, kDeviceCategory, "%s: %s (%s) removed\n", m_name.c_str(), serial.c_str());
}

bool ControllerBase::ownsMIDIInterface(const std::string& path) const {
    std::lock_guard lock(m_deviceMutex);
    return !m_midiPath.empty() && m_midiPath == path;
}

bool ControllerBase::openMIDIDevice(const std::string& path) {
    std::lock_guard lock(m_deviceMutex);
    if (m_devicePath.empty()) {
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
