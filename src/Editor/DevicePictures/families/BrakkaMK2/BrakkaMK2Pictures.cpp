/*
 * Registers one maker under the family's display name, with a function each for the picture and
 * the preference panel.
 */
#include "BrakkaMK2/BrakkaMK2Pictures.h"

#include "BrakkaMK2/BrakkaMK2PreferencePanel.h"
#include "BrakkaMK2/BrakkaMK2Widget.h"

#include <memory>
#include <string>
#include <utility>

namespace OV {

void registerBrakkaMK2Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        Model* model = controller.getModel();
        if (model == nullptr)
            return nullptr;
        return BrakkaMK2Widget::create(*model);
    };
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        // Unchecked cast: the maker may be called only with a controller of this family. Unlike
        // the picture, the panel is made even when the model is null.
        auto& family = static_cast<BrakkaMK2Controller&>(controller);
        return std::make_shared<BrakkaMK2PreferencePanel>(static_cast<BrakkaMK2ModelBase*>(family.getModel()), &family);
    };
    makers.add(std::string(BrakkaMK2ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
