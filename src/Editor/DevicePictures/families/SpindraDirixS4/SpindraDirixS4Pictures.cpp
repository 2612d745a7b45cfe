#include "SpindraDirixS4/SpindraDirixS4Pictures.h"

#include "SpindraDirixS4/SpindraDirixS4ControllerPreferencePanel.h"

#include "OV/Editor/DevicePictureMakers.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/SpindraDirixControllers.h"

#include <string>

namespace OV {

void registerSpindraDirixS4Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker;
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        auto& family = static_cast<SpindraDirixS4Controller&>(controller);
        auto* model = static_cast<SpindraDirixS4Controller::InstanceType*>(family.getModel());
        return std::make_shared<SpindraDirixS4ControllerPreferencePanel>(&family, model);
    };
    makers.add(std::string(SpindraDirixS4ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
