#pragma once

// The Spindra Dirix S5's page of the preferences: the calibration rows of its knobs (effects; mixer knobs) and
// faders (channel faders, crossfader), the display brightness, the LED brightness sliders on the dimmed scale and
// "Start in MIDI Mode"; closing the preferences makes the unit store its settings (see SectionPreferencePanel.h).

#include "SectionPreferencePanel.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixS5ControllerPreferencePanel final
    : public SectionPreferencePanel<SpindraDirixS5Controller, SectionPreferenceRows::Kind::DisplayAndLeds> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixS5ControllerPreferencePanel(SpindraDirixS5Controller* controller, InstanceModel* model);
};

} // namespace OV
