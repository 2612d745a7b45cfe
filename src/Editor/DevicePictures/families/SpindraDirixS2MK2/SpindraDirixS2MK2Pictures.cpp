/*
 * Registers this device's picture and preference panel under the model's display name; the maker
 * is moved into the registry, so its panel factory has to be set before the add.
 */
#include "SpindraDirixS2MK2/SpindraDirixS2MK2Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS2MK2/SpindraDirixS2MK2ControllerPreferencePanel.h"
#include "SpindraDirixS2MK2/SpindraDirixS2MK2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixS2MK2Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixS2MK2Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixS2MK2ControllerPreferencePanel>();
    makers.add(std::string(SpindraDirixS2MK2ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
