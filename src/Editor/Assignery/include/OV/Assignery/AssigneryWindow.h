#pragma once

// The editor's only top-level window, "Orvanta Assignery", 1266 x 625 client pixels. Its root widget is a stack
// that holds the main widget (MainWidget.h), connected to the controller manager, the device pictures and the
// models; it selects the editor's style sheet and carries the program's icon. It is the UI
// thread's heartbeat for the editor: every tick, pointer event and key event runs the application's job pump, and
// the first tick reports the controllers' connection errors and forces a check of the hardware service. It answers
// the size-limit query with the work area of the monitor under the foreground window, at least 1266 wide.
//
// What the device events ask of the window's widgets goes through its content (MainWindowContent.h).
//
// The application creates it on the heap and hands it to its platform window (setOption), which deletes it when
// the window is gone. UI thread only.

#include "OV/Assignery/MainWindowContent.h"
#include "OV/QWL/Window.h"
#include "OV/UIA/WindowBase.h"

#include "OV/GP/Signal.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::QWL {
class Stack;
}

namespace OV {

class IController;
class MainWidget;
class Model;
class PreferenceWidget;

class AssigneryWindow : public QWL::Window<UIA::StandaloneWindow> {
public:
    static constexpr const char* kTitle = "Orvanta Assignery";
    static constexpr std::int32_t kClientWidth = 1266;
    static constexpr std::int32_t kClientHeight = 625;
    static constexpr std::int32_t kMinimumTrackingWidth = 1266;
    static constexpr const char* kRootId = "Assignery";
    static constexpr const char* kStyleSheet = "DefaultStyles.txt";
    static constexpr std::int32_t kIconResource = 1;
    // Window options 0x401: a size the program sets, and a target of file drops.
    static constexpr std::uint32_t kWindowOptions = 0x401;

    AssigneryWindow();
    // Stops the application's job pump first.
    ~AssigneryWindow() override;

    bool onEvent(std::uint32_t code, void* data) override;
    // The pane's work, the first tick's check, and the application's work for the tick (processJobs).
    bool needsTick() const override;
    // Called once by the application's start-up: the root stack with the main widget, the style sheet, the
    // platform window (hidden) and its icon, then the main widget's builders and its connections to the controllers
    // and their models.
    virtual void build();
    // The selected model's MIDI activity: the inspector header's lamps, and the live value of a selected pedal or
    // absolute knob.
    virtual void onMidiActivity(uint32_t midiIn, uint32_t midiOut);

    QWL::Stack* rootStack() const { return m_root.get(); }
    // The content of the root stack; null before build.
    MainWidget* mainWidget() const { return m_mainWidget.get(); }
    // A controller's picture joins the controller stack under its panel name with its signals connected (once: a
    // controller that has its picture keeps it), when the controller is first selected; a model's signals reach the
    // main widget, for every model at build. After build.
    void connectController(IController& controller);
    void connectModel(Model& model);

    // The modal "Preferences" dialog over this window, its page made for this opening; nothing while it is open.
    // Once it closed, the page stops refreshing and every device panel hears that the dialog closed.
    void showPreferences();
    // The open dialog's page; null while the dialog is closed.
    PreferenceWidget* preferencesWidget() const { return m_preferencesWidget.get(); }

    // The widgets that the device events and the service watch reach; never null.
    MainWindowContent& content() const { return *m_content; }
    // Replaces the content; null puts back the one that does nothing.
    void setContent(std::unique_ptr<MainWindowContent> content);

    // Set while a drag field of the inspector is dragged; the assignment panel ends the drag before it rebuilds.
    bool valueDragActive = false;

private:
    // The controller wiring and the model wiring of build.
    void connectControllers();
    void connectModels();

    std::shared_ptr<QWL::Stack> m_root;
    std::shared_ptr<MainWidget> m_mainWidget;
    std::vector<GP::ScopedConnection> m_connections;
    std::unique_ptr<MainWindowContent> m_content = std::make_unique<MainWindowContent>();
    std::shared_ptr<PreferenceWidget> m_preferencesWidget;
    bool m_firstTick = true;
    // The design tool's window, 0 without one.
    std::uint64_t m_designWindow = 0;
};

} // namespace OV
