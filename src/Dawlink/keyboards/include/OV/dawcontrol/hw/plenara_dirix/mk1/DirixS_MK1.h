#pragma once

// The agent's controller of one S-MK1 keyboard (the first keyboard generation, no colour displays): the hardware
// server's model of the keyboard with what the agent adds to it: the controller handle through which the DAW side
// reaches the keyboard, Cubase as its one DAW server, the forwarding of its transport buttons and its wheel to a
// Cubase client that does not hold the focus, and its LEDs in a layer store of its own: layer 0 written through the
// handle (the DAW side), layer 1 by application clients ('lu', 'lU'), present only in the application mode.
//
// Lifecycle: the device manager makes one per arriving keyboard with the default constructor; the device start
// subscribes the tick (every 40 ms on the service thread: the DAW servers' tick, the tick signal and the LED flush);
// removal drops the tick after the device closed. Destruction drops the tick first, then the layer store, the DAW
// servers and the handle: the handle is made before the servers (which are built with it) and outlives them.

#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/DawControlServer.h"
#include "OV/dawcontrol/hw/ControllerParts.h"
#include "OV/dawcontrol/hw/ServiceTick.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1/LedLayerStore.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/SERVER/models/KeyboardModels.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace OV::QHL2::Plenara::DirixMK1 {
class Device;
}

namespace OV::dawcontrol {
class ServiceThread;
}

namespace OV::dawcontrol::hw::plenara_dirix::mk1 {

class DirixS_MK1 : public QHL2::SERVER::PlenaraDirixMK1, public QHL2::Interfaces::LEDsV1 {
public:
    static constexpr int32_t kControllerType = kControllerTypeDirixS_MK1;
    static constexpr uint32_t kButtonCount = 37;
    static constexpr uint32_t kShiftButton = 16;
    static constexpr uint32_t kLedCount = 289;
    // The layer the handle writes (the DAW side) and the layer of the application clients' LED messages.
    static constexpr int kDawLayer = 0;
    static constexpr int kClientLayer = 1;
    // What the row of LEDs 3-8 shows dim and lit (percentages: bit 7 set, 0 % and 100 %).
    static constexpr uint8_t kRowDim = 128;
    static constexpr uint8_t kRowLit = 228;

    // What the controller is built from; the default constructor takes defaultParts().
    struct Parts {
        std::shared_ptr<QHL2::Plenara::DirixMK1::Device> device;
        // Empty: subscribe at the service thread the controller holds.
        TimerFactory timerFactory;
        // The servers the controller offers its DAW work to, in order; the first stands for Cubase. Empty: Cubase,
        // whose integration is not built here, as a server that keeps the base's behaviour.
        DawServerMaker dawServers;
    };

    // The agent's device of the keyboard (no device callback), the service thread's tick and the Cubase server.
    static Parts defaultParts();

    DirixS_MK1();
    explicit DirixS_MK1(Parts parts);
    ~DirixS_MK1() override;

    // --- the controller's operations ---
    // Every DAW server forgets its client; layer 1's pass-through is reset; both hold flags cleared; the base.
    void resetInputState() override;
    // The tick subscribed, the base started, every DAW server connected.
    void startDevice() override;
    // After the device closed: the base, every DAW server disconnected, the tick subscription dropped.
    void stopMIDIDevice() override;
    // When the focus client left: both hold flags cleared and layer 1's pass-through reset; every DAW server drops
    // the client; the base.
    void onClientRemoved(uint64_t clientId) override;
    // The base; for the focus client, which of LEDs 3-8 of layer 1 pass through (see the source).
    void onClientPropertiesChanged(uint64_t clientId, const QHL2::SERVER::ClientProperties& properties) override;
    // 'lU' and 'lu' from any client: their LEDs into layer 1 through setLED (at most the 289 LEDs), then a flush of
    // what changed; one whose count claims more entries than the message holds is refused unchanged. Everything else
    // goes to the base.
    bool handleClientMessage(uint64_t clientId, QHL2::Message& request) override;
    // The base's clients; the client manager kept.
    void createInternalClients(const std::shared_ptr<QHL2::SERVER::ControllerBase>& self) override;
    // Held buttons recorded; button 9 to the groove-box software's own message; the transport buttons to each DAW
    // server whose client lacks the focus; what is left to the base.
    void handleButtons(QHL2::Message& event) override;
    // The wheel ('wN'): copies to each DAW server whose client lacks the focus, then the base.
    void handleEncoders(QHL2::Message& event) override;
    // 'Dsb' and 'Dsm' from the focus client set the hold flags, 'DA' and 'DR' with group 1, 2 or 3 claim and release
    // it (from another client all four are acknowledged and ignored); everything else to the base.
    bool handleLockMessage(uint64_t clientId, QHL2::Message& request) override;
    // Every activation, whichever path makes it (a mode applied, 'CC', 'C-', a client gone, a mode switch): ignored
    // while a hold flag is set, also for the focus client itself; a focus change resets layer 1's pass-through; the
    // base.
    void changeFocus(uint64_t clientId, bool notify) override;
    // The base, then 'VNf' 'MCUe' to the client: 1, since this keyboard's transport buttons send Mackie Control's
    // transport notes.
    bool setClientMode(uint64_t clientId, uint32_t request) override;
    // Offered to each DAW server until one takes it; else, on the keyboard's port 2, the transport notes' feedback
    // (notes 86, 91, 92, 93, 94 and 95 light LEDs 3, 4, 5, 8, 6 and 7 of the DAW layer: 228 from velocity 64, else
    // 128), then the base.
    void onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) override;
    // The base; 'MIDI' removes layer 1, 'APP ' adds it (no LEDs) with its pass-through reset; then a forced flush.
    void applyDeviceMode(uint32_t mode) override;

    // --- the LED interface ---
    // The controller's LEDs are its own interface: what clients write ('lu', 'lU') lands in layer 1.
    QHL2::Interfaces::LEDs* getLEDs() override { return this; }
    // One LED of layer 1 (LEDs 3-8: 228 for a value other than 0, else 128); nothing while layer 1 is missing.
    bool setLED(uint32_t index, uint8_t value) override;
    // Each LED from the first layer that does not pass it through, to the device's LEDs, then the device's flush.
    // Unforced, nothing happens while the layers are unchanged.
    bool flush(bool force) override;

    // --- what the controller handle reads ---
    bool isButtonBitSet(uint32_t button) const { return m_heldButtons.isHeld(button); }
    QHL2::SERVER::MIDIDevice* dawMidiDevice() { return midiDevice(); }
    GP::Signal<void()>& tickSignal() { return m_tickSignal; }
    std::shared_ptr<QHL2::SERVER::ControllerBase> sharedSelf() { return m_self.lock(); }
    void flushLeds(bool force) { static_cast<void>(DirixS_MK1::flush(force)); }
    void setDisplayBrightness(uint32_t value) { setScreenBrightness(getLCDDisplay(), value); }
    uint32_t displayBrightness() { return screenBrightness(getLCDDisplay()); }
    bool holdFlagB() const { return m_holdFlagB.load(); }
    bool holdFlagM() const { return m_holdFlagM.load(); }
    // The DAW layer of an LED by the number the DAW callbacks give (the transport LEDs 3-8, the shift LED 0, ...):
    // the first LED of a two-colour pair (21 and 23, buttons 6 and 7) is set or cleared by the keyboard's
    // button-LED interface in both its colours; any other LED goes off, or takes the level 0-3 as 128, 158, 228
    // or 255 (other levels change nothing). Numbers past the keyboard's LEDs change nothing.
    void setDawButtonLedOff(uint32_t led);
    void setDawButtonLedLevel(uint32_t led, uint8_t level);

    // --- the controller's own operations ---
    // Runs the function once per listed DAW server, in order; an empty function with servers listed is
    // std::bad_function_call before any call.
    void forEachDawServer(const std::function<void(DawControlServer&)>& function) { m_dawServers.forEach(function); }
    // The claimed control groups become 0; in layer 1 LEDs 16, 18, 19 and 20 pass through, and LED 7 too unless the
    // focus client is the groove-box software with kind word 1.
    void resetLayerOnePassThrough();
    // Claims (or releases) control group n for the focus application; group 3's claim shows the application's
    // transport LEDs, its release the DAW's again.
    void setClaim(uint32_t group, bool on);

    // --- for the keyboard's parts and tests ---
    IControllerHandle& controllerHandle() { return *m_controllerHandle; }
    LedLayerStore& ledLayers() { return m_ledLayers; }
    uint32_t claimedControlGroups() const { return m_claimedGroups.load(); }
    void setClaimedControlGroups(uint32_t groups) { m_claimedGroups.store(groups); }
    const std::shared_ptr<QHL2::Plenara::DirixMK1::Device>& keyboardDevice() const { return m_keyboardDevice; }

private:
    void onTick();
    // Whether the focus client (or the client of these properties) is the groove-box software ('OvB2', 'ODB2'),
    // with kind word 1 when asked.
    bool focusIsGrooveBoxSoftware(bool withKindOne) const;
    bool focusIsGrooveBoxSoftware(const QHL2::SERVER::ClientProperties& properties, bool withKindOne) const;
    // The groove-box software with kind word 1 in focus: the entries of button 9 go to it in a message of their own.
    void sendButton9ToGrooveBoxSoftware(QHL2::Message& event);
    // The keyboard software in focus: the buttons it keeps for itself in a message of their own to it (8 and 10 with
    // kind word 0; 9, 19, 22 and 23 while group 1 is claimed; 11 and 13 unless shift is held).
    void splitKeyboardAppButtons(QHL2::Message& event);
    void applyTransportNoteFeedback(std::span<const uint8_t> midi);
    // Writes LED bytes into the DAW layer (the button-LED interface's two-colour LEDs).
    std::function<void(uint32_t led, uint8_t value)> dawLayerSink();

    // Members in the order of construction; destruction runs the other way, after the tick is dropped.
    std::atomic<uint32_t> m_claimedGroups{0};
    HeldButtons<1> m_heldButtons;
    std::atomic<bool> m_holdFlagB{false};
    std::atomic<bool> m_holdFlagM{false};
    std::weak_ptr<QHL2::SERVER::ControllerBase> m_self;
    GP::Signal<void()> m_tickSignal;
    std::shared_ptr<ServiceThread> m_serviceThread;
    TimerFactory m_timerFactory;
    TickSubscription m_tickSubscription;
    std::shared_ptr<QHL2::Plenara::DirixMK1::Device> m_keyboardDevice;
    // A ControllerHandle<DirixS_MK1>, made once the class is complete, before the servers that are built with it.
    std::unique_ptr<IControllerHandle> m_controllerHandle;
    DawServers m_dawServers;
    LedLayerStore m_ledLayers;
};

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1
