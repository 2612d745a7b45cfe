#pragma once

// The Spindra Dirix Z2's page of the preferences, top to bottom: "Knobs" with its "Recalibrate" row ("All"),
// "Faders" with the rows of the "Vertical Faders" and the "Crossfader", "LEDs" with the on-state and off-state
// sliders, which write 'LED1' and 'LED0' through the model's setters straight to the unit's proxy (the Z2 model
// handles no device property). Filled and enabled as MixerPreferenceRows.h says.

#include "MixerPreferenceRows.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixZ2ControllerPreferencePanel final : public MixerPreferencePanel<SpindraDirixZ2Controller> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixZ2ControllerPreferencePanel(SpindraDirixZ2Controller* controller, InstanceModel* model);

    // Both sliders from the device values the proxy reads.
    void updateRows() override;
};

} // namespace OV
