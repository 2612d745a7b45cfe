#include "SpindraDirixF1/SpindraDirixF1PreferencePanel.h"

namespace OV {

SpindraDirixF1PreferencePanel::SpindraDirixF1PreferencePanel(SpindraDirixF1Controller* controller, InstanceModel* model)
    : SectionPreferencePanel(controller, model) {
    // Each header names what its one row calibrates: the knobs (group 0) and the faders (group 1).
    SectionPreferenceRows::addCalibrationRows(*this, {{"", 0}}, {{"", 1}});
    SectionPreferenceRows::addLedRows(*this, SectionPreferenceRows::Kind::Leds);
    SectionPreferenceRows::addUnitStatusRows(*this);
    updateRows();
}

} // namespace OV
