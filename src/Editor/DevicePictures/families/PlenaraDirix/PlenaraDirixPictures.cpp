/*
 * Files one maker under the family's display name, whose two callbacks build a picture or a
 * preference panel for the controller they are handed.
 */
#include "PlenaraDirix/PlenaraDirixPictures.h"

#include "PlenaraDirix/PlenaraDirixControllerPreferencePanel.h"
#include "PlenaraDirix/PlenaraDirixWidget.h"

#include "OV/Editor/PlenaraDirixControllers.h"

#include <memory>
#include <string>
#include <utility>

namespace OV {

void registerPlenaraDirixPictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker;
    maker.picture = [](IController& controller) -> std::shared_ptr<ControllerWidget> {
        Model* model = controller.getModel();
        // A controller without a model yields a null picture, because the widget's constructor
        // needs a model reference.
        return model != nullptr ? std::make_shared<PlenaraDirixWidget>(*model) : nullptr;
    };
    maker.preferencePanel = [](IController& controller) -> std::shared_ptr<PreferencePanel> {
        // Both casts are unchecked, so the callback relies on receiving a controller of this
        // family.
        auto& family = static_cast<PlenaraDirixController&>(controller);
        auto* model = static_cast<PlenaraDirixInstanceModel*>(family.getModel());
        return std::make_shared<PlenaraDirixControllerPreferencePanel>(&family, model);
    };
    makers.add(std::string(PlenaraDirixModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
