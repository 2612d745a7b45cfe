#include "SpindraDirixZ2/SpindraDirixZ2Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixZ2/SpindraDirixZ2ControllerPreferencePanel.h"
#include "SpindraDirixZ2/SpindraDirixZ2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixZ2Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixZ2Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixZ2ControllerPreferencePanel>();
    makers.add(std::string(SpindraDirixZ2ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
