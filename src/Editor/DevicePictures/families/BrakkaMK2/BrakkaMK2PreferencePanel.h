#pragma once

// The Brakka Controller MK2's page of the preferences: pad sensitivity, the screens' brightness (0 to 100, as the
// unit takes it) and the left and right screen's contrast, each a slider of 101 positions. Moving a slider sets the
// unit's value through the model; the unit's values move the sliders without calling back. The rows are enabled
// only while the unit is there. Once the preferences dialog has closed, the panel has the unit's settings stored.
//
// UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/BrakkaControllers.h"

#include <cstdint>

namespace OV {

class BrakkaMK2PreferencePanel : public PreferencePanelWithModelAndController<BrakkaMK2ModelBase, BrakkaMK2Controller> {
public:
    // Builds the rows and shows the unit's values.
    BrakkaMK2PreferencePanel(BrakkaMK2ModelBase* model, BrakkaMK2Controller* controller);

    // Reads the unit's values into the rows (when it is there) and enables or disables every row after it.
    void updateRows() override;
    // A value the unit reported: the brightness (a signed whole number, kept to the slider's range), the contrasts
    // and the pad sensitivity move their rows; nothing while the unit is not there or for another code.
    void refreshProperty(std::uint32_t value, std::uint32_t code) override;
    // Sends 'Ds@' to the unit, when it is there (PreferencePanel::requestSettingsStore).
    void onPreferencesClosed() override;
};

} // namespace OV
