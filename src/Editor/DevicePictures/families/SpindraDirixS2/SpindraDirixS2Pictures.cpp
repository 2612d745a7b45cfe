/*
 * Registers how to make this device's picture and its preference panel, filed under the model's
 * display name.
 */
#include "SpindraDirixS2/SpindraDirixS2Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS2/SpindraDirixS2ControllerPreferencePanel.h"
#include "SpindraDirixS2/SpindraDirixS2Widget.h"

#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/Editor/SpindraDirixModels.h"

#include <memory>
#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixS2Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixS2Widget>();
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        // Both static casts rely on the caller: the maker must be given a controller of this
        // family, whose model is that controller's InstanceType.
        auto& family = static_cast<SpindraDirixS2Controller&>(controller);
        auto* model = static_cast<SpindraDirixS2Controller::InstanceType*>(family.getModel());
        return std::make_shared<SpindraDirixS2ControllerPreferencePanel>(&family, model);
    };
    makers.add(std::string(SpindraDirixS2ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
