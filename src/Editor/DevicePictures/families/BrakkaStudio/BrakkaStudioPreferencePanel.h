#pragma once

// The Brakka Studio's page of the preferences: pad sensitivity, the knob caps' touch sensitivity (0 to 8, its value
// shown, sent once the slider settled) and the screens' brightness. A row sets the unit's value through the model;
// the unit's values move the rows without calling back. The rows are enabled only while the unit is there. Once the
// preferences dialog has closed, the panel has the unit's settings stored.
//
// UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/BrakkaControllers.h"

#include <cstdint>

namespace OV {

class BrakkaStudioControllerPreferencePanel
    : public PreferencePanelWithModelAndController<BrakkaStudioModelBase, BrakkaStudioController> {
public:
    static constexpr std::int32_t kTouchSensitivitySteps = 9;

    // Builds the rows and shows the unit's values.
    BrakkaStudioControllerPreferencePanel(BrakkaStudioModelBase* model, BrakkaStudioController* controller);

    // Reads the unit's values into the rows (when it is there; an unanswered touch sensitivity leaves its row) and
    // enables or disables every row after it.
    void updateRows() override;
    // A value the unit reported: 'DisB', 'ETSn' and 'PadS' move their rows; nothing while the unit is not there or
    // for another code.
    void refreshProperty(std::uint32_t value, std::uint32_t code) override;
    // Sends 'Ds@' to the unit, when it is there (PreferencePanel::requestSettingsStore).
    void onPreferencesClosed() override;
    // A knob cap touched or released lights the touch row ("ShowActive").
    void onAnyCapacitiveTouch(bool touched) override;

    // The touch row shows the level without calling back; nothing without the row.
    void setTouchSensitivityRowValue(std::uint32_t level);
};

} // namespace OV
