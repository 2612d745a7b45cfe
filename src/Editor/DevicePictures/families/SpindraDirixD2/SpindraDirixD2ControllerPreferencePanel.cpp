#include "SpindraDirixD2/SpindraDirixD2ControllerPreferencePanel.h"

#include <cstdint>

namespace OV {

SpindraDirixD2ControllerPreferencePanel::SpindraDirixD2ControllerPreferencePanel(SpindraDirixD2Controller* controller,
                                                                                 InstanceModel* model)
    : SectionPreferencePanel(controller, model) {
    // Each header names what its one row calibrates: the effect knobs (group 0) and the faders (group 1).
    SectionPreferenceRows::addCalibrationRows(*this, {{"", 0}}, {{"", 1}});
    addLabelRow("Display", "Display");
    addFractionSliderRow(kDisplayBrightnessCode, "Brightness", "Brightness", [this](float fraction) {
        if (InstanceModel* unit = m_model)
            unit->setDisplayBrightness(fraction);
    });
    SectionPreferenceRows::addLedRows(*this, SectionPreferenceRows::Kind::DisplayAndLeds);
    SectionPreferenceRows::addUnitStatusRows(*this);
    updateRows();
}

} // namespace OV
