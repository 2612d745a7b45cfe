#pragma once

// The agent's controller of one A-series (N = 2) or M-series (N = 3) keyboard: the hardware server's model of the
// keyboard with what the agent adds to it:
// - the keyboard's virtual DAW port ("Plenara Dirix A DAW" / "Plenara Dirix M DAW");
// - the MIDI-mode settings from "Plenara Dirix AM Settings.dat", sent to the keyboard as SysEx on its own MIDI
//   port, and saved when a client goes, when a template is stepped and when the controller goes, each time only
//   when they differ from what this controller last loaded or saved (one file serves every unit: a unit that
//   changed nothing never overwrites another unit's edits);
// - a queue of the clients' LED messages (32 entries), applied and flushed on the service thread by a timed worker;
// - its in-process clients, the instance-mode client ("Instance", focus in mode 'Inst') and the MIDI-mode client
//   ("MIDI Mapping", focus in mode 'MIDI'), found again by their properties;
// - the spoken-feedback switch.
//
// Lifecycle: the device manager makes one per arriving keyboard with the default constructor. The device start
// installs the SysEx sender on the keyboard's own port and reads the firmware version; the stop puts back the sender
// that answers "no port". Destruction saves changed settings first, then lets the LED worker finish before the rest
// goes.

#include "OV/Dawlink/Settings/AMSettings.h"
#include "OV/dawcontrol/BoundedTaggedStack.h"
#include "OV/dawcontrol/TimedEventWorker.h"
#include "OV/dawcontrol/accessibility/SpeechAssistance.h"
#include "OV/dawcontrol/hw/EventForwarding.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMKeyboardTraits.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMSysEx.h"

#include <boost/optional.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace OV::QHL2::SERVER {
class InternalClient;
class MIDIDevice;
} // namespace OV::QHL2::SERVER

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

namespace cmm = OV::hw::plenara_dirix::mk1_am::cmm;

// One client's LED message as the queue keeps it: the sender and the LED bytes it holds (at most 21).
struct QueuedLedMessage {
    uint64_t clientId = 0;
    uint32_t count = 0;
    std::array<uint8_t, kAMLedCount> leds{};
};

// The control group of a light (3, 4: 0; 6-11: 1; 12-15: 5; 18: 6; 20: 7); -1 for a light of no group.
int lightControlGroup(uint32_t light);
// The control group a button's events follow (3, 4: 0; 6-11: 1; 25-32: 2; 21-24, 33: 3; 12-15: 5; 18: 6; 20: 7);
// -1 for a button of no group.
int buttonControlGroup(uint32_t button);
// The key count's lowest key unshifted (25: 48, 32: 41, 49 and 61: 36, 88: 21); none for another count.
std::optional<uint32_t> lowestKeyOf(uint32_t keys);

class DawMidiInput;

template <int N> class DirixAM_MK1 : public AMKeyboardTraits<N>::ServerBase {
public:
    using Traits = AMKeyboardTraits<N>;
    using ServerBase = typename Traits::ServerBase;
    using Device = typename Traits::Device;
    using CMMSysExErrorCode = mk1_AM::CMMSysExErrorCode;
    using SettingsLoader = std::function<boost::optional<cmm::Settings>()>;
    using SettingsSaver = std::function<void(const cmm::Settings&)>;
    using SysExSenderFactory = std::function<SysExSender()>;
    using SysExErrorHandler = std::function<void(CMMSysExErrorCode)>;

    struct DawClient {
        uint64_t clientId = 0;
        bool active = false;
    };

    static constexpr std::size_t kLedQueueEntries = 32;
    static constexpr uint32_t kTemplateFirmwareThreshold = Traits::kTemplateFirmwareThreshold;

    // The settings file's loader and saver, the DAW port on the virtual bus, the service thread's workers, a new
    // device of the series, a new SpeechAssistance, the sender on the keyboard's own port, logSysExError.
    DirixAM_MK1();
    DirixAM_MK1(std::unique_ptr<accessibility::ISpeechAssistance> speech, std::shared_ptr<Device> device,
                TimedEventWorkerFactory workerFactory, std::shared_ptr<QHL2::SERVER::MIDIDevice> midiPort,
                SettingsLoader loader, SettingsSaver saver, SysExSenderFactory makeSysExSender,
                SysExErrorHandler onSysExError);
    ~DirixAM_MK1() override;

    // --- the controller's operations ---
    // shiftHeld and speechFocus cleared, the claimed controls released, then the base.
    void resetInputState() override;
    // The base start; the MIDI-mode client to the front of the focus order, the keyboard into 'MIDI'; the sender on
    // the keyboard's own port; the firmware version; the active template sent.
    void startDevice() override;
    // After the device closed: the base, then the sender that answers "no port".
    void stopMIDIDevice() override;
    // 'C-' (the first application client takes the focus, else the mode 'MIDI'), 'NsA' (a DAW control client
    // takes the DAW side), 'SsF' (the application client of that name takes the focus), 'Ssi' (the client of that
    // number takes it), 'lu' (queued for the LED worker) and the settings requests; others: the base.
    bool handleClientMessage(uint64_t clientId, QHL2::Message& request) override;
    // The focus state of a removed focus client released, the editing client cleared when it was that client, the
    // settings saved, then the base.
    void onClientRemoved(uint64_t clientId) override;
    // The DAW control and Mackie Control clients (when this agent builds them), the instance-mode and the MIDI-mode
    // client, attached in that order and found again by their properties; then the mode 'MIDI'.
    void createInternalClients(const std::shared_ptr<QHL2::SERVER::ControllerBase>& self) override;
    // Button events by the focus client's kind: the instance-mode and MIDI-mode routing, else between the focus
    // application and the DAW side by the claimed groups and the spoken-feedback routing; shift and the mode
    // buttons, octave lights and announcements here.
    void handleButtons(QHL2::Message& event) override;
    // Encoder events ('eN') to the DAW side unless the focus application claimed group 2.
    void handleValues(QHL2::Message& event) override;
    // Wheel events ('wN'): dropped while a client edits the settings; to the instance-mode client while it has the
    // focus; else as the encoders with group 3.
    void handleEncoders(QHL2::Message& event) override;
    // The focus client's 'AsT', 'DA', 'DR', 'Dsb' and 'Dsm' (those of other clients are swallowed); others: the base.
    bool handleLockMessage(uint64_t clientId, QHL2::Message& request) override;
    // MIDI from the DAW port (or the keyboard's own port): parsed into 'MS' messages, which go to the DAW side
    // (forwardMidi); nothing goes to the focus client.
    void onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) override;
    // At the end of every focus change: for a new focus client the previous one's claimed lights released, the mode
    // lights, and for the keyboard software the spoken-feedback state; the keyboard's own mode, the Mackie Control
    // client told whether it serves, the LEDs dark while a client edits the settings; then the base.
    void refreshAfterFocusChange() override;

    // --- the controller's own operations ---
    // The LED worker's job: every queued message through the LED filter in push order, then the device's LEDs
    // flushed with force.
    void onLedWorkerTick();
    // Pushes the LED bytes of a client's 'lu' (at most 21; the message's count and length both limit them) and
    // triggers the worker; false when the queue was full (nothing triggered).
    bool queueLedMessage(uint64_t clientId, const QHL2::Message& request);
    // One queued message through the LED filter into the device's LEDs.
    void applyClientLeds(const QueuedLedMessage& message);
    // Lights of the claimed groups and of no group off (not those isResettableLight keeps); no group claimed.
    void releaseClaimedControls();
    // The settings saved when present and different from those last loaded or saved.
    void saveSettingsIfLoaded();
    // The sender on the keyboard's own port: the port whose name begins with the controller name and the key
    // count; none without a 'Keys' value or a matching port.
    SysExSender makePortSysExSender();
    // The active template to the keyboard as two SysEx messages, then 'PdlM' from the pedal code; nothing without
    // settings, an active template within the list, or a firmware version above the series' threshold.
    void sendActiveTemplate(uint8_t option = 0);
    // With two or more templates: the active index moves by step (wrapping) and is sent; then the settings saved.
    void stepActiveTemplate(int step);
    // No client edits the settings, the firmware is above the threshold, and settings with an active template and
    // at least two templates exist.
    bool canStepTemplates() const;

    // The settings requests ('E' codes); false for codes that are not settings requests and for 'EsA'.
    bool handleSettingsMessage(uint64_t clientId, QHL2::Message& request);
    // Lights 19 and 20 by the root key against the keyboard's lowest key (dark while shift is held).
    void updateOctaveLeds();
    // While shift is held and nobody edits the settings: lights 17 and 18 by the mode clients' focus.
    void updateModeLeds();
    // "Octave {} {}" by the root key's distance from the lowest key, spoken.
    void announceOctave();
    // The message to the active DAW control clients, or to the Mackie Control client when none is active.
    void toDawSide(QHL2::Message& message);
    // MIDI for the DAW side: to the active DAW control clients that take DAW MIDI; with none active, to every DAW
    // control client and the Mackie Control client that take it.
    void forwardMidi(QHL2::Message& message);

    // --- for tests and the clients ---
    boost::optional<cmm::Settings> currentSettings() const;
    uint32_t firmware() const { return firmwareVersion.load(); }
    uint64_t midiModeClient() const { return midiModeClientId.load(); }
    uint64_t instanceClient() const { return instanceClientId.load(); }
    uint64_t editingClient() const { return editingClientId.load(); }
    void setEditingClient(uint64_t clientId) { editingClientId.store(clientId); }
    uint32_t claimedControlGroups() const { return claimedControls.load(); }
    void setClaimedControlGroups(uint32_t groups) { claimedControls.store(groups); }
    bool isShiftHeld() const { return shiftHeld.load(); }
    void setShiftHeld(bool held) { shiftHeld.store(held); }
    accessibility::ISpeechAssistance& speechAssistance() { return *speech; }
    // The current sender, called as the template transfer calls it.
    std::optional<CMMSysExErrorCode> sendSysExMessage(const QHL2::MIDI::SysEx& message);

protected:
    struct DawSideClients {
        std::shared_ptr<QHL2::SERVER::InternalClient> dawControl;
        std::shared_ptr<QHL2::SERVER::InternalClient> mackieControl;
    };
    // The DAW control and Mackie Control clients of the A/M keyboards: the generic DAW control client and the
    // Mackie Control client, each with this series' controller object, on the service thread's workers.
    virtual DawSideClients makeDawSideClients();
    // A DAW-side client's 'MS' words packed onto the DAW port; false for another client's message.
    bool sendDawSideMidi(uint64_t clientId, const QHL2::Message& request);

private:
    void routeInstanceMode(const QHL2::Message& event);
    void routeMidiMode(const QHL2::Message& event);
    void routeApplicationMode(const QHL2::Message& event);
    // What a mode's routing collected: the DAW side's entries and the mode client's, each when there are any.
    void sendRouted(QHL2::Message* daw, QHL2::Message* modeMessage, uint64_t modeClient);
    // Events of the wheel or encoders: to the DAW side, or to the focus client when it claimed the group.
    void routeControls(QHL2::Message& event, uint32_t group);
    bool isDawFocus(uint64_t focus) const;
    std::vector<DawClient> dawClientSnapshot() const;
    bool anyDawClientActive() const;
    bool isGroupClaimed(int group) const {
        return group >= 0 && (claimedControls.load() & (1u << unsigned(group))) != 0;
    }
    // The first application client in focus order made the focus client (moved to the front, told); false when
    // there is none.
    bool focusFirstApplication();
    // The client moved to the front of the focus order and given the focus.
    void activateMovedClient(uint64_t clientId);
    void sendToClient(uint64_t clientId, QHL2::Message& message);
    void sendValue(uint64_t clientId, uint32_t valueId, uint32_t value);
    // Brightness of one of the device's lights (keeping its colour), for the controller's own lights.
    void setOwnLight(uint32_t light, uint32_t brightness);
    // Switches to 'MIDI' when the keyboard is in another mode.
    void ensureMidiMode();

    // The light arbitration's kind of a client (LightRole).
    LightRole roleOf(uint64_t clientId) const;
    void installDawPort(std::shared_ptr<QHL2::SERVER::MIDIDevice> port);
    void saveUnderLock();

    // Members in the order of construction; destruction runs the other way, after the destructor's body saved the
    // settings and let the LED worker finish.
    TimedEventWorkerFactory workerFactory;
    std::unique_ptr<ITimedEventWorker> ledWorker;
    std::unique_ptr<BoundedTaggedStack<QueuedLedMessage, kLedQueueEntries>> ledQueue;
    mutable std::mutex dawClientsMutex; // guards dawClients: the routing reads them while 'NsA' changes them
    std::vector<DawClient> dawClients;
    std::atomic<uint64_t> mcuClientId{0};
    std::atomic<uint64_t> midiModeClientId{0};
    std::atomic<uint64_t> instanceClientId{0};
    std::atomic<uint64_t> editingClientId{0};
    std::atomic<uint32_t> claimedControls{0};
    std::atomic<bool> shiftHeld{false};
    std::atomic<bool> speechFocus{false};
    std::unique_ptr<accessibility::ISpeechAssistance> speech;
    // Guards settings, lastStoredSettings and sendSysEx; held while a block is built and sent and while the file is
    // written.
    mutable std::mutex settingsMutex;
    boost::optional<cmm::Settings> settings;
    boost::optional<cmm::Settings> lastStoredSettings;
    SettingsSaver saveSettings;
    SysExSenderFactory makeSysExSender;
    SysExSender sendSysEx;
    SysExErrorHandler onSysExError;
    std::atomic<uint32_t> firmwareVersion{0};
    // The focus client at the end of the last focus change.
    std::atomic<uint64_t> lastFocusClient{0};
    std::weak_ptr<QHL2::SERVER::ControllerBase> self;
    // The parsers of the DAW port's and the keyboard's own MIDI, handing every parsed message to forwardMidi.
    std::unique_ptr<DawMidiInput> dawMidiInput;
};

extern template class DirixAM_MK1<2>;
extern template class DirixAM_MK1<3>;

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
