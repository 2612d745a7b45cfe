/*
 * Enters the section picture and its preference panel in the makers, under the model base's
 * display name.
 */
#include "SpindraDirixS4MK2/SpindraDirixS4MK2Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS4MK2/SpindraDirixS4MK2ControllerPreferencePanel.h"
#include "SpindraDirixS4MK2/SpindraDirixS4MK2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixS4MK2Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixS4MK2Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixS4MK2ControllerPreferencePanel>();
    // The maker is moved from here, so its panel has to be set before this call.
    makers.add(std::string(SpindraDirixS4MK2ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
