#include "BrakkaStudio/BrakkaStudioPictures.h"

#include "BrakkaStudio/BrakkaStudioPreferencePanel.h"
#include "BrakkaStudio/BrakkaStudioWidget.h"

#include <memory>
#include <string>
#include <utility>

namespace OV {

void registerBrakkaStudioPictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        Model* model = controller.getModel();
        if (model == nullptr)
            return nullptr;
        return BrakkaStudioWidget::create(*model);
    };
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        auto& family = static_cast<BrakkaStudioController&>(controller);
        return std::make_shared<BrakkaStudioControllerPreferencePanel>(
            static_cast<BrakkaStudioModelBase*>(family.getModel()), &family);
    };
    makers.add(std::string(BrakkaStudioModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
