/*
 * Files one maker under the family's display name, with two callbacks that build the picture and
 * the preference panel from whichever controller they are handed when called.
 */
#include "BrakkaMK1/BrakkaMK1Pictures.h"

#include "BrakkaMK1/BrakkaPreferencePanel.h"
#include "BrakkaMK1/BrakkaWidget.h"

#include <memory>
#include <string>
#include <utility>

namespace OV {

void registerBrakkaMK1Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        return BrakkaWidget::create(*controller.getModel());
    };
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        // Unchecked cast: the maker must only be called with a BrakkaController.
        auto& family = static_cast<BrakkaController&>(controller);
        return std::make_shared<BrakkaPreferencePanel>(static_cast<BrakkaModelBase*>(family.getModel()), &family);
    };
    makers.add(std::string(BrakkaModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
