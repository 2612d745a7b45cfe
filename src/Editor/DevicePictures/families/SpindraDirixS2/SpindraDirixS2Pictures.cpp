#include "SpindraDirixS2/SpindraDirixS2Pictures.h"

#include "SpindraDirixS2/SpindraDirixS2Widget.h"

#include "OV/Editor/DevicePictureMakers.h"
#include "OV/Editor/EditorController.h"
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
    makers.add(std::string(SpindraDirixS2ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
