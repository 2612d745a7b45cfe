/*
 * Runs a keyboard with displays: input goes to local functions, to DAW servers or to the focus
 * client, and LED values from both sides are kept in two layers per LED. The first listed DAW
 * server with an active, unfocused client takes part in the routing; when there is none, a Mackie
 * server fills in for buttons, wheels and MIDI input. Focus and mode changes end in reapplyMode,
 * which starts or stops the display pages, sends the key zones and asks for a forced LED flush. A
 * service tick drives the servers, the current page and the flush. Flags shared between these
 * paths are atomics, while settings and LED layers have a lock each.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/Dawlink/Settings/MK2SettingsFile.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/cubase/CubaseServer.h"
#include "OV/dawcontrol/generic_daw/GenericDAW.h"
#include "OV/dawcontrol/hw/DormantDawServer.h"
#include "OV/dawcontrol/hw/ServiceTick.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/ClientCreators.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/InstanceModeClient.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/KeyboardPages.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/MidiMappingClient.h"
#include "OV/dawcontrol/live/LiveServer.h"
#include "OV/dawcontrol/mcu/MackieControl.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ServerTrace.h"
#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/QHL2/SERVER/midi/BMIDIDevice.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

namespace {

using QHL2::Message;

using QHL2::SERVER::kModeInstance;
constexpr uint32_t kVelocityOverrideLed = 41;
constexpr uint8_t kVelocityOverrideLevel = 2;
constexpr uint32_t kRecordedButtons = 70;
// updateDawLayerLed writes the handle layer and setLED the client layer; shownLayer picks one of
// them per LED.
constexpr int kHandleLayer = 0;
constexpr int kClientLayer = 1;

// The control group whose LEDs the keyboard software shows while it claims the group; -1 for an LED of none.
int ledControlGroup(uint32_t led) {
    switch (led) {
    case 0:
    case 1:
    case 18:
    case 19:
    case 20:
        return 0;
    case 24:
    case 25:
    case 26:
    case 29:
    case 30:
    case 31:
        return 1;
    case 10:
    case 11:
    case 12:
    case 13:
        return 3;
    case 34:
        return 8;
    default:
        return -1;
    }
}

// Fills every slot, so methods such as startDevice can use m_mackieServer and its siblings without
// a null check.
DirixS_MK2::DawServers dormantDawServers(IControllerHandle& handle) {
    return {std::make_unique<DormantDawServer>(handle), std::make_unique<DormantDawServer>(handle),
            std::make_unique<DormantDawServer>(handle), std::make_unique<DormantDawServer>(handle)};
}

// A client with the Mackie owner does not count as an application, whatever its type; applyMode
// relies on this when it looks for a reason to enter the application mode.
bool isApplicationClient(const QHL2::SERVER::ClientProperties& properties) {
    const bool applicationType = properties.type == QHL2::ClientCode::SleepType ||
                                 properties.type == QHL2::ClientCode::PrimaryType ||
                                 properties.type == QHL2::ClientCode::SecondaryType;
    return applicationType && properties.owner != ClientCode::MackieOwner;
}

} // namespace

// Unit numbers count from 0 and port names from 1: unit 0 gets the prefix followed by 1.
std::string dawPortName(uint8_t deviceId) {
    return kDawPortPrefix + std::to_string(unsigned(deviceId) + 1);
}

DeviceKeyZones keyZonesForMode(uint32_t mode, const cmm::Settings& settings, int32_t curve) {
    constexpr int32_t kDefaultZoneCurve = 3;
    DeviceKeyZones zones{};
    // Stored zones are used only in the MIDI mode and only when the active index points at an
    // existing template; an index equal to the number of templates already falls through to the
    // default zone.
    if (mode == QHL2::FourCC::MIDI && settings.activeTemplateIndex < settings.templates.size()) {
        const cmm::Template& active = settings.templates[settings.activeTemplateIndex];
        // Surplus template zones are dropped, and device zones the template does not fill stay
        // zero.
        const std::size_t count = std::min(active.keyZones.size(), zones.size());
        for (std::size_t zone = 0; zone < count; ++zone)
            zones[zone] = cmm::toDeviceKeyZone(active.keyZones[zone], uint64_t(curve));
        return zones;
    }
    zones[0] = cmm::defaultDeviceKeyZone();
    // In the MIDI mode without a usable template the curve argument is ignored in favour of 3; the
    // other modes use the argument.
    const int32_t zoneCurve = mode == QHL2::FourCC::MIDI ? kDefaultZoneCurve : curve;
    // Only the curve bits of this byte are replaced; its remaining bits keep the default zone's
    // values.
    zones[0][kKeyZoneCurveByte] =
        uint8_t((zones[0][kKeyZoneCurveByte] & ~kKeyZoneCurveBits) | (zoneCurve & kKeyZoneCurveBits));
    return zones;
}

DirixS_MK2::Parts DirixS_MK2::defaultParts() {
    Parts parts;
    parts.settingsLoader = [] { return cmm::loadMK2Settings(); };
    parts.settingsWriter = [](const cmm::Settings& settings) { return cmm::writeMK2Settings(settings); };
    parts.dawPortMaker = [](const std::string& name) -> std::shared_ptr<QHL2::SERVER::MIDIDevice> {
        return std::make_shared<QHL2::SERVER::BMIDIDevice>(name);
    };
    // Made for unit 0 because the real unit number is not known yet; followDeviceId swaps the port
    // once the device reports another one.
    parts.dawPort = parts.dawPortMaker(dawPortName(0));
    parts.timerFactory = &DirixS_MK2::setTimer;
    parts.device = std::make_shared<QHL2::Plenara::DirixMK2::Device>();
    parts.speech = std::make_unique<accessibility::SpeechAssistance>();
    parts.dawServers = [](IControllerHandle& handle) {
        // Starting from the dormant set keeps every slot filled while the real servers replace
        // them one by one.
        DawServers servers = dormantDawServers(handle);
        servers.live = std::make_unique<live::LiveServer>(handle);
        servers.cubase = std::make_unique<cubase::CubaseServer>(handle);
        servers.generic = std::make_unique<generic_daw::GenericDAWServer>(handle);
        servers.mackie = std::make_unique<mcu::DirixS_MK2_MCU_Server>(handle);
        return servers;
    };
    return parts;
}

boost::any DirixS_MK2::setTimer(std::function<void()> callback) {
    return subscribeServiceTick(ServiceThread::instance(), std::move(callback));
}

DirixS_MK2::DirixS_MK2() : DirixS_MK2(defaultParts()) {
    // Only this constructor listens to raw reports; a controller built from given parts starts
    // without the handler.
    m_keyboardDevice->setRawReportHandler([this](std::span<const uint8_t> values) { onCurrentMidiValues(values); });
}

// The base class receives a copy of parts.device before the member list moves the pointer away.
// The handle comes before the page manager and the DAW servers, because the servers and the pages
// are given a reference to it.
DirixS_MK2::DirixS_MK2(Parts parts)
    : PlenaraDirixMK2(parts.device), LEDsV1(kLedCount, &QHL2::Plenara::DirixMK2::kLEDTable, nullptr, 127),
      m_controllerHandle(std::make_unique<ControllerHandle<DirixS_MK2>>(*this)),
      m_pageManager(std::make_unique<PDS2HardwarePageManager<DirixS_MK2>>(*this)),
      m_speech(parts.speech ? std::move(parts.speech) : std::make_unique<accessibility::SpeechAssistance>()),
      m_deviceTemplate(defaultDeviceTemplate()), m_settingsLoader(std::move(parts.settingsLoader)),
      m_settingsWriter(std::move(parts.settingsWriter)), m_timerFactory(std::move(parts.timerFactory)),
      m_keyboardDevice(std::move(parts.device)), m_dawPortMaker(std::move(parts.dawPortMaker)) {
    DawServers servers =
        parts.dawServers ? parts.dawServers(*m_controllerHandle) : dormantDawServers(*m_controllerHandle);
    m_cubaseServer = std::move(servers.cubase);
    m_liveServer = std::move(servers.live);
    m_genericDawServer = std::move(servers.generic);
    m_mackieServer = std::move(servers.mackie);
    // Plain pointers to servers owned by the members above, in the order in which they are asked.
    // The Mackie server is left out because it is the fallback and is called separately.
    m_dawServers = {m_cubaseServer.get(), m_liveServer.get(), m_genericDawServer.get()};

    setMIDIPortCounts(3, 3);
    installDawPort(std::move(parts.dawPort));

    m_pageHandles.emplace_back(m_pageManager->addPage(std::make_unique<pages::ServerPage>(*m_controllerHandle)));
    m_pageHandles.emplace_back(m_pageManager->addPage(std::make_unique<pages::HardwareSetup>(*m_controllerHandle)));

    static_cast<void>(loadStoredSettings()); // without stored settings the defaults stay
    // The limit is applied to the 64-bit value, before narrowing, so a huge stored number becomes
    // the maximum curve instead of wrapping around.
    const int32_t curve = int32_t(std::min<uint64_t>(m_settings.velocityCurve, uint64_t(kMaximumVelocityCurve)));
    m_velocityCurve.store(curve);
    writeVelocityCurve(m_deviceTemplate.keyZones, curve);
}

DirixS_MK2::~DirixS_MK2() {
    // The handler captures this controller, so it is removed before anything it uses goes away.
    m_keyboardDevice->setRawReportHandler({});
    m_tickSubscription.drop();
    // The display update thread asks this controller for its displays: it ends before any part of it goes.
    m_pageManager->updateThread().setRunning(false);
    // The DAW port's input reaches this controller's MIDI routing: it lets go of the controller first.
    if (QHL2::SERVER::MIDIDevice* port = dawMidiDevice())
        port->setInputCallback({});
    // The list holds plain pointers, so it is emptied before the servers they point to are
    // destroyed.
    m_dawServers.clear();
    m_mackieServer.reset();
    m_genericDawServer.reset();
    m_liveServer.reset();
    m_cubaseServer.reset();
    // The rest goes in reverse order of declaration: the page manager (its update thread joined first) before the
    // handle, the LED layers last.
}

// --- the controller's operations ---

void DirixS_MK2::resetInputState() {
    forEachDawServer([](DawControlServer& server) { server.clearClient(); });
    m_claimedGroups.store(0);
    m_holdFlagB.store(false);
    m_holdFlagM.store(false);
    m_spokenFocus.store(false);
    PlenaraDirixMK2::resetInputState();
}

void DirixS_MK2::startDevice() {
    m_tickSubscription.subscribe(m_timerFactory, [this] { onTick(); });
    PlenaraDirixMK2::startDevice();
    const uint32_t mode = focusControl().mode();
    // Comes before sendDeviceTemplate because it puts the key zones for this mode into the
    // template that is then sent.
    reapplyMode(mode);
    sendDeviceTemplate();
    followDeviceId();
    m_controllerHandle->setButtonLedBrightness(kVelocityOverrideLed,
                                               m_velocityOverride.load() ? kVelocityOverrideLevel : 0);
    forEachDawServer([](DawControlServer& server) { server.connect(); });
    // Not part of the list walked above, so it needs its own call.
    m_mackieServer->connect();
    if (mode != QHL2::FourCC::App)
        showPage(kPageMidiControl);
}

void DirixS_MK2::stopDevice() {
    // The pages stop before the device under them does.
    m_pageManager->setRunning(false);
    PlenaraDirixMK2::stopDevice();
}

void DirixS_MK2::stopMIDIDevice() {
    PlenaraDirixMK2::stopMIDIDevice();
    forEachDawServer([](DawControlServer& server) { server.disconnect(); });
    m_tickSubscription.drop();
}

void DirixS_MK2::setFocusClient() {
    reapplyMode(focusControl().mode());
}

void DirixS_MK2::refreshOutputs() {
    // With the device away there is nothing to send to; startDevice applies the mode again when it
    // returns.
    if (isDevicePresent())
        reapplyMode(focusControl().mode());
}

void DirixS_MK2::refreshAfterFocusChange() {
    // Runs under the focus lock, at the end of the change.
    const QHL2::SERVER::ClientProperties focus = focusControl().focusProperties();
    // flush and handleEncoders read these copies instead of fetching the focus properties each
    // time.
    m_focusOwner.store(focus.owner);
    m_focusKind.store(focus.transport);
    // The instance list marks the application that holds the keyboard in the application mode.
    if (focusControl().mode() == QHL2::FourCC::App && focusControl().focusClient() != 0)
        m_applicationClientCode.store(int32_t(focus.serial));
    PlenaraDirixMK2::refreshAfterFocusChange();
}

void DirixS_MK2::handleButtons(Message& event) {
    // Counted before anything is taken out, so the loop below covers the whole original event.
    const std::size_t count = eventEntryCount(event);
    // While a template is edited, every button except shift is removed before the states are
    // recorded, so other presses made in this time never count as held.
    if (m_templateEditing.load()) {
        {
            ConsumedEntries entries(event);
            for (std::size_t entry = 0; entry < count; ++entry)
                if (eventControlId(event, entry) != kShiftButton)
                    entries.take(uint32_t(entry));
        }
        m_buttonStates.record(event, kRecordedButtons);
        PlenaraDirixMK2::handleButtons(event);
        return;
    }
    // Outside template editing the recording comes first, so presses that a local function
    // consumes still count as held.
    m_buttonStates.record(event, kRecordedButtons);
    {
        // The consumed presses leave the message before the DAW side sees it.
        ConsumedEntries entries(event);
        runLocalButtonFunctions(entries);
    }
    if (isGrooveBoxApp())
        splitGrooveBoxButtons(event);
    {
        // One server is chosen per event. The Mackie server gets the buttons when no listed server
        // has an active client outside the focus.
        DawControlServer* active = dawServerWithUnfocusedClient();
        ConsumedEntries entries(event);
        splitButtonEvents(forwardingBlocks(), entries, active != nullptr ? *active : *m_mackieServer);
    }
    PlenaraDirixMK2::handleButtons(event);
}

void DirixS_MK2::handleValues(Message& event) {
    if (focusControl().mode() == QHL2::FourCC::MIDI) {
        // There is no Mackie fallback here: without such a server the values go to the base class
        // untouched.
        if (DawControlServer* active = dawServerWithUnfocusedClient()) {
            ConsumedEntries entries(event);
            forwardEncoderEvents(entries, *active);
        }
    }
    PlenaraDirixMK2::handleValues(event);
}

void DirixS_MK2::handleEncoders(Message& event) {
    // Wheel movements are dropped entirely during template editing; not even the base class sees
    // them.
    if (m_templateEditing.load())
        return;
    const uint32_t owner = m_focusOwner.load();
    const bool grooveBoxSoftware =
        focusControl().focusClient() != 0 && isGrooveBoxSoftware(owner) && m_focusKind.load() == 1;
    if (grooveBoxSoftware) {
        // The inner function ends the life of entries before the new message is sent, so the taken
        // wheel entries have already left the event that goes on to the base class.
        Message own = [&] {
            ConsumedEntries entries(event);
            return takeControlEntries(entries, 0, kForwardedWheelCapacity);
        }();
        if (QHL2::SERVER::ClientManager* clients = clientManager())
            clients->sendToClients(this, own, focusControl().focusClient(), 0);
    } else if (focusControl().mode() != kModeInstance) {
        // In the instance mode this branch is skipped and the wheel stays with the base class.
        DawControlServer* active = dawServerWithUnfocusedClient();
        ConsumedEntries entries(event);
        forwardWheelEvents(forwardingBlocks(), entries, active != nullptr ? *active : *m_mackieServer);
    }
    PlenaraDirixMK2::handleEncoders(event);
}

void DirixS_MK2::onModeChange(uint32_t mode) {
    if (isDevicePresent())
        reapplyMode(mode);
}

void DirixS_MK2::applyMode(uint32_t mode, bool lock) {
    // The application mode needs an application client; findClient answers 0 when none matches,
    // and the request then becomes the MIDI mode.
    if (mode == QHL2::FourCC::App && findClient(&isApplicationClient) == 0)
        mode = QHL2::FourCC::MIDI;
    PlenaraDirixMK2::applyMode(mode, lock);
}

void DirixS_MK2::createInternalClients(const std::shared_ptr<QHL2::SERVER::ControllerBase>& self) {
    constexpr uint32_t kQueuedDelivery = 1;
    // Stored before the clients are made, so m_self is already set while they are being attached.
    m_self = self;
    const auto attach = [&](const char* name, auto make) {
        // Each client has its own try block, so a failure in the first is logged and the second is
        // still attached.
        try {
            addInternalClient(self, make(), kQueuedDelivery);
        } catch (const std::exception& failure) {
            serverTrace(QHL2::SERVER::kTraceError, "Dlnk.pds2", "%s: DirixS_MK2::createInternalClients(): %s: %s\n",
                        name, failure.what());
        }
    };
    attach("MidiMappingClient", [this] { return std::make_shared<MidiMappingClient>(*this); });
    attach("InstanceModeClient", [this] { return std::make_shared<InstanceModeClient>(*this); });
    applyMode(QHL2::FourCC::MIDI, false);
}

void DirixS_MK2::onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) {
    if (bytes != nullptr) {
        const std::span<const uint8_t> midi(bytes, count);
        for (DawControlServer* server : m_dawServers)
            if (server->onMidiFromDaw(midi))
                return;
        // The fallback is asked only when no listed server has an active, unfocused client; bytes
        // that nobody accepts go on to the base class.
        if (dawServerWithUnfocusedClient() == nullptr && m_mackieServer->onMidiFromDaw(midi))
            return;
    }
    PlenaraDirixMK2::onMIDIInput(port, cable, bytes, count, timestamp);
}

void DirixS_MK2::onCurrentMidiValues(std::span<const uint8_t> values) {
    // The report holds the 25 control values as 16-bit words, low byte first.
    constexpr std::size_t kValueCount = 25;
    // A report shorter than 50 bytes is ignored as a whole, which keeps the reads below in range;
    // extra bytes are not looked at.
    if (values.size() < kValueCount * 2)
        return;
    std::array<uint16_t, kValueCount> words{};
    // The bytes 34 12 become 0x1234.
    for (std::size_t n = 0; n < kValueCount; ++n)
        words[n] = uint16_t(values[2 * n] | (values[2 * n + 1] << 8));
    static_cast<void>(m_pageManager->applyKnobValues(words)); // a page other than MIDI control takes none
}

// --- the LED interface ---

bool DirixS_MK2::setLED(uint32_t index, uint8_t value) {
    if (index >= kLedCount)
        return false;
    const std::lock_guard lock(m_ledLock);
    // A missing entry is created as 0, so a first write of 0 reports no change.
    uint8_t& stored = m_ledLayers[index][kClientLayer];
    const bool changed = stored != value;
    stored = value;
    return changed;
}

int DirixS_MK2::shownLayer(uint32_t led, uint32_t focusOwner, uint32_t focusKind, uint32_t claimedGroups) const {
    constexpr uint32_t kPageLedsFirst = 38;
    constexpr uint32_t kPageLedsLast = 41;
    constexpr uint32_t kTemplateEditLed = 14;
    constexpr uint32_t kKeyboardSoftwareOwnLed = 37;
    // Tested before the owner, so these LEDs show the handle layer whichever client has the focus.
    if (led == kTemplateEditLed || (led >= kPageLedsFirst && led <= kPageLedsLast))
        return kHandleLayer;
    if (isKeyboardSoftware(focusOwner)) {
        if (led == kKeyboardSoftwareOwnLed)
            return kHandleLayer;
        // With kind 1 a grouped LED follows the claims: LED 25 belongs to group 1 and shows the
        // client layer when the mask contains 2, otherwise the handle layer. With another kind, or
        // without a group, the client layer is shown. The test for a group of at least 0 also
        // keeps -1 out of the shift.
        const int group = ledControlGroup(led);
        if (focusKind == 1 && group >= 0)
            return (claimedGroups & (1u << group)) != 0 ? kClientLayer : kHandleLayer;
        return kClientLayer;
    }
    if (isGrooveBoxSoftware(focusOwner))
        return focusKind == 1 && (led == 26 || led == 31) ? kHandleLayer : kClientLayer;
    return kHandleLayer;
}

bool DirixS_MK2::flush(bool force) {
    QHL2::Interfaces::LEDs* const leds = wrappedDevice()->getLEDs();
    if (leds == nullptr)
        return false;
    constexpr uint32_t kTemplateEditLed = 14;
    const bool focused = focusControl().focusClient() != 0;
    // Without a focus client the cached owner is replaced by 0, so values left from the last focus
    // have no effect.
    const uint32_t owner = focused ? m_focusOwner.load() : 0;
    const uint32_t kind = focused ? m_focusKind.load() : 0;
    const uint32_t claimed = m_claimedGroups.load();
    const bool editing = m_templateEditing.load();
    const std::lock_guard lock(m_ledLock);
    for (uint32_t led = 0; led < kLedCount; ++led) {
        const int layer = editing ? kHandleLayer : shownLayer(led, owner, kind, claimed);
        // During template editing LED 14 shows its handle value and every other LED is written as
        // 0; the stored layers stay intact for afterwards.
        const bool shown = !editing || led == kTemplateEditLed;
        const auto found = m_ledLayers[led].find(layer);
        const uint8_t value = shown && found != m_ledLayers[led].end() ? found->second : 0;
        static_cast<void>(leds->setLED(led, value)); // false only when the byte is unchanged
    }
    // The exchange stands first so that it always runs: with force in front, a forced call would
    // leave the request pending and the next flush would be forced again.
    const bool forced = m_forcedFlush.exchange(false) || force;
    return leds->flush(forced);
}

// --- what the controller handle reads ---

bool DirixS_MK2::isButtonBitSet(uint32_t button) const {
    return m_buttonStates.isHeld(button);
}

QHL2::SERVER::MIDIDevice* DirixS_MK2::dawMidiDevice() {
    return midiDevice();
}

void DirixS_MK2::setDisplayBrightness(uint32_t value) {
    setScreenBrightness(getLCDDisplay(), value);
}

uint32_t DirixS_MK2::displayBrightness() {
    return screenBrightness(getLCDDisplay());
}

void DirixS_MK2::requestControlValues() {
    m_keyboardDevice->pollRawReport();
}

void DirixS_MK2::sendKeyZones() {
    // Reads the template without locking, so the caller has to hold m_settingsLock, as reapplyMode
    // does.
    writeReportA4(keyZoneBytes(m_deviceTemplate.keyZones));
}

void DirixS_MK2::saveStoredSettings() {
    const std::lock_guard lock(m_settingsLock);
    // The lock is held during the write, so the settings cannot be changed by another holder of it
    // halfway through.
    if (m_settingsWriter)
        static_cast<void>(m_settingsWriter(m_settings)); // a failed save keeps the old file; nothing else to do
}

void DirixS_MK2::updateDawLayerLed(uint32_t led, const std::function<uint8_t(uint8_t)>& change) {
    if (led >= kLedCount)
        return;
    const std::lock_guard lock(m_ledLock);
    std::map<int, uint8_t>& layers = m_ledLayers[led];
    const auto found = layers.find(kHandleLayer);
    // The change function gets the old value, or 0 for an LED never written, and runs under
    // m_ledLock. It must not call setLED, layerValue or flush, which take the same lock.
    layers[kHandleLayer] = change(found == layers.end() ? 0 : found->second);
}

void DirixS_MK2::showPage(const GP::InternedString& page) {
    static_cast<void>(m_pageManager->showPage(page)); // a page that is not there leaves the screens as they are
}

void DirixS_MK2::sendPageModeReport(uint16_t code) {
    // Low byte first: 0x1234 is sent as 34 12.
    writeReportA0(std::array<uint8_t, 2>{uint8_t(code & 0xFF), uint8_t(code >> 8)});
}

void DirixS_MK2::sendPageSetting() {
    // Held so that the current page and the page count are read as a matching pair.
    const std::lock_guard lock(m_settingsLock);
    writeReportAF(std::array<uint8_t, 2>{m_deviceTemplate.currentPage, m_deviceTemplate.pageCount});
}

// --- the controller's own operations ---

void DirixS_MK2::reapplyMode(uint32_t mode) {
    // These two modes show the controller's own pages and drop the claims and the spoken focus.
    // Any other mode, such as the application mode, stops the pages and leaves both as they are.
    if (mode == QHL2::FourCC::MIDI || mode == kModeInstance) {
        m_pageManager->setRunning(true);
        m_claimedGroups.store(0);
        m_spokenFocus.store(false);
    } else {
        m_pageManager->setRunning(false);
    }
    {
        const std::lock_guard lock(m_settingsLock);
        // Stored and sent under one lock, so the template and the zones sent to the device agree.
        m_deviceTemplate.keyZones = keyZonesForMode(mode, m_settings, effectiveVelocityCurve());
        sendKeyZones();
    }
    // Only noted here; the next flush, usually from the tick, picks it up and sends the LEDs even
    // if their bytes are unchanged.
    m_forcedFlush.store(true);
}

void DirixS_MK2::forEachDawServer(const std::function<void(DawControlServer&)>& function) {
    // The hw:: prefix is needed because the member of the same name hides the free function.
    hw::forEachDawServer(m_dawServers, function);
}

DawControlServer* DirixS_MK2::dawServerWithUnfocusedClient() {
    const uint64_t focus = focusControl().focusClient();
    // The order of the list decides when several servers qualify: Cubase, then Live, then the
    // generic one. A null result is what switches the callers to the Mackie server.
    for (DawControlServer* server : m_dawServers)
        if (server->hasClient() && server->isActive() && server->clientId() != focus)
            return server;
    return nullptr;
}

int32_t DirixS_MK2::effectiveVelocityCurve() const {
    // The override leaves m_velocityCurve alone, so the chosen curve is back as soon as the
    // override ends.
    return m_velocityOverride.load() ? kFixedVelocityCurve : m_velocityCurve.load();
}

bool DirixS_MK2::loadStoredSettings() {
    if (!m_settingsLoader)
        return false;
    // Without a result m_settings is not touched, so the values it already holds remain in force.
    boost::optional<cmm::Settings> stored = m_settingsLoader();
    if (!stored)
        return false;
    m_settings = std::move(*stored);
    return true;
}

void DirixS_MK2::sendDeviceTemplate() {
    const std::lock_guard lock(m_settingsLock);
    mk2::sendDeviceTemplate(*this, m_deviceTemplate);
}

uint8_t DirixS_MK2::layerValue(uint32_t led, int layer) const {
    if (led >= kLedCount)
        return 0;
    const std::lock_guard lock(m_ledLock);
    // Uses find because this method is const and a lookup must not add an entry; a layer never
    // written reads as 0.
    const auto found = m_ledLayers[led].find(layer);
    return found == m_ledLayers[led].end() ? 0 : found->second;
}

// --- private ---

ForwardingBlocks DirixS_MK2::forwardingBlocks() const {
    // Read afresh for each event, so a claim made between two events applies from the next one.
    return {m_claimedGroups.load(), m_spokenFocus.load(), focusControl().mode()};
}

void DirixS_MK2::onTick() {
    forEachDawServer([](DawControlServer& server) { server.tick(); });
    // The Mackie server ticks only while it is the fallback, the same condition under which it
    // receives input.
    if (dawServerWithUnfocusedClient() == nullptr)
        m_mackieServer->tick();
    m_tickSignal();
    m_pageManager->updateCurrentPage();
    // Not through the table: the tick may run while a destructor is on its way to dropping the subscription.
    if (isDevicePresent())
        static_cast<void>(DirixS_MK2::flush(false));
}

void DirixS_MK2::followDeviceId() {
    uint8_t deviceId = 0;
    // The order matters: getUnitNumber fills deviceId before it is compared with the number in
    // use. An unknown or unchanged number, or no way to make ports, keeps the current port.
    if (!getUnitNumber(deviceId) || deviceId == m_dawPortNumber.load() || !m_dawPortMaker)
        return;
    // The old port is closed while it is still installed, before the new one takes its place.
    if (QHL2::SERVER::MIDIDevice* old = dawMidiDevice(); old != nullptr && old->isOpen())
        old->close();
    std::shared_ptr<QHL2::SERVER::MIDIDevice> port = m_dawPortMaker(dawPortName(deviceId));
    // Installed before it is opened, so the input callback is already in place when the first
    // bytes arrive.
    installDawPort(port);
    if (port)
        static_cast<void>(port->open(wrappedDevice()->getDeviceInfo())); // a refused port logs itself; no DAW MIDI
    // Stored whether or not the port could be opened, so a later start with the same unit number
    // keeps this port.
    m_dawPortNumber.store(deviceId);
}

void DirixS_MK2::installDawPort(std::shared_ptr<QHL2::SERVER::MIDIDevice> port) {
    if (port) {
        // The callback captures this controller, which is why the destructor clears it before the
        // servers go.
        port->setInputCallback([this](uint8_t inputPort, uint8_t cable, const uint8_t* bytes, uint32_t count,
                                      uint64_t timestamp) { onMIDIInput(inputPort, cable, bytes, count, timestamp); });
    }
    setMIDIDevice(std::move(port));
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
