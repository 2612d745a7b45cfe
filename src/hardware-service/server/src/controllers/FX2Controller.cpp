#include "controllers/FX2Controller.h"

#include "controllers/ControlCounts.h"
#include "core/ServerTrace.h"
#include "focus/FocusControl.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

namespace {
constexpr const char* kDeviceCategory = "Device";
}

FX2Controller::FX2Controller(const ModelEntry& model, uint32_t requestBufferSize)
    : USBController(toModelDescription(model.counts), model.name, requestBufferSize, kLegacyAudioUSB,
                    std::make_unique<FX2Device>()),
      m_model(model), m_fx2Device(static_cast<FX2Device&>(usbDevice())), m_eventSink(*this), m_midiOwner(*this) {
    if (const FX2InputLayout* layout = findFX2InputLayout(model.className)) {
        m_input = std::make_unique<FX2EventInput>(*layout, m_erpTolerance, m_eventSink, this);
    }
}

bool FX2Controller::getHardwareRevision(uint32_t& revision) {
    if (!m_fx2Device.isOpened()) {
        return false;
    }
    revision = m_fx2Device.revision();
    return true;
}

void FX2Controller::bindStream(uint8_t count, void (FX2Device::*setter)(FX2Device::EventCallback),
                               void (FX2Controller::*operation)(const uint8_t*, size_t, int64_t)) {
    if (count == 0) {
        return;
    }
    (m_fx2Device.*setter)([this, operation](const uint8_t* data, size_t length, int64_t timestamp) {
        (this->*operation)(data, length, timestamp);
    });
}

bool FX2Controller::connectDeviceCallbacks() {
    DeviceDescription description;
    describeDevice(description);
    setMIDIPortCounts(description.counts.midiInputs, description.counts.midiOutputs);
    m_fx2Device.setEventParameterA(description.counts.firstSubscriptionParameter);
    m_fx2Device.setEventParameterB(description.counts.secondSubscriptionParameter);
    bindStream(description.counts.analogInputs, &FX2Device::setEventCallback3, &FX2Controller::onAnalogData);
    bindStream(description.counts.buttons, &FX2Device::setEventCallback4, &FX2Controller::onButtonData);
    bindStream(description.counts.encoders, &FX2Device::setEventCallback2, &FX2Controller::decodeERPs);
    bindStream(description.counts.pads, &FX2Device::setEventCallbackE0, &FX2Controller::onPadData);
    m_erpTolerance.set(uint8_t(std::min<uint32_t>(getERPThreshold(), 0xFF)));
    if (midiInputPortCount() != 0 || midiOutputPortCount() != 0) {
        m_midiInput = std::make_unique<ControllerMIDIInput>(m_midiOwner, midiInputPortCount(), midiOutputPortCount());
        m_fx2Device.setMIDIInputCallback([this](MIDI::PortType port, const USBMidiBuffer& buffer, int64_t timestamp,
                                                bool flag) { onMIDIInput(port, buffer, timestamp, flag); });
    }
    return true;
}

void FX2Controller::resetInputState() {
    ControllerBase::resetInputState();
    if (m_input) {
        m_input->reset();
    }
}

void FX2Controller::startDevice() {
    if (!m_fx2Device.subscribeToEvents()) {
        serverTrace(kTraceWarning, kDeviceCategory, "%s: %s::subscribeToEvents() failed\n", name().c_str());
        closeDevice();
        setConnected(false);
        return;
    }
    if (m_input) {
        m_input->start(m_fx2Device.revision());
    }
}

void FX2Controller::switchMode() {
    focusControl().switchMode();
}

void FX2Controller::resetControls() {}

bool FX2Controller::sendToMIDIPort(uint32_t port, std::span<const uint8_t> bytes) {
    if (!isDevicePresent()) {
        return false;
    }
    return m_fx2Device.sendMIDI(port == MIDI::kFirstPort ? MIDI::kFirstPort : MIDI::kSecondPort, USBMidiBuffer(bytes));
}

uint32_t FX2Controller::getERPThreshold() const {
    return 0;
}

void FX2Controller::describeDevice(DeviceDescription& description) {
    // The model's description: the encoders, analog inputs and buttons of its count record and what it adds.
    if (const auto counts = describeFX2Device(m_model)) {
        description.counts = *counts;
    } else {
        description.counts.encoders = uint8_t(modelDescription().knobs);
        description.counts.analogInputs = uint8_t(modelDescription().pedals);
        description.counts.buttons = uint8_t(modelDescription().buttons);
    }
}

bool FX2Controller::getERPChannels(uint32_t encoder, uint8_t& first, uint8_t& second) const {
    const auto channels = erpChannels(m_model, encoder);
    if (!channels) {
        return false;
    }
    first = channels->first;
    second = channels->second;
    return true;
}

void FX2Controller::onAnalogData(const uint8_t* data, size_t length, int64_t timestamp) {
    decodePedals(data, length, timestamp);
}

void FX2Controller::onButtonData(const uint8_t* data, size_t length, int64_t timestamp) {
    if (m_input && data != nullptr) {
        m_input->onControls({data, length}, static_cast<uint64_t>(timestamp));
    }
}

void FX2Controller::decodeERPs(const uint8_t* data, size_t length, int64_t timestamp) {
    if (m_input && data != nullptr) {
        m_input->onERPs({data, length}, static_cast<uint64_t>(timestamp));
    }
}

void FX2Controller::onPadData(const uint8_t* data, size_t length, int64_t timestamp) {
    if (m_input && data != nullptr) {
        m_input->onPads({data, length}, static_cast<uint64_t>(timestamp));
    }
}

void FX2Controller::decodePedals(const uint8_t* data, size_t length, int64_t timestamp) {
    if (m_input && data != nullptr) {
        m_input->onAnalog({data, length}, static_cast<uint64_t>(timestamp));
    }
}

void FX2Controller::onMIDIInput(MIDI::PortType port, const USBMidiBuffer& buffer, int64_t timestamp, bool) {
    if (m_midiInput) {
        m_midiInput->onFX2MIDIInput(static_cast<uint8_t>(port), buffer.bytes(), static_cast<uint64_t>(timestamp),
                                    false);
    }
}

} // namespace OV::QHL2::SERVER
