/*
 * Gives three groove boxes their server behaviour on top of the device proxy. A model's
 * constructor passes its device, display name and button table to the shared base, and
 * createInternalClients then attaches the in-process clients and enters application mode last.
 * Button events run through handleButtons, which takes out shortcuts and transport buttons, may
 * switch the mode on the way, and gives the rest to the client that has the focus afterwards. The
 * instance page and the sleep screens hold the device weakly and lock it each time they draw, so a
 * vanished device makes them do nothing. The model destructors detach the map handler, which was
 * made with a plain pointer to the controller.
 */
#include "OV/HWS2/BrakkaGrooveBoxModels.h"

#include "OV/Dawlink/AgentMidiDevices.h"
#include "OV/Dawlink/BrakkaGrooveBoxes.h"

#include "NewDeviceUnlessGiven.h"

#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ServerTrace.h"
#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/clients/MappingClient.h"
#include "OV/QHL2/SERVER/clients/StudioInstancePage.h"
#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/QHL2/SERVER/devices/HIDDisplayImplementation.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"
#include "OV/QHL2/SERVER/ipc/InternalConnection.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"
#include "OV/QHL2/SERVER/models/DeviceButtons.h"

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/PictureResources.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kDirect = uint32_t(InternalConnection::DeliveryMode::Direct);
// The instance and mapping clients are attached with this mode, the sleep client with the direct
// one.
constexpr uint32_t kQueued = uint32_t(InternalConnection::DeliveryMode::Queued);
// The code is four characters long, so the trailing space belongs to it;
// BrakkaPlus::handleClientMessage compares the whole word.
constexpr uint32_t kModeStandalone = makeFourCC('S', 'T', 'A', ' ');
// Value forced into the first byte of each MIDI packet the MK3 sends; the port is a separate
// argument.
constexpr uint8_t kMK3MidiPortIndex = 1;
constexpr int32_t kQuillScreenWidth = 128;
constexpr int32_t kQuillScreenHeight = 32;

// The full-size models' buttons, by the device's numbers; their LEDs by the family's LED table.
constexpr GrooveBoxButtons kFullSizeButtons{6, {41, 42, 43, 45, 47}, {37, 38, 39, 41, 43}, false};
// Here transport buttons and their LEDs share their numbers. On the full-size models they lie four
// apart (button 41, LED 37), and 41 and 43 occur in both lists for different controls, so an LED
// number must not be looked up among the buttons.
constexpr GrooveBoxButtons kQuillButtons{25, {18, 19, 20, 22, 24}, {18, 19, 20, 22, 24}, true};

bool contains(std::span<const uint32_t> set, uint32_t value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Every LED dark, sent whether or not a byte changed: a unit that arrived again shows its power-on LEDs until then,
// while the bytes kept for it are dark already.
void darkenLEDs(ControllerDevice& device) {
    Interfaces::LEDs* leds = device.getLEDs();
    if (leds == nullptr) {
        return;
    }
    for (uint32_t led = 0; led < leds->ledCount(); ++led) {
        static_cast<void>(leds->setLED(led, 0)); // false: the byte was dark already
    }
    leds->flush(true);
}

} // namespace

// --- the shared groove-box behaviour ---

GrooveBoxModel::GrooveBoxModel(std::shared_ptr<ControllerDevice> device, std::string name,
                               const GrooveBoxButtons& buttons)
    : ControllerDeviceProxy(std::move(device), std::move(name)), m_buttons(buttons) {}

GrooveBoxModel::~GrooveBoxModel() = default;

// Called from each model's destructor, while the model's own part still exists. The handler's
// factory captured the controller as a plain pointer, so leaving this to a later stage of
// destruction would let the handler outlast what it points to.
void GrooveBoxModel::detachMapHandler() {
    m_inService.detachMapHandler();
}

// Takes an LED number, not a button number: on the full-size models 42 is a transport button but
// no transport LED.
bool GrooveBoxModel::isTransportLED(uint32_t index) const {
    return contains(m_buttons.transportLEDs, index);
}

// Builds a fresh message with one entry and the stamp of the original event, so the caller can
// remove the entry from its own list. With no client manager the press is traced and goes nowhere,
// yet handleButtons still takes it out.
void GrooveBoxModel::sendToTransportClient(uint64_t stamp, uint32_t button, bool pressed, uint64_t transportClient) {
    serverTrace(kTraceInfo, "Transport", "%s: transportSwitch(%d, %d)\n", static_cast<int>(button), pressed ? 1 : 0);
    if (ClientManager* const clients = clientManager()) {
        const std::pair<uint32_t, bool> single[] = {{button, pressed}};
        Message routed = ButtonEventList::make(stamp, single);
        clients->sendToClients(this, routed, transportClient, 0);
    }
}

// Instance mode is left for MIDI mode by name, because switchMode would return to whatever mode
// came before it. For example, application, then instance, then this shortcut ends in MIDI mode
// and not in application mode.
void GrooveBoxModel::mappingShortcut() {
    if (focusControl().mode() == kModeInstance) {
        applyMode(kModeMIDI, true);
    } else {
        focusControl().switchMode();
    }
}

// Works as a toggle: the first use enters instance mode, the next one lets the focus control
// return to the mode before it.
void GrooveBoxModel::instanceShortcut() {
    if (focusControl().mode() == kModeInstance) {
        focusControl().switchMode();
    } else {
        applyMode(kModeInstance, true);
    }
}

// Edits the event in place in one walk and sends what is left at the end. With routing on, the
// presses {6, 41, 10} on a full-size model give one message {41} to the transport client first and
// then {6, 10} to the focus client. Shortcuts act even when nobody receives the remaining buttons.
void GrooveBoxModel::handleButtons(Message& event) {
    ButtonEventList events(event);
    // Read once for the whole message: a shortcut in the middle that moves the focus does not
    // change how the later entries are routed.
    const uint64_t transportClient = focusControl().transportClient();
    const bool routing = transportClient != 0 && isTransportActive();
    // True means the entry at this index is gone and the next one has moved into its place, so the
    // caller must not advance. Presses and releases are routed alike.
    const auto routed = [&](size_t entry) {
        if (!routing || !contains(m_buttons.transport, events.index(entry))) {
            return false;
        }
        sendToTransportClient(events.stamp(), events.index(entry), events.pressed(entry), transportClient);
        events.remove(entry);
        return true;
    };
    size_t i = 0;
    // The index moves on only when an entry stays. Advancing after a removal would skip the entry
    // that slid into the gap, and count() has to be read again each round because the list
    // shrinks.
    while (i < events.count()) {
        const uint32_t button = events.index(i);
        const bool pressed = events.pressed(i);
        if (button == m_buttons.modifier) {
            // Stored before the later entries are looked at, so {6, 53} in one message already
            // works as a shortcut. The state also lasts beyond the message, which lets the second
            // button arrive in a later event. The modifier itself stays in the list.
            m_modifierHeld.store(pressed);
            ++i;
            continue;
        }
        // Only a press triggers a shortcut; the release of the same button travels on as an
        // ordinary entry, even if its press was taken out.
        const bool shortcut = m_modifierHeld.load() && pressed;
        // The small model has the mapping shortcut alone and no instance shortcut, as it gets no
        // instance client.
        if (m_buttons.smallModel) {
            if (shortcut && button == kSmallMappingShortcut) {
                mappingShortcut();
                events.remove(i);
            } else if (!routed(i)) {
                ++i;
            }
            continue;
        }
        if (routed(i)) {
            continue;
        }
        if (shortcut && button == kMappingShortcut) {
            mappingShortcut();
            events.remove(i);
        } else if (shortcut && button == kInstanceShortcut) {
            instanceShortcut();
            events.remove(i);
        } else {
            ++i;
        }
    }
    // A message whose entries were all taken out is not sent. The focus is looked up only now, so
    // after a shortcut the remaining buttons go to the newly focused client.
    if (events.count() > 0) {
        sendEventToFocusClient(event); // nothing while the sleep client holds the focus
    }
}

// Passes on a factory instead of a finished handler. The factory holds the controller as a plain
// pointer and so does not prolong its life; it may be used only while the model exists.
void GrooveBoxModel::attachMappingClient(const std::shared_ptr<ControllerBase>& self,
                                         std::function<std::unique_ptr<MapHandler>(ControllerBase*)> makeHandler) {
    auto mapping = std::make_shared<MappingClient>(
        MappingClient::AtFirstNeed{},
        [make = std::move(makeHandler), controller = self.get()] { return make(controller); });
    m_inService.keepMappingClient(mapping);
    self->addInternalClient(self, mapping, kQueued);
}

void GrooveBoxModel::attachSleepClient(const std::shared_ptr<ControllerBase>& self,
                                       std::shared_ptr<SERVER::SleepModeClient> client) {
    self->addInternalClient(self, std::move(client), kDirect);
}

// Has to follow the attaching of the clients: the sleep client can take the focus only once it is
// there.
void GrooveBoxModel::startInApplicationMode() {
    applyMode(kModeApp, false); // with no application yet the sleep client takes the focus
}

// --- the instance page of the full-size models ---

namespace BrakkaMK3Parts {

InstanceModeHandler::InstanceModeHandler(InstanceModeClient& client, std::weak_ptr<ControllerDevice> device)
    : InstanceModeClient::UpdateThread(client), m_client(client), m_device(std::move(device)) {
    setVisibleRows(kVisibleRows);
}

// The update thread is stopped here because drawPage uses this class's device and drawer. In the
// base destructor those members and this override would already be gone.
InstanceModeHandler::~InstanceModeHandler() {
    setRunning(false);
}

// Treats the control id as a button number, so ids 0 and 67 select and 6 drives the shortcut LEDs.
void InstanceModeHandler::selectInstance(uint32_t controlId, bool pressed) {
    onButton(controlId, pressed);
}

// A new list can go from empty to filled or back, which decides whether the select LED is lit.
void InstanceModeHandler::onListReset() {
    showInstanceLEDs();
}

// Answers true for each button, also for those it has no use for, so the instance page consumes
// them.
bool InstanceModeHandler::onButton(uint32_t index, bool pressed) {
    constexpr uint32_t kSelectButton = 67;
    constexpr uint32_t kModifierButton = 6;
    constexpr uint8_t kLevelMask = 0x7C;
    if (index == 0 || index == kSelectButton) {
        // The qualified name reaches the base class. A plain call would land in this class's
        // selectInstance, which calls onButton again, and the two would recurse without end.
        InstanceModeClient::UpdateThread::selectInstance(0, pressed);
    } else if (index == kModifierButton) {
        const std::shared_ptr<ControllerDevice> device = m_device.lock();
        Interfaces::LEDs* leds = device ? device->getLEDs() : nullptr;
        if (leds != nullptr) {
            bool changed = false;
            for (const uint32_t led : kShortcutLeds) {
                // Level 0 of the LED's colour, or of white where it has none.
                const uint8_t dimmed = uint8_t(leds->ledByte(led) & kLevelMask);
                // The mask clears the two level bits and keeps the rest: 0x2E becomes 0x2C on a
                // press, 0x00 becomes 0x7C, and a release writes 0. The |= form evaluates its
                // right side each time, so the second LED is written even when the first has
                // already reported a change.
                changed |= leds->setLED(led, pressed ? (dimmed == 0 ? kLevelMask : dimmed) : 0);
            }
            if (changed) {
                leds->flush(false);
            }
        }
    }
    return true;
}

// Leaves the LEDs alone until the client knows of both the device and its focus, since otherwise
// they belong to another client.
void InstanceModeHandler::showInstanceLEDs() {
    if (!m_client.isDevicePresent() || !m_client.isConnected()) {
        return;
    }
    const std::shared_ptr<ControllerDevice> device = m_device.lock();
    Interfaces::LEDs* leds = device ? device->getLEDs() : nullptr;
    if (leds == nullptr) {
        return;
    }
    uint32_t instances = 0;
    // Only the count is copied out of the list, so the LED writes below run after withList has
    // returned.
    withList([&instances](const DisplayList& list, std::span<const uint32_t>) { instances = list.count; });
    bool changed = false;
    // Bounded by the page's own LED range and by what the device has, whichever is smaller. Within
    // it the select LED alone may be lit, and LEDs left on by an earlier client are cleared.
    for (uint32_t led = 0; led < kLedCount && led < leds->ledCount(); ++led) {
        const bool lit = led == kSelectLed && instances > 0;
        changed |= lit ? leds->setBrightness(led, kSelectLevel) : leds->clearLED(led);
    }
    if (changed) {
        leds->flush(false);
    }
}

void InstanceModeHandler::drawPage(const DisplayList& list, std::span<const uint32_t>) {
    const std::shared_ptr<ControllerDevice> device = m_device.lock();
    // The display pointer is null when the device is gone; showInstanceLEDs checks the device
    // again for itself.
    BrakkaStudio::drawColourInstancePage(m_drawer, list, device ? device->getLCDDisplay() : nullptr);
    showInstanceLEDs();
}

// --- the sleep screens of the full-size models ---

SleepModeClient::SleepModeClient(std::weak_ptr<ControllerDevice> device, int32_t leftPicture, int32_t rightPicture)
    : SERVER::SleepModeClient(nullptr), m_device(std::move(device)), m_resources{leftPicture, rightPicture} {}

SleepModeClient::~SleepModeClient() = default;

// Loads on demand, so it can be asked before the first draw. The index is not checked and must be
// below the number of pictures.
const UIA::Picture& SleepModeClient::picture(size_t screen) const {
    loadPictures();
    return m_pictures[screen];
}

void SleepModeClient::loadPictures() const {
    // The first caller decodes and callers on other threads wait for it to finish. A picture that
    // fails is not tried again later, because the flag counts the whole pass as done.
    std::call_once(m_loading, [this] {
        GP::registerHardwareLibraryResources(); // the groove boxes' pictures, once per process
        for (size_t screen = 0; screen < m_pictures.size(); ++screen) {
            static_cast<void>(loadPNGResource(m_pictures[screen], m_resources[screen])); // one that fails stays empty
        }
        m_loaded.store(true);
    });
}

// Darkens the LEDs, dims the screens, then sends the pictures. A device without screens still gets
// dark LEDs. The locked pointer keeps the device alive until the end of the method.
void SleepModeClient::draw() {
    const std::shared_ptr<ControllerDevice> device = m_device.lock();
    if (!device || !isDevicePresent()) {
        return;
    }
    darkenLEDs(*device);
    Interfaces::LCDDisplay* screens = device->getLCDDisplay();
    if (screens == nullptr) {
        return;
    }
    {
        // The brightness to wake to is the one from before the first dimming: the picture is drawn again whenever
        // the client is told of the focus once more.
        std::lock_guard lock(m_brightnessMutex);
        if (m_brightnessAwake.empty()) {
            for (uint32_t screen = 0; screen < screens->getDisplayCount(); ++screen) {
                m_brightnessAwake.push_back(screens->getBrightness(screen));
            }
        }
        for (uint32_t screen = 0; screen < screens->getDisplayCount(); ++screen) {
            screens->setBrightness(screen, kSleepBrightness);
        }
    }
    // The brightness lock has been released by now, so a wake() on another thread does not wait
    // for the decoding.
    loadPictures();
    for (uint32_t screen = 0; screen < m_pictures.size() && screen < screens->getDisplayCount(); ++screen) {
        // An empty picture is one that failed to load; its screen keeps what it showed, though
        // dimmed.
        if (m_pictures[screen].width() > 0) {
            screens->sendPicture(screen, m_pictures[screen], 0, nullptr);
        }
    }
}

// Undoes the dimming of draw(). With nothing recorded it changes nothing, and when the device is
// absent it returns before the list is cleared, so the recorded values remain for a later wake.
void SleepModeClient::wake() {
    const std::shared_ptr<ControllerDevice> device = m_device.lock();
    if (!device || !isDevicePresent()) {
        return;
    }
    Interfaces::LCDDisplay* screens = device->getLCDDisplay();
    if (screens == nullptr) {
        return;
    }
    std::lock_guard lock(m_brightnessMutex);
    for (uint32_t screen = 0; screen < m_brightnessAwake.size() && screen < screens->getDisplayCount(); ++screen) {
        screens->setBrightness(screen, m_brightnessAwake[screen]);
    }
    // An empty list is the mark for not dimmed: the next draw() then records the brightness
    // afresh.
    m_brightnessAwake.clear();
}

} // namespace BrakkaMK3Parts

namespace {

// The model type supplies only its nested handler class. The handler is made by the client through
// the factory and receives the device weakly.
template <class Model>
void attachInstanceClient(const std::shared_ptr<ControllerBase>& self, InServiceLink& link,
                          std::weak_ptr<ControllerDevice> device) {
    // The link lives as long as its controller: the client holds it by the controller's own count.
    const std::shared_ptr<InServiceController> shared(self, &link);
    auto client = std::make_shared<InstanceModeClient>(shared, [device = std::move(device)](InstanceModeClient& owner) {
        return std::make_unique<typename Model::InstanceModeHandler>(owner, device);
    });
    self->addInternalClient(self, std::move(client), kQueued);
}

// Gives each handler class a function of one common signature, so attachMappingClient need not be
// a template.
template <class Handler> std::unique_ptr<MapHandler> makeHandler(ControllerBase* controller) {
    return std::make_unique<Handler>(controller);
}

} // namespace

// --- the MK3 ---

BrakkaMK3::BrakkaMK3(std::shared_ptr<ControllerDevice> device)
    : GrooveBoxModel(orNew<QHL2::BrakkaMK3::Device>(std::move(device)), "Brakka MK3", kFullSizeButtons) {
    setMIDIPortCounts(2, 2);
    setMIDIDevice(makeAgentMidiDevice(AgentMidiController::BrakkaMK3));
}

BrakkaMK3::~BrakkaMK3() {
    detachMapHandler();
}

// Rewrites the first byte and leaves the rest and the port alone: {0, 3, 0x90, 0x3C, 0x7F} for
// port 2 goes out on port 2 as {1, 3, 0x90, 0x3C, 0x7F}. False means no device, a closed one or an
// empty packet; true means only that the packet was handed on. The empty check must come before
// bytes[0] is read.
bool BrakkaMK3::sendToMIDIPort(uint32_t port, std::span<const uint8_t> bytes) {
    MIDIDevice* const midi = midiDevice();
    if (midi == nullptr || !midi->isOpen() || bytes.empty()) {
        return false;
    }
    if (bytes[0] == kMK3MidiPortIndex) {
        midi->send(uint8_t(port), bytes);
    } else {
        // The caller's bytes are read-only, so a packet that needs the change is copied; one that
        // already has the index is passed through as it is.
        std::vector<uint8_t> onPortOne(bytes.begin(), bytes.end());
        onPortOne[0] = kMK3MidiPortIndex;
        midi->send(uint8_t(port), onPortOne);
    }
    return true;
}

// Separate from the constructor because the clients need a shared pointer to this controller,
// which does not exist until construction is over.
void BrakkaMK3::createInternalClients(const std::shared_ptr<ControllerBase>& self) {
    attachInstanceClient<BrakkaMK3>(self, inServiceLink(), wrappedDevice());
    attachMappingClient(self, &makeHandler<QHL2::BrakkaMK3::MapHandlerStandard>);
    attachSleepClient(self, std::make_shared<SleepModeClient>(wrappedDevice(), kSleepLeft, kSleepRight));
    startInApplicationMode();
}

// --- the Quill MK3 ---

BrakkaQuillMK3::SleepModeClient::SleepModeClient(std::weak_ptr<ControllerDevice> device)
    : SERVER::SleepModeClient(nullptr), m_device(std::move(device)) {}

// Sends a black picture in place of stored ones and leaves the brightness alone, so there is
// nothing to restore on waking. If the picture cannot be sized, the LEDs are dark already and the
// screen is left as it was.
void BrakkaQuillMK3::SleepModeClient::draw() {
    const std::shared_ptr<ControllerDevice> device = m_device.lock();
    if (!device || !isDevicePresent()) {
        return;
    }
    darkenLEDs(*device);
    if (Interfaces::LCDDisplay* screen = device->getLCDDisplay()) {
        UIA::Picture black;
        if (black.setSize(kQuillScreenWidth, kQuillScreenHeight, true)) {
            black.fill(HIDDisplayImplementation::kOpaqueBlack);
            screen->sendPicture(0, black, 0, nullptr);
        }
    }
}

BrakkaQuillMK3::BrakkaQuillMK3(std::shared_ptr<ControllerDevice> device)
    : GrooveBoxModel(orNew<QHL2::BrakkaQuillMK3::Device>(std::move(device)), "Brakka Quill MK3", kQuillButtons) {
    setMIDIDevice(makeAgentMidiDevice(AgentMidiController::BrakkaQuillMK3));
}

BrakkaQuillMK3::~BrakkaQuillMK3() {
    detachMapHandler();
}

// Without an instance client, unlike the full-size models.
void BrakkaQuillMK3::createInternalClients(const std::shared_ptr<ControllerBase>& self) {
    attachMappingClient(self, &makeHandler<QHL2::BrakkaQuillMK3::MapHandler>);
    attachSleepClient(self, std::make_shared<SleepModeClient>(wrappedDevice()));
    startInApplicationMode();
}

// --- the Plus ---

BrakkaPlus::BrakkaPlus(std::shared_ptr<ControllerDevice> device)
    : GrooveBoxModel(orNew<QHL2::BrakkaPlus::Device>(std::move(device)), "Brakka Plus", kFullSizeButtons) {
    setMIDIDevice(makeAgentMidiDevice(AgentMidiController::BrakkaPlus));
}

BrakkaPlus::~BrakkaPlus() {
    detachMapHandler();
}

// Takes the standalone request for itself and leaves the other device modes to the proxy. A
// request under 4 bytes cannot hold a message code and is refused.
bool BrakkaPlus::handleClientMessage(uint64_t clientId, Message& request) {
    if (request.requestSize() < 4) {
        return false;
    }
    // The size is tested before the value word is read. A device-mode request that ends before its
    // value therefore falls through to the proxy.
    if (request.code() == Codes::DeviceMode &&
        request.requestSize() >= RecordFrame::requestSizeTo(WordFrame::kValueOffset + 4) &&
        request.word(WordFrame::kValueOffset) == kModeStandalone) {
        // The constructor accepts a device from outside, which may be of another class; then no
        // command is sent and the request still counts as handled.
        if (auto* plus = dynamic_cast<QHL2::BrakkaPlus::Device*>(wrappedDevice().get())) {
            static_cast<void>(plus->sendStandaloneCommand()); // the client's request is answered all the same
        }
        return true;
    }
    return ControllerDeviceProxy::handleClientMessage(clientId, request);
}

// Same set and order as the MK3, with the Plus's own map handler.
void BrakkaPlus::createInternalClients(const std::shared_ptr<ControllerBase>& self) {
    attachInstanceClient<BrakkaPlus>(self, inServiceLink(), wrappedDevice());
    attachMappingClient(self, &makeHandler<QHL2::BrakkaMK3::MapHandlerPlus>);
    attachSleepClient(self, std::make_shared<SleepModeClient>(wrappedDevice(), kSleepLeft, kSleepRight));
    startInApplicationMode();
}

} // namespace OV::QHL2::SERVER
