// The V-OZ2 controller's work for its clients: their LED messages, the focus application's claims and flags, the
// local button functions, the groove-box software's own buttons, focus changes and clients leaving.

#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/ClientCreators.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/core/RequestWords.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"

#include <algorithm>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

namespace {

using QHL2::makeCode;
using QHL2::makeFourCC;
using QHL2::Message;
using QHL2::WordFrame;

constexpr uint32_t kLedListCode = makeCode('l', 'U');
constexpr uint32_t kAppSpeechCode = makeCode('A', 's', 'T');
constexpr uint32_t kClaimCode = makeCode('D', 'A');
constexpr uint32_t kReleaseCode = makeCode('D', 'R');
constexpr uint32_t kHoldFlagBCode = makeCode('D', 's', 'b');
constexpr uint32_t kHoldFlagMCode = makeCode('D', 's', 'm');
constexpr uint32_t kAccessibilityValue = makeFourCC('A', 'C', 'C', 'e');
constexpr uint32_t kMackieControlValue = makeFourCC('M', 'C', 'U', 'e');
using QHL2::SERVER::kModeInstance;
constexpr int kDawLayerNumber = 0;
constexpr int kClientLayerNumber = 1;
constexpr uint8_t kDefaultLedColour = 31;

// The local buttons.
constexpr uint32_t kSpeechButton = 32;
constexpr uint32_t kPluginButton = 33;
constexpr uint32_t kMidiModeButton = 35;
constexpr uint32_t kInstanceModeButton = 36;
constexpr uint32_t kSecondMidiModeButton = 37;
constexpr uint32_t kFixedVelocityButton = 58;
constexpr uint32_t kFixedVelocityLed = 41;
constexpr uint8_t kFixedVelocityLevel = 2;

// The control groups the focus application may claim.
bool isClaimableGroup(uint32_t group) {
    return group < 4 || group == 8;
}

bool isPressedEntry(const Message& event, std::size_t entry) {
    constexpr std::size_t kStateByte = 4;
    return event.byteAt(QHL2::EventFrame::kEntriesOffset + entry * QHL2::EventFrame::kButtonEntrySize + kStateByte) !=
           0;
}

} // namespace

// --- client messages ---

bool DirixS_MK2::handleClientMessage(uint64_t clientId, Message& request) {
    const uint32_t code = request.code();
    if (isClientLedMessage(code)) {
        // A count that claims more entries than the message holds refuses the whole message.
        if (!forEachClientLed(request, ledCount(), [this](uint32_t led, uint8_t value) { setLed(led, value, false); }))
            return false;
        if (code == kLedListCode)
            static_cast<void>(DirixS_MK2::flush(false)); // false only while the device is away
        return true;                                     // 'lu' is shown at the next flush
    }
    if (code == kAppSpeechCode || code == kClaimCode || code == kReleaseCode || code == kHoldFlagBCode ||
        code == kHoldFlagMCode)
        return handleFocusClientMessage(clientId, request);
    // A settings message the handler refuses (its record is short) is refused, not passed on.
    if (isSettingsMessage(code)) {
        const bool handled = handleSettingsMessage(clientId, request);
        if (handled && refreshesCurrentPage(code))
            m_pageManager->refreshCurrentPage(); // after the settings lock: the page reads the mapping under it
        return handled;
    }
    return PlenaraDirixMK2::handleClientMessage(clientId, request);
}

bool DirixS_MK2::handleFocusClientMessage(uint64_t clientId, Message& request) {
    const uint32_t code = request.code();
    if (code != kAppSpeechCode && code != kClaimCode && code != kReleaseCode && code != kHoldFlagBCode &&
        code != kHoldFlagMCode)
        return false;
    if (clientId == 0 || clientId != focusControl().focusClient())
        return true; // acknowledged and ignored
    const bool hasPayload = QHL2::SERVER::hasWord(request, WordFrame::kSubjectOffset);
    const uint32_t payload = hasPayload ? request.word(WordFrame::kSubjectOffset) : 0;
    switch (code) {
    case kAppSpeechCode:
        m_spokenFocus.store(m_speech->isEnabled() && payload == QHL2::FourCC::True);
        break;
    case kClaimCode:
    case kReleaseCode:
        if (hasPayload && isClaimableGroup(payload)) {
            if (code == kClaimCode)
                m_claimedGroups.fetch_or(1u << payload);
            else
                m_claimedGroups.fetch_and(~(1u << payload));
        }
        break;
    case kHoldFlagBCode:
        m_holdFlagB.store(payload == QHL2::FourCC::True);
        break;
    default:
        m_holdFlagM.store(payload == QHL2::FourCC::True);
        break;
    }
    return true;
}

void DirixS_MK2::onClientRemoved(uint64_t clientId) {
    if (clientId != 0 && clientId == focusControl().focusClient()) {
        m_holdFlagB.store(false);
        m_holdFlagM.store(false);
        m_claimedGroups.store(0);
        m_spokenFocus.store(false);
    }
    if (clientId != 0 && m_editingClient.load() == clientId) {
        m_editingClient.store(0);
        m_templateEditing.store(false);
        if (m_pageManager->currentPageId() == kPageMidiControl)
            static_cast<void>(reloadSettings()); // without stored settings the kept ones stay
    }
    m_controllerHandle->setPluginClient(0);
    forEachDawServer([clientId](DawControlServer& server) { server.removeClient(clientId); });
    PlenaraDirixMK2::onClientRemoved(clientId);
}

void DirixS_MK2::onClientPropertiesChanged(uint64_t clientId, const QHL2::SERVER::ClientProperties& properties) {
    if (properties.transport == 0)
        m_controllerHandle->setPluginClient(clientId);
    if (clientId != 0 && clientId == focusControl().focusClient()) {
        // The LED merge and the button split read the focus client's creator and kind word without the focus lock.
        m_focusOwner.store(properties.owner);
        m_focusKind.store(properties.transport);
        m_forcedFlush.store(true);
    }
    PlenaraDirixMK2::onClientPropertiesChanged(clientId, properties);
}

bool DirixS_MK2::setClientMode(uint64_t clientId, uint32_t request) {
    const bool handled = PlenaraDirixMK2::setClientMode(clientId, request);
    hw::sendValueNotice(*this, clientId, kMackieControlValue, 0);
    return handled;
}

void DirixS_MK2::changeFocus(uint64_t clientId, bool notify) {
    if (m_templateEditing.load() && focusControl().mode() == QHL2::FourCC::MIDI)
        return;
    if (clientId != focusControl().focusClient()) {
        m_claimedGroups.store(0);
        m_spokenFocus.store(false);
    }
    PlenaraDirixMK2::changeFocus(clientId, notify);
    followActivatedFocus();
}

bool DirixS_MK2::whileFocused(uint32_t clientType, const std::function<void()>& work) {
    // The focus moves before its notice is queued for the new client, so the client that finds the focus its own
    // here runs before or after the other one's work, never between a focus check and the page it shows.
    const std::lock_guard lock(m_clientPagesLock);
    if (focusControl().focusClient() == 0 || focusControl().focusClientType() != clientType)
        return false;
    work();
    return true;
}

void DirixS_MK2::followActivatedFocus() {
    const uint32_t mode = focusControl().mode();
    if (mode == QHL2::FourCC::App) {
        // The client's number for the instance list is kept by refreshAfterFocusChange.
        showPage(kPageServer);
        sendAccessibilityState(focusControl().focusClient());
        return;
    }
    if (m_buttonModeSwitch.exchange(false))
        return;
    if (mode == QHL2::FourCC::MIDI && m_pageManager->currentPageId() == kPageServer)
        static_cast<void>(m_pageManager->showDefaultPage()); // without a default page the screens stay
}

// --- LEDs ---

void DirixS_MK2::setLed(uint32_t led, uint8_t value, bool fromDaw) {
    if (led >= kLedCount)
        return;
    const std::lock_guard lock(m_ledLock);
    m_ledLayers[led][fromDaw ? kDawLayerNumber : kClientLayerNumber] = value;
}

void DirixS_MK2::setLedBrightness(uint32_t led, uint8_t brightness, bool fromDaw) {
    if (led >= kLedCount)
        return;
    const std::lock_guard lock(m_ledLock);
    std::map<int, uint8_t>& layers = m_ledLayers[led];
    const int layer = fromDaw ? kDawLayerNumber : kClientLayerNumber;
    const auto found = layers.find(layer);
    uint8_t colour = found == layers.end() ? 0 : uint8_t(found->second >> 2);
    if (colour == 0)
        colour = kDefaultLedColour;
    layers[layer] = uint8_t((brightness & 3) + 4 * colour);
}

// --- spoken feedback and notices ---

void DirixS_MK2::sendAccessibilityState(uint64_t clientId) {
    hw::sendValueNotice(*this, clientId, kAccessibilityValue, m_speech->isEnabled() ? 1 : 0);
}

bool DirixS_MK2::isGrooveBoxApp() const {
    return focusControl().focusClient() != 0 && isGrooveBoxSoftware(m_focusOwner.load());
}

// --- buttons ---

void DirixS_MK2::switchModeFromButton(uint32_t mode) {
    m_buttonModeSwitch.store(true);
    applyMode(mode, true);
    // The activation ran on this thread and took the flag; a refused one leaves it to no later change.
    m_buttonModeSwitch.store(false);
}

void DirixS_MK2::runLocalButtonFunctions(ConsumedEntries& entries) {
    const Message& event = entries.message();
    const std::size_t count = eventEntryCount(event);
    for (std::size_t entry = 0; entry < count; ++entry) {
        const uint32_t button = eventControlId(event, entry);
        if (button == kShiftButton || !isPressedEntry(event, entry))
            continue;
        const bool spokenFocus = m_spokenFocus.load();
        const uint32_t mode = focusControl().mode();
        switch (button) {
        case kSpeechButton:
            if (m_buttonStates.isHeld(kShiftButton)) {
                m_speech->toggle();
                sendAccessibilityState(focusControl().focusClient());
                m_spokenFocus.store(false);
                entries.take(uint32_t(entry));
            } else if (!spokenFocus && !isGrooveBoxApp() && focusControl().focusClient() != 0 &&
                       m_focusKind.load() == 1 && mode != QHL2::FourCC::MIDI) {
                switchModeFromButton(QHL2::FourCC::MIDI);
            }
            break;
        case kPluginButton:
            if (!spokenFocus && mode != QHL2::FourCC::App) {
                const uint64_t plugin = m_controllerHandle->pluginClient();
                if (plugin == 0) {
                    entries.take(uint32_t(entry));
                } else {
                    if (QHL2::SERVER::ClientManager* clients = clientManager())
                        clients->moveClient(this, plugin, false);
                    changeFocus(plugin, true);
                    m_speech->speak("Plug-In");
                }
            }
            break;
        case kMidiModeButton:
        case kSecondMidiModeButton:
            if (!spokenFocus && mode != QHL2::FourCC::MIDI)
                switchModeFromButton(QHL2::FourCC::MIDI);
            break;
        case kInstanceModeButton:
            if (!spokenFocus) {
                if (mode == kModeInstance) {
                    m_pageManager->announceCurrentPage();
                } else {
                    // The instance page becomes current when the focus notice reaches the instance-mode client on
                    // its own thread, which reads the list then: the client has the page announce itself after.
                    m_instanceAnnouncement.store(true);
                    switchModeFromButton(kModeInstance);
                    if (focusControl().mode() != kModeInstance)
                        m_instanceAnnouncement.store(false); // no instance-mode client took the keyboard
                }
            }
            break;
        case kFixedVelocityButton:
            if (!spokenFocus) {
                const std::lock_guard lock(m_settingsLock);
                m_velocityOverride.store(!m_velocityOverride.load());
                writeVelocityCurve(m_deviceTemplate.keyZones, effectiveVelocityCurve());
                sendDeviceTemplate();
                setLedBrightness(kFixedVelocityLed, m_velocityOverride.load() ? kFixedVelocityLevel : 0, true);
            }
            break;
        default:
            break;
        }
    }
}

void DirixS_MK2::splitGrooveBoxButtons(Message& event) {
    const uint32_t claimed = m_claimedGroups.load();
    const bool groupZero = (claimed & 1u) == 0;
    const bool groupOne = (claimed & 2u) == 0;
    const bool kindOne = m_focusKind.load() == 1;
    const bool shift = m_buttonStates.isHeld(kShiftButton);
    sendOwnEntriesToFocusClient(*this, event, [&](uint32_t button) {
        switch (button) {
        case 8:
        case 9:
        case 14:
        case 24:
        case 25:
        case 26:
        case 27:
            return groupZero;
        case 12:
        case 16:
        case 18:
            return groupOne && !kindOne;
        case 13:
        case 19:
            return groupOne;
        case 17:
            return groupOne && !(kindOne && shift);
        case kSpeechButton:
            return true;
        default:
            return false;
        }
    });
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
