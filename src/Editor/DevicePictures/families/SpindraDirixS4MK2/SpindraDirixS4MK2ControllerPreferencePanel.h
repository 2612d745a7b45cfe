#pragma once

// The Spindra Dirix S4 MK2's page of the preferences: the S2 MK2's rows with "EQs & Filters" for its second knob
// group, and the footswitch menu ("Tip" or "Ring") between the LED brightness sliders and "Status". The menu is not
// read back from the unit: it shows the last choice, "Tip" at first (see SectionPreferencePanel.h).

#include "SectionPreferencePanel.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixS4MK2ControllerPreferencePanel final
    : public SectionPreferencePanel<SpindraDirixS4MK2Controller, SectionPreferenceRows::Kind::Leds> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixS4MK2ControllerPreferencePanel(SpindraDirixS4MK2Controller* controller, InstanceModel* model);
    // 0 "Tip" and 1 "Ring" set the footswitch mode and show the choice; any other index does nothing.
    void onFootswitchModeChosen(int index);
};

} // namespace OV
