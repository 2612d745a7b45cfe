#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/DirixAM_MK1.h"

#include "AMClientCodes.h"
#include "DawMidiInput.h"

#include "OV/Dawlink/Settings/AMSettingsFile.h"
#include "OV/Dawlink/WinMIDIDevice.h"
#include "OV/dawcontrol/generic_daw/GenericDAW.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMDawControllers.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMModeClients.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMTemplateBlock.h"
#include "OV/dawcontrol/mcu/MackieControl.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"
#include "OV/QHL2/SERVER/midi/BMIDIDevice.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"
#include "OV/QHL2/SERVER/midi/MidiPacking.h"

#include <algorithm>
#include <utility>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

namespace {

using QHL2::SERVER::ClientProperties;

constexpr uint32_t kPdlM = QHL2::makeFourCC('P', 'd', 'l', 'M');

// The exact-properties predicate: all but the flags word compared.
QHL2::SERVER::ControllerBase::ClientPredicate sameClientAs(ClientProperties reference) {
    return [reference = std::move(reference)](const ClientProperties& properties) {
        return properties.owner == reference.owner && properties.serial == reference.serial &&
               properties.type == reference.type && properties.transport == reference.transport &&
               properties.name == reference.name;
    };
}

// The DAW-side clients' predicate: their client number is the server's (it replaces the one they bring), so it is
// left out.
QHL2::SERVER::ControllerBase::ClientPredicate sameDawSideClientAs(ClientProperties reference) {
    return [reference = std::move(reference)](const ClientProperties& properties) {
        return properties.owner == reference.owner && properties.type == reference.type &&
               properties.transport == reference.transport && properties.name == reference.name;
    };
}

constexpr uint32_t kGiveUpCode = QHL2::makeCode('C', '-');
constexpr uint32_t kDawSideCode = QHL2::makeCode('N', 's', 'A');
constexpr uint32_t kFocusByNameCode = QHL2::makeCode('S', 's', 'F');
constexpr uint32_t kMackieEnabled = QHL2::makeFourCC('M', 'C', 'U', 'e');

bool isKeptLight(uint32_t light) {
    return !isResettableLight(light);
}

} // namespace

int lightControlGroup(uint32_t light) {
    switch (light) {
    case 3:
    case 4:
        return 0;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return 1;
    case 12:
    case 13:
    case 14:
    case 15:
        return 5;
    case 18:
        return 6;
    case 20:
        return 7;
    default:
        return -1;
    }
}

template <int N>
DirixAM_MK1<N>::DirixAM_MK1()
    : DirixAM_MK1(
          std::make_unique<accessibility::SpeechAssistance>(), std::make_shared<Device>(),
          defaultTimedEventWorkerFactory(), std::make_shared<QHL2::SERVER::BMIDIDevice>(Traits::kDawPortName),
          [] { return loadAMSettings(); }, [](const cmm::Settings& stored) { saveAMSettings(stored); },
          [this] { return makePortSysExSender(); }, &logSysExError) {}

template <int N>
DirixAM_MK1<N>::DirixAM_MK1(std::unique_ptr<accessibility::ISpeechAssistance> speechSwitch,
                            std::shared_ptr<Device> device, TimedEventWorkerFactory factory,
                            std::shared_ptr<QHL2::SERVER::MIDIDevice> midiPort, SettingsLoader loader,
                            SettingsSaver saver, SysExSenderFactory senderFactory, SysExErrorHandler errorHandler)
    : ServerBase(std::move(device)), workerFactory(std::move(factory)),
      ledWorker(makeTimedEventWorker(workerFactory, [this] { onLedWorkerTick(); }, {})),
      ledQueue(std::make_unique<BoundedTaggedStack<QueuedLedMessage, kLedQueueEntries>>()),
      speech(speechSwitch ? std::move(speechSwitch) : std::make_unique<accessibility::SpeechAssistance>()),
      settings(loader ? loader() : boost::none), lastStoredSettings(settings), saveSettings(std::move(saver)),
      makeSysExSender(std::move(senderFactory)), sendSysEx(&defaultSysExSender), onSysExError(std::move(errorHandler)),
      dawMidiInput(std::make_unique<DawMidiInput>([this](QHL2::Message& message) { forwardMidi(message); })) {
    this->setMIDIPortCounts(1, 1);
    installDawPort(std::move(midiPort));
}

template <int N> DirixAM_MK1<N>::~DirixAM_MK1() {
    // The DAW port's input reaches this controller's parsers: it lets go of the controller first.
    if (QHL2::SERVER::MIDIDevice* port = this->midiDevice())
        port->setInputCallback({});
    saveSettingsIfLoaded();
    // The worker's job uses the queue and the device: it ends before either goes.
    ledWorker.reset();
}

// --- the controller's operations ---

template <int N> void DirixAM_MK1<N>::resetInputState() {
    shiftHeld.store(false);
    releaseClaimedControls();
    speechFocus.store(false);
    ServerBase::resetInputState();
}

template <int N> void DirixAM_MK1<N>::startDevice() {
    ServerBase::startDevice();
    updateOctaveLeds();
    if (QHL2::SERVER::ClientManager* clients = this->clientManager();
        clients != nullptr && midiModeClientId.load() != 0)
        clients->moveClient(this, midiModeClientId.load(), false);
    static_cast<void>(this->applyModeToDevice(QHL2::FourCC::MIDI)); // a refused report leaves the keyboard's mode
    SysExSender portSender = makeSysExSender ? makeSysExSender() : SysExSender(&defaultSysExSender);
    {
        const std::lock_guard lock(settingsMutex);
        sendSysEx = std::move(portSender);
    }
    uint32_t version = 0;
    if (this->getFirmwareVersion(version))
        firmwareVersion.store(version);
    sendActiveTemplate(0);
}

template <int N> void DirixAM_MK1<N>::stopMIDIDevice() {
    ServerBase::stopMIDIDevice();
    const std::lock_guard lock(settingsMutex);
    sendSysEx = SysExSender(&defaultSysExSender);
}

template <int N> bool DirixAM_MK1<N>::handleClientMessage(uint64_t clientId, QHL2::Message& request) {
    const uint32_t code = request.code();
    if (code == kGiveUpCode) {
        if (!focusFirstApplication())
            this->applyMode(QHL2::FourCC::MIDI, true);
        return true;
    }
    if (code == kDawSideCode) {
        const bool taken = request.word(QHL2::WordFrame::kSubjectOffset) == QHL2::FourCC::True;
        {
            const std::lock_guard lock(dawClientsMutex);
            for (DawClient& client : dawClients)
                client.active = taken && client.clientId == clientId;
        }
        sendValue(mcuClientId.load(), kMackieEnabled, taken ? 0 : 1);
        return true;
    }
    if (code == kFocusByNameCode) {
        const std::size_t textBytes = request.requestSize() > 4 ? request.requestSize() - 4 : 0;
        const std::string name = request.textAt(QHL2::Message::kPayloadOffset, textBytes);
        const uint64_t found = this->findClient([&name](const ClientProperties& properties) {
            return properties.transport == 1 && codes::isApplicationOwner(properties.owner) && properties.name == name;
        });
        if (found == 0)
            return false;
        activateMovedClient(found);
        return true;
    }
    if (code == QHL2::Codes::Midi && sendDawSideMidi(clientId, request))
        return true;
    if (code == codes::kSelectInstance) {
        const uint32_t number = request.word(QHL2::WordFrame::kSubjectOffset);
        const uint64_t found =
            this->findClient([number](const ClientProperties& properties) { return properties.serial == number; });
        if (found != 0)
            activateMovedClient(found);
        return true;
    }
    if (char((code >> 16) & 0xFF) == 'E')
        return handleSettingsMessage(clientId, request);
    if (code == QHL2::Codes::LEDUpdate) {
        const uint64_t focus = this->focusControl().focusClient();
        const bool modeClient = clientId == midiModeClientId.load() || clientId == instanceClientId.load();
        if (clientId == focus || !modeClient)
            static_cast<void>(queueLedMessage(clientId, request)); // a full queue drops the message
        return true;
    }
    return ServerBase::handleClientMessage(clientId, request);
}

template <int N> void DirixAM_MK1<N>::onClientRemoved(uint64_t clientId) {
    if (clientId != 0 && clientId == this->focusControl().focusClient())
        releaseClaimedControls();
    speechFocus.store(false);
    uint64_t editing = clientId;
    static_cast<void>(editingClientId.compare_exchange_strong(editing, 0));
    saveSettingsIfLoaded();
    ServerBase::onClientRemoved(clientId);
}

template <int N> typename DirixAM_MK1<N>::DawSideClients DirixAM_MK1<N>::makeDawSideClients() {
    DawSideClients clients;
    clients.dawControl = std::make_shared<generic_daw::GenericDAWControlClient>(
        N, generic_daw::genericDawControllerFactory(N), workerFactory);
    clients.mackieControl = std::make_shared<mcu::DirixAM_MCU_Client>(mcu::mcuControllerFactory(N), workerFactory);
    return clients;
}

template <int N> bool DirixAM_MK1<N>::sendDawSideMidi(uint64_t clientId, const QHL2::Message& request) {
    bool dawSide = clientId != 0 && clientId == mcuClientId.load();
    if (!dawSide) {
        const std::lock_guard lock(dawClientsMutex);
        dawSide = std::any_of(dawClients.begin(), dawClients.end(),
                              [clientId](const DawClient& client) { return client.clientId == clientId; });
    }
    if (!dawSide)
        return false;
    const std::size_t count = QHL2::MidiFrame::usableCount(request);
    const uint8_t port = request.byteAt(QHL2::MidiFrame::kPortOffset);
    auto send = [this, port](std::span<const uint8_t> packet) {
        static_cast<void>(this->sendToMIDIPort(port, packet)); // a closed DAW port takes nothing
    };
    QHL2::SERVER::packMidiWords(
        count, [&request](std::size_t i) { return request.word(QHL2::MidiFrame::kWordsOffset + 4 * i); }, 0, send);
    return true;
}

template <int N>
void DirixAM_MK1<N>::createInternalClients(const std::shared_ptr<QHL2::SERVER::ControllerBase>& shared) {
    self = shared;
    DawSideClients dawSide = makeDawSideClients();
    this->addInternalClient(shared, std::move(dawSide.dawControl), 0);
    this->addInternalClient(shared, std::move(dawSide.mackieControl), 0);
    auto instance = std::make_shared<InstanceModeClient<N>>(speech.get(), workerFactory);
    auto midi = std::make_shared<MidiModeClient<N>>(
        [this] { return canStepTemplates(); }, [this] { stepActiveTemplate(-1); }, [this] { stepActiveTemplate(+1); });
    this->addInternalClient(shared, std::move(instance), 0);
    this->addInternalClient(shared, std::move(midi), 0);
    if (const uint64_t dawControl = this->findClient(sameDawSideClientAs(generic_daw::genericDawClientProperties()))) {
        const std::lock_guard lock(dawClientsMutex);
        dawClients.push_back({dawControl, false});
    }
    mcuClientId.store(this->findClient(sameDawSideClientAs(mcu::mcuClientProperties(2))));
    midiModeClientId.store(this->findClient(sameClientAs(midiModeClientProperties())));
    instanceClientId.store(this->findClient(sameClientAs(instanceModeClientProperties())));
    this->applyMode(QHL2::FourCC::MIDI, false);
}

// --- the LED queue ---

template <int N> bool DirixAM_MK1<N>::queueLedMessage(uint64_t clientId, const QHL2::Message& request) {
    const std::size_t present =
        request.recordSize() > QHL2::LEDFrame::kBytesOffset ? request.recordSize() - QHL2::LEDFrame::kBytesOffset : 0;
    const std::size_t requested = request.requestSize() > 8 ? request.requestSize() - 8 : 0;
    const auto count = uint32_t(std::min<std::size_t>(
        {std::size_t(request.word(QHL2::LEDFrame::kCountOffset)), present, requested, std::size_t(kAMLedCount)}));
    const bool pushed = ledQueue->push([&](QueuedLedMessage& entry) {
        entry.clientId = clientId;
        entry.count = count;
        entry.leds.fill(0);
        std::copy(request.data() + QHL2::LEDFrame::kBytesOffset, request.data() + QHL2::LEDFrame::kBytesOffset + count,
                  entry.leds.begin());
    });
    if (pushed)
        ledWorker->post();
    return pushed;
}

template <int N> void DirixAM_MK1<N>::onLedWorkerTick() {
    ledQueue->drain([this](QueuedLedMessage& entry) { applyClientLeds(entry); });
    const std::shared_ptr<QHL2::ControllerDevice> device = this->wrappedDevice();
    if (QHL2::Interfaces::LEDs* leds = device ? device->getLEDs() : nullptr)
        static_cast<void>(leds->flush(true)); // a closed keyboard takes no LEDs; the next flush sends them all
}

template <int N> LightRole DirixAM_MK1<N>::roleOf(uint64_t clientId) const {
    if (clientId == 0)
        return kLightRoleOther;
    if (clientId == instanceClientId.load())
        return kLightRoleInstanceMode;
    if (clientId == midiModeClientId.load())
        return kLightRoleMidiMode;
    if (clientId == mcuClientId.load())
        return kLightRoleMackieControl;
    for (const DawClient& client : dawClientSnapshot())
        if (client.clientId == clientId)
            return kLightRoleDawControl;
    return kLightRoleOther;
}

template <int N> void DirixAM_MK1<N>::applyClientLeds(const QueuedLedMessage& message) {
    const std::shared_ptr<QHL2::ControllerDevice> device = this->wrappedDevice();
    QHL2::Interfaces::LEDs* const leds = device ? device->getLEDs() : nullptr;
    if (leds == nullptr)
        return;
    const bool shift = shiftHeld.load();
    const uint32_t claimed = claimedControls.load();
    const uint64_t focus = this->focusControl().focusClient();
    const LightRole sender = roleOf(message.clientId);
    const bool fromFocus = message.clientId == focus;
    const bool focusIsApplication = focus != 0 && roleOf(focus) == kLightRoleOther;
    const bool editing = editingClientId.load() != 0;
    const auto isClaimed = [claimed](int group) { return group >= 0 && (claimed & (1u << unsigned(group))) != 0; };
    for (uint32_t light = 0; light < std::min<uint32_t>(message.count, kAMLedCount); ++light) {
        const LightRoles allowed = allowedLightRoles(light, shift);
        if (!allowed.test(sender))
            continue;
        const int group = lightControlGroup(light);
        if (fromFocus) {
            // The focus application sets the lights of a group only while it claims that group.
            if (sender == kLightRoleOther && group >= 0 && (!isClaimed(group) || (light == 20 && !shift)))
                continue;
        } else {
            if (editing) {
                if (!isKeptLight(light))
                    static_cast<void>(leds->setLED(light, 0));
                continue;
            }
            if (sender != kLightRoleDawControl && sender != kLightRoleMackieControl)
                continue;
            if (light == 12 || light == 13)
                continue;
            if ((light == 14 || light == 15) && !(sender == kLightRoleDawControl && shift))
                continue;
            if (allowed.test(kLightRoleOther) && focusIsApplication && light != 18 && (group < 0 || isClaimed(group)))
                continue;
        }
        static_cast<void>(leds->setLED(light, message.leds[light])); // false only when unchanged
    }
}

template <int N> void DirixAM_MK1<N>::releaseClaimedControls() {
    const std::shared_ptr<QHL2::ControllerDevice> device = this->wrappedDevice();
    QHL2::Interfaces::LEDs* const leds = device ? device->getLEDs() : nullptr;
    const uint32_t claimed = claimedControls.load();
    if (leds != nullptr) {
        for (uint32_t light = 1; light < kAMLedCount; ++light) {
            if (!isResettableLight(light))
                continue;
            const int group = lightControlGroup(light);
            if (group < 0 || (claimed & (1u << unsigned(group))) != 0)
                static_cast<void>(leds->setLED(light, 0));
        }
    }
    claimedControls.exchange(0);
    ledWorker->post();
}

// --- settings ---

template <int N> void DirixAM_MK1<N>::saveUnderLock() {
    if (!settings || settings == lastStoredSettings || !saveSettings)
        return;
    saveSettings(*settings);
    lastStoredSettings = settings;
}

template <int N> void DirixAM_MK1<N>::saveSettingsIfLoaded() {
    const std::lock_guard lock(settingsMutex);
    saveUnderLock();
}

template <int N> boost::optional<cmm::Settings> DirixAM_MK1<N>::currentSettings() const {
    const std::lock_guard lock(settingsMutex);
    return settings;
}

template <int N> SysExSender DirixAM_MK1<N>::makePortSysExSender() {
    uint32_t keys = 0;
    std::shared_ptr<QHL2::SERVER::WinMIDIOutPort> port;
    if (this->getValueU(QHL2::FourCC::Keys, keys))
        port = findMidiOutPortByPrefix(sysExPortPrefix(this->name(), keys));
    return portSysExSender(std::move(port));
}

template <int N> std::optional<CMMSysExErrorCode> DirixAM_MK1<N>::sendSysExMessage(const QHL2::MIDI::SysEx& message) {
    const std::lock_guard lock(settingsMutex);
    return sendSysEx(message);
}

template <int N> void DirixAM_MK1<N>::sendActiveTemplate(uint8_t option) {
    const uint32_t version = firmwareVersion.load();
    std::optional<CMMSysExErrorCode> failure;
    uint8_t pedalMode = 0;
    {
        const std::lock_guard lock(settingsMutex);
        if (!settings || !settings->activeTemplateIndex ||
            *settings->activeTemplateIndex >= settings->templates.size() || version <= kTemplateFirmwareThreshold)
            return;
        const TemplateBlock block =
            templateBlock(settings->templates[*settings->activeTemplateIndex], settings->globals, version, option);
        const QHL2::MIDI::SysEx first{DeviceIds::kSysExManufacturerId,
                                      std::vector<uint8_t>(block.begin(), block.begin() + kFirstSysExEnd)};
        const QHL2::MIDI::SysEx second{
            DeviceIds::kSysExManufacturerId,
            std::vector<uint8_t>(block.begin() + kFirstSysExEnd, block.begin() + kSecondSysExEnd)};
        failure = sendSysEx(first);
        if (!failure)
            failure = sendSysEx(second);
        pedalMode = block[kSecondSysExEnd];
    }
    if (failure) {
        if (onSysExError)
            onSysExError(*failure);
        return;
    }
    static_cast<void>(this->setValueU(kPdlM, pedalMode)); // a closed keyboard keeps its pedal mode
}

template <int N> void DirixAM_MK1<N>::stepActiveTemplate(int step) {
    bool send = false;
    {
        const std::lock_guard lock(settingsMutex);
        if (!settings || settings->templates.size() < 2)
            return;
        const auto count = int64_t(settings->templates.size());
        if (settings->activeTemplateIndex) {
            const int64_t index = int64_t(*settings->activeTemplateIndex % uint64_t(count));
            settings->activeTemplateIndex = uint64_t(((index + step) % count + count) % count);
            send = true;
        }
    }
    if (send)
        sendActiveTemplate(0);
    saveSettingsIfLoaded();
}

template <int N> bool DirixAM_MK1<N>::canStepTemplates() const {
    if (editingClientId.load() != 0 || firmwareVersion.load() <= kTemplateFirmwareThreshold)
        return false;
    const std::lock_guard lock(settingsMutex);
    return settings && settings->activeTemplateIndex && settings->templates.size() >= 2;
}

template <int N>
void DirixAM_MK1<N>::onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count,
                                 uint64_t timestamp) {
    if (bytes != nullptr)
        dawMidiInput->onMIDIInput(port, cable, std::span<const uint8_t>(bytes, count), timestamp);
}

template <int N> void DirixAM_MK1<N>::forwardMidi(QHL2::Message& message) {
    const std::vector<DawClient> clients = dawClientSnapshot();
    const bool anyActive =
        std::any_of(clients.begin(), clients.end(), [](const DawClient& client) { return client.active; });
    for (const DawClient& client : clients)
        if ((client.active || !anyActive) && receivesDawMidi(*this, client.clientId))
            sendToClient(client.clientId, message);
    const uint64_t mackie = mcuClientId.load();
    if (!anyActive && mackie != 0 && receivesDawMidi(*this, mackie))
        sendToClient(mackie, message);
}

template <int N> void DirixAM_MK1<N>::activateMovedClient(uint64_t clientId) {
    if (QHL2::SERVER::ClientManager* clients = this->clientManager())
        clients->moveClient(this, clientId, false);
    this->changeFocus(clientId, true);
}

template <int N> void DirixAM_MK1<N>::installDawPort(std::shared_ptr<QHL2::SERVER::MIDIDevice> port) {
    this->setMIDIDevice(std::move(port));
}

template class DirixAM_MK1<2>;
template class DirixAM_MK1<3>;

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
