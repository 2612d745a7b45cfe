/*
 * Builds the X1's preference page from the shared row helpers and then fills the rows.
 */
#include "SpindraDirixX1/SpindraDirixX1PreferencePanel.h"

namespace OV {

SpindraDirixX1PreferencePanel::SpindraDirixX1PreferencePanel(SpindraDirixX1Controller* controller, InstanceModel* model)
    : SectionPreferencePanel(controller, model) {
    SectionPreferenceRows::addSingleCalibrationRows(*this, "Effect Knobs");
    SectionPreferenceRows::addLedRows(*this, SectionPreferenceRows::Kind::Leds);
    SectionPreferenceRows::addUnitStatusRows(*this);
    // Runs last because it fills the rows added above.
    updateRows();
}

} // namespace OV
