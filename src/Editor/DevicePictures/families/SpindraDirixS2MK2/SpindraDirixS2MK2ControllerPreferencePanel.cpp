/*
 * Adds the calibration, LED and status rows in that order, then fills them from the unit;
 * updateRows comes last so that it finds every row in place.
 */
#include "SpindraDirixS2MK2/SpindraDirixS2MK2ControllerPreferencePanel.h"

namespace OV {

SpindraDirixS2MK2ControllerPreferencePanel::SpindraDirixS2MK2ControllerPreferencePanel(
    SpindraDirixS2MK2Controller* controller, InstanceModel* model)
    : SectionPreferencePanel(controller, model) {
    SectionPreferenceRows::addCalibrationRows(*this, {{"FX", 0}, {"EQs & Sample Vol", 1}},
                                              {{"Vertical Faders", 2}, {"Crossfader", 3}});
    SectionPreferenceRows::addLedRows(*this, SectionPreferenceRows::Kind::Leds);
    SectionPreferenceRows::addStatusRows(*this);
    updateRows();
}

} // namespace OV
