/*
 * Registers the MK2's picture maker, with its preference panel's maker attached, under the model's
 * display name.
 */
#include "SpindraDirixX1MK2/SpindraDirixX1MK2Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixX1MK2/SpindraDirixX1MK2ControllerPreferencePanel.h"
#include "SpindraDirixX1MK2/SpindraDirixX1MK2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixX1MK2Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixX1MK2Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixX1MK2ControllerPreferencePanel>();
    // The key is copied into a string, and the finished maker is moved, so nothing may be set on
    // it afterwards.
    makers.add(std::string(SpindraDirixX1MK2Model::kDisplayName), std::move(maker));
}

} // namespace OV
