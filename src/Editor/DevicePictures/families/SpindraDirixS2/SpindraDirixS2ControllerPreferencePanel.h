#pragma once

// The Spindra Dirix S2's page of the preferences: the calibration rows of its knobs (effects; EQs and the sample
// volume), faders and jog wheels, the LED brightness sliders and "Start in MIDI Mode" (see DeckPreferencePanel.h).

#include "SpindraDirixS2/DeckPreferencePanel.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixS2ControllerPreferencePanel final
    : public DeckPreferencePanel<SpindraDirixS2Controller, QHL2::Spindra::DirixS2MK1::Controller> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixS2ControllerPreferencePanel(SpindraDirixS2Controller* controller, InstanceModel* model);
};

} // namespace OV
