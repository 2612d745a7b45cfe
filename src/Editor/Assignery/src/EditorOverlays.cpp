/*
 * Puts two things on top of the editor: a yes/no prompt over the selected controller's picture,
 * and a popup window with a design tool for the widget tree. The prompt only sets up an overlay
 * and returns; the model acts later, when "Yes" is chosen. The design tool switches QWL to design
 * mode, works on the given window's root widget and reports its native handle, or 0 when no window
 * came about.
 */
#include "OV/Assignery/EditorOverlays.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/QWL/DesignWidget.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/QWL/Window.h"
#include "OV/UIA/WindowDescription.h"

#include <memory>

namespace OV {

void showStandaloneDefaultPrompt(MainWidget& widget) {
    ControllerManager* manager = ControllerManager::existingInstance();
    Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr;
    if (model == nullptr)
        return;
    ControllerWidget* picture = widget.shownControllerWidget();
    // An index at or past the count means that no template is selected, so there is nothing to
    // store.
    if (model->getSelectedTemplateIndex() >= model->getTemplateCount() || picture == nullptr)
        return;
    auto overlay = std::make_shared<IModalOverlay>();
    overlay->setTitle("Standalone Mode");
    overlay->setBodyLines({"Do you want to overwrite the current Standalone default ?"});
    // The callback holds a plain pointer, so the model must outlive the overlay.
    overlay->addCheckboxBar(
        "Yes", [model](std::int32_t) { model->storeStandaloneDefault(); }, true);
    overlay->addCheckboxBar("No", {}, true);
    picture->showOverlay(std::move(overlay));
}

std::uint64_t showDesignWidget(AssigneryWindow& window, const std::string& styleSheet) {
    QWL::setDesignMode(true);
    auto tool = std::make_shared<QWL::DesignWidget>(window.getRootWidget());
    auto popup = std::make_unique<QWL::Window<UIA::PopupWindow>>();
    popup->setRootWidget(tool, "DesignWidget");
    UIA::WindowDescription description;
    description.parent = &window;
    description.left = 600;
    description.top = 400;
    description.right = 920;
    description.bottom = 640;
    description.flags = (description.flags | 0x0F) & ~0x20u;
    description.style |= 0x802;
    description.setTitle("QWL Design Widget");
    UIA::createPopupWindowFromDescription(*popup, description);
    // On this return the unique_ptr still owns the popup and deletes it.
    if (popup->nativeHandle() == 0)
        return 0;
    // The platform window owns the tool's window from here on and deletes it when it goes.
    popup->setOption(true);
    popup->setVisible(true);
    popup->setStyleSheet(styleSheet);
    return popup.release()->nativeHandle();
}

} // namespace OV
