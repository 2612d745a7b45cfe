#pragma once

#include "OV/GP/Expected.h"

// The editor's one application object. The module (AssigneryAppModule.h) creates, registers and deletes it; its
// init decides whether the program runs at all (a second instance hands over and ends), reads the preferences,
// creates the family controllers, starts the automation server when its marker is present, and starts the editor:
// the main window is built, the models are attached, the saved controller is selected and the window is shown;
// then it starts the usage counters on every controller's model. Its exit saves the selection and the labels
// preference, sends the pending usage counters with the "Application end" event and takes the controller registry
// down.
//
// Threads: everything runs on the UI thread except onAsynchronousEvent, which device models call from any thread:
// it only pushes the event onto the job stack, which the main window's ticks drain (processJobs, AssigneryJobs.cpp),
// and onServiceStatus, which the controller manager's watcher calls: it only records the state, and the next tick
// follows it (ServiceWatch.cpp).

#include "OV/Assignery/EditorFolders.h"
#include "OV/Assignery/JobStack.h"
#include "OV/Assignery/MainWindowServices.h"
#include "OV/Editor/AsynchronousEvents.h"
#include "OV/Editor/DevicePictureMakers.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/App.h"
#include "OV/UIA/HMenu.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ov::robot {
class RobotServer;
}

namespace OV {

class AssigneryWindow;
class ControllerManager;
class DocumentOpener;
class MainWindowContent;
class MixpanelTracker;
class StopSignalWatch;

// The service-state flags that the UI tick compares with the models' attached state; the first check sets them.
struct ServiceState {
    std::atomic<bool> known{false};
    std::atomic<bool> running{false};
    std::atomic<bool> busy{false};
};

class AssigneryApp : public QWL::App, public IAsynchronousEventListener {
public:
    using Job = std::shared_ptr<AsynchronousEvent>;
    static constexpr std::size_t kJobCapacity = 1024;

    static constexpr const char* kApplicationName = "Orvanta Assignery";
    static constexpr const char* kProductName = "Assignery";
    // "Assignery-" and a GUID of ours that never changes between releases.
    static constexpr const char* kSingleInstanceName = "Assignery-5C0A7E31-94B2-4D6F-A8E3-1F27B9D04C86";
    static constexpr std::uint16_t kAutomationPort = 8270;

    // Sets the process-wide host kind to standalone.
    AssigneryApp();
    // Cancels the jobs and deletes the automation server when one is left.
    ~AssigneryApp() override;

    // IApplication
    bool init() override;
    void exit(bool initOk) override;

    // The program's stop signals reach this application once its init succeeded, until its exit.
    void setStopSignalWatch(StopSignalWatch* watch) { m_stopSignalWatch = watch; }

    // Why init answered false: another instance runs (a normal end), or the start failed.
    bool isSecondInstance() const { return m_secondInstance; }

    virtual AssigneryWindow* mainWindow() const { return m_mainWindow; }
    virtual void checkServiceAndCreateControllers();
    virtual void restoreSelectedController();
    virtual void startUp();
    void showMainWindow();

    // IAsynchronousEventListener, any thread: the job is pushed unless shutting down; a refused or failed push
    // releases it on return.
    void onAsynchronousEvent(std::shared_ptr<AsynchronousEvent> job) override;
    // UI thread, on the main window's ticks and input: the selected model's pending control selection, the service
    // watch, the usage counters, the automation server for at most 16 ms, then the drain of the job stack (the jobs
    // waiting when it begins, newest first; later ones wait for the next call, so that device threads that post
    // without pause cannot hold the UI thread here), and the device properties that the drain collected.
    void processJobs();
    // UI thread: whether the next processJobs has something to do (a job waiting, a pending control selection or
    // usage counter, a change of the service's state, the automation server, a start that has not finished), so
    // that the tick runs on. Whatever makes that true from another thread wakes the tick.
    bool hasWorkForTick() const;
    // UI thread: one job's effect on its model and the widgets; a job without a record or a source is dropped. A
    // device property is kept for the end of the drain unless one pushed later was kept already; called outside a
    // drain, each call counts as later than the ones before. A unit conflict runs the multi-unit dialog and returns
    // when it has closed; a conflict of a model whose dialog is open already is dropped.
    void dispatchJob(const Job& job);
    // UI thread, at the end of a drain: applies the device properties that it collected, the latest value of each
    // key once, keys ascending, to the models that are connected and hold the device's focus (or need none).
    void flushPendingDeviceProperties();
    // Refuses every later job and releases the waiting ones unhandled.
    void cancelJobs();
    // The window tells that it goes, so that nothing reaches it afterwards.
    void forgetMainWindow(const AssigneryWindow* window);

    // The controller manager's watcher thread: records the service's state for the next tick.
    void onServiceStatus(bool running);
    // UI thread: follows a change of the service's state that start-up did not handle itself. Service gone: the
    // selection is saved, every model is shut down and the error overlay shown; back: the models are attached and
    // subscribed again, the selection restored and the overlay removed.
    void handleServiceStateChange();
    // Shows the error overlay over the controller picture while the service is known not to run.
    void showServiceErrorOverlay();

    // The usage counters (not started before their init).
    MixpanelTracker& usageTracker() { return *m_usageTracker; }
    // The usage counters were started and the user allows usage data tracking.
    bool isUsageTrackingActive() const;

    // ---- files (EditorFiles.cpp) ----
    // An empty path asks through a file dialog that starts at "<last folder>/Configuration.qcc" and remembers the
    // folder of a confirmed choice; a given path loads or saves at once and remembers nothing. Opening needs the
    // main window; a load or save that the user chose and that failed is said in a warning box.
    void openConfiguration(const std::filesystem::path& path);
    // A save at a given path that fails tells why in failure, when given.
    bool saveConfiguration(const std::filesystem::path& path, std::string* failure = nullptr);
    // Loads the configuration at a given path at once (needs the main window; without one nothing is read and
    // nothing fails); the warning text of a failed read, null when it was read.
    const char* loadConfigurationFile(const std::filesystem::path& path);
    // The selected family's template through a dialog in its last folder; needs the main window and a selected
    // model.
    void openTemplate(bool intoNewTemplate);
    void saveTemplate(uint64_t templateIndex);
    // A file named on the command line or handed over: "qcc" (case-sensitive) loads as the configuration and
    // remembers its folder; another extension known to the file-type registry (any case) opens as a new template of
    // its family's controller, which is then selected. Nothing escapes.
    void openFile(const std::filesystem::path& path);
    // The first controller whose model edits files of the type, or -1.
    static int controllerIndexOfFileType(const GP::FileType* type);
    EditorFolders& folders() { return m_folders; }

    // ---- menus and events (EditorMenus.cpp) ----
    // The File, View and Help menus, their texts translated, attached to the application with their shortcuts.
    void buildMenus();
    // The application's event handler: menu commands (with a 0.3 s repeat guard), item states, the "Select Device"
    // popup, a handed-over file and display changes; everything else goes to the base handler.
    bool onMenuCommand(std::uint32_t code, void* data);
    bool onEvent(std::uint32_t code, void* data) override { return onMenuCommand(code, data); }
    // Sets the show-all-labels flag ("ShowAllLabels", stored at exit).
    void toggleLabels(bool show);
    UIA::HPopupMenu& selectDeviceMenu() { return m_selectDeviceMenu; }
    // Where documents and links go; the desktop unless a test gives its own (which must outlive the application).
    void setDocumentOpener(DocumentOpener* opener) { m_documentOpener = opener; }
    // The repeat guard's clock; tests move it.
    using MenuClock = std::function<std::chrono::steady_clock::time_point()>;
    void setMenuClock(MenuClock clock) { m_menuClock = std::move(clock); }

    // ---- the General page of the preferences: each switch is stored at once ----
    bool isSelectByHardware() const { return selectByHardware; }
    bool isWrapTemplateAndPageLists() const { return wrapTemplateAndPageLists; }
    // The switches' new index: the flag is (index > 0), stored for the user; the wrap mode also goes to every
    // model ('MpWm' 0 wrap, 1 stop at the ends); the tracking switch changes nothing before the usage counters
    // were initialised. Each answers whether the new value is in force: a flag that cannot be stored keeps the
    // stored value, and the user is told once why (a message box).
    bool onSelectByHardwarePreference(std::int32_t index);
    bool onWrapListsPreference(std::int32_t index);
    bool onUsageTrackingPreference(std::int32_t index);
    // Stores the wrap flag and only then puts it in force (in the editor and every model); a failed store changes
    // nothing and answers why.
    GP::Status setWrapTemplateAndPageLists(bool wrap);
    // A preference the user changed that could not be stored: said once (a message box), with the reason.
    static void reportPreferenceNotStored(const GP::Error& error);

    // The preference and state flags.
    bool selectByHardware = true;
    bool wrapTemplateAndPageLists = true;
    bool showAllLabels = true;
    bool labelsAvailable = true;
    bool startupSplashScreen = true;
    bool automationEnabled = false;
    bool initialised = false;
    bool isShuttingDown() const { return m_shuttingDown.load(std::memory_order_acquire); }

    const ServiceState& serviceState() const { return m_serviceState; }
    ov::robot::RobotServer* automationServer() const { return m_automationServer.get(); }

    // The controller manager while it exists; the application does not create it when it is absent.
    static ControllerManager* controllerManager();

protected:
    // Where the device events reach the main window's widgets; null without a main window.
    virtual MainWindowContent* mainWindowContent() const;

private:
    void startAutomationServer();
    // Whether the dispatched job is a model's latest change of its connection or focus (and notes it when it is).
    bool takeLatestStateChange(const Model& model, uint8_t type);
    // The usage counters started and, once started, connected to every controller's model.
    void startUsageTracking();
    // The watcher's report goes to onServiceStatus; set before the watcher starts.
    void installServiceStatusCallback();

    std::unique_ptr<ov::robot::RobotServer> m_automationServer;
    std::unique_ptr<MixpanelTracker> m_usageTracker;
    // The application's slots of the manager's modelBuilt: the lists' wrap mode and the usage counters.
    std::vector<GP::ScopedConnection> m_modelConnections;
    JobStack<Job, kJobCapacity> m_jobs;
    // A device property of the current drain and the number of the push that brought it.
    struct PendingProperty {
        uint64_t sequence = 0;
        PropertyRecord property{};
    };
    // Model -> property key -> the latest property of the current drain.
    std::map<Model*, std::map<uint32_t, PendingProperty>> m_pendingProperties;
    // The push number of the job being dispatched.
    uint64_t m_dispatchSequence = 0;
    // (Model, event type) -> the push number of the latest connection or focus change applied to the model. A drain
    // hands jobs out newest first, so that an older change of the same state found later is stale and skipped: a
    // device that goes off and on again (a waiting keyboard taking over a unit) ends on.
    std::map<std::pair<const Model*, uint8_t>, uint64_t> m_appliedStateChanges;
    // Cleared by the first connection that restores the selection.
    bool m_firstConnection = true;
    // Jobs being dispatched: a drain inside a dispatch (a tick in a conflict dialog's loop) leaves the service watch
    // to a later tick.
    int m_dispatchDepth = 0;
    // The models whose conflict dialog is open.
    std::set<const Model*> m_conflictDialogs;
    AssigneryWindow* m_mainWindow = nullptr;
    std::atomic<bool> m_shuttingDown{false};
    ServiceState m_serviceState;
    bool m_secondInstance = false;
    StopSignalWatch* m_stopSignalWatch = nullptr;
    // Files and menus.
    void openCommandLineFile();
    void registerFileTypes();
    void unregisterFileTypes();
    bool dispatchMenuCommand(std::uint32_t id, void* data);
    bool acceptMenuCommand();
    void fillSelectDeviceMenu();
    EditorFolders m_folders;
    // The families' picture and panel makers, which every editor controller uses while the application lives.
    DevicePictureMakers m_pictureMakers;
    // What the editor controllers ask of the main window (their wizards, the multi-instance dialog).
    MainWindowServices m_windowServices;
    GP::FileTypeRegistrationToken m_fileTypeToken;
    UIA::HPopupMenu m_selectDeviceMenu;
    std::optional<std::chrono::steady_clock::time_point> m_lastMenuCommand;
    MenuClock m_menuClock;
    DocumentOpener* m_documentOpener = nullptr;
};

// The registered application as the editor's, or null.
AssigneryApp* getAssigneryApp();

} // namespace OV
