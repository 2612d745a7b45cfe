/*
 * Builds the preference rows in the order they are added, calibration first and status last, and
 * then fills them from the unit.
 */
#include "SpindraDirixS8/SpindraDirixS8ControllerPreferencePanel.h"

namespace OV {

SpindraDirixS8ControllerPreferencePanel::SpindraDirixS8ControllerPreferencePanel(SpindraDirixS8Controller* controller,
                                                                                 InstanceModel* model)
    : SectionPreferencePanel(controller, model) {
    // The three fader rows go on from the knobs' 0 and 1, so the crossfader is number 4 here.
    SectionPreferenceRows::addCalibrationRows(*this, {{"FX", 0}, {"EQs & Filters", 1}},
                                              {{"Short Faders", 2}, {"Channel Faders", 3}, {"Crossfader", 4}});
    SectionPreferenceRows::addDisplayRows(*this);
    SectionPreferenceRows::addLedRows(*this, SectionPreferenceRows::Kind::DisplayAndLeds);
    SectionPreferenceRows::addStatusRows(*this);
    updateRows();
}

} // namespace OV
