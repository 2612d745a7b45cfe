#include "SpindraDirixS4/SpindraDirixS4Pictures.h"

#include "SpindraDirixS4/SpindraDirixS4Widget.h"

#include "OV/Editor/DevicePictureMakers.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/SpindraDirixModels.h"

#include <string>

namespace OV {

void registerSpindraDirixS4Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        Model* model = controller.getModel();
        if (model == nullptr)
            return nullptr;
        return std::make_shared<SpindraDirixS4Widget>(*model);
    };
    makers.add(std::string(SpindraDirixS4ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
