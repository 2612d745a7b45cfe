/*
 * Routes a keyboard's button, wheel and MIDI input between the client that holds the focus, the
 * DAW servers and the base class, and mixes the LED values that come back. DAW values go into one
 * LED layer and client values into another, which is added in the application mode and removed in
 * the MIDI mode; flush sends the shown mix to the device. Claimed groups and hold flags, set by
 * messages from the focus client, decide which events are forwarded and whether the focus may
 * move. A service tick, subscribed in startDevice, drives the servers and sends changed LEDs.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk1/DirixS_MK1.h"

#include "OV/Dawlink/AgentDirixMK1.h"
#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/cubase/CubaseServer.h"
#include "OV/dawcontrol/hw/EventForwarding.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/core/RequestWords.h"
#include "OV/QHL2/SERVER/devices/PlenaraKeyboardDevice.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include <array>
#include <optional>
#include <utility>

namespace OV::dawcontrol::hw::plenara_dirix::mk1 {

namespace {

using QHL2::makeFourCC;
using QHL2::Message;

// While either of these two flags is set, changeFocus returns without doing anything.
constexpr uint32_t kHoldFlagBCode = QHL2::makeCode('D', 's', 'b');
constexpr uint32_t kHoldFlagMCode = QHL2::makeCode('D', 's', 'm');
constexpr uint32_t kGrooveBoxOwnButton = 9;
// The word after a claim or release code names the group; handleLockMessage accepts groups 1 to 3.
constexpr uint32_t kClaimCode = QHL2::makeCode('D', 'A');
constexpr uint32_t kReleaseCode = QHL2::makeCode('D', 'R');
constexpr uint32_t kMackieControlValue = makeFourCC('M', 'C', 'U', 'e');

// The row whose application values show dim or lit, and the LEDs of the transport that pass layer 0 through.
constexpr std::array<int, 6> kRowLeds = {3, 4, 5, 6, 7, 8};
constexpr std::array<int, 4> kTransportLeds = {16, 18, 19, 20};
constexpr std::array<int, 1> kLed7 = {7};
constexpr std::array<int, 2> kStartLitLeds = {12, 14};

// Has to cover the same LEDs as kRowLeds, since setLED uses it to reduce their values to dim or
// lit.
bool isRowLed(uint32_t led) {
    return led >= 3 && led <= 8;
}

} // namespace

// Leaves timerFactory unset, so the constructor builds one from the service thread.
DirixS_MK1::Parts DirixS_MK1::defaultParts() {
    Parts parts;
    parts.device = QHL2::Plenara::DirixMK1::makeAgentDevice();
    parts.dawServers = [](IControllerHandle& handle) {
        DawServerList servers;
        servers.push_back(std::make_unique<cubase::CubaseServer>(handle));
        return servers;
    };
    return parts;
}

DirixS_MK1::DirixS_MK1() : DirixS_MK1(defaultParts()) {}

// The DAW servers are built with a reference to the controller handle, so the handle has to exist
// before them and outlive them. The device is looked up again through wrappedDevice() because
// parts.device may be null, in which case the base class receives a newly made one.
DirixS_MK1::DirixS_MK1(Parts parts)
    : PlenaraDirixMK1(parts.device ? parts.device : QHL2::Plenara::DirixMK1::makeAgentDevice()),
      LEDsV1(kLedCount, &QHL2::LEDTables::PlenaraDirixMK1, &QHL2::Interfaces::Palettes::Plenara, 127),
      m_serviceThread(ServiceThread::instance()),
      m_timerFactory(parts.timerFactory ? std::move(parts.timerFactory) : serviceTickFactory(m_serviceThread)),
      m_keyboardDevice(std::dynamic_pointer_cast<QHL2::Plenara::DirixMK1::Device>(wrappedDevice())),
      m_controllerHandle(std::make_unique<ControllerHandle<DirixS_MK1>>(*this)),
      m_dawServers(parts.dawServers, *m_controllerHandle) {
    // Only the DAW layer exists from the start; applyDeviceMode adds the client layer when the
    // application mode begins.
    m_ledLayers.addLayer(kDawLayer);
    for (const int led : kRowLeds)
        m_ledLayers.setValue(kDawLayer, led, kRowDim);
    m_ledLayers.locked([this] {
        for (const int led : kStartLitLeds)
            m_ledLayers.setValue(kDawLayer, led, kRowLit);
    });
}

DirixS_MK1::~DirixS_MK1() {
    // The tick goes first because onTick uses the servers and the LED layers that are about to be
    // destroyed.
    m_tickSubscription.drop();
    // The keyboard's MIDI input reaches this controller's MIDI routing: it lets go of the controller first.
    if (QHL2::SERVER::MIDIDevice* port = dawMidiDevice())
        port->setInputCallback({});
    // The rest goes in reverse order of declaration: the layer store, the DAW servers, then the handle.
}

// --- the controller's operations ---

void DirixS_MK1::resetInputState() {
    forEachDawServer([](DawControlServer& server) { server.clearClient(); });
    resetLayerOnePassThrough();
    m_holdFlagB.store(false);
    m_holdFlagM.store(false);
    PlenaraDirixMK1::resetInputState();
}

void DirixS_MK1::startDevice() {
    // Ticks may arrive before the base class has brought the device up; onTick therefore checks
    // isDevicePresent before it flushes.
    m_tickSubscription.subscribe(m_timerFactory, [this] { onTick(); });
    PlenaraDirixMK1::startDevice();
    forEachDawServer([](DawControlServer& server) { server.connect(); });
}

void DirixS_MK1::stopMIDIDevice() {
    // Undoes startDevice, with the ticks dropped last, after the servers have been disconnected.
    PlenaraDirixMK1::stopMIDIDevice();
    forEachDawServer([](DawControlServer& server) { server.disconnect(); });
    m_tickSubscription.drop();
}

void DirixS_MK1::onClientRemoved(uint64_t clientId) {
    // Client id 0 means no client, so it must not match an empty focus. The hold flags are cleared
    // before the base call because changeFocus would otherwise keep refusing to move the focus
    // away from a client that is gone.
    if (clientId != 0 && clientId == focusControl().focusClient()) {
        m_holdFlagB.store(false);
        m_holdFlagM.store(false);
        resetLayerOnePassThrough();
    }
    forEachDawServer([clientId](DawControlServer& server) { server.removeClient(clientId); });
    PlenaraDirixMK1::onClientRemoved(clientId);
}

void DirixS_MK1::onClientPropertiesChanged(uint64_t clientId, const QHL2::SERVER::ClientProperties& properties) {
    PlenaraDirixMK1::onClientPropertiesChanged(clientId, properties);
    if (clientId == 0 || clientId != focusControl().focusClient())
        return;
    // LED 7 is also in kRowLeds, so the second call overrides the first for it and their order
    // matters. With transport 1 and groove box software, LEDs 3 to 6 and 8 let layer 0 through and
    // LED 7 does not. With neither, the row is closed and LED 7 alone passes.
    const bool kindOne = properties.transport == 1;
    const bool grooveBox = focusIsGrooveBoxSoftware(properties, false);
    m_ledLayers.locked([&] {
        m_ledLayers.setPassThrough(kClientLayer, kRowLeds, kindOne || grooveBox);
        m_ledLayers.setPassThrough(kClientLayer, kLed7, !(kindOne && grooveBox));
    });
}

bool DirixS_MK1::handleClientMessage(uint64_t clientId, Message& request) {
    if (!isClientLedMessage(request.code()))
        return PlenaraDirixMK1::handleClientMessage(clientId, request);
    // From any client, into layer 1 (which only the application mode has); a count that claims more entries than
    // the message holds refuses the whole message.
    if (!forEachClientLed(request, kLedCount, [this](uint32_t led, uint8_t value) {
            static_cast<void>(DirixS_MK1::setLED(led, value)); // false: unchanged, or no layer 1 now
        }))
        return false;
    // Client LEDs go out with the message itself instead of waiting for the next tick.
    static_cast<void>(DirixS_MK1::flush(false)); // false only while the device is away or nothing changed
    return true;
}

void DirixS_MK1::createInternalClients(const std::shared_ptr<QHL2::SERVER::ControllerBase>& self) {
    PlenaraDirixMK1::createInternalClients(self);
    m_self = self;
}

void DirixS_MK1::handleButtons(Message& event) {
    // Recorded before any entry is taken out, so the held state covers every button of the event;
    // splitKeyboardAppButtons reads the shift button from it.
    m_heldButtons.record(event, kButtonCount);
    if (focusIsGrooveBoxSoftware(true))
        sendButton9ToGrooveBoxSoftware(event);
    if (focusControl().focusClient() != 0 &&
        QHL2::ClientCode::isKeyboardSoftware(focusControl().focusProperties().owner))
        splitKeyboardAppButtons(event);
    const uint64_t focus = focusControl().focusClient();
    // A server whose own client holds the focus is left out: its entries stay in the event for the
    // base class call below.
    forEachDawServer([&](DawControlServer& server) {
        if (!server.hasClient() || server.clientId() == focus)
            return;
        ConsumedEntries entries(event); // a later server sees only what this one left
        forwardS_MK1ButtonEvents(m_claimedGroups.load(), entries, server);
    });
    PlenaraDirixMK1::handleButtons(event);
}

void DirixS_MK1::handleEncoders(Message& event) {
    const uint64_t focus = focusControl().focusClient();
    // Unlike the buttons, the wheel event is handed to the servers as it is, without a
    // ConsumedEntries wrapper around it.
    forEachDawServer([&](DawControlServer& server) {
        if (server.hasClient() && server.clientId() != focus)
            forwardS_MK1WheelEvents(m_claimedGroups.load(), event, server);
    });
    PlenaraDirixMK1::handleEncoders(event);
}

bool DirixS_MK1::handleLockMessage(uint64_t clientId, Message& request) {
    const uint32_t code = request.code();
    if (code == kClaimCode || code == kReleaseCode) {
        // Only the focus client may claim or release, and the word is checked for presence before
        // it is read.
        if (clientId != 0 && clientId == focusControl().focusClient() &&
            QHL2::SERVER::hasWord(request, QHL2::WordFrame::kSubjectOffset)) {
            const uint32_t group = request.word(QHL2::WordFrame::kSubjectOffset);
            if (group >= 1 && group <= 3)
                setClaim(group, code == kClaimCode);
        }
        return true; // another group, or from another client: acknowledged and ignored
    }
    if (code != kHoldFlagBCode && code != kHoldFlagMCode)
        return PlenaraDirixMK1::handleLockMessage(clientId, request);
    if (clientId == focusControl().focusClient()) {
        // A message without the word, or with a value other than True, switches the flag off.
        const bool on = QHL2::SERVER::hasWord(request, QHL2::WordFrame::kSubjectOffset) &&
                        request.word(QHL2::WordFrame::kSubjectOffset) == QHL2::FourCC::True;
        (code == kHoldFlagBCode ? m_holdFlagB : m_holdFlagM).store(on);
    }
    return true; // from another client: acknowledged and ignored
}

void DirixS_MK1::changeFocus(uint64_t clientId, bool notify) {
    // A held focus stops the whole change, base class part included, so claims and pass-through
    // also stay as they are.
    if (m_holdFlagB.load() || m_holdFlagM.load())
        return;
    // Claims belong to the client that made them; setting the same client again keeps them.
    if (clientId != focusControl().focusClient())
        resetLayerOnePassThrough();
    PlenaraDirixMK1::changeFocus(clientId, notify);
}

bool DirixS_MK1::setClientMode(uint64_t clientId, uint32_t request) {
    const bool handled = PlenaraDirixMK1::setClientMode(clientId, request);
    // Sent after the base call and whatever its result, so the client learns the state that holds
    // once its request has been dealt with.
    sendValueNotice(*this, clientId, kMackieControlValue, usesTransportNotes() ? 1 : 0);
    return handled;
}

void DirixS_MK1::onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count, uint64_t timestamp) {
    if (bytes != nullptr) {
        const std::span<const uint8_t> midi(bytes, count);
        // The first server that accepts the bytes ends the routing; neither the later servers nor
        // the base class see them.
        for (DawControlServer* server : m_dawServers.listed())
            if (server->onMidiFromDaw(midi))
                return;
        // Note feedback only updates LEDs, so the same bytes still go on to the base class.
        if (port == QHL2::SERVER::MIDIDevice::kSecondPort)
            applyTransportNoteFeedback(midi);
    }
    PlenaraDirixMK1::onMIDIInput(port, cable, bytes, count, timestamp);
}

void DirixS_MK1::applyDeviceMode(uint32_t mode) {
    PlenaraDirixMK1::applyDeviceMode(mode);
    // A mode other than these two leaves the client layer as it was; the forced flush below
    // follows in each case.
    if (mode == QHL2::FourCC::MIDI) {
        m_ledLayers.removeLayer(kClientLayer);
    } else if (mode == QHL2::FourCC::App) {
        // The reset reads the focus client's properties, whose lock comes before the store's: not under the store.
        m_ledLayers.addLayer(kClientLayer);
        resetLayerOnePassThrough();
    }
    static_cast<void>(DirixS_MK1::flush(true)); // false only while the device is away
}

// --- the LED interface ---

bool DirixS_MK1::setLED(uint32_t index, uint8_t value) {
    if (index >= kLedCount)
        return false;
    // LEDs 3 to 8 know two states: for LED 5 a value of 40 is stored as kRowLit and 0 as kRowDim,
    // while LED 16 stores 40 unchanged.
    const uint8_t stored = isRowLed(index) ? (value != 0 ? kRowLit : kRowDim) : value;
    return m_ledLayers.setValue(kClientLayer, int(index), stored);
}

bool DirixS_MK1::flush(bool force) {
    QHL2::Interfaces::LEDs* const leds = wrappedDevice()->getLEDs();
    if (leds == nullptr)
        return false;
    const bool changed = m_ledLayers.locked([&] {
        // takeChanged stands first so that it runs on a forced flush too; with the operands
        // swapped, a forced flush would skip it and leave the change pending.
        if (!m_ledLayers.takeChanged() && !force)
            return false;
        for (uint32_t led = 0; led < kLedCount; ++led)
            static_cast<void>(leds->setLED(led, m_ledLayers.shownValue(int(led)))); // false: the byte was there
        return true;
    });
    // The transfer to the device happens after the layer lock is released.
    return changed && leds->flush(force);
}

// --- what the controller handle reads ---

void DirixS_MK1::setDawButtonLedOff(uint32_t led) {
    using QHL2::Plenara::DirixMK1::ButtonLeds;
    // A two-colour button is cleared through ButtonLeds, which is handed the sink so that its
    // writes end in the DAW layer as well.
    if (const std::optional<uint32_t> button = ButtonLeds::twoColourButtonOf(led))
        static_cast<void>(ButtonLeds::clearTwoColour(*button, dawLayerSink()));
    else if (led < kLedCount)
        static_cast<void>(m_ledLayers.setValue(kDawLayer, int(led), 0)); // false: it was off already
}

void DirixS_MK1::setDawButtonLedLevel(uint32_t led, uint8_t level) {
    using QHL2::Plenara::DirixMK1::ButtonLeds;
    // Level 0 gives 128 and level 3 gives 255, so even the lowest level is lit; level 4 and above
    // are ignored. Two-colour buttons receive the level itself, not a value from this table.
    constexpr std::array<uint8_t, 4> kLevelValues = {128, 158, 228, 255};
    if (level >= kLevelValues.size() || led >= kLedCount)
        return;
    if (const std::optional<uint32_t> button = ButtonLeds::twoColourButtonOf(led))
        static_cast<void>(ButtonLeds::setTwoColour(*button, level, dawLayerSink()));
    else
        static_cast<void>(m_ledLayers.setValue(kDawLayer, int(led), kLevelValues[level])); // false: unchanged
}

// The returned function captures this controller and must not be kept beyond its life.
std::function<void(uint32_t led, uint8_t value)> DirixS_MK1::dawLayerSink() {
    return [this](uint32_t led, uint8_t value) {
        static_cast<void>(m_ledLayers.setValue(kDawLayer, int(led), value)); // false: unchanged
    };
}

// --- the controller's own operations ---

void DirixS_MK1::resetLayerOnePassThrough() {
    m_claimedGroups.store(0);
    // Read before the store is locked, because the lock on the focus properties has to be taken
    // before the store's. When true, LED 7 keeps the setting that onClientPropertiesChanged gave
    // it.
    const bool keepLed7 = focusIsGrooveBoxSoftware(true);
    m_ledLayers.locked([&] {
        m_ledLayers.setPassThrough(kClientLayer, kTransportLeds, true);
        if (!keepLed7)
            m_ledLayers.setPassThrough(kClientLayer, kLed7, true);
    });
}

void DirixS_MK1::setClaim(uint32_t group, bool on) {
    constexpr uint32_t kTransportGroup = 3;
    // Claiming group 3 stops layer 0 from showing through on the transport LEDs, and releasing it
    // opens them again. markChanged makes the next flush send the result even though no LED value
    // was written.
    if (group == kTransportGroup) {
        m_ledLayers.setPassThrough(kClientLayer, kTransportLeds, !on);
        m_ledLayers.markChanged();
    }
    // Each group has the bit of its own number: group 3 sets the value 8, and bit 0 stays unused.
    if (on)
        m_claimedGroups.fetch_or(1u << group);
    else
        m_claimedGroups.fetch_and(~(1u << group));
}

// --- private ---

void DirixS_MK1::splitKeyboardAppButtons(Message& event) {
    // The bit of group 1 in m_claimedGroups, the value 2 that setClaim(1, true) sets.
    constexpr uint32_t kTransportNoteGroup = 1u << 1;
    const bool kindZero = focusControl().focusProperties().transport == 0;
    const bool groupOneClaimed = (m_claimedGroups.load() & kTransportNoteGroup) != 0;
    const bool shift = m_heldButtons.isHeld(kShiftButton);
    sendOwnEntriesToFocusClient(*this, event, [&](uint32_t button) {
        // Buttons answered with true go to the focus client. With transport 1, no claim and shift
        // up, these are just 11 and 13; claiming group 1 adds 8, 9, 10, 19, 22 and 23.
        switch (button) {
        case 8:
        case 10:
            return kindZero || groupOneClaimed;
        case 9:
        case 19:
        case 22:
        case 23:
            return groupOneClaimed;
        case 11:
        case 13:
            return !shift;
        default:
            return false;
        }
    });
}

void DirixS_MK1::applyTransportNoteFeedback(std::span<const uint8_t> midi) {
    constexpr uint8_t kVelocityLit = 64;
    // The channel messages with two data bytes; a system byte ends the running status.
    uint8_t status = 0;
    // The loop header does not advance, because each branch moves by its own length. The bytes 90
    // 5E 7F 5B 00 light LED 6 for note 94, then reuse the status and dim LED 4 for note 91.
    for (std::size_t at = 0; at < midi.size();) {
        if ((midi[at] & 0x80) != 0) {
            status = midi[at] < 0xF0 ? midi[at] : 0;
            ++at;
            continue;
        }
        // Statuses C0 to DF carry one data byte: C5 and D3 both mask to C0, while 93 masks to 80
        // and takes two.
        const bool twoDataBytes = status != 0 && (status & 0xE0) != 0xC0;
        const std::size_t length = twoDataBytes ? 2 : 1;
        // Data without a status, or a message cut off at the end, is skipped byte by byte, so
        // midi[at + 1] below stays inside the buffer.
        if (status == 0 || at + length > midi.size()) {
            ++at;
            continue;
        }
        if (status >= 0x80 && status <= 0x9F) {
            const uint8_t note = midi[at];
            const uint8_t velocity = midi[at + 1];
            int led = -1;
            switch (note) {
            case 86:
                led = 3;
                break;
            case 91:
                led = 4;
                break;
            case 92:
                led = 5;
                break;
            case 93:
                led = 8;
                break;
            case 94:
                led = 6;
                break;
            case 95:
                led = 7;
                break;
            default:
                break;
            }
            if (led >= 0) {
                // Velocity 63 is still dim and 64 is lit.
                static_cast<void>(m_ledLayers.setValue(kDawLayer, led, velocity < kVelocityLit ? kRowDim : kRowLit));
                static_cast<void>(DirixS_MK1::flush(false)); // false only while the device is away
            }
        }
        at += length;
    }
}

void DirixS_MK1::onTick() {
    // The servers run before the flush, so LED changes they make in this tick are sent in the same
    // tick.
    forEachDawServer([](DawControlServer& server) { server.tick(); });
    m_tickSignal();
    // Not through the table: the tick may run while a destructor is on its way to dropping the subscription.
    if (isDevicePresent())
        static_cast<void>(DirixS_MK1::flush(false));
}

bool DirixS_MK1::focusIsGrooveBoxSoftware(bool withKindOne) const {
    // Without a focus client the focus properties are not consulted.
    if (focusControl().focusClient() == 0)
        return false;
    return focusIsGrooveBoxSoftware(focusControl().focusProperties(), withKindOne);
}

bool DirixS_MK1::focusIsGrooveBoxSoftware(const QHL2::SERVER::ClientProperties& properties, bool withKindOne) const {
    const bool grooveBox = QHL2::ClientCode::isGrooveBoxSoftware(properties.owner);
    // With withKindOne set, groove box software counts only while its transport is 1.
    return grooveBox && (!withKindOne || properties.transport == 1);
}

void DirixS_MK1::sendButton9ToGrooveBoxSoftware(Message& event) {
    sendOwnEntriesToFocusClient(*this, event, [](uint32_t button) { return button == kGrooveBoxOwnButton; });
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1
