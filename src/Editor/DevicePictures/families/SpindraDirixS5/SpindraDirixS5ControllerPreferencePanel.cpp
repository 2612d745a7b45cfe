/*
 * Builds the preference rows in the order they are added: calibration, display, LEDs, status. The
 * calibration numbers run on from the knobs (0 and 1) to the faders (2 and 3).
 */
#include "SpindraDirixS5/SpindraDirixS5ControllerPreferencePanel.h"

namespace OV {

SpindraDirixS5ControllerPreferencePanel::SpindraDirixS5ControllerPreferencePanel(SpindraDirixS5Controller* controller,
                                                                                 InstanceModel* model)
    : SectionPreferencePanel(controller, model) {
    SectionPreferenceRows::addCalibrationRows(*this, {{"FX", 0}, {"EQs & Filters", 1}},
                                              {{"Channel Faders", 2}, {"Crossfader", 3}});
    SectionPreferenceRows::addDisplayRows(*this);
    SectionPreferenceRows::addLedRows(*this, SectionPreferenceRows::Kind::DisplayAndLeds);
    SectionPreferenceRows::addStatusRows(*this);
    // Needs the rows above to exist, since it fills them from the unit.
    updateRows();
}

} // namespace OV
