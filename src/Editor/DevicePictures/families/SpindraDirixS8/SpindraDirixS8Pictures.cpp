#include "SpindraDirixS8/SpindraDirixS8Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS8/SpindraDirixS8ControllerPreferencePanel.h"
#include "SpindraDirixS8/SpindraDirixS8Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixS8Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixS8Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixS8ControllerPreferencePanel>();
    makers.add(std::string(SpindraDirixS8ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
