/*
 * Registers the maker for this device's picture and preference panel, with the model's display
 * name as its key.
 */
#include "SpindraDirixS4/SpindraDirixS4Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS4/SpindraDirixS4ControllerPreferencePanel.h"
#include "SpindraDirixS4/SpindraDirixS4Widget.h"

#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/Editor/SpindraDirixModels.h"

#include <memory>
#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixS4Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixS4Widget>();
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        // The casts make no run-time test, so this maker must only ever see a controller of this
        // family, with a model of its InstanceType.
        auto& family = static_cast<SpindraDirixS4Controller&>(controller);
        auto* model = static_cast<SpindraDirixS4Controller::InstanceType*>(family.getModel());
        return std::make_shared<SpindraDirixS4ControllerPreferencePanel>(&family, model);
    };
    makers.add(std::string(SpindraDirixS4ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
