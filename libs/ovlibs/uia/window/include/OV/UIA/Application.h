#pragma once

// The application object of a windowed program: it runs the UI thread's message loop, takes work posted from any
// thread and one-shot timers through its dispatch object, owns the event-timer manager (the 40 ms tick), knows the
// main window and carries the quit protocol.

#include "OV/UIA/AcceleratorManagerImplMap.h"
#include "OV/UIA/EventTarget.h"
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/HMenu.h"
#include "OV/UIA/IApplication.h"
#include "OV/UIA/MenuColours.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::UIA {

class ApplicationDispatchWindow;
class UIThreadQueue;
class WindowBase;

// Event codes the application receives.
inline constexpr uint32_t kCommandEventCode = 1200;         // CommandEventData
inline constexpr uint32_t kAppActivatedEventCode = 10000;   // no data
inline constexpr uint32_t kAppDeactivatedEventCode = 10001; // no data
inline constexpr uint32_t kQuitQueryEventCode = 10002;      // bool, true on entry; false refuses
inline constexpr uint32_t kOpenFileEventCode = 10003;       // OpenFileEventData
inline constexpr uint32_t kDisplayChangedEventCode = 10005; // no data
inline constexpr uint32_t kOpenLinkEventCode = 10006;       // NUL-terminated UTF-8 text
// The quit command (the "E&xit" menu entry).
inline constexpr uint32_t kQuitCommandId = 30002;

struct CommandEventData {
    uint32_t commandId = 0;
};

struct OpenFileEventData {
    const char16_t* path = nullptr; // NUL-terminated UTF-16 file-system path
};

// The context of onWindowEvent: the window the event concerns (null when none).
struct WindowEventContext {
    WindowBase* window = nullptr;
};

class Application : public EventTarget, public IApplication {
public:
    // Construct on the UI thread: the loop and timers belong to the constructing thread.
    Application();
    ~Application() override;

    // EventTarget
    // Calls onWindowEvent with the main window as context.
    bool sendEvent(uint32_t code, void* data) override;
    // The quit command (1200 with 30002): asks the quit query; unless refused destroys the main window and sets the
    // quit flag. Answers true for it, false for every other event.
    bool onEvent(uint32_t code, void* data) override;

    virtual std::string hostName() const { return "Standalone"; }
    virtual uintptr_t hostHandle() const { return 0; }
    virtual std::string hostDetails() const { return {}; }
    // An event that concerns a window; the base calls onEvent.
    virtual bool onWindowEvent(uint32_t code, void* data, WindowEventContext* context);
    virtual void onSuspend() {}
    virtual void onResume() {}

    // IApplication
    void setModule(AppModule* module) override { m_module = module; }
    int32_t run() override;
    // Builds the monitor list unless it is built; true.
    bool init() override;
    // Forgets the monitor list.
    void exit(bool initOk) override;
    // Sets the quit flag and posts the quit command to the main window.
    void requestQuit() override;
    void postToUIThread(std::function<void()> work) override;
    void setTickPeriod(int32_t milliseconds) override;
    int32_t tickPeriod() const override;
    uint64_t startTimer(int64_t delayMicroseconds, std::function<void()> work) override;
    void stopTimer(uint64_t id) override;

    AppModule* module() const { return m_module; }
    // Null counts as empty.
    void setApplicationName(const char* name);
    const std::string& applicationName() const { return m_applicationName; }
    void setMainWindow(WindowBase* window) { m_mainWindow = window; }
    WindowBase* mainWindow() const { return m_mainWindow; }
    bool quitRequested() const { return m_quit; }
    EventTimerManager& eventTimerManager() { return m_eventTimerManager; }
    // The program's menu bar (its menu belongs to the main window once attached) and the accelerator map that
    // installMenuBar fills from every item reachable from the bar.
    HMenuBar& menuBar() { return m_menuBar; }
    void installMenuBar(const HMenuBar& bar);
    // The colours of the program's bar and its drop-downs: given to the main window with the bar, and to the main
    // window at once when it exists.
    void setMenuColours(const MenuColours& colours);
    const MenuColours& menuColours() const { return m_menuColours; }
    AcceleratorManagerImplMap& acceleratorMap() { return *m_acceleratorMap; }
    // The queue behind postToUIThread, for posters that may outlive the application: once the application is
    // gone their posts are refused.
    std::shared_ptr<UIThreadQueue> uiThreadQueue() const;
    // A nested turn of the UI loop (a modal dialog's, a wait for another program): posted work, timers, the tick,
    // paints and window input go on until `done` answers true, checked before every wait and after every event.
    // False when a quit ended it instead; the quit then ends the outer loop as well. UI thread.
    bool runModalLoop(const std::function<bool()>& done);

private:
    friend class ApplicationDispatchWindow;

    // runModalLoop until `done` answers true or the deadline passes (true), or a quit (false): the window system's
    // waits for other programs turn the loop through it.
    bool turnUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);
    // Runs the loop until done (when given) answers true: false; or until a quit: true.
    bool runLoop(const std::function<bool()>& done);

    std::unique_ptr<ApplicationDispatchWindow> m_dispatchWindow;
    AppModule* m_module = nullptr;
    std::string m_applicationName;
    WindowBase* m_mainWindow = nullptr;
    bool m_quit = false;
    EventTimerManager m_eventTimerManager;
    HMenuBar m_menuBar;
    MenuColours m_menuColours;
    std::unique_ptr<AcceleratorManagerImplMap> m_acceleratorMap = std::make_unique<AcceleratorManagerImplMap>();
};

} // namespace OV::UIA
