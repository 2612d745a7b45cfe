#include "SpindraDirixS5/SpindraDirixS5Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS5/SpindraDirixS5ControllerPreferencePanel.h"
#include "SpindraDirixS5/SpindraDirixS5Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixS5Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixS5Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixS5ControllerPreferencePanel>();
    makers.add(std::string(SpindraDirixS5ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
