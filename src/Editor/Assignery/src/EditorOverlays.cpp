#include "OV/Assignery/EditorOverlays.h"

#include "OV/Assignery/MainWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"

#include <memory>

namespace OV {

void showStandaloneDefaultPrompt(MainWidget& widget) {
    ControllerManager* manager = ControllerManager::existingInstance();
    Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr;
    if (model == nullptr)
        return;
    ControllerWidget* picture = widget.shownControllerWidget();
    if (model->getSelectedTemplateIndex() >= model->getTemplateCount() || picture == nullptr)
        return;
    auto overlay = std::make_shared<IModalOverlay>();
    overlay->setTitle("Standalone Mode");
    overlay->setBodyLines({"Do you want to overwrite the current Standalone default ?"});
    overlay->addCheckboxBar("Yes", [model](std::int32_t) { model->storeStandaloneDefault(); }, true);
    overlay->addCheckboxBar("No", {}, true);
    picture->showOverlay(std::move(overlay));
}

} // namespace OV
