#pragma once

// The agent's controller of one groove box MK3: the hardware server's model of the groove box with what the agent
// adds to it: the controller handle through which the DAW side reaches the unit, Live as its one DAW server, the
// page manager that draws its two colour displays while "Ableton Live" or "Apple Logic Pro" is its DAW client (and
// leaves them dark otherwise), the held buttons and pads, and a DAW layer of LED values that reaches the unit's
// LEDs while one of those two DAWs holds its focus. Its pages come from the DAW side.
//
// Lifecycle: the device manager makes one per arriving unit with the default constructor; the device start
// subscribes the tick (every 40 ms on the service thread: the DAW servers' tick, the tick signal, the current page's
// work and the LED flush) and refreshes the outputs, which picks the DAW's page; removal stops the page manager
// before the device closes and drops the tick after. Destruction drops the tick first, then the LED layers, the DAW
// servers, the pages and the page manager (its display update thread joined), the handle last.

#include "OV/HWS2/BrakkaGrooveBoxModels.h"
#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/DawControlServer.h"
#include "OV/dawcontrol/hw/ControllerParts.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"
#include "OV/dawcontrol/hw/ServiceTick.h"

#include "OV/GP/InternedString.h"
#include "OV/GP/Signal.h"
#include "OV/QHL2/LEDInterface.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace OV::QHL2::BrakkaMK3 {
class Device;
}

namespace OV::dawcontrol {
class ServiceThread;
}

namespace OV::dawcontrol::hw::brakka::mk3 {

// Which DAW holds the groove box's focus, as far as its displays care.
enum class FocusDaw : uint8_t { None, Live, Logic };
FocusDaw focusDawOf(std::string_view clientName);
// The page a DAW client's name asks for: "page-live-mixer" for Live, "page-logic-mixer" for Logic, else
// "page-qhl-client".
GP::InternedString dawPageFor(FocusDaw daw);

class BrakkaMK3 : public QHL2::SERVER::BrakkaMK3, public QHL2::Interfaces::LEDsV1 {
public:
    static constexpr int32_t kControllerType = kControllerTypeBrakkaMK3;
    static constexpr uint32_t kButtonCount = 80;
    static constexpr uint32_t kShiftButton = 6;
    static constexpr uint32_t kLedCount = 103;
    // The pressed-pad set holds 32 bits; the unit has 16 pads.
    static constexpr uint32_t kPadBits = 32;
    static constexpr uint32_t kPadCount = 16;
    static constexpr int kDawLayer = 0;

    // What the controller is built from; the default constructor takes defaultParts().
    struct Parts {
        std::shared_ptr<QHL2::BrakkaMK3::Device> device;
        // Empty: subscribe at the service thread the controller holds.
        TimerFactory timerFactory;
        // The servers the controller offers its DAW work to, in order; the first stands for Live. Empty: one server
        // that keeps the base's behaviour.
        DawServerMaker dawServers;
    };

    // A new device of the model (no device callback), the service thread's tick and the Live server.
    static Parts defaultParts();

    BrakkaMK3();
    explicit BrakkaMK3(Parts parts);
    ~BrakkaMK3() override;

    // --- the controller's operations ---
    // Every DAW server forgets its client; the base.
    void resetInputState() override;
    // The tick subscribed, the base started, every DAW server connected, the outputs refreshed.
    void startDevice() override;
    // The page manager stops before the device closes.
    void stopDevice() override;
    // After the device closed: the base, every DAW server disconnected, the tick subscription dropped.
    void stopMIDIDevice() override;
    // The DAW's page asked for, the page manager running only while Live or Logic is the DAW client; the base.
    void refreshOutputs() override;
    // Keeps which DAW the new focus client is (the page manager's render gate reads it without the focus lock), asks
    // for its page with the page manager running only for Live or Logic (once the unit is present), then the base.
    void refreshAfterFocusChange() override;
    // Every DAW server drops the client; the base.
    void onClientRemoved(uint64_t clientId) override;
    // The base; a focus client that renamed itself may have become (or stopped being) Live or Logic.
    void onClientPropertiesChanged(uint64_t clientId, const QHL2::SERVER::ClientProperties& properties) override;
    // The base's clients; the client manager kept.
    void createInternalClients(const std::shared_ptr<QHL2::SERVER::ControllerBase>& self) override;
    // Held buttons below 80 recorded; the base.
    void handleButtons(QHL2::Message& event) override;
    // Pressed pads recorded (an entry of kind 1 sets its pad's bit, kind 3 clears it; a pad of 16 or more changes
    // nothing); the base.
    void handlePads(QHL2::Message& event) override;
    // The base, then the focus client to the front of the focus order: on every path that activates a client (a
    // mode applied, 'CC', 'C-', a client gone), also when it re-activates the focus client.
    void changeFocus(uint64_t clientId, bool notify) override;

    // --- the LED interface ---
    // While Live or Logic holds the focus the unit's LEDs show the DAW layer (0 where it has no value); then the
    // unit's LEDs are flushed.
    bool flush(bool force) override;

    // --- what the controller handle and the page manager read ---
    bool isButtonBitSet(uint32_t button) const { return m_heldButtons.isHeld(button); }
    bool isPadHeld(uint32_t pad) const;
    QHL2::SERVER::MIDIDevice* dawMidiDevice() { return midiDevice(); }
    GP::Signal<void()>& tickSignal() { return m_tickSignal; }
    std::shared_ptr<QHL2::SERVER::ControllerBase> sharedSelf() { return m_self.lock(); }
    void flushLeds(bool force) { static_cast<void>(BrakkaMK3::flush(force)); }
    void setDisplayBrightness(uint32_t value) { setScreenBrightness(getLCDDisplay(), value); }
    uint32_t displayBrightness() { return screenBrightness(getLCDDisplay()); }
    void updateDawLayerLed(uint32_t led, const std::function<uint8_t(uint8_t)>& change);
    IHardwarePageManager* pageManager() { return m_pageManager.get(); }
    // False without a DAW client in focus; with an empty name, whether it is "Ableton Live" or "Apple Logic Pro";
    // with a name, whether it is one of those two and that name.
    bool isDawConnected(std::string_view name) const;

    // --- the controller's own operations ---
    // Runs the function once per listed DAW server, in order; an empty function with servers listed is
    // std::bad_function_call before any call.
    void forEachDawServer(const std::function<void(DawControlServer&)>& function) { m_dawServers.forEach(function); }
    // The page the DAW client in focus asks for.
    GP::InternedString dawPage() const;

    // --- for the unit's parts and tests ---
    IControllerHandle& controllerHandle() { return *m_controllerHandle; }
    HardwarePageManagerBRK3<BrakkaMK3>& hardwarePageManager() { return *m_pageManager; }
    // The DAW layer's value of the LED; 0 when it has none.
    uint8_t layerValue(uint32_t led) const;
    uint32_t pressedPads() const { return m_pressedPads.load(); }
    const std::shared_ptr<QHL2::BrakkaMK3::Device>& unitDevice() const { return m_unitDevice; }

private:
    // The page of the DAW client in focus; the page manager runs only while that is Live or Logic.
    void showDawPage();
    void onTick();

    // Members in the order of construction; destruction runs the other way, after the tick is dropped.
    std::shared_ptr<QHL2::BrakkaMK3::Device> m_unitDevice;
    // Read by the page manager's render gate, so it lives as long as the page manager.
    std::atomic<FocusDaw> m_focusDaw{FocusDaw::None};
    // A ControllerHandle<BrakkaMK3>, made once the class is complete.
    std::unique_ptr<IControllerHandle> m_controllerHandle;
    std::unique_ptr<HardwarePageManagerBRK3<BrakkaMK3>> m_pageManager;
    std::list<PageHandle> m_pageHandles;
    mutable std::mutex m_ledLock;
    HeldButtons<2> m_heldButtons;
    std::atomic<uint32_t> m_pressedPads{0};
    std::weak_ptr<QHL2::SERVER::ControllerBase> m_self;
    GP::Signal<void()> m_tickSignal;
    std::shared_ptr<ServiceThread> m_serviceThread;
    TimerFactory m_timerFactory;
    TickSubscription m_tickSubscription;
    DawServers m_dawServers;
    std::array<std::map<int, uint8_t>, kLedCount> m_ledLayers;
};

} // namespace OV::dawcontrol::hw::brakka::mk3
