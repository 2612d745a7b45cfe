/*
 * Builds a maker for the unit's picture, adds the preference panel's maker to it, and then moves
 * it into the given collection under the model's display name, which serves as its key.
 */
#include "SpindraDirixD2/SpindraDirixD2Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixD2/SpindraDirixD2ControllerPreferencePanel.h"
#include "SpindraDirixD2/SpindraDirixD2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixD2Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixD2Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixD2ControllerPreferencePanel>();
    makers.add(std::string(SpindraDirixD2ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
