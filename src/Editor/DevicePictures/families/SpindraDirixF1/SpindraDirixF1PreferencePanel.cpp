#include "SpindraDirixF1/SpindraDirixF1PreferencePanel.h"

#include <algorithm>
#include <cstdint>

namespace OV {

SpindraDirixF1PreferencePanel::SpindraDirixF1PreferencePanel(SpindraDirixF1Controller* controller,
                                                             InstanceModel* model)
    : SectionPreferencePanel(controller, model) {
    // Each header names what its one row calibrates: the knobs (group 0) and the faders (group 1).
    SectionPreferenceRows::addCalibrationRows(*this, {{"", 0}}, {{"", 1}});
    SectionPreferenceRows::addLedRows(*this, SectionPreferenceRows::Kind::Leds);
    addLabelRow("Status", "Status");
    if (controller != nullptr)
        addDeviceNameRow(*controller, [controller](int unit) { controller->changeUnit(std::uint32_t(unit)); });
    addStartInMidiModeRow([this](int index) {
        if (InstanceModel* unit = m_model)
            unit->setIntDeviceProperty(kStartInMidiModeCode, std::uint32_t(std::max(index, 0)));
    });
    updateRows();
}

} // namespace OV
