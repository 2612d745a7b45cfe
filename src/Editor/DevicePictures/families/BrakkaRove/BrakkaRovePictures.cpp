#include "BrakkaRove/BrakkaRovePictures.h"

#include "BrakkaRove/BrakkaRoveControllerPreferencePanel.h"
#include "BrakkaRove/BrakkaRoveWidget.h"

#include <memory>
#include <string>
#include <utility>

namespace OV {

void registerBrakkaRovePictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        Model* model = controller.getModel();
        if (model == nullptr)
            return nullptr;
        return BrakkaRoveWidget::create(*model);
    };
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        auto& unit = static_cast<BrakkaRoveController&>(controller);
        return std::make_shared<BrakkaRoveControllerPreferencePanel>(
            static_cast<BrakkaRoveInstanceModel*>(unit.getModel()), &unit);
    };
    makers.add(std::string(BrakkaRoveModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
