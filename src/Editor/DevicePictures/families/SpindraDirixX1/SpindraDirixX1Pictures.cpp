/*
 * Registers the X1's picture maker, with its preference panel's maker attached, under the model's
 * display name.
 */
#include "SpindraDirixX1/SpindraDirixX1Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixX1/SpindraDirixX1PreferencePanel.h"
#include "SpindraDirixX1/SpindraDirixX1Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixX1Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixX1Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixX1PreferencePanel>();
    // The maker has to be complete by now, since it is moved away here.
    makers.add(std::string(SpindraDirixX1ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
