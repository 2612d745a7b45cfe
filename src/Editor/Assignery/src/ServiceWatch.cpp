// The hardware-service watch: the controller manager's watcher thread only records whether the service runs; the
// next UI tick compares that with the models' attached state and shuts the models down (and shows the error
// overlay) or attaches them again (and removes it). From the first check until start-up ended, and while a restart
// is handled, the busy flag holds every change back for a later tick.

#include "OV/Assignery/AssigneryApp.h"

#include "AppInternals.h"
#include "OV/Assignery/MainWindowContent.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/StoredSettings.h"
#include "OV/GP/Registry.h"

#include <string>

namespace OV {

namespace {

// The support article that the error overlay's link opens, below the maker's help centre.
constexpr const char* kServiceErrorArticle = "hardware-controller-support-not-running";

} // namespace

void AssigneryApp::installServiceStatusCallback() {
    if (ControllerManager* manager = controllerManager())
        manager->statusCallback = [this](bool running) { onServiceStatus(running); };
}

void AssigneryApp::onServiceStatus(bool running) {
    traceApp(running ? "Service: onServiceStatus (running=1)." : "Service: onServiceStatus (running=0).");
    m_serviceState.running.store(running);
    eventTimerManager().wake();
}

void AssigneryApp::handleServiceStateChange() {
    ControllerManager* manager = controllerManager();
    if (manager == nullptr || !m_serviceState.known.load() || m_serviceState.busy.load())
        return;
    const bool running = m_serviceState.running.load();
    if (running == manager->modelsAttached)
        return;
    if (running) {
        m_serviceState.busy.store(true);
        traceApp("Service: RE-STARTED.");
        manager->attachModels(this);
        manager->subscribe();
        restoreSelectedController();
        if (MainWindowContent* content = mainWindowContent(); content != nullptr && content->isErrorOverlayShown())
            content->hideErrorOverlay();
        m_serviceState.busy.store(false);
        return;
    }
    traceApp("Service: SHUT DOWN.");
    if (IController* selected = manager->getSelectedController())
        storeEditorSetting(kSelectedController, selected->getName(), GP::kRegistryScopeUser);
    for (size_t i = 0; i < manager->getControllerCount(); ++i) {
        Model* model = manager->getController(i)->builtModel();
        if (model != nullptr && model->isConnected()) {
            model->setFocused(false);
            model->setConnected(false);
        }
    }
    manager->unsubscribe();
    manager->shutdownModels();
    showServiceErrorOverlay();
}

void AssigneryApp::showServiceErrorOverlay() {
    MainWindowContent* content = mainWindowContent();
    if (m_serviceState.running.load() || content == nullptr)
        return;
    if (content->isErrorOverlayShown())
        content->hideErrorOverlay();
    ErrorOverlayDescription overlay;
    overlay.title = "Error";
    overlay.bodyLines = {"The Orvanta Hardware Controller Support is not running.",
                         "Please reinstall the Assignery software or visit our support pages."};
    overlay.linkLabel = "Read more...";
    overlay.linkTarget = kServiceErrorArticle;
    overlay.buttonLabel = "Close";
    content->showErrorOverlay(overlay);
}

} // namespace OV
