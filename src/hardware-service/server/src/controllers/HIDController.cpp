#include "controllers/HIDController.h"

#include "catalogue/ModelCatalogue.h"
#include "midi/MIDIDevice.h"

#include "OV/QHL2/Timestamp.h"

#include <algorithm>
#include <array>

namespace OV::QHL2::SERVER {

namespace {

// The report layout of the model whose display name this is.
const ModelInputLayout* layoutOfModelNamed(const std::string& name) {
    for (const ModelEntry& entry : modelCatalogue()) {
        if (name == entry.name) {
            if (const ModelInputLayout* layout = findInputLayout(entry.className)) {
                return layout;
            }
        }
    }
    return nullptr;
}

} // namespace

HIDController::HIDController(const ModelDescription& counts, std::string name, uint32_t requestBufferSize)
    : USBController(counts, std::move(name), requestBufferSize, kHID, std::make_unique<HIDDevice>()),
      m_hidDevice(static_cast<HIDDevice&>(usbDevice())), m_eventSink(*this), m_midiOwner(*this) {
    setMIDIPortCounts(1, 1);
    if (const ModelInputLayout* layout = layoutOfModelNamed(this->name())) {
        m_input = std::make_unique<HIDReportInput>(*layout, m_erpTolerance, m_eventSink);
    }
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
    m_midiInput = std::make_unique<ControllerMIDIInput>(m_midiOwner, midiInputPortCount(), midiOutputPortCount());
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
    if (m_input) {
        m_input->reset();
    }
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

bool HIDController::sendToMIDIPort(uint32_t port, std::span<const uint8_t> packet) {
    if (!m_midiDevice || !m_midiDevice->isOpen()) {
        return false;
    }
    m_midiDevice->send(uint8_t(port), packet);
    return true;
}

bool HIDController::ownsMIDIInterface(const std::string& path) const {
    return m_midiDevice && m_midiDevice->isOpenOn(path);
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

void HIDController::refreshAfterFocusChange() {
    ControllerBase::refreshAfterFocusChange();
    pollReports(true);
}

void HIDController::pollInputReport() {
    pollReports(false);
}

void HIDController::pollReports(bool onlyWhenIdle) {
    if (!m_input || !isDevicePresent()) {
        return;
    }
    const auto read = [this](std::span<uint8_t> report) {
        HIDReport polled(report.size() - 1, report[0]);
        if (!getInputReport(polled)) {
            return false;
        }
        std::copy_n(polled.buffer(), std::min(report.size(), polled.bufferSize()), report.begin());
        return true;
    };
    // One time stamp, taken before the first read.
    const auto stamp = static_cast<uint64_t>(Timestamp::now());
    if (onlyWhenIdle) {
        m_input->tryPoll(read, stamp);
    } else {
        m_input->poll(read, stamp);
    }
}

void HIDController::decodeInputReport(const HIDReport& report, int64_t timestamp) {
    if (m_input) {
        m_input->decode(std::span<const uint8_t>(report.buffer(), report.bufferSize()),
                        static_cast<uint64_t>(timestamp));
    }
}

void HIDController::onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) {
    if (m_midiInput && bytes != nullptr) {
        m_midiInput->onMIDIInput(port, cable, std::span<const uint8_t>(bytes, count), timestamp);
    }
}

USBDeviceInfo HIDController::getMIDIInterfaceId() const {
    return m_hidDevice.info();
}

bool HIDController::getInputReport(HIDReport& report) {
    return m_hidDevice.getInputReport(report);
}

bool HIDController::getFeatureReport(HIDReport& report) {
    return m_hidDevice.getWholeFeature(report);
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

bool HIDController::sendDeviceCommand(uint8_t kind, uint8_t value, uint8_t flag) {
    std::array<uint8_t, kDeviceCommandSize> data{};
    if (!deviceCommandData(kind, value, flag, data)) {
        return false;
    }
    return sendDeviceCommand(std::span<const uint8_t, kDeviceCommandSize>(data));
}

} // namespace OV::QHL2::SERVER
