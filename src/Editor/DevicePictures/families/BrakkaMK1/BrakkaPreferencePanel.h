#pragma once

// The Brakka Controller's page of the preferences: pad sensitivity, the screens' brightness and the left and right
// screen's contrast, each a slider of 101 positions. Moving a slider sets the unit's value through the model; the
// unit's values move the sliders without calling back. The rows are enabled only while the unit is there.
//
// UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/BrakkaControllers.h"

#include <cstdint>

namespace OV {

class BrakkaPreferencePanel : public PreferencePanelWithModelAndController<BrakkaModelBase, BrakkaController> {
public:
    // Builds the rows and shows the unit's values.
    BrakkaPreferencePanel(BrakkaModelBase* model, BrakkaController* controller);

    // Reads the unit's values into the rows (when it is there) and enables or disables every row after it.
    void updateRows() override;
    // A value the unit reported: the brightness, the contrasts and the pad sensitivity move their rows; nothing
    // while the unit is not there or for another code.
    void refreshProperty(std::uint32_t value, std::uint32_t code) override;

    // Moves the brightness slider to the device value (0 to 127, larger values counting as 127) divided by 1.27,
    // cut: 127 shows as 100, 64 as 50.
    void setBrightnessRowValue(std::uint32_t value);
};

} // namespace OV
