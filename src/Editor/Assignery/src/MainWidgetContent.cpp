#include "MainWidgetContent.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/Model.h"

namespace OV {

void MainWidgetContent::refreshAll() {
    if (MainWidget* widget = m_window.mainWidget())
        widget->refreshAll(true);
}

void MainWidgetContent::onConnectionChanged(IController& selected) {
    const auto picture = selected.getWidget().lock();
    Model* model = selected.getModel();
    if (picture && model != nullptr)
        picture->onDeviceChange(model->isConnected());
}

bool MainWidgetContent::isErrorOverlayShown() const {
    const MainWidget* widget = m_window.mainWidget();
    return widget != nullptr && widget->isErrorOverlayShown();
}

void MainWidgetContent::showErrorOverlay(const ErrorOverlayDescription& /*overlay*/) {}

void MainWidgetContent::hideErrorOverlay() {
    if (MainWidget* widget = m_window.mainWidget())
        widget->hideErrorOverlay();
}

void MainWidgetContent::onMidiActivity(uint32_t midiIn, uint32_t midiOut) {
    m_window.onMidiActivity(midiIn, midiOut);
}

} // namespace OV
