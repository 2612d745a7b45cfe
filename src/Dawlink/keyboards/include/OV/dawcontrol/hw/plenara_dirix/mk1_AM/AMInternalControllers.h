#pragma once

// The client-side controller objects of the A/M keyboards' in-process clients:
// - InternalController<N>: the keyboard's client controller whose messages go through the owning in-process client
//   instead of a pipe, with a 128 x 32 picture pair behind a mutex and a one-thread executor that sends the front
//   picture to the display (so pictures arrive in the order they were drawn);
// - ControllerCallback<N>: the event receiver, with the set of buttons held down;
// - InstanceModeController<N>: instance selection on the display (wheel, button 33, device and focus state);
// - MidiModeController<N>: template stepping with buttons 12 and 13 and the navigation LEDs.
// N = 2 is the A series, N = 3 the M series.

#include "OV/dawcontrol/hw/InternalController.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMKeyboardTraits.h"

#include "OV/GP/Region.h"
#include "OV/QHL2/BuiltOnFirstUse.h"
#include "OV/QHL2/ControllerCallback.h"
#include "OV/UIA/Picture.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace ov {
class thread_pool;
}

namespace OV::QHL2::SERVER {
class InternalClient;
}

namespace OV::dawcontrol::hw::gui {
class PageInstanceSelectionMono128x32;
}

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

class InstanceModeClientAM;

template <int N>
class InternalController : public AMKeyboardTraits<N>::ClientController, public hw::InternalController {
public:
    using ClientController = typename AMKeyboardTraits<N>::ClientController;
    static constexpr int32_t kDisplayWidth = 128;
    static constexpr int32_t kDisplayHeight = 32;

    // The callback receives what the message dispatch decodes.
    InternalController(QHL2::SERVER::InternalClient* client, QHL2::ControllerCallback* callback);
    // Waits for the display task still pending before the pictures go.
    ~InternalController() override;
    // Waits for the display tasks and sends no more pictures. The most derived class calls it first in its
    // destructor: a task still running calls this object's virtual operations, which must not change under it.
    void finishDisplayTasks();

    // The owning client is always there.
    bool isConnected() const override { return true; }
    // Through the owning client; its answer.
    bool send(QHL2::Message& message) override;
    // 'lu' with the 21 LED bytes (request size 29) when a byte changed or when forced; otherwise nothing.
    bool flush(bool force) override;
    using ClientController::handleMessage;
    // To the message dispatch.
    void handleMessage(QHL2::Message& message) override;

    // Runs draw(backPicture, rectangle) under the picture lock with the rectangle starting as the whole display (a
    // page may narrow it to what it changed), then queues the sending of that rectangle.
    void updateDisplay(const std::function<void(UIA::Picture& back, GP::Rect& rectangle)>& draw);
    // The sending task: the back picture copied to the front under the lock, then the rectangle of the front picture
    // to display 0.
    void sendDisplayPicture(const GP::Rect& rectangle);

    QHL2::SERVER::InternalClient* owningClient() const { return client; }
    // Sending tasks queued and not finished.
    int32_t pendingDisplayTasks() const;
    // A copy of the picture last sent (under the lock).
    void copyFront(UIA::Picture& copy) const;
    // The LED interface (its names are shared with the display's).
    QHL2::Interfaces::LEDs& leds() { return *this; }

protected:
    QHL2::SERVER::InternalClient* client;
    mutable std::mutex pictureMutex;
    std::array<UIA::Picture, 2> pictures;
    UIA::Picture* frontPicture;
    UIA::Picture* backPicture;
    std::unique_ptr<ov::thread_pool> displayExecutor;
};

template <int N> class ControllerCallback : public QHL2::ControllerCallback {
public:
    // Each entry in order: its bit in pressedButtons, then onButton. An id of 37 or more throws std::out_of_range
    // before that entry is passed on (the entries before it were).
    void onButtonEvents(const QHL2::Message& message) override;
    void onValueChangedU(uint32_t, uint32_t) override {}
    void onValueChangedF(uint32_t, float) override {}
    void onDeviceStateChanged(bool) override {}
    void onConnectionStateChanged(bool) override {}

    std::bitset<kAMButtonCount> pressedButtons;
    QHL2::SERVER::InternalClient* owner = nullptr;
};

template <int N> class InstanceModeController final : public InternalController<N>, public ControllerCallback<N> {
public:
    // Made by the instance-mode client with itself as client and owner; the page (its style sheet and fonts) is
    // made at its first draw, where a failure propagates.
    explicit InstanceModeController(InstanceModeClientAM* client);
    ~InstanceModeController() override;

    // A press of button 33 sends 'Ssi' with the highlighted instance's client id and redraws; every other id is
    // left.
    void onButton(uint32_t index, uint8_t state) override;
    // Moves the highlight one entry up (negative) or down (positive) within the list, speaks it, redraws; 0 only
    // redraws.
    void onWheel(uint32_t index, uint32_t value) override;
    // On: the LEDs off, the page drawn, the LEDs flushed with force.
    void onDeviceStateChanged(bool running) override;
    // Focus while the device is on: the LEDs off, the page drawn in full, the announcement spoken.
    void onConnectionStateChanged(bool focused) override;

    // The page filled from the client's list and drawn.
    void redraw(bool full);
    bool isButtonHandled(uint32_t index) const { return index == 33; }

    bool deviceOn = false;
    QHL2::BuiltOnFirstUse<gui::PageInstanceSelectionMono128x32> page;

private:
    InstanceModeClientAM& instanceClient() const;
    void switchLedsOff();
};

template <int N> class MidiModeController final : public InternalController<N>, public ControllerCallback<N> {
public:
    using Step = std::function<void()>;

    // canStep tells whether the client can step templates now (its stepping predicate).
    MidiModeController(QHL2::SERVER::InternalClient* client, Step previous, Step next, std::function<bool()> canStep);
    ~MidiModeController() override;

    void onButton(uint32_t index, uint8_t state) override;
    // Whether the button was handled: 0 refreshes the navigation LEDs; 12 and 13 refresh them and step on a press,
    // unless shift (0) is held; every other id is left.
    bool handleButton(uint32_t index, bool pressed);
    void onDeviceStateChanged(bool running) override;
    void onConnectionStateChanged(bool focused) override;

    // Every LED off; 14 and 15 at brightness 2 while held, 12 and 13 too while stepping is possible; all four off
    // while shift is held; flushed with force.
    void refreshNavigationLeds();

    Step previousTemplate;
    Step nextTemplate;

private:
    std::function<bool()> m_canStep;
};

extern template class InternalController<2>;
extern template class InternalController<3>;
extern template class ControllerCallback<2>;
extern template class ControllerCallback<3>;
extern template class InstanceModeController<2>;
extern template class InstanceModeController<3>;
extern template class MidiModeController<2>;
extern template class MidiModeController<3>;

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
