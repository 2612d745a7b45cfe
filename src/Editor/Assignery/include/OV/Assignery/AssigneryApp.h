#pragma once

// The editor's one application object. The module (AssigneryAppModule.h) creates, registers and deletes it; its
// init decides whether the program runs at all (a second instance hands over and ends), reads the preferences,
// creates the family controllers, starts the automation server when its marker is present, and starts the editor:
// the main window is built, the models are attached, the saved controller is selected and the window is shown.
// Its exit saves the selection and the labels preference and takes the controller registry down.
//
// Threads: everything runs on the UI thread except onAsynchronousEvent, which device models call from any thread:
// it only pushes the event onto the job stack, which the main window's ticks drain (processJobs).

#include "OV/Assignery/EditorFolders.h"
#include "OV/Assignery/JobStack.h"
#include "OV/Editor/AsynchronousEvents.h"
#include "OV/GP/FileTypes.h"
#include "OV/QWL/App.h"
#include "OV/UIA/HMenu.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ov::robot {
class RobotServer;
}

namespace OV {

class AssigneryWindow;
class ControllerManager;
class DocumentOpener;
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
    // UI thread, on the main window's ticks and input: serves the automation server for at most 16 ms, then drains
    // the job stack, newest first.
    void processJobs();
    // Refuses every later job and releases the waiting ones unhandled.
    void cancelJobs();
    // The window tells that it goes, so that nothing reaches it afterwards.
    void forgetMainWindow(const AssigneryWindow* window);

    // ---- files (EditorFiles.cpp) ----
    // An empty path asks through a file dialog that starts at "<last folder>/Configuration.qcc" and remembers the
    // folder of a confirmed choice; a given path loads or saves at once and remembers nothing. Opening needs the
    // main window; a load or save that the user chose and that failed is said in a warning box.
    void openConfiguration(const std::filesystem::path& path);
    bool saveConfiguration(const std::filesystem::path& path);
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

private:
    void startAutomationServer();
    void dispatchJob(const Job& job);

    std::unique_ptr<ov::robot::RobotServer> m_automationServer;
    JobStack<Job, kJobCapacity> m_jobs;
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
    GP::FileTypeRegistrationToken m_fileTypeToken;
    UIA::HPopupMenu m_selectDeviceMenu;
    std::optional<std::chrono::steady_clock::time_point> m_lastMenuCommand;
    MenuClock m_menuClock;
    DocumentOpener* m_documentOpener = nullptr;
};

// The registered application as the editor's, or null.
AssigneryApp* getAssigneryApp();

} // namespace OV
