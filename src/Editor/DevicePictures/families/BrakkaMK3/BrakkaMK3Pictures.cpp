#include "BrakkaMK3/BrakkaMK3Pictures.h"

#include "BrakkaMK3/BrakkaMK3PreferencePanel.h"
#include "BrakkaMK3/BrakkaMK3Widget.h"

#include <memory>
#include <string>
#include <utility>

namespace OV {

namespace {

template <class Controller> FamilyPictureMaker makerOf() {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        Model* model = controller.getModel();
        if (model == nullptr)
            return nullptr;
        return BrakkaMK3Widget::create(*model);
    };
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        auto& family = static_cast<Controller&>(controller);
        return std::make_shared<BrakkaMK3PreferencePanel<Controller>>(
            static_cast<typename Controller::ModelBase*>(family.getModel()), &family);
    };
    return maker;
}

} // namespace

void registerBrakkaMK3Pictures(DevicePictureMakers& makers) {
    makers.add(std::string(BrakkaMK3StandardModelBase::kDisplayName), makerOf<BrakkaMK3StandardController>());
    makers.add(std::string(BrakkaMK3PlusModelBase::kDisplayName), makerOf<BrakkaMK3PlusController>());
}

} // namespace OV
