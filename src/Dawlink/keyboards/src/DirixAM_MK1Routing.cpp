// The A/M keyboard controller's event routing, its own lights and what it says.

#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/DirixAM_MK1.h"

#include "AMClientCodes.h"

#include "OV/dawcontrol/hw/ControllerParts.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMModeClients.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/devices/ControllerDevice.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

namespace {

using QHL2::makeFourCC;

// Several of these ids serve twice: 0, 17, 18, 19 and 20 are matched against the control ids of
// event entries and are also passed to setOwnLight as light numbers.
constexpr uint32_t kShift = 0;
constexpr uint32_t kSpeechButton = 5;
constexpr uint32_t kPlugInButton = 17;
constexpr uint32_t kInstanceButton = 18;
constexpr uint32_t kOctaveDown = 19;
constexpr uint32_t kOctaveUp = 20;
constexpr uint32_t kSelectButton = 33;
constexpr uint32_t kLitBrightness = 2;
using QHL2::SERVER::kModeInstance;
constexpr uint32_t kRootKey = makeFourCC('R', 'K', 'e', 'y');
constexpr uint32_t kAccessibilityValue = makeFourCC('A', 'C', 'C', 'e');
constexpr uint32_t kSpeechRoutingCode = QHL2::makeCode('A', 's', 'T');
constexpr uint32_t kClaimCode = QHL2::makeCode('D', 'A');
constexpr uint32_t kReleaseCode = QHL2::makeCode('D', 'R');
constexpr uint32_t kFocusBrightnessCode = QHL2::makeCode('D', 's', 'b');
constexpr uint32_t kFocusModeCode = QHL2::makeCode('D', 's', 'm');
// The two groups share their claim bits with buttons: group 2 also covers buttons 25 to 32, and
// group 3 covers buttons 21 to 24 and 33. A focus application that claims one of them gets the
// buttons and the matching controls together.
constexpr int kEncoderGroup = 2;
constexpr int kWheelGroup = 3;
constexpr std::size_t kEntryCapacity = 128;

// Entries are 8 bytes apart and the pressed state is the byte at offset 4 within one, so entry 2
// is read at kEntriesOffset + 20. Any non-zero value counts as pressed.
bool isEventEntryPressed(const QHL2::Message& event, std::size_t entry) {
    return event.byteAt(QHL2::EventFrame::kEntriesOffset + 8 * entry + 4) != 0;
}

// A new event message of the same code and header words, to which entries of the incoming one are copied (at most
// 128; later ones are dropped).
class EventCopy {
public:
    // The buffer is sized for the full capacity at once, so add() never has to grow it. The
    // closing update() makes even a copy without entries well formed, with a count of 0 and a
    // request size of 16.
    explicit EventCopy(const QHL2::Message& from)
        : m_from(from), m_message(from.code(), QHL2::EventFrame::kEntriesOffset + 8 * kEntryCapacity) {
        m_message.setId(from.id());
        m_message.setReply(QHL2::Message::kPayloadOffset, 0);
        m_message.setWord(16, from.word(16));
        m_message.setWord(20, from.word(20));
        update();
    }
    // Entries are appended densely, so the copy keeps the order of the source but not its
    // positions. The entry index is not checked here; it has to be below the entry count of the
    // source event.
    void add(std::size_t entry) {
        if (m_count == kEntryCapacity)
            return;
        std::memcpy(m_message.data() + QHL2::EventFrame::kEntriesOffset + 8 * m_count,
                    m_from.data() + QHL2::EventFrame::kEntriesOffset + 8 * entry, 8);
        ++m_count;
        update();
    }
    bool empty() const { return m_count == 0; }
    QHL2::Message& message() { return m_message; }

private:
    // The count word and the request size have to change together, since the buffer itself always
    // has room for 128 entries. With 3 entries the count is 3 and the size is 16 + 24 = 40.
    void update() {
        m_message.setWord(QHL2::EventFrame::kCountOffset, uint32_t(m_count));
        m_message.setRequestSize(uint32_t(16 + 8 * m_count));
    }

    // Held by reference and read on each add(), so the source event has to outlive the copy. The
    // routing methods meet this by building their copies as locals from their own parameter.
    const QHL2::Message& m_from;
    QHL2::Message m_message;
    std::size_t m_count = 0;
};

} // namespace

// Maps a button to the group number under which a focus application can claim it; the same number
// is the bit position in claimedControls. Button 26 gives 2, for example. No button maps to 4,
// which matches handleLockMessage refusing claims on that group, and buttons outside the groups,
// such as 16 or 34, give -1.
int buttonControlGroup(uint32_t button) {
    if (button == 3 || button == 4)
        return 0;
    if (button >= 6 && button <= 11)
        return 1;
    if (button >= 25 && button <= 32)
        return 2;
    if ((button >= 21 && button <= 24) || button == 33)
        return 3;
    if (button >= 12 && button <= 15)
        return 5;
    if (button == 18)
        return 6;
    if (button == 20)
        return 7;
    return -1;
}

// Gives the root key at which a keyboard of this size counts as not shifted. The octave lights and
// the spoken octave both measure from it, so they agree only as long as both use this table. For
// an unlisted size the result is empty, and callers then leave the lights alone and say nothing.
std::optional<uint32_t> lowestKeyOf(uint32_t keys) {
    switch (keys) {
    case 25:
        return 48;
    case 32:
        return 41;
    case 49:
    case 61:
        return 36;
    case 88:
        return 21;
    default:
        return std::nullopt;
    }
}

// An id of 0 means no client and the message is dropped, as it is when there is no client manager.
// Callers therefore pass ids such as mcuClientId or the current focus without checking them first.
template <int N> void DirixAM_MK1<N>::sendToClient(uint64_t clientId, QHL2::Message& message) {
    if (QHL2::SERVER::ClientManager* clients = this->clientManager(); clients != nullptr && clientId != 0)
        clients->sendToClients(this, message, clientId, 0);
}

template <int N> void DirixAM_MK1<N>::sendValue(uint64_t clientId, uint32_t valueId, uint32_t value) {
    sendValueNotice(*this, clientId, valueId, value);
}

// Does nothing when no device is wrapped or it has no LEDs. It only sets the value: the callers
// follow a batch of changes with one ledWorker->post().
template <int N> void DirixAM_MK1<N>::setOwnLight(uint32_t light, uint32_t brightness) {
    // The shared pointer stays in scope for the whole call, so the device is held while the raw
    // LEDs pointer is in use.
    const std::shared_ptr<QHL2::ControllerDevice> device = this->wrappedDevice();
    if (QHL2::Interfaces::LEDs* leds = device ? device->getLEDs() : nullptr)
        static_cast<void>(leds->setBrightness(light, brightness)); // false only when unchanged
}

// Copies the list under the lock so that callers can loop over it and send messages without
// holding dawClientsMutex. The copy may be out of date by the time it is used.
template <int N> std::vector<typename DirixAM_MK1<N>::DawClient> DirixAM_MK1<N>::dawClientSnapshot() const {
    const std::lock_guard lock(dawClientsMutex);
    return dawClients;
}

template <int N> bool DirixAM_MK1<N>::anyDawClientActive() const {
    const std::lock_guard lock(dawClientsMutex);
    return std::any_of(dawClients.begin(), dawClients.end(), [](const DawClient& client) { return client.active; });
}

// A single active DAW client is enough to direct the message to the whole list, and mcuClientId
// then gets nothing from here. With an empty list, or one without an active client, mcuClientId is
// the only receiver.
template <int N> void DirixAM_MK1<N>::toDawSide(QHL2::Message& message) {
    const std::vector<DawClient> clients = dawClientSnapshot();
    if (std::none_of(clients.begin(), clients.end(), [](const DawClient& client) { return client.active; })) {
        sendToClient(mcuClientId.load(), message);
        return;
    }
    for (const DawClient& client : clients)
        sendToClient(client.clientId, message);
}

template <int N> bool DirixAM_MK1<N>::isDawFocus(uint64_t focus) const {
    // Needed before the comparison below, because a focus of 0 would otherwise match an
    // mcuClientId that is itself 0.
    if (focus == 0)
        return false;
    if (focus == mcuClientId.load())
        return true;
    const std::vector<DawClient> clients = dawClientSnapshot();
    return std::any_of(clients.begin(), clients.end(),
                       [focus](const DawClient& client) { return client.clientId == focus; });
}

// Looks for a client with a transport below 2 and an application owner, and gives it the focus. It
// returns false and changes nothing when there is none, so that the caller can carry on with the
// event.
template <int N> bool DirixAM_MK1<N>::focusFirstApplication() {
    const uint64_t found = this->findClient([](const QHL2::SERVER::ClientProperties& properties) {
        return properties.transport < 2 && codes::isApplicationOwner(properties.owner);
    });
    if (found == 0)
        return false;
    if (QHL2::SERVER::ClientManager* clients = this->clientManager())
        clients->moveClient(this, found, false);
    this->changeFocus(found, true);
    return true;
}

// --- buttons ---

template <int N> void DirixAM_MK1<N>::handleButtons(QHL2::Message& event) {
    const std::size_t count = eventEntryCount(event);
    // Shift is stored before any routing because the routers read shiftHeld while they go through
    // the entries. If an event lists button 17 before shift, 17 is still treated as shifted. The
    // search stops at the first shift entry.
    for (std::size_t entry = 0; entry < count; ++entry) {
        if (eventControlId(event, entry) == kShift) {
            const bool held = isEventEntryPressed(event, entry);
            shiftHeld.store(held);
            setOwnLight(kShift, held ? kLitBrightness : 0);
            ledWorker->post();
            break;
        }
    }
    const uint64_t focus = this->focusControl().focusClient();
    // The check against 0 keeps an unset mode client id from matching when nothing has the focus.
    // Every focus that is neither the instance nor the MIDI mode client falls through to
    // application routing.
    if (focus != 0 && focus == instanceClientId.load())
        routeInstanceMode(event);
    else if (focus != 0 && focus == midiModeClientId.load())
        routeMidiMode(event);
    else
        routeApplicationMode(event);
}

// Sorts the entries into one copy for the DAW side and one for the instance client. Only the
// select button goes to the latter; the plug-in and octave buttons are consumed here, and
// everything else, shift included, goes to the DAW side.
template <int N> void DirixAM_MK1<N>::routeInstanceMode(const QHL2::Message& event) {
    EventCopy daw(event);
    EventCopy instance(event);
    const std::size_t count = eventEntryCount(event);
    for (std::size_t entry = 0; entry < count; ++entry) {
        const uint32_t id = eventControlId(event, entry);
        const bool pressed = isEventEntryPressed(event, entry);
        switch (id) {
        case kShift:
            daw.add(entry);
            updateOctaveLeds();
            updateModeLeds();
            break;
        case kPlugInButton:
            if (!pressed)
                break;
            if (shiftHeld.load()) {
                this->applyMode(QHL2::FourCC::MIDI, true);
                // Returning here skips sendRouted, so entries already collected from this event
                // are not delivered once the mode has changed. The same holds for the other early
                // returns in the routers.
                return;
            }
            // When no application is found, the press is consumed and the remaining entries are
            // still routed in instance mode.
            if (focusFirstApplication()) {
                speech->speak("Plug-In");
                return;
            }
            break;
        case kOctaveDown:
        case kOctaveUp:
            // The octave buttons are not forwarded; their lights are worked out again on release.
            if (!pressed)
                updateOctaveLeds();
            break;
        case kSelectButton:
            instance.add(entry);
            break;
        default:
            daw.add(entry);
            break;
        }
    }
    sendRouted(daw.empty() ? nullptr : &daw.message(), instance.empty() ? nullptr : &instance.message(),
               instanceClientId.load());
}

template <int N> void DirixAM_MK1<N>::routeMidiMode(const QHL2::Message& event) {
    EventCopy daw(event);
    EventCopy midi(event);
    const bool editing = editingClientId.load() != 0;
    const std::size_t count = eventEntryCount(event);
    for (std::size_t entry = 0; entry < count; ++entry) {
        const uint32_t id = eventControlId(event, entry);
        const bool pressed = isEventEntryPressed(event, entry);
        // While a client edits the settings, only shift gets through, so that the lights and both
        // receivers still follow it.
        if (editing && id != kShift)
            continue;
        switch (id) {
        case kShift:
            daw.add(entry);
            midi.add(entry);
            updateOctaveLeds();
            updateModeLeds();
            break;
        // These two buttons go to the MIDI mode client alone, while shift above goes to both
        // sides.
        case 12:
        case 13:
            midi.add(entry);
            break;
        case kPlugInButton:
            if (shiftHeld.load())
                break;
            speech->speak("Plug-In");
            this->applyMode(QHL2::FourCC::App, true);
            return;
        case kInstanceButton:
            if (shiftHeld.load()) {
                this->applyMode(kModeInstance, true);
                return;
            }
            daw.add(entry);
            break;
        case kOctaveDown:
        case kOctaveUp:
            if (!pressed)
                updateOctaveLeds();
            break;
        default:
            daw.add(entry);
            break;
        }
    }
    sendRouted(daw.empty() ? nullptr : &daw.message(), midi.empty() ? nullptr : &midi.message(),
               midiModeClientId.load());
}

// Null stands for a copy without entries, so neither side receives an empty event from the
// instance and MIDI modes.
template <int N> void DirixAM_MK1<N>::sendRouted(QHL2::Message* daw, QHL2::Message* modeMessage, uint64_t modeClient) {
    if (daw != nullptr)
        toDawSide(*daw);
    if (modeMessage != nullptr)
        sendToClient(modeClient, *modeMessage);
}

// Decides for each entry between the DAW side and the focus client. Three things take part:
// whether the focus is itself on the DAW side, which groups the focus client has claimed, and
// speechFocus, which pulls most buttons to the focus client.
template <int N> void DirixAM_MK1<N>::routeApplicationMode(const QHL2::Message& event) {
    EventCopy daw(event);
    EventCopy focused(event);
    const uint64_t focus = this->focusControl().focusClient();
    const bool dawFocus = isDawFocus(focus);
    const bool editing = editingClientId.load() != 0;
    const std::size_t count = eventEntryCount(event);
    for (std::size_t entry = 0; entry < count; ++entry) {
        const uint32_t id = eventControlId(event, entry);
        const bool pressed = isEventEntryPressed(event, entry);
        // Both states are read anew for each entry, because shift with the speech button clears
        // speechFocus and later entries of the same event have to see that.
        const bool shift = shiftHeld.load();
        const bool spoken = speechFocus.load();
        if (editing && id != kShift)
            continue;
        // Ids above 33 belong to no group and cannot be claimed, so they go to the DAW side
        // whatever has the focus.
        if (id > kSelectButton) {
            daw.add(entry);
            continue;
        }
        switch (id) {
        case kShift:
            // A DAW client in focus already gets shift through the focused copy; adding it to both
            // copies could deliver it twice.
            if (!dawFocus)
                daw.add(entry);
            focused.add(entry);
            updateOctaveLeds();
            updateModeLeds();
            break;
        case 1:
        case 2:
        case 16:
            focused.add(entry);
            break;
        case kSpeechButton:
            if (shift && pressed) {
                // Toggling speech is handled here and not forwarded. The focus client is told the
                // new state as 1 or 0, and speechFocus is cleared, so the client has to ask for
                // speech routing again. Without shift, or on release, the button goes to the focus
                // client.
                speech->toggle();
                sendValue(focus, kAccessibilityValue, speech->isEnabled() ? 1 : 0);
                speechFocus.store(false);
            } else {
                focused.add(entry);
            }
            break;
        case kPlugInButton:
            if (!shift) {
                if (pressed && dawFocus)
                    speech->speak("Plug-In");
                // Unshifted, the button goes to the focus client for press and release alike; the
                // spoken name is added only for a press with the DAW side in focus.
                focused.add(entry);
            } else if (spoken) {
                focused.add(entry);
            } else if (pressed) {
                this->applyMode(QHL2::FourCC::MIDI, true);
                return;
            }
            break;
        case kInstanceButton:
            if (spoken) {
                focused.add(entry);
            } else if (shift) {
                if (pressed) {
                    this->applyMode(kModeInstance, true);
                    // The collected entries are dropped, since the focus client they were sorted
                    // for is being replaced.
                    return;
                }
            } else if (dawFocus || !isGroupClaimed(6)) {
                daw.add(entry);
            } else {
                focused.add(entry);
            }
            break;
        case kOctaveDown:
            if (shift && spoken) {
                focused.add(entry);
                break;
            }
            if (!pressed)
                updateOctaveLeds();
            announceOctave();
            break;
        case kOctaveUp:
            if (!shift) {
                announceOctave();
            } else if ((!dawFocus && isGroupClaimed(7)) || spoken) {
                focused.add(entry);
            } else {
                daw.add(entry);
            }
            if (!pressed)
                updateOctaveLeds();
            break;
        default: {
            // The grouped buttons: 3, 4, 6-15, 21-33.
            const int group = buttonControlGroup(id);
            // With the DAW side in focus, claims are ignored and only speechFocus decides.
            // Otherwise a claim wins. Button 26, in group 2, goes to the focus client once that
            // group is claimed; unclaimed, it goes to the DAW side unless speechFocus is set.
            if (dawFocus)
                (spoken ? focused : daw).add(entry);
            else if (isGroupClaimed(group))
                focused.add(entry);
            else
                (spoken ? focused : daw).add(entry);
            break;
        }
        }
    }
    // Unlike sendRouted, this sends both copies even when no entry was added; the receiver then
    // sees a count of 0.
    toDawSide(daw.message());
    if (!this->isSleepClientFocused())
        sendToClient(this->focusControl().focusClient(), focused.message());
}

// --- encoders and the wheel ---

template <int N> void DirixAM_MK1<N>::routeControls(QHL2::Message& event, uint32_t group) {
    const uint64_t focus = this->focusControl().focusClient();
    const std::vector<DawClient> clients = dawClientSnapshot();
    const bool toDaw = std::any_of(clients.begin(), clients.end(),
                                   [focus](const DawClient& client) { return client.clientId == focus; });
    if (!toDaw && focus != mcuClientId.load() && isGroupClaimed(int(group)))
        sendToClient(focus, event);
    else
        toDawSide(event);
}

template <int N> void DirixAM_MK1<N>::handleValues(QHL2::Message& event) {
    routeControls(event, kEncoderGroup);
}

template <int N> void DirixAM_MK1<N>::handleEncoders(QHL2::Message& event) {
    // Dropped entirely while settings are edited. handleValues has no such check.
    if (editingClientId.load() != 0)
        return;
    const uint64_t focus = this->focusControl().focusClient();
    // The instance client gets these events without having to claim the wheel group.
    if (focus != 0 && focus == instanceClientId.load()) {
        sendToClient(focus, event);
        return;
    }
    routeControls(event, kWheelGroup);
}

// --- lights and speech ---

template <int N> void DirixAM_MK1<N>::updateOctaveLeds() {
    if (shiftHeld.load()) {
        setOwnLight(kOctaveDown, 0);
        if (!isGroupClaimed(7))
            setOwnLight(kOctaveUp, 0);
    } else {
        uint32_t keys = 49;
        uint32_t root = 48;
        if (!this->getValueU(QHL2::FourCC::Keys, keys))
            keys = 49;
        if (!this->getValueU(kRootKey, root))
            root = 48;
        if (const std::optional<uint32_t> lowest = lowestKeyOf(keys)) {
            setOwnLight(kOctaveDown, root < *lowest ? kLitBrightness : 0);
            setOwnLight(kOctaveUp, root > *lowest ? kLitBrightness : 0);
        }
    }
    ledWorker->post();
}

template <int N> void DirixAM_MK1<N>::updateModeLeds() {
    // The two mode lights are only touched while shift is held and nobody edits the settings;
    // otherwise they keep their last state.
    if (!shiftHeld.load() || editingClientId.load() != 0)
        return;
    const uint64_t focus = this->focusControl().focusClient();
    setOwnLight(kPlugInButton, focus != 0 && focus == midiModeClientId.load() ? kLitBrightness : 0);
    setOwnLight(kInstanceButton, focus != 0 && focus == instanceClientId.load() ? kLitBrightness : 0);
    ledWorker->post();
}

template <int N> void DirixAM_MK1<N>::announceOctave() {
    uint32_t keys = 49;
    uint32_t root = 48;
    if (!this->getValueU(QHL2::FourCC::Keys, keys))
        keys = 49;
    if (!this->getValueU(kRootKey, root))
        root = 48;
    const std::optional<uint32_t> lowest = lowestKeyOf(keys);
    if (!lowest)
        return;
    // Signed arithmetic is needed because the root can lie below the lowest key. For 49 keys a
    // root of 48 gives (48 - 36) / 12 = 1, spoken as "plus 1", and a root of 24 gives -1. The
    // division drops the remainder toward zero, so a root of 30 counts as octave 0.
    const int64_t octave = (int64_t(root) - int64_t(*lowest)) / 12;
    speech->speak("Octave " + std::string(octave >= 1 ? "plus" : "") + " " + std::to_string(octave));
}

// --- the focus client ---

template <int N> bool DirixAM_MK1<N>::handleLockMessage(uint64_t clientId, QHL2::Message& request) {
    const uint32_t code = request.code();
    const bool focusCode = code == kSpeechRoutingCode || code == kClaimCode || code == kReleaseCode ||
                           code == kFocusBrightnessCode || code == kFocusModeCode;
    if (!focusCode)
        return ServerBase::handleLockMessage(clientId, request);
    if (clientId != this->focusControl().focusClient())
        return true; // another client's request is swallowed
    const uint32_t word = request.word(QHL2::WordFrame::kSubjectOffset);
    const bool hasWord = request.requestSize() >= QHL2::WordFrame::kSubjectSize;
    switch (code) {
    case kSpeechRoutingCode:
        // All three conditions are needed to turn speech routing on. Any other request with this
        // code turns it off, including one too short to carry the word.
        speechFocus.store(speech->isEnabled() && hasWord && word == QHL2::FourCC::True);
        return true;
    case kClaimCode:
    case kReleaseCode:
        // This check also keeps the shifts below in range, since word comes straight from the
        // request.
        if (!hasWord || word > 7 || word == 4)
            return true; // groups 4 and above 7 are not the focus application's
        if (code == kClaimCode) {
            // Claiming group 6 sets bit 6, which adds 0x40 to the mask. Claims are not counted:
            // claiming twice changes nothing more, and one release undoes both.
            claimedControls.fetch_or(1u << word);
        } else {
            claimedControls.fetch_and(~(1u << word));
            if (word == 7)
                updateOctaveLeds();
        }
        return true;
    default:
        return true;
    }
}

template <int N> void DirixAM_MK1<N>::refreshAfterFocusChange() {
    // A new focus client: what the previous one claimed is let go, and the keyboard software hears the state of
    // spoken feedback. Every focus change ends here, whoever made it.
    const uint64_t focus = this->focusControl().focusClient();
    // The exchange stores the new focus and compares it in one step, so this block runs once per
    // change. The rest of the method runs on every call, even when the focus is the same.
    if (lastFocusClient.exchange(focus) != focus) {
        releaseClaimedControls();
        speechFocus.store(false);
        updateModeLeds();
        QHL2::SERVER::ClientProperties properties;
        QHL2::SERVER::ClientManager* const clients = this->clientManager();
        if (focus != 0 && clients != nullptr && clients->getClientProperties(this, focus, properties) &&
            QHL2::ClientCode::isKeyboardSoftware(properties.owner))
            sendValue(focus, kAccessibilityValue, speech->isEnabled() ? 1 : 0);
    }
    const uint32_t mode = this->focusControl().mode();
    // The device knows two modes here: MIDI, and App for everything else, so the instance mode
    // also runs the device in App mode.
    static_cast<void>(this->applyModeToDevice(mode == QHL2::FourCC::MIDI ? QHL2::FourCC::MIDI : QHL2::FourCC::App));
    if (mode == QHL2::FourCC::MIDI || mode == kModeInstance) {
        speechFocus.store(false);
        // mcuClientId is told only when no DAW client is active, the same condition under which
        // toDawSide falls back to it.
        if (!anyDawClientActive())
            sendValue(mcuClientId.load(), makeFourCC('M', 'C', 'U', 'e'), 1);
    }
    if (editingClientId.load() != 0) {
        const std::shared_ptr<QHL2::ControllerDevice> device = this->wrappedDevice();
        if (QHL2::Interfaces::LEDs* leds = device ? device->getLEDs() : nullptr)
            for (uint32_t light = 0; light < kAMLedCount; ++light)
                if (isResettableLight(light))
                    static_cast<void>(leds->setLED(light, 0));
        ledWorker->post();
    }
    ServerBase::refreshAfterFocusChange();
}

// The member templates are defined in this source file, so other translation units can link to
// them only through explicit instantiations. A new member defined here and called from elsewhere
// needs its own line in this list, for N of both 2 and 3.
#define OV_DIRIXAM_ROUTING(N)                                                                                          \
    template void DirixAM_MK1<N>::handleButtons(QHL2::Message&);                                                       \
    template void DirixAM_MK1<N>::handleValues(QHL2::Message&);                                                        \
    template void DirixAM_MK1<N>::handleEncoders(QHL2::Message&);                                                      \
    template bool DirixAM_MK1<N>::handleLockMessage(uint64_t, QHL2::Message&);                                         \
    template void DirixAM_MK1<N>::refreshAfterFocusChange();                                                           \
    template void DirixAM_MK1<N>::updateOctaveLeds();                                                                  \
    template void DirixAM_MK1<N>::updateModeLeds();                                                                    \
    template void DirixAM_MK1<N>::announceOctave();                                                                    \
    template void DirixAM_MK1<N>::toDawSide(QHL2::Message&);                                                           \
    template bool DirixAM_MK1<N>::anyDawClientActive() const;                                                          \
    template std::vector<DirixAM_MK1<N>::DawClient> DirixAM_MK1<N>::dawClientSnapshot() const;                         \
    template bool DirixAM_MK1<N>::focusFirstApplication();                                                             \
    template void DirixAM_MK1<N>::sendToClient(uint64_t, QHL2::Message&);                                              \
    template void DirixAM_MK1<N>::sendValue(uint64_t, uint32_t, uint32_t);                                             \
    template void DirixAM_MK1<N>::setOwnLight(uint32_t, uint32_t);                                                     \
    template void DirixAM_MK1<N>::routeInstanceMode(const QHL2::Message&);                                             \
    template void DirixAM_MK1<N>::routeMidiMode(const QHL2::Message&);                                                 \
    template void DirixAM_MK1<N>::routeApplicationMode(const QHL2::Message&);                                          \
    template void DirixAM_MK1<N>::routeControls(QHL2::Message&, uint32_t);                                             \
    template bool DirixAM_MK1<N>::isDawFocus(uint64_t) const;                                                          \
    template void DirixAM_MK1<N>::sendRouted(QHL2::Message*, QHL2::Message*, uint64_t);
OV_DIRIXAM_ROUTING(2)
OV_DIRIXAM_ROUTING(3)
#undef OV_DIRIXAM_ROUTING

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
