#pragma once

// The Spindra Dirix S8's page of the preferences: the S5's rows with three fader rows (short faders, channel faders,
// crossfader) (see SectionPreferencePanel.h).

#include "SectionPreferencePanel.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixS8ControllerPreferencePanel final
    : public SectionPreferencePanel<SpindraDirixS8Controller, SectionPreferenceRows::Kind::DisplayAndLeds> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixS8ControllerPreferencePanel(SpindraDirixS8Controller* controller, InstanceModel* model);
};

} // namespace OV
