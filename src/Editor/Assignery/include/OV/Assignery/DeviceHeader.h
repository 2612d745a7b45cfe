#pragma once

// The bar over the controller panel: the device menu "ControllerSelectionMenu" (named after the selected controller,
// rebuilt at every opening from the controller registry, grouped by product family and model, connected devices
// marked "isMarked"), the switch "ConnectHWButton" that asks the selected model's device to hand itself to the
// editor, the button "SubmitButton" for controllers that need an explicit submit, and a flexible spacer.
//
// The Connect switch never keeps what the user clicked: it snaps back at once and shows the model's connected and
// focused state, which the next refresh reads.
//
// Threads: everything runs on the UI thread but the models' connected and focused signals, which arrive on the
// thread that changes the model (the registry's watcher thread for arrivals and removals). Their handler only
// compares the model with the one shown, raises an atomic flag and posts the arming of the widget timer to the UI
// thread; the timer takes the flag and refreshes once, however many events came before it.

#include "OV/Assignery/ModelEventGate.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace OV::QWL {
class Button;
class ButtonMenu;
class Label;
class Switcher;
} // namespace OV::QWL

namespace OV {

class Model;

class ControllerHeader : public QWL::Bar, public IWidgetCreator {};

class LargeHeader : public ControllerHeader {
public:
    // Hands work to the UI thread.
    using UIThreadPoster = std::function<void(std::function<void()>)>;

    // The client mode a Connect asks for: 'user'.
    static constexpr std::uint32_t kUserClientMode = 0x75736572;
    // Host ticks from a model event to the refresh.
    static constexpr std::int32_t kRefreshTicks = 4;

    LargeHeader();
    ~LargeHeader() override;

    // Brings the header in line with the selected controller.
    void refresh();
    // Fills the device menu from the registry.
    void onControllerMenu(const std::weak_ptr<QWL::ButtonMenu>& menuButton);
    // The Connect switch moved to index.
    void onConnect(std::int32_t index);
    void onSubmit();
    // Any thread: a model's connected or focused flag changed.
    void onModelEvent(Model* model, bool flag);
    // The model whose events refresh the header.
    Model* shownModel() const { return m_events ? m_events->shown() : nullptr; }
    // Takes the refresh flag and refreshes when it was raised.
    void onTimer() override;

    // Where the timer's arming is posted; the application's UI-thread queue unless given. Before the first refresh.
    void setUIThreadPoster(UIThreadPoster poster) { m_poster = std::move(poster); }

    std::shared_ptr<QWL::ButtonMenu> controllerSelectionMenu;
    std::shared_ptr<QWL::Switcher> connectButton;
    std::shared_ptr<QWL::Button> submitButton;
    std::shared_ptr<QWL::Label> spacer;

private:
    using EventGate = ModelEventGate<Model>;

    void connectModelSignals();

    UIThreadPoster m_poster;
    // Made with the model connections; the model signals hold it, so it outlives the header while one still runs.
    std::shared_ptr<EventGate> m_events;
    std::vector<GP::ScopedConnection> m_modelConnections;
};

} // namespace OV
