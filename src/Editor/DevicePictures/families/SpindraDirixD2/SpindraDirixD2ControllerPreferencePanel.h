#pragma once

// The Spindra Dirix D2's page of the preferences, twelve rows top to bottom: "Knobs" and "Faders", each with its
// "Recalibrate" row (pot groups 0 and 1), "Display" with the screen's "Brightness" slider, "LEDs" with the on-state
// and off-state sliders on the dimmed scale, "Status" with the unit's "Device Name" menu and "Start in MIDI Mode".
// The rows are filled and enabled only while the unit is connected and holds the editor's focus, and closing the
// preferences makes such a unit store its settings (see SectionPreferencePanel.h).

#include "SectionPreferencePanel.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixD2ControllerPreferencePanel final
    : public SectionPreferencePanel<SpindraDirixD2Controller, SectionPreferenceRows::Kind::DisplayAndLeds> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixD2ControllerPreferencePanel(SpindraDirixD2Controller* controller, InstanceModel* model);
};

} // namespace OV
