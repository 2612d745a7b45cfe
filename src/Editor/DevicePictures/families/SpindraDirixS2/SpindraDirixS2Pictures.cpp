#include "SpindraDirixS2/SpindraDirixS2Pictures.h"

#include "SpindraDirixS2/SpindraDirixS2ControllerPreferencePanel.h"
#include "SpindraDirixS2/SpindraDirixS2Widget.h"

#include "OV/Editor/DevicePictureMakers.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/Editor/SpindraDirixModels.h"

#include <string>

namespace OV {

void registerSpindraDirixS2Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        Model* model = controller.getModel();
        if (model == nullptr)
            return nullptr;
        return std::make_shared<SpindraDirixS2Widget>(*model);
    };
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        auto& family = static_cast<SpindraDirixS2Controller&>(controller);
        auto* model = static_cast<SpindraDirixS2Controller::InstanceType*>(family.getModel());
        return std::make_shared<SpindraDirixS2ControllerPreferencePanel>(&family, model);
    };
    makers.add(std::string(SpindraDirixS2ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
