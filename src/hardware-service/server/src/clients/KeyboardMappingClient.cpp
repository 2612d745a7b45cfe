#include "clients/KeyboardMappingClient.h"

#include "OV/QHL2/MessageViews.h"

#include <array>

namespace OV::QHL2::SERVER::KeyboardMK1 {

namespace {

constexpr uint32_t kPreviousTemplateButton = 1;
constexpr uint32_t kNextTemplateButton = 3;
// The mode feature report: id and two data bytes.
constexpr uint8_t kMidiModeByte = 0xD9;

} // namespace

void MappingClient::MapHandler::readCurrentTemplate(const Use& use) const {
    ReadLockGuard guard(lock);
    use(dynamic_cast<const Plenara::DirixMK1::Map*>(currentTemplate));
}

void MappingClient::MapHandler::writeCurrentTemplate(const Use& use) {
    WriteLockGuard guard(lock);
    use(dynamic_cast<const Plenara::DirixMK1::Map*>(currentTemplate));
}

MappingClient::MappingClient(OV::QHL2::ControllerBase* controller, KeyboardDevicePort& device)
    : SERVER::MappingClient(std::make_unique<MapHandler>(controller)),
      m_handler(static_cast<MapHandler*>(mapHandler())), m_device(device), m_configuration(*m_handler, device) {}

MappingClient::MappingClient(OV::QHL2::ControllerBase* controller, std::shared_ptr<KeyboardDevicePort> device)
    : SERVER::MappingClient(std::make_unique<MapHandler>(controller)), m_ownedDevice(std::move(device)),
      m_handler(static_cast<MapHandler*>(mapHandler())), m_device(*m_ownedDevice),
      m_configuration(*m_handler, *m_ownedDevice) {}

MappingClient::~MappingClient() = default;

void MappingClient::handleMessage(Message& message) {
    switch (message.code()) {
    case Codes::FocusState: {
        const bool focus = message.isTrue();
        m_handler->onConnectionStateChanged(focus);
        m_focus.store(focus);
        if (m_deviceConnected.load()) {
            if (focus)
                enterMidiMode();
            else
                leaveMidiMode();
        }
        break;
    }
    case Codes::DeviceState: {
        const bool connected = message.isTrue();
        m_deviceConnected.store(connected);
        if (connected) {
            m_configuration.onDeviceConnected();
            m_mode.store(kModeNone);
        }
        m_handler->onDeviceStateChanged(connected);
        if (connected && m_focus.load())
            enterMidiMode();
        break;
    }
    case Codes::ValueChangedU: {
        if (message.requestSize() < WordFrame::kSubjectValueSize)
            break;
        const uint32_t key = message.word(WordFrame::kSubjectOffset);
        const uint32_t value = message.word(WordFrame::kValueOffset);
        if (key == kKnobPageKey) {
            m_handler->onValueChangedU(key, value);
            m_configuration.uploadConfiguration();
        } else if (key == kRootKeyKey) {
            m_handler->onValueChangedU(key, value);
        }
        break;
    }
    case Codes::ButtonEvents: {
        const size_t count = EventFrame::usableCount(message, EventFrame::kButtonEntrySize);
        for (size_t i = 0; i < count; ++i) {
            const size_t at = EventFrame::kEntriesOffset + i * EventFrame::kButtonEntrySize;
            const uint32_t index = message.word(at);
            const bool pressed = message.byteAt(at + 4) != 0;
            const bool consumed = m_handler->handleNavigationButton(index, pressed);
            const uint32_t button = index & ~ControlClass::Mask;
            if (consumed && pressed && (button == kPreviousTemplateButton || button == kNextTemplateButton))
                m_configuration.uploadConfiguration();
        }
        break;
    }
    default:
        break;
    }
}

void MappingClient::enterMidiMode() {
    if (m_mode.load() == kModeMidi)
        return;
    m_configuration.uploadConfiguration();
    sendModeReport(kMidiModeByte);
    m_mode.store(kModeMidi);
}

void MappingClient::leaveMidiMode() {
    if (m_mode.load() == kModeApp)
        return;
    sendModeReport(0x00);
    m_mode.store(kModeApp);
}

void MappingClient::sendModeReport(uint8_t first) {
    const std::array<uint8_t, 3> report = {Reports::Mode, first, 0x00};
    m_device.writeFeatureReport(report);
}

void MappingClient::configurePedals(std::span<const uint8_t, KeyboardConfiguration::kPedalPayloadSize> payload) {
    m_configuration.configurePedals(payload);
}

void MappingClient::setVelocityCurve(uint32_t curve) {
    m_configuration.setVelocityCurve(curve);
}

void MappingClient::configureTouchstrip(
    std::span<const uint8_t, KeyboardConfiguration::kTouchstripPayloadSize> payload) {
    m_configuration.configureTouchstrip(payload);
}

bool MappingClient::reloadTemplatesIfChanged() {
    return m_configuration.underLock([this] { return m_handler->reloadTemplatesIfChanged(); });
}

void MappingClient::uploadConfiguration() {
    m_configuration.uploadConfiguration();
}

} // namespace OV::QHL2::SERVER::KeyboardMK1
