#include "models/KeyboardModels.h"

#include "devices/PlenaraKeyboardDevice.h"

namespace OV::QHL2::SERVER {

PlenaraDirixMK1::PlenaraDirixMK1()
    : ModelConstruction(catalogueRow("PlenaraDirixMK1"), std::make_shared<Plenara::DirixMK1::Device>(),
                        catalogueRow("PlenaraDirixMK1").name) {
    setMIDIPortCounts(3, 3);
}

void PlenaraDirixMK1::resetInputState() {
    ModelConstruction::resetInputState();
    if (ControllerMIDIInput* const input = midiInput()) {
        input->resetTransportLEDs();
    }
}

void PlenaraDirixMK1::refreshOutputs() {
    if (ControllerMIDIInput* const input = midiInput()) {
        input->takeTransportLEDsChanged();
    }
    ModelConstruction::refreshOutputs();
}

void PlenaraDirixMK1::onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count,
                                  uint64_t timestamp) {
    if (ControllerMIDIInput* const input = midiInput(); input != nullptr && bytes != nullptr) {
        input->onTransportMIDIInput(port, cable, std::span<const uint8_t>(bytes, count), timestamp);
    }
}

void PlenaraDirixMK1::onModeChange(uint32_t mode) {
    if (isDevicePresent()) {
        applyDeviceMode(mode);
    }
}

void PlenaraDirixMK1::applyDeviceMode(uint32_t mode) {
    wrappedDevice()->setDeviceMode(mode);
}

std::shared_ptr<PlenaraDirixMK1::MappingClient> PlenaraDirixMK1::keyboardMappingClient() {
    return std::dynamic_pointer_cast<MappingClient>(inServiceLink().mappingClient());
}

void PlenaraDirixMK1::configurePedals(
    std::span<const uint8_t, KeyboardMK1::KeyboardConfiguration::kPedalPayloadSize> payload) {
    if (auto client = keyboardMappingClient())
        client->configurePedals(payload);
}

void PlenaraDirixMK1::setVelocityCurve(uint32_t curve) {
    if (auto client = keyboardMappingClient())
        client->setVelocityCurve(curve);
}

void PlenaraDirixMK1::configureTouchstrip(
    std::span<const uint8_t, KeyboardMK1::KeyboardConfiguration::kTouchstripPayloadSize> payload) {
    if (auto client = keyboardMappingClient())
        client->configureTouchstrip(payload);
}

} // namespace OV::QHL2::SERVER
