#include "controllers/HIDController.h"

#include "midi/MIDIDevice.h"
#include "midi/MIDIParser.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

namespace {

std::wstring widened(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

} // namespace

HIDController::HIDController(const ModelDescription& counts, std::string name, uint32_t requestBufferSize)
    : USBController(counts, std::move(name), requestBufferSize, kHID, std::make_unique<HIDDevice>()),
      m_ledShadow(counts.leds, 0xFF), m_hidDevice(static_cast<HIDDevice&>(usbDevice())) {
    setMIDIPortCounts(1, 1);
}

HIDController::~HIDController() {
    // The MIDI device's reading ends before the controller it reports to.
    if (m_midiDevice) {
        m_midiDevice->setInputCallback({});
        m_midiDevice->close();
    }
}

bool HIDController::connectDeviceCallbacks() {
    ControllerBase::connectDeviceCallbacks();
    if (m_midiDevice) {
        m_midiDevice->setInputCallback(
            [this](uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) {
                onMIDIInput(port, cable, bytes, count, timestamp);
            });
    }
    m_hidDevice.setReportCallback(
        [this](const HIDReport& report, int64_t timestamp) { decodeInputReport(report, timestamp); });
    return true;
}

void HIDController::resetInputState() {
    ControllerBase::resetInputState();
    std::fill(m_ledShadow.begin(), m_ledShadow.end(), uint8_t(0xFF));
}

void HIDController::startDevice() {
    pollInputReport();
    if (m_midiDevice && !m_midiDevice->isOpen()) {
        m_midiDevice->open(getMIDIInterfaceId());
    }
    startReading();
}

void HIDController::stopMIDIDevice() {
    if (m_midiDevice) {
        m_midiDevice->close();
    }
}

void HIDController::resetControls() {}

void HIDController::setFocusClient() {
    ControllerBase::setFocusClient();
}

bool HIDController::sendToMIDIPort(uint32_t port, std::span<const uint8_t> bytes) {
    if (!m_midiDevice) {
        return false;
    }
    m_midiDevice->send(uint8_t(port), bytes);
    return true;
}

bool HIDController::ownsMIDIInterface(const std::string& path) const {
    return m_midiDevice && m_midiDevice->isOpen() && m_midiDevice->portName() == widened(path);
}

bool HIDController::openMIDIDevice(const std::string&) {
    if (!m_midiDevice || !isDevicePresent()) {
        return false;
    }
    return m_midiDevice->isOpen() || m_midiDevice->open(getMIDIInterfaceId());
}

void HIDController::closeMIDIDevice(const std::string&) {
    if (m_midiDevice && m_midiDevice->isOpen()) {
        m_midiDevice->close();
    }
}

void HIDController::pollInputReport() {}

void HIDController::decodeInputReport(const HIDReport&, int64_t) {}

void HIDController::onMIDIInput(uint8_t, uint8_t, const uint8_t*, uint32_t, uint64_t) {}

USBDeviceInfo HIDController::getMIDIInterfaceId() const {
    return m_hidDevice.info();
}

bool HIDController::getInputReport(HIDReport& report) {
    return m_hidDevice.getInputReport(report);
}

bool HIDController::getFeatureReport(HIDReport& report) {
    return m_hidDevice.getFeature(report);
}

bool HIDController::writeOutputReport(const HIDReport& report) {
    return m_hidDevice.writeOutputReport(report);
}

bool HIDController::setFeatureReport(const HIDReport& report) {
    return m_hidDevice.setFeature(report);
}

void HIDController::startReading() {
    m_hidDevice.startReading();
}

bool HIDController::sendDeviceCommand(std::span<const uint8_t, kDeviceCommandSize> data) {
    return writeOutputReport(HIDReport(kDeviceCommandReport, data.data(), data.size()));
}

} // namespace OV::QHL2::SERVER
