/*
 * Forwards editor events and error overlays to whichever widgets the window currently holds. Each
 * call that needs the main or preference widget asks `m_window` for it again and does nothing, or
 * returns false, when the pointer is null. No widget pointer is kept between calls, so callers
 * need not know which page is open.
 */
#include "MainWidgetContent.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/EditorDocuments.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Assignery/PreferenceWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/Editor/EditorController.h"
#include "OV/Editor/Model.h"

namespace OV {

// An empty string or a full address containing "://" comes back unchanged. A bare name such as
// "setup" becomes the base address, the locale, "/" and "setup"; no separator is added between
// base and locale.
std::string helpCentreLink(const std::string& article) {
    if (article.empty() || article.find("://") != std::string::npos)
        return article;
    return std::string(kKnowledgeBaseAddress) + supportLocale() + "/" + article;
}

void MainWidgetContent::refreshAll() {
    if (MainWidget* widget = m_window.mainWidget())
        widget->refreshAll(true);
}

void MainWidgetContent::onConnectionChanged(IController& selected) {
    // Locking gives shared ownership, so the picture stays alive until this call ends; an expired
    // widget yields null and is skipped.
    const auto picture = selected.getWidget().lock();
    Model* model = selected.getModel();
    if (picture && model != nullptr)
        picture->onDeviceChange(model->isConnected());
}

bool MainWidgetContent::isErrorOverlayShown() const {
    const MainWidget* widget = m_window.mainWidget();
    return widget != nullptr && widget->isErrorOverlayShown();
}

void MainWidgetContent::showErrorOverlay(const ErrorOverlayDescription& description) {
    MainWidget* widget = m_window.mainWidget();
    if (widget == nullptr)
        return;
    auto overlay = std::make_shared<IModalOverlay>();
    overlay->setTitle(description.title);
    overlay->setBodyLines(description.bodyLines);
    // The link is optional: with an empty label, `linkTarget` is ignored.
    if (!description.linkLabel.empty())
        overlay->addLink(helpCentreLink(description.linkTarget), description.linkLabel, true);
    overlay->addCheckboxBar(description.buttonLabel, {}, true);
    // Ownership moves to the widget, so `overlay` must not be used afterwards.
    widget->showErrorOverlay(std::move(overlay));
}

void MainWidgetContent::hideErrorOverlay() {
    if (MainWidget* widget = m_window.mainWidget())
        widget->hideErrorOverlay();
}

void MainWidgetContent::onMidiActivity(uint32_t midiIn, uint32_t midiOut) {
    m_window.onMidiActivity(midiIn, midiOut);
}

// The widget's existence is itself the open state; there is no separate flag to keep in step.
bool MainWidgetContent::isPreferencesOpen() const {
    return m_window.preferencesWidget() != nullptr;
}

void MainWidgetContent::refreshControllerViews() {
    if (PreferenceWidget* page = m_window.preferencesWidget())
        page->refreshControllerViews();
}

void MainWidgetContent::refreshPreferencePanel(Model& model, const PropertyRecord& property) {
    if (PreferenceWidget* page = m_window.preferencesWidget())
        page->refreshPreferencePanel(model, property);
}

void MainWidgetContent::onAnyCapacitiveTouch(bool touched) {
    if (PreferenceWidget* page = m_window.preferencesWidget())
        page->onAnyCapacitiveTouch(touched);
}

} // namespace OV
