#pragma once

// One Brakka Rove unit's page of the preferences: under "Status", the "Device Name" menu, which shows the unit's
// name and lists the four units, the taken ones disabled; choosing a free one moves the unit to it. The row is
// enabled only while the unit is there.
//
// UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/BrakkaControllers.h"

namespace OV {

class BrakkaRoveControllerPreferencePanel
    : public PreferencePanelWithModelAndController<BrakkaRoveInstanceModel, BrakkaRoveController> {
public:
    // Builds the rows for the unit of the controller.
    BrakkaRoveControllerPreferencePanel(BrakkaRoveInstanceModel* model, BrakkaRoveController* controller);

    // Enables the rows while the unit is there, disables them otherwise.
    void updateRows() override;
};

} // namespace OV
