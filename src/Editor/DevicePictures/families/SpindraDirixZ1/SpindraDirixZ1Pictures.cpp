/*
 * Registers the Z1's picture maker, with its preference panel's maker attached, under the model's
 * display name.
 */
#include "SpindraDirixZ1/SpindraDirixZ1Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixZ1/SpindraDirixZ1ControllerPreferencePanel.h"
#include "SpindraDirixZ1/SpindraDirixZ1Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixZ1Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixZ1Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixZ1ControllerPreferencePanel>();
    // Done last, because the move hands over the maker together with the panel maker set above.
    makers.add(std::string(SpindraDirixZ1ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
