#pragma once

// The Spindra Dirix S2 MK2's page of the preferences: the calibration rows of its knobs (effects; EQs and the sample
// volume) and faders (vertical faders, crossfader), the LED brightness sliders, whose positions are the device values,
// and "Start in MIDI Mode" (see SectionPreferencePanel.h).

#include "SectionPreferencePanel.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixS2MK2ControllerPreferencePanel final
    : public SectionPreferencePanel<SpindraDirixS2MK2Controller, SectionPreferenceRows::Kind::Leds> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixS2MK2ControllerPreferencePanel(SpindraDirixS2MK2Controller* controller, InstanceModel* model);
};

} // namespace OV
