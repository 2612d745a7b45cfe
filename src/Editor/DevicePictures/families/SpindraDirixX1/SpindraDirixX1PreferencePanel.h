#pragma once

// The Spindra Dirix X1's page of the preferences, top to bottom: "Effect Knobs" with its "Recalibrate" row, "LEDs"
// with the on-state and off-state sliders showing the device values 0 to 100 as they are, "Status" with the unit's
// "Device Name" menu and "Start in MIDI Mode". The rows are filled and enabled only while the unit is connected and
// holds the editor's focus (see SectionPreferencePanel.h).

#include "SectionPreferencePanel.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixX1PreferencePanel final
    : public SectionPreferencePanel<SpindraDirixX1Controller, SectionPreferenceRows::Kind::Leds> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixX1PreferencePanel(SpindraDirixX1Controller* controller, InstanceModel* model);
};

} // namespace OV
