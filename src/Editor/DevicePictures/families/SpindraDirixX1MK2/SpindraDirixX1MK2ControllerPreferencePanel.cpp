/*
 * Builds the MK2's preference page with one calibration section for the knobs, the LED rows and
 * the unit's status, then fills it.
 */
#include "SpindraDirixX1MK2/SpindraDirixX1MK2ControllerPreferencePanel.h"

namespace OV {

SpindraDirixX1MK2ControllerPreferencePanel::SpindraDirixX1MK2ControllerPreferencePanel(
    SpindraDirixX1MK2Controller* controller, InstanceModel* model)
    : SectionPreferencePanel(controller, model) {
    SectionPreferenceRows::addSingleCalibrationRows(*this, "Knobs");
    SectionPreferenceRows::addLedRows(*this, SectionPreferenceRows::Kind::Leds);
    SectionPreferenceRows::addUnitStatusRows(*this);
    // Needs the rows above to exist.
    updateRows();
}

} // namespace OV
