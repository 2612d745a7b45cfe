#pragma once

// The agent's controller of one V-OZ2 keyboard (the keyboard with two colour displays): the hardware server's
// model of the keyboard with what the agent adds to it, the controller handle through which the DAW servers, their
// clients and the display pages reach the keyboard, the page manager of the two displays, the four DAW servers
// (Cubase, Live, the generic MIDI DAW and Mackie Control), the keyboard's DAW port (a port on the virtual MIDI bus
// named "Plenara Dirix DAW - " and the keyboard's device id + 1), spoken feedback, the MIDI-mode settings with the
// in-device template, and its LEDs in layers: layer 0 written through the handle, layer 1 by application clients,
// merged into the device's LEDs when the controller flushes.
//
// Lifecycle: the device manager makes one per arriving keyboard with the default constructor; the device start
// subscribes the tick (every 40 ms on the service thread: the DAW servers' tick, the Mackie Control server's while
// no DAW server is active, the tick signal, the current page's work and the LED flush); removal stops the page
// manager before the device closes and drops the tick after. Destruction drops the tick first, then the DAW
// servers, then the rest in reverse order of construction, the handle and the LED layers last, since the servers,
// the pages and the page manager all use the handle.

#include "OV/Dawlink/Settings/MK2Settings.h"
#include "OV/HWS2/PlenaraKeyboardModels.h"
#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/DawControlServer.h"
#include "OV/dawcontrol/accessibility/SpeechAssistance.h"
#include "OV/dawcontrol/hw/ControllerParts.h"
#include "OV/dawcontrol/hw/EventForwarding.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DeviceTemplate.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/LEDInterface.h"

#include <boost/any.hpp>
#include <boost/optional.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace OV::QHL2::Plenara::DirixMK2 {
class Device;
}

namespace OV::QHL2::SERVER {
class MIDIDevice;
}

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

inline constexpr const char* kDawPortPrefix = "Plenara Dirix DAW - ";
// The DAW port of device id n: the prefix and n + 1.
std::string dawPortName(uint8_t deviceId);

// The 16 key-zone words of a mode with the curve c: in 'MIDI' the active template's first zones (at most 16, the
// rest zero) converted with c, or, when the active index is not below the template count, one default zone with the
// curve 3; in any other mode one default zone with the curve c.
DeviceKeyZones keyZonesForMode(uint32_t mode, const cmm::Settings& settings, int32_t curve);

class DirixS_MK2 : public QHL2::SERVER::PlenaraDirixMK2, public QHL2::Interfaces::LEDsV1 {
public:
    static constexpr int32_t kControllerType = kControllerTypeDirixS_MK2;
    static constexpr uint32_t kButtonCount = 70;
    static constexpr uint32_t kShiftButton = 15;
    static constexpr uint32_t kLedCount = 157;
    static constexpr int32_t kMaximumVelocityCurve = 7;
    static constexpr int32_t kFixedVelocityCurve = 7;

    using SettingsLoader = std::function<boost::optional<cmm::Settings>()>;
    using SettingsWriter = std::function<bool(const cmm::Settings&)>;
    // Subscribes the callback to the service thread's tick; dropping what it returns unsubscribes.
    using TimerFactory = std::function<boost::any(std::function<void()>)>;
    using DawPortMaker = std::function<std::shared_ptr<QHL2::SERVER::MIDIDevice>(const std::string& name)>;
    struct DawServers {
        std::unique_ptr<DawControlServer> cubase;
        std::unique_ptr<DawControlServer> live;
        std::unique_ptr<DawControlServer> generic;
        std::unique_ptr<DawControlServer> mackie;
    };
    using DawServerMaker = std::function<DawServers(IControllerHandle& handle)>;

    // What the controller is built from; the default constructor takes defaultParts().
    struct Parts {
        std::unique_ptr<accessibility::ISpeechAssistance> speech;
        std::shared_ptr<QHL2::Plenara::DirixMK2::Device> device;
        TimerFactory timerFactory;
        // The first DAW port ("Plenara Dirix DAW - 1"), and how a port of another device id is made.
        std::shared_ptr<QHL2::SERVER::MIDIDevice> dawPort;
        DawPortMaker dawPortMaker;
        SettingsLoader settingsLoader;
        SettingsWriter settingsWriter;
        DawServerMaker dawServers;
    };

    // The settings file's reader and writer, the virtual port "Plenara Dirix DAW - 1" on the bus "Devicehost",
    // `setTimer`, a new device of the keyboard and a new SpeechAssistance; the Live server, and for the DAW
    // integrations that are not built the base's behaviour.
    static Parts defaultParts();
    // The service thread's tick: the holder keeps a share of the process's service thread and the subscription.
    static boost::any setTimer(std::function<void()> callback);

    DirixS_MK2();
    explicit DirixS_MK2(Parts parts);
    ~DirixS_MK2() override;

    // --- the controller's operations ---
    // Every DAW server forgets its client; the claimed groups and the 'Dsb', 'Dsm' and spoken-focus flags clear.
    void resetInputState() override;
    // Tick, base start, the current mode again, the template, the DAW port of the device id, LED 41, the DAW servers
    // connected, and outside the application mode the MIDI-control page.
    void startDevice() override;
    // The page manager stops before the device closes.
    void stopDevice() override;
    // After the device closed: the DAW servers disconnect and the tick subscription goes.
    void stopMIDIDevice() override;
    // The current mode again (the focus client is told when it is activated).
    void setFocusClient() override;
    void refreshOutputs() override;
    // Keeps the new focus client's creator and kind word for the LED merge and, in the application mode, its client
    // number as the application client code; then the base (a forced flush).
    void refreshAfterFocusChange() override;
    void handleButtons(QHL2::Message& event) override;
    void handleValues(QHL2::Message& event) override;
    void handleEncoders(QHL2::Message& event) override;
    void onModeChange(uint32_t mode) override;
    // 'APP ' only while an application client (type 'prmy', 'scnd' or 'Slep', not the Mackie Control client) is
    // there; 'MIDI' otherwise. The base activates the mode's client through changeFocus.
    void applyMode(uint32_t mode, bool lock) override;
    // The MIDI-mapping client and the instance-mode client, attached in that order (queued delivery, each on its own
    // connection thread); then the mode 'MIDI', which gives the mapping client the focus. A client whose
    // construction fails is logged and not attached.
    void createInternalClients(const std::shared_ptr<QHL2::SERVER::ControllerBase>& self) override;
    void onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) override;
    // From any client: 'lU' and 'lu' into layer 1 (refused unchanged when the count claims more entries than the
    // message holds), the settings messages ('E'); from the focus client 'AsT', 'DA', 'DR', 'Dsb' and 'Dsm' (from
    // another client acknowledged and ignored); everything else to the base.
    bool handleClientMessage(uint64_t clientId, QHL2::Message& request) override;
    // The focus client's claims and flags cleared when it leaves, the settings editing ended when its editor
    // leaves, the plug-in client forgotten, every DAW server drops the client; the base.
    void onClientRemoved(uint64_t clientId) override;
    // A client with kind word 0 becomes the plug-in client; the focus client's creator and kind word kept; the base.
    void onClientPropertiesChanged(uint64_t clientId, const QHL2::SERVER::ClientProperties& properties) override;
    // The base, then 'VNf' 'MCUe' 0 to the client.
    bool setClientMode(uint64_t clientId, uint32_t request) override;
    // A client's activation, on every path that changes the focus (a mode applied, 'CC', 'C-', a client gone, the
    // focus given by client number): refused while the settings are edited in 'MIDI'; a new focus client clears the
    // claims and the spoken-focus flag; after the base, 'APP ' shows the server page and tells the client the spoken
    // feedback's state, 'MIDI' leaves the server page for the default page unless a button switched the mode.
    void changeFocus(uint64_t clientId, bool notify) override;
    // The keyboard's current MIDI values to the current V-OZ2 page.
    virtual void onCurrentMidiValues(std::span<const uint8_t> values);

    // --- the LED interface ---
    // The controller's LEDs are its own interface: what clients write ('lu', 'lU') lands in layer 1.
    QHL2::Interfaces::LEDs* getLEDs() override { return this; }
    // One LED of layer 1; false when it held the value already.
    bool setLED(uint32_t index, uint8_t value) override;
    // Merges the layers into the device's LEDs (which layer each LED shows follows the focus client) and flushes
    // them, forced when asked or after the key zones were sent.
    bool flush(bool force) override;

    // One LED of layer 0 (fromDaw) or layer 1; LEDs of 157 and above are ignored.
    void setLed(uint32_t led, uint8_t value, bool fromDaw);
    // The layer's byte with its colour (31 when it has none) and the brightness 0-3.
    void setLedBrightness(uint32_t led, uint8_t brightness, bool fromDaw);

    // --- what the controller handle reads ---
    bool isButtonBitSet(uint32_t button) const;
    QHL2::SERVER::MIDIDevice* dawMidiDevice();
    GP::Signal<void()>& tickSignal() { return m_tickSignal; }
    std::shared_ptr<QHL2::SERVER::ControllerBase> sharedSelf() { return m_self.lock(); }
    void flushLeds(bool force) { static_cast<void>(DirixS_MK2::flush(force)); }
    void setDisplayBrightness(uint32_t value);
    uint32_t displayBrightness();
    bool holdFlagB() const { return m_holdFlagB.load(); }
    bool holdFlagM() const { return m_holdFlagM.load(); }
    bool settingsEditActive() const { return m_templateEditing.load(); }
    void requestControlValues();
    int32_t velocityCurve() const { return m_velocityCurve.load(); }
    void storeVelocityCurve(int32_t curve) { m_velocityCurve.store(curve); }
    bool fixedVelocity() const { return m_velocityOverride.load(); }
    DeviceKeyZones& keyZones() { return m_deviceTemplate.keyZones; }
    void sendKeyZones();
    cmm::Settings& storedSettings() { return m_settings; }
    void saveStoredSettings();
    // The key zones and the stored settings change as a whole while the answer lives (the handle's curve).
    std::unique_lock<std::recursive_mutex> lockSettings() { return std::unique_lock(m_settingsLock); }
    void updateDawLayerLed(uint32_t led, const std::function<uint8_t(uint8_t)>& change);
    IHardwarePageManager* pageManager() { return m_pageManager.get(); }
    void showPage(const GP::InternedString& page);
    // What the page manager sends when a V-OZ2 page is shown (0xA0, the code's low byte first).
    void sendPageModeReport(uint16_t code);
    // The mapping's current knob page and page count to the keyboard (0xAF).
    void sendPageSetting();
    // Held while the mapping and the stored settings are read or changed as a whole (recursive).
    std::unique_lock<std::recursive_mutex> lockSettings() const { return std::unique_lock(m_settingsLock); }

    // --- the controller's own operations ---
    // 'VNf' 'ACCe' with 1 while spoken feedback is on, else 0, to the client (none for client 0).
    void sendAccessibilityState(uint64_t clientId);
    // The focus client is the groove-box software ('OvB2', 'ODB2').
    bool isGrooveBoxApp() const;
    // 'AsT', 'DA', 'DR', 'Dsb' and 'Dsm'; false for any other message. From a client without the focus they are
    // acknowledged (true) and ignored.
    bool handleFocusClientMessage(uint64_t clientId, QHL2::Message& request);
    // The settings messages ('Erv', 'EsA', 'EsP', 'Ese', 'Esk', 'Esn', 'Esp', 'Esq', 'Esr', 'Esw') from any client;
    // false for another code or a message shorter than its record, which changes nothing.
    bool handleSettingsMessage(uint64_t clientId, QHL2::Message& request);
    // One of the codes handleSettingsMessage takes.
    static bool isSettingsMessage(uint32_t code);
    // 'Erv', 'EsP', 'Esn' and 'Esp': the current page shows their change (refreshCurrentPage) once handled.
    static bool refreshesCurrentPage(uint32_t code);
    // The current values of every control of the four knob pages 0 and each page marker 0xFFFF; nothing is sent.
    void clearKnobPages();
    // The stored settings again, under the settings lock; false (and the kept ones stay) without any.
    bool reloadSettings();
    // The current mode applied again (see keyZonesForMode; 'MIDI' and 'Inst' run the page manager, other modes
    // stop it), sent as the key-zone report, and the next LED flush forced.
    void reapplyMode(uint32_t mode);
    // Runs the function once per listed DAW server (Cubase, Live, generic), in order; an empty function with
    // servers listed is std::bad_function_call before any call.
    void forEachDawServer(const std::function<void(DawControlServer&)>& function);
    // The first listed DAW server with a client that does not hold the keyboard's focus; none otherwise.
    DawControlServer* dawServerWithUnfocusedClient();
    // 7 while the velocity override is set, else the velocity curve.
    int32_t effectiveVelocityCurve() const;
    // The stored settings over the settings member, when the loader finds any; whether it did (the base's
    // loadSettings is another operation).
    bool loadStoredSettings();
    // The whole in-device template to the keyboard.
    void sendDeviceTemplate();

    // --- for the keyboard's parts and tests ---
    IControllerHandle& controllerHandle() { return *m_controllerHandle; }
    PDS2HardwarePageManager<DirixS_MK2>& hardwarePageManager() { return *m_pageManager; }
    // The layer's value of the LED; 0 when the layer has none.
    uint8_t layerValue(uint32_t led, int layer) const;
    uint8_t dawPortNumber() const { return m_dawPortNumber.load(); }
    const DeviceTemplate& deviceTemplate() const { return m_deviceTemplate; }
    // The keyboard's mapping and the stored settings as the MIDI-mapping client changes them, with the settings lock
    // held while the answer lives: the settings messages, the sends and a template selection on the page's thread
    // never see half a change.
    struct LockedDeviceTemplate {
        std::unique_lock<std::recursive_mutex> lock;
        DeviceTemplate& deviceTemplate;
        cmm::Settings& storedSettings;
    };
    LockedDeviceTemplate mutableDeviceTemplate() {
        return {std::unique_lock(m_settingsLock), m_deviceTemplate, m_settings};
    }
    // The client number of the client last activated in the application mode; -1 before any.
    int32_t applicationClientCode() const { return m_applicationClientCode.load(); }
    uint32_t claimedControlGroups() const { return m_claimedGroups.load(); }
    void setClaimedControlGroups(uint32_t groups) { m_claimedGroups.store(groups); }
    bool spokenFocus() const { return m_spokenFocus.load(); }
    void setSpokenFocus(bool on) { m_spokenFocus.store(on); }
    void setVelocityOverride(bool on) { m_velocityOverride.store(on); }
    bool forcedFlushPending() const { return m_forcedFlush.load(); }
    accessibility::ISpeechAssistance& speechAssistance() { return *m_speech; }
    // Whether button 36 switched to instance selection since the last call: the instance-mode client, which shows
    // its page when the focus notice reaches it, then has the page announce itself with the list read afresh.
    bool takeInstanceAnnouncement() { return m_instanceAnnouncement.exchange(false); }
    // Runs the work while a client of the type holds the focus, and answers whether it ran. The in-process clients
    // hand their events to the pages and show their pages through this, one at a time: each does so on its own
    // delivery thread, so an event or a focus notice that waited there while a button gave the keyboard to the
    // other client would otherwise show its page over that client's, in the other client's mode.
    bool whileFocused(uint32_t clientType, const std::function<void()>& work);
    const std::shared_ptr<QHL2::Plenara::DirixMK2::Device>& keyboardDevice() const { return m_keyboardDevice; }

private:
    ForwardingBlocks forwardingBlocks() const;
    // The presses of the local buttons (32, 33, 35, 36, 37, 58); the consumed ones are taken.
    void runLocalButtonFunctions(ConsumedEntries& entries);
    // The groove-box software's own buttons in a message of their own to it.
    void splitGrooveBoxButtons(QHL2::Message& event);
    // The mode asked for by one of the keyboard's buttons.
    void switchModeFromButton(uint32_t mode);
    // After a client's activation: 'APP ' keeps the client's number for the instance list, shows the server page
    // and tells the client the spoken feedback's state; otherwise a button's mode switch is done, or in 'MIDI' the
    // server page gives way to the default page.
    void followActivatedFocus();
    // The layer an LED shows now (under the LED lock).
    int shownLayer(uint32_t led, uint32_t focusOwner, uint32_t focusKind, uint32_t claimedGroups) const;
    void onTick();
    // The DAW port of the device id the keyboard reports, when it differs from the one in use.
    void followDeviceId();
    void installDawPort(std::shared_ptr<QHL2::SERVER::MIDIDevice> port);

    // Members in the order of construction; destruction runs the other way, after the tick is dropped.
    mutable std::mutex m_ledLock;
    std::array<std::map<int, uint8_t>, kLedCount> m_ledLayers;
    // A ControllerHandle<DirixS_MK2>, made once the class is complete.
    std::unique_ptr<IControllerHandle> m_controllerHandle;
    std::unique_ptr<PDS2HardwarePageManager<DirixS_MK2>> m_pageManager;
    std::list<OwnedPageHandle> m_pageHandles;
    std::unique_ptr<accessibility::ISpeechAssistance> m_speech;
    DeviceTemplate m_deviceTemplate;
    std::atomic<uint32_t> m_claimedGroups{0};
    HeldButtons<2> m_buttonStates;
    std::atomic<bool> m_velocityOverride{false};
    std::atomic<uint8_t> m_dawPortNumber{0};
    std::atomic<int32_t> m_applicationClientCode{-1};
    std::atomic<bool> m_forcedFlush{false};
    std::atomic<bool> m_holdFlagB{false};
    std::atomic<bool> m_holdFlagM{false};
    std::atomic<bool> m_templateEditing{false};
    std::atomic<bool> m_spokenFocus{false};
    std::atomic<bool> m_buttonModeSwitch{false};
    std::atomic<bool> m_instanceAnnouncement{false};
    std::atomic<uint64_t> m_editingClient{0};
    std::atomic<int32_t> m_velocityCurve{3};
    // The focus client's creator code and kind word, kept at each focus change: the LED merge runs on threads that
    // must not wait for the focus lock (a mode change holds it while it stops the display update thread).
    std::atomic<uint32_t> m_focusOwner{0};
    std::atomic<uint32_t> m_focusKind{0};
    // Held while the mapping and the stored settings are read or changed as a whole.
    mutable std::recursive_mutex m_settingsLock;
    // Held while an in-process client's work for the pages runs (whileFocused).
    std::recursive_mutex m_clientPagesLock;
    cmm::Settings m_settings;
    SettingsLoader m_settingsLoader;
    SettingsWriter m_settingsWriter;
    std::weak_ptr<QHL2::SERVER::ControllerBase> m_self;
    GP::Signal<void()> m_tickSignal;
    TimerFactory m_timerFactory;
    TickSubscription m_tickSubscription;
    std::shared_ptr<QHL2::Plenara::DirixMK2::Device> m_keyboardDevice;
    DawPortMaker m_dawPortMaker;
    std::unique_ptr<DawControlServer> m_cubaseServer;
    std::unique_ptr<DawControlServer> m_liveServer;
    std::unique_ptr<DawControlServer> m_genericDawServer;
    std::unique_ptr<DawControlServer> m_mackieServer;
    std::vector<DawControlServer*> m_dawServers;
};

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
