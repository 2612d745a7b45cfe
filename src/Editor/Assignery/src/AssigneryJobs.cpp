// The application's event pump: the device models' events, queued on the job stack by any thread, are handled on
// the UI thread at every tick, each by its type; device properties are collected during a drain and applied once at
// its end, only the latest value of each key.

#include "OV/Assignery/AssigneryApp.h"
#include "OV/GP/MessageBox.h"
#include "OV/QHL2/MapHandler.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/IMultiInstanceDialog.h"
#include "OV/Assignery/MainWindowContent.h"
#include "OV/Automation/RobotServer.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/MixpanelTracker.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/Controller.h"

#include <memory>

namespace OV {

namespace {

// The automation server gets at most this much of every tick.
constexpr int kAutomationBudgetMs = 16;

// A device's properties reach its model while the service gives this editor the device's focus; the families of
// product line 0 take them without.
bool takesDeviceProperties(const Model& model) {
    if (!model.isConnected())
        return false;
    if (model.controllerGroup == 0)
        return true;
    // Held for the call: the proxy may be released meanwhile.
    const std::shared_ptr<QHL2::Controller> proxy = model.getControllerShared();
    return proxy != nullptr && proxy->hasFocus();
}

} // namespace

MainWindowContent* AssigneryApp::mainWindowContent() const {
    AssigneryWindow* window = mainWindow();
    return window != nullptr ? &window->content() : nullptr;
}

void AssigneryApp::processJobs() {
    ControllerManager* manager = controllerManager();
    if (manager != nullptr) {
        // The families built for arriving units are known before their units' events are handled.
        manager->announceBuiltModels();
        if (Model* selected = manager->getSelectedModel())
            selected->applyPendingControlSelection();
    }
    if (m_dispatchDepth == 0)
        handleServiceStateChange();
    m_usageTracker->persistPending();
    if (automationEnabled && m_automationServer)
        m_automationServer->poll(kAutomationBudgetMs);
    const std::size_t handled = m_jobs.drain([this](const Job& job, uint64_t sequence) {
        m_dispatchSequence = sequence;
        dispatchJob(job);
    });
    if (handled > 0)
        flushPendingDeviceProperties();
}

bool AssigneryApp::hasWorkForTick() const {
    if (!initialised || (automationEnabled && m_automationServer) || !m_jobs.empty())
        return true;
    if (m_usageTracker != nullptr && m_usageTracker->hasPending())
        return true;
    ControllerManager* manager = controllerManager();
    if (manager == nullptr)
        return false;
    if (const Model* selected = manager->getSelectedModel(); selected != nullptr && selected->pendingControlId != 0)
        return true;
    return m_serviceState.known.load() && m_serviceState.running.load() != manager->modelsAttached;
}

void AssigneryApp::dispatchJob(const Job& job) {
    if (!job || job->source == nullptr)
        return;
    Model& model = *job->source;
    ControllerManager* manager = controllerManager();
    MainWindowContent* content = mainWindowContent();
    switch (job->type) {
    case DeviceChangeEvent::kType: {
        if (!takeLatestStateChange(model, job->type))
            break;
        model.setConnected(static_cast<const DeviceChangeEvent&>(*job).connected);
        if (m_firstConnection && !startupSplashScreen && manager != nullptr && manager->isWithinStartupWindow()) {
            m_firstConnection = false;
            restoreSelectedController();
        }
        IController* selected = manager != nullptr ? manager->getSelectedController() : nullptr;
        if (selected != nullptr && manager->getSelectedModel() == &model && content != nullptr)
            content->onConnectionChanged(*selected);
        if (content != nullptr) {
            if (content->isPreferencesOpen())
                content->refreshControllerViews();
            else
                content->refreshAll();
        }
        break;
    }
    case DeviceConflictEvent::kType: {
        if (!m_conflictDialogs.insert(&model).second)
            break;
        const std::uint8_t kind =
            model.getMaxUnitCount() > 1 ? IMultiInstanceDialog::kNameConflict : IMultiInstanceDialog::kTypeConflict;
        IMultiInstanceDialog dialog(kind, &model, 0);
        ++m_dispatchDepth;
        dialog.run();
        --m_dispatchDepth;
        m_conflictDialogs.erase(&model);
        break;
    }
    case FocusChangeEvent::kType:
        if (!takeLatestStateChange(model, job->type))
            break;
        model.setFocused(static_cast<const FocusChangeEvent&>(*job).focused);
        if (content != nullptr && content->isPreferencesOpen())
            content->refreshControllerViews();
        break;
    case PageChangeEvent::kType:
        model.onPageChanged(static_cast<const PageChangeEvent&>(*job).pageSet);
        break;
    case TemplateChangeEvent::kType:
        model.restoreSelection();
        break;
    case ControlTouchedEvent::kType:
        if (selectByHardware)
            model.selectByControlId(static_cast<const ControlTouchedEvent&>(*job).controlId);
        break;
    case MidiActivityEvent::kType:
        if (content != nullptr && manager != nullptr && manager->getSelectedModel() == &model) {
            const auto& activity = static_cast<const MidiActivityEvent&>(*job);
            content->onMidiActivity(activity.midiIn, activity.midiOut);
        }
        break;
    case PropertyChangeEvent::kType: {
        // The drain hands out the newest job first: a value pushed earlier must not replace a later one.
        const PropertyRecord& property = static_cast<const PropertyChangeEvent&>(*job).property;
        PendingProperty& pending = m_pendingProperties[&model][property.key];
        if (pending.sequence <= m_dispatchSequence)
            pending = PendingProperty{m_dispatchSequence, property};
        break;
    }
    case AnyCapacitiveTouchChangeEvent::kType:
        if (content != nullptr && content->isPreferencesOpen())
            content->onAnyCapacitiveTouch(static_cast<const AnyCapacitiveTouchChangeEvent&>(*job).touched);
        break;
    case AssignmentChangeEvent::kType:
        m_usageTracker->onModelChange(&model, true);
        break;
    case TemplatesNotSavedEvent::kType: {
        // Said once per failure; the change is kept and written at the next unplug or at the end of the program.
        const std::string text = "The templates of " + model.getMapHandler().getDeviceName() +
                                 " could not be saved. The changes are kept and saved again when the device is "
                                 "unplugged or the editor ends.\n" +
                                 static_cast<const TemplatesNotSavedEvent&>(*job).reason;
        ++m_dispatchDepth;
        GP::showMessageBox(text.data(), text.size(), GP::kMessageBoxButtonsOk, GP::kMessageBoxResultOk,
                           GP::kMessageBoxIconWarning, "Assignery");
        --m_dispatchDepth;
        break;
    }
    default:
        break;
    }
}

bool AssigneryApp::takeLatestStateChange(const Model& model, uint8_t type) {
    const auto [entry, added] = m_appliedStateChanges.try_emplace({&model, type}, m_dispatchSequence);
    if (added)
        return true;
    if (entry->second > m_dispatchSequence)
        return false;
    entry->second = m_dispatchSequence;
    return true;
}

void AssigneryApp::flushPendingDeviceProperties() {
    MainWindowContent* content = mainWindowContent();
    if (content != nullptr) {
        for (auto& [model, properties] : m_pendingProperties) {
            if (!takesDeviceProperties(*model))
                continue;
            for (const auto& [key, pending] : properties) {
                model->updateDeviceProperty(pending.property);
                if (content->isPreferencesOpen())
                    content->refreshPreferencePanel(*model, pending.property);
            }
        }
    }
    m_pendingProperties.clear();
}

} // namespace OV
