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

} // namespace OV::QHL2::SERVER
