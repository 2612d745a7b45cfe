#include "OV/Assignery/AssigneryApp.h"

#include "AppInternals.h"
#include "OV/Assignery/AssignerySplashScreen.h"
#include "OV/Assignery/AssigneryStartupJob.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/AutomationKeywords.h"
#include "OV/Assignery/StopSignalWatch.h"
#include "OV/Automation/RobotServer.h"
#include "OV/DevicePictures/FamilyPictures.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/MixpanelTracker.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/StoredSettings.h"
#include "OV/GP/CrashHandler.h"
#include "OV/GP/Init.h"
#include "OV/GP/MessageBox.h"
#include "OV/GP/Registry.h"
#include "OV/GP/Trace.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/SingleInstance.h"
#include "OV/UIA/TimerJob.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace OV {

namespace {

constexpr const char* kSelectByHardware = "SelectByHardware";
constexpr const char* kWrapTemplateAndPageLists = "WrapTemplateAndPageLists";
constexpr const char* kStartupSplashScreen = "StartupSplashScreen";
constexpr uint32_t kCrashDumpMode = GP::kCrashDumpMini;
// The template property of the lists' wrap mode: 0 the lists wrap, 1 they stop at their ends.
constexpr uint32_t kListWrapMode = GP::fourCC('M', 'p', 'W', 'm');
// The editor's version as its usage statistics report it.
GP::VersionNumber trackingOptions() {
    GP::VersionNumber version;
    version.major = 2;
    version.minor = 8;
    version.patch = 2;
    return version;
}
// Tests move the automation server off its fixed port.
constexpr const char* kAutomationPortVariable = "OV_AUTOMATION_PORT";

// The automation port: 8270, or the number in OV_AUTOMATION_PORT (0 lets the system choose).
uint16_t automationPort() {
    const char* text = std::getenv(kAutomationPortVariable);
    if (text == nullptr || *text == '\0')
        return AssigneryApp::kAutomationPort;
    unsigned value = 0;
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    if (error != std::errc() || at != end || value > 65535) {
        std::fprintf(stderr, "assignery: %s \"%s\" is not a port number; using %u\n", kAutomationPortVariable, text,
                     unsigned(AssigneryApp::kAutomationPort));
        return AssigneryApp::kAutomationPort;
    }
    return uint16_t(value);
}

} // namespace

AssigneryApp* getAssigneryApp() {
    return dynamic_cast<AssigneryApp*>(UIA::getApplication());
}

AssigneryApp::AssigneryApp()
    : m_windowServices([this] {
          if (MainWindowContent* content = mainWindowContent())
              content->refreshAll();
      }) {
    registerFamilyPictures(m_pictureMakers);
    m_usageTracker = std::make_unique<MixpanelTracker>([]() -> std::optional<SelectedFamily> {
        ControllerManager* manager = controllerManager();
        IController* selected = manager != nullptr ? manager->getSelectedController() : nullptr;
        Model* model = selected != nullptr ? manager->getSelectedModel() : nullptr;
        if (model == nullptr)
            return std::nullopt;
        return SelectedFamily{selected->getDisplayName(), model->kind};
    });
    UIA::setHostKind(1);
}

AssigneryApp::~AssigneryApp() {
    cancelJobs();
    m_automationServer.reset();
}

ControllerManager* AssigneryApp::controllerManager() {
    return ControllerManager::existingInstance();
}

bool AssigneryApp::init() {
    setApplicationName(kApplicationName);
    if (!Application::init())
        return false;
    if (UIA::claimSingleInstance(kSingleInstanceName, false)) {
        m_secondInstance = true;
        return false;
    }
    try {
        GP::installCrashHandler(kProductName, kCrashDumpMode);
    } catch (const std::exception& error) {
        // The editor runs on without crash dumps.
        std::fprintf(stderr, "assignery: no crash dumps: %s\n", error.what());
    }
    GP::registryGetBool(kSelectByHardware, selectByHardware, selectByHardware, GP::kRegistryScopeUser);
    GP::registryGetBool(kWrapTemplateAndPageLists, wrapTemplateAndPageLists, wrapTemplateAndPageLists,
                        GP::kRegistryScopeUser);
    GP::registryGetBool(kShowAllLabelsSetting, showAllLabels, showAllLabels, GP::kRegistryScopeUser);
    GP::registryGetBool(kStartupSplashScreen, startupSplashScreen, startupSplashScreen, GP::kRegistryScopeUser);
    registerFileTypes();
    automationEnabled = ov::robot::isAutomationEnabled();
    checkServiceAndCreateControllers();
    if (automationEnabled)
        startAutomationServer();
    buildMenus();
    startUp();
    if (m_mainWindow == nullptr) {
        // A failed init's exit takes nothing down: what the start made goes here.
        std::fprintf(stderr, "assignery: the main window could not be made\n");
        m_automationServer.reset();
        ControllerManager::releaseInstance();
        unregisterFileTypes();
        return false;
    }
    openCommandLineFile();
    startUsageTracking();
    initialised = true;
    showServiceErrorOverlay();
    if (m_stopSignalWatch != nullptr)
        m_stopSignalWatch->attach(this);
    return true;
}

void AssigneryApp::startUsageTracking() {
    m_usageTracker->init(this, trackingOptions());
    ControllerManager* manager = controllerManager();
    if (!m_usageTracker->isInitialised() || manager == nullptr)
        return;
    m_modelConnections.emplace_back(
        manager->forEachModel([this](Model& model) { m_usageTracker->connectModel(model); }));
}

bool AssigneryApp::isUsageTrackingActive() const {
    return m_usageTracker->isActive();
}

void AssigneryApp::startAutomationServer() {
    auto server = std::make_unique<ov::robot::RobotServer>();
    registerAutomationKeywords(*server);
    try {
        server->bind(automationPort());
    } catch (const std::exception& error) {
        // Without the server the editor runs on; the robot cannot reach it.
        std::fprintf(stderr, "assignery: %s\n", error.what());
        const std::string_view text = error.what();
        if (GP::isTraceEnabled("AX.Automation"))
            GP::trace("AX.Automation", text.data(), text.size());
        return;
    }
    m_automationServer = std::move(server);
}

void AssigneryApp::checkServiceAndCreateControllers() {
    ControllerManager& manager = ControllerManager::getInstance();
    const bool running = manager.isHardwareServiceRunning();
    m_serviceState.known.store(true);
    m_serviceState.running.store(running);
    m_serviceState.busy.store(true);
    traceApp(running ? "Service: ALIVE." : "Service: STOPPED.");
    manager.setPictureMakers(&m_pictureMakers);
    manager.setMainWindow(&m_windowServices);
    // A family's model built later takes the lists' wrap mode as the attached ones do (a model built before the list
    // is attached takes it again after its attach, from the start-up).
    m_modelConnections.emplace_back(manager.modelBuilt.connect(
        [this](Model& model) { model.setIntProperty(kListWrapMode, wrapTemplateAndPageLists ? 0 : 1, 0); }));
    manager.createFamilyControllers();
}

void AssigneryApp::startUp() {
    auto window = std::make_unique<AssigneryWindow>();
    window->setOption(true);
    window->build();
    if (window->nativeHandle() == 0)
        return; // the facade goes with `window`; init reports it
    // From here on the platform window owns the facade and deletes it when it is gone.
    m_mainWindow = window.release();

    ControllerManager* manager = controllerManager();
    if (manager == nullptr)
        return;
    // Installed before the watcher starts, which reads it from then on.
    installServiceStatusCallback();
    const uint32_t wrapValue = wrapTemplateAndPageLists ? 0 : 1;
    if (startupSplashScreen) {
        // The jobs attach every model on a thread of its own, start the device link, wait for a device and show
        // the window, all inside the splash's modal loop.
        AssignerySplashScreen splash(m_mainWindow);
        splash.setTitle("Starting Assignery ...");
        splash.setText("...");
        splash.setValue(0);
        const std::unique_ptr<StartupControllers> controllers = makeStartupControllers(*manager, *this);
        UIA::AggregatedTimerJob jobs(&splash);
        AssigneryStartupJob attachJob(&splash, *controllers, 0, manager->getControllerCount(), wrapValue);
        AssigneryStartupJob waitJob(&splash, *controllers, 1, 0, 0);
        jobs.addJob(&attachJob, false);
        jobs.addJob(&waitJob, false);
        // The attach job's wake runs the jobs' next step as posted work, as a tick would, so that controllers
        // follow each other as fast as they attach; work still queued when the jobs are gone finds them gone.
        const auto jobsAlive = std::make_shared<UIA::AggregatedTimerJob*>(&jobs);
        attachJob.setWake([this, weakJobs = std::weak_ptr<UIA::AggregatedTimerJob*>(jobsAlive)] {
            postToUIThread([weakJobs] {
                if (const auto alive = weakJobs.lock())
                    (*alive)->onEvent(UIA::kTickEventCode, nullptr);
            });
        });
        jobs.runToCompletion();
    } else {
        manager->attachModels(this);
        for (size_t i = 0; i < manager->getControllerCount(); ++i) {
            if (Model* model = manager->getController(i)->builtModel())
                model->setIntProperty(kListWrapMode, wrapValue, 0);
        }
        manager->start();
        restoreSelectedController();
        showMainWindow();
    }
    manager->modelsAttached = true;
    m_serviceState.busy.store(false);
}

void AssigneryApp::restoreSelectedController() {
    ControllerManager* manager = controllerManager();
    if (manager == nullptr)
        return;
    std::string saved;
    GP::registryGetString(kSelectedController, "", saved, GP::kRegistryScopeUser);
    manager->restoreSelectedController(saved);
}

void AssigneryApp::showMainWindow() {
    if (m_mainWindow == nullptr)
        return;
    m_mainWindow->restore();
    if (ControllerManager* manager = controllerManager()) {
        if (IController* selected = manager->getSelectedController())
            manager->selectedControllerChanged(manager->indexOfController(selected));
    }
    m_mainWindow->setVisible(true);
    m_mainWindow->raise();
}

void AssigneryApp::exit(bool initOk) {
    if (m_stopSignalWatch != nullptr)
        m_stopSignalWatch->detach();
    cancelJobs();
    if (initOk) {
        m_automationServer.reset();
        ControllerManager* manager = controllerManager();
        if (manager != nullptr) {
            if (IController* selected = manager->getSelectedController())
                storeEditorSetting(kSelectedController, selected->getName(), GP::kRegistryScopeUser);
        }
        storeEditorSetting(kShowAllLabelsSetting, showAllLabels, GP::kRegistryScopeUser);
        // The pending usage counters go out with the end event; the statistics end before the models go.
        m_usageTracker->exit();
        // A window that outlived the loop goes before the models it shows.
        if (m_mainWindow != nullptr)
            m_mainWindow->destroyWindow();
        ControllerManager::releaseInstance();
        unregisterFileTypes();
    }
    Application::exit(initOk);
    GP::disableCrashHandler();
}

void AssigneryApp::reportPreferenceNotStored(const GP::Error& error) {
    const std::string text = "The preference could not be stored; it keeps its stored value.\n" + error.message();
    GP::showMessageBox(text.data(), text.size(), GP::kMessageBoxButtonsOk, GP::kMessageBoxResultOk,
                       GP::kMessageBoxIconWarning, "Assignery");
}

bool AssigneryApp::onSelectByHardwarePreference(std::int32_t index) {
    const bool select = index > 0;
    if (GP::Status stored = GP::registryStoreBool(kSelectByHardware, select, GP::kRegistryScopeUser); !stored) {
        reportPreferenceNotStored(stored.error());
        return false;
    }
    selectByHardware = select;
    return true;
}

bool AssigneryApp::onWrapListsPreference(std::int32_t index) {
    if (GP::Status stored = setWrapTemplateAndPageLists(index > 0); !stored) {
        reportPreferenceNotStored(stored.error());
        return false;
    }
    return true;
}

GP::Status AssigneryApp::setWrapTemplateAndPageLists(bool wrap) {
    if (GP::Status stored = GP::registryStoreBool(kWrapTemplateAndPageLists, wrap, GP::kRegistryScopeUser); !stored)
        return stored;
    wrapTemplateAndPageLists = wrap;
    ControllerManager* manager = controllerManager();
    if (manager == nullptr)
        return {};
    // The families built later take the mode as they are built (checkServiceAndCreateControllers).
    for (size_t i = 0; i < manager->getControllerCount(); ++i) {
        IController* controller = manager->getController(i);
        if (Model* model = controller != nullptr ? controller->builtModel() : nullptr)
            model->setIntProperty(kListWrapMode, wrap ? 0 : 1, 0);
    }
    return {};
}

bool AssigneryApp::onUsageTrackingPreference(std::int32_t index) {
    m_usageTracker->setTrackingAllowed(index > 0);
    return true;
}

void AssigneryApp::onAsynchronousEvent(std::shared_ptr<AsynchronousEvent> job) {
    if (m_shuttingDown.load(std::memory_order_acquire))
        return;
    if (m_jobs.push(job))
        eventTimerManager().wake();
}

void AssigneryApp::cancelJobs() {
    m_shuttingDown.store(true, std::memory_order_release);
    m_jobs.close();
}

void AssigneryApp::forgetMainWindow(const AssigneryWindow* window) {
    if (m_mainWindow == window) {
        m_mainWindow = nullptr;
        if (Application::mainWindow() == window)
            setMainWindow(nullptr);
    }
}

} // namespace OV
