#include "controllers/ControllerDeviceProxy.h"

#include "catalogue/ModelCatalogue.h"
#include "devices/BulkDisplayImplementation.h"
#include "devices/ControllerDevice.h"
#include "devices/HIDDisplayImplementation.h"
#include "midi/MIDIDevice.h"

#include "OV/GP/Registry.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

ControllerDeviceProxy::ControllerDeviceProxy(std::shared_ptr<ControllerDevice> device, std::string name)
    : ControllerBase(device->modelDescription(), std::move(name), 0, kHID), m_eventSink(*this), m_batcher(m_eventSink),
      m_midiOwner(*this), m_device(std::move(device)) {
    setMIDIPortCounts(1, 1);
    if (auto* const screens = dynamic_cast<HIDDisplayImplementation*>(m_device->getLCDDisplay())) {
        uint32_t bytesPerPixel = 0;
        uint32_t pixelsPerByte = 0;
        uint8_t hasAlpha = 0;
        HIDDisplayImplementation::pixelFormatInfo(screens->getPixelFormat(), bytesPerPixel, pixelsPerByte, hasAlpha);
        const Rect rect = screens->getScreenRect();
        raiseLargestClientMessage(
            screenMessageSize(uint32_t(rect.width()), uint32_t(rect.height()), std::max<uint32_t>(bytesPerPixel, 1)));
    }
    m_device->setEventCallback([this](const DeviceEvent& event) { onDeviceEvent(event); });
}

ControllerDeviceProxy::~ControllerDeviceProxy() {
    // No event or MIDI input reaches the proxy once it goes.
    m_device->setEventCallback({});
    if (m_midiDevice) {
        m_midiDevice->setInputCallback({});
    }
}

bool ControllerDeviceProxy::applyModeToDevice(uint32_t mode) {
    return m_device->setDeviceMode(mode);
}

bool ControllerDeviceProxy::readMachineSettingInt(const char* name, int32_t& value) {
    const int32_t fallback = value;
    return GP::registryGetInt(name, fallback, value, GP::kRegistryScopeMachine);
}

bool ControllerDeviceProxy::writeMachineSettingInt(const char* name, int32_t value) {
    return GP::registrySetInt(name, value, GP::kRegistryScopeMachine);
}

Interfaces::LEDs* ControllerDeviceProxy::getLEDs() {
    return m_device->getLEDs();
}

Interfaces::LEDsV1* ControllerDeviceProxy::getLEDsV1() {
    return m_device->getLEDsV1();
}

Interfaces::LCDDisplay* ControllerDeviceProxy::getLCDDisplay() {
    return m_device->getLCDDisplay();
}

Interfaces::LEDDisplay* ControllerDeviceProxy::getLEDDisplay() {
    return m_device->getLEDDisplay();
}

Interfaces::LevelMeter* ControllerDeviceProxy::getLevelMeter() {
    return m_device->getLevelMeter();
}

bool ControllerDeviceProxy::getValueU(uint32_t valueId, uint32_t& value) {
    return m_device->getValueU(valueId, value) || ControllerBase::getValueU(valueId, value);
}

bool ControllerDeviceProxy::setValueU(uint32_t valueId, uint32_t value) {
    return m_device->setValueU(valueId, value) || ControllerBase::setValueU(valueId, value);
}

bool ControllerDeviceProxy::getValueF(uint32_t valueId, float& value) {
    return m_device->getValueF(valueId, value) || ControllerBase::getValueF(valueId, value);
}

bool ControllerDeviceProxy::setValueF(uint32_t valueId, float value) {
    return m_device->setValueF(valueId, value) || ControllerBase::setValueF(valueId, value);
}

bool ControllerDeviceProxy::getUnitNumber(uint8_t& unit) {
    return m_device->getUnitNumber(unit);
}

bool ControllerDeviceProxy::setUnitNumber(uint8_t unit) {
    return m_device->setUnitNumber(unit);
}

bool ControllerDeviceProxy::getFirmwareVersion(uint32_t& version) {
    return m_device->getFirmwareVersion(version);
}

bool ControllerDeviceProxy::getDeviceString(std::string&) {
    return false;
}

std::string ControllerDeviceProxy::getDevicePath() const {
    return m_device->isOpen() ? m_device->getDevicePath() : std::string();
}

bool ControllerDeviceProxy::openDevice(const std::string& path) {
    if (m_device->isOpen()) {
        m_device->close(); // never two opens on one object
    }
    if (!m_device->open(path)) {
        return false;
    }
    recordOpened(path, m_device->getDeviceInfo().serialNumber);
    return true;
}

void ControllerDeviceProxy::closeDevice() {
    m_device->close();
    recordClosed();
}

bool ControllerDeviceProxy::connectDeviceCallbacks() {
    ControllerBase::connectDeviceCallbacks();
    m_midiInput = std::make_unique<ControllerMIDIInput>(m_midiOwner, midiInputPortCount(), midiOutputPortCount());
    if (m_midiDevice) {
        m_midiDevice->setInputCallback(
            [this](uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) {
                onMIDIInput(port, cable, bytes, count, timestamp);
            });
    }
    return true;
}

void ControllerDeviceProxy::resetInputState() {
    ControllerBase::resetInputState();
    m_device->resetState();
}

void ControllerDeviceProxy::underInputLock(const std::function<void()>& f) {
    m_device->underDispatchLock(f);
}

void ControllerDeviceProxy::startDevice() {
    if (m_midiDevice && !m_midiDevice->isOpen()) {
        m_midiDevice->open(m_device->getDeviceInfo());
    }
}

void ControllerDeviceProxy::stopMIDIDevice() {
    if (m_midiDevice) {
        m_midiDevice->close();
    }
}

void ControllerDeviceProxy::refreshOutputs() {
    Interfaces::LEDs* const leds = m_device->getLEDs();
    if (leds != nullptr)
        leds->clearAll();
    if (!m_device->isOpen())
        return;
    if (leds != nullptr)
        leds->flush(true);
    // The newer devices' HID screens go black; other screens keep what they show.
    if (auto* const screens = dynamic_cast<HIDDisplayImplementation*>(m_device->getLCDDisplay()))
        screens->fill(HIDDisplayImplementation::kOpaqueBlack);
}

bool ControllerDeviceProxy::sendToMIDIPort(uint32_t port, std::span<const uint8_t> packet) {
    if (!m_midiDevice || !m_midiDevice->isOpen()) {
        return false;
    }
    m_midiDevice->send(uint8_t(port), packet);
    return true;
}

bool ControllerDeviceProxy::ownsMIDIInterface(const std::string& path) const {
    return m_midiDevice && m_midiDevice->isOpenOn(path);
}

bool ControllerDeviceProxy::openMIDIDevice(const std::string&) {
    if (!isDevicePresent()) {
        return false;
    }
    const bool midiOpen = m_midiDevice && (m_midiDevice->isOpen() || m_midiDevice->open(m_device->getDeviceInfo()));
    // The class driver's interface also carries the bulk screens: when it comes after the device was opened, the
    // screens take it now, and the focus client is told again so that it redraws them.
    if (auto* const screens = dynamic_cast<BulkDisplayImplementation*>(m_device->getLCDDisplay());
        screens != nullptr && !screens->isBulkOpen()) {
        screens->initialize();
        if (screens->isBulkOpen()) {
            setFocusClient();
        }
    }
    return midiOpen;
}

void ControllerDeviceProxy::closeMIDIDevice(const std::string&) {
    if (m_midiDevice && m_midiDevice->isOpen()) {
        m_midiDevice->close();
    }
}

void ControllerDeviceProxy::readUserData() {
    m_device->readUserData();
}

void ControllerDeviceProxy::writeUserData() {
    m_device->writeUserData();
}

void ControllerDeviceProxy::onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count,
                                        uint64_t timestamp) {
    if (m_midiInput && bytes != nullptr) {
        m_midiInput->onMIDIInput(port, cable, std::span<const uint8_t>(bytes, count), timestamp);
    }
}

void ControllerDeviceProxy::onDeviceEvent(const DeviceEvent& event) {
    m_batcher.onDeviceEvent(event);
}

} // namespace OV::QHL2::SERVER
