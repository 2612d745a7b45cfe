#pragma once

// The Spindra Dirix Z1's page of the preferences, top to bottom: "Knobs", "Faders" and "Crossfader", each a header
// (all three with the id "Calibration") over its "Recalibrate" row, then "LEDs" with the on-state and off-state
// sliders, which write 'LED1' and 'LED0' as the model's integer device properties. Filled and enabled as
// MixerPreferenceRows.h says.

#include "MixerPreferenceRows.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixZ1ControllerPreferencePanel final : public MixerPreferencePanel<SpindraDirixZ1Controller> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixZ1ControllerPreferencePanel(SpindraDirixZ1Controller* controller, InstanceModel* model);

    // Both sliders from the model's device properties.
    void updateRows() override;
};

} // namespace OV
