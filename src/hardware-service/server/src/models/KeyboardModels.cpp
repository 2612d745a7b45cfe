#include "models/KeyboardModels.h"

#include "devices/PlenaraKeyboardDevice.h"

namespace OV::QHL2::SERVER {

PlenaraDirixMK1::PlenaraDirixMK1()
    : ModelConstruction(catalogueRow("PlenaraDirixMK1"), std::make_shared<Plenara::DirixMK1::Device>(),
                        catalogueRow("PlenaraDirixMK1").name) {
    setMIDIPortCounts(3, 3);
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
