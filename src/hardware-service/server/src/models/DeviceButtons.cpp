#include "models/DeviceButtons.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "catalogue/ModelCatalogue.h"
#include "core/ServerTrace.h"
#include "focus/FocusControl.h"

#include <algorithm>

namespace OV::QHL2::SERVER {
namespace {

constexpr size_t kEntrySize = EventFrame::kButtonEntrySize;
constexpr size_t kMaxButtonEntries = 128;
constexpr size_t kStampHighOffset = 16;
constexpr size_t kStampLowOffset = 20;
constexpr const char* kTransportCategory = "Transport";

size_t entryOffset(size_t entry) {
    return EventFrame::kEntriesOffset + entry * kEntrySize;
}

using Kind = ButtonRules::Kind;

ButtonRules grooveBox(uint32_t shift, uint32_t mode, uint32_t instance, std::vector<uint32_t> transport) {
    ButtonRules rules;
    rules.kind = Kind::GrooveBox;
    rules.shift = shift;
    rules.modeButton = mode;
    rules.instanceButton = instance;
    rules.hasInstanceButton = true;
    rules.transport = std::move(transport);
    return rules;
}

ButtonRules combination(Kind kind, std::vector<uint32_t> a, std::vector<uint32_t> b, std::vector<uint32_t> c = {},
                        bool checksLock = true) {
    ButtonRules rules;
    rules.kind = kind;
    rules.groupA = std::move(a);
    rules.groupB = std::move(b);
    rules.groupC = std::move(c);
    rules.checksLock = checksLock;
    return rules;
}

} // namespace

ButtonEventList::ButtonEventList(Message& message)
    : m_message(message), m_count(EventFrame::usableCount(message, kEntrySize)) {}

uint32_t ButtonEventList::index(size_t entry) const {
    return m_message.word(entryOffset(entry));
}

bool ButtonEventList::pressed(size_t entry) const {
    return m_message.byteAt(entryOffset(entry) + 4) != 0;
}

uint64_t ButtonEventList::stamp() const {
    return (uint64_t(m_message.word(kStampHighOffset)) << 32) | m_message.word(kStampLowOffset);
}

void ButtonEventList::remove(size_t entry) {
    if (entry >= m_count) {
        return;
    }
    for (size_t next = entry + 1; next < m_count; ++next) {
        for (size_t byte = 0; byte < kEntrySize; ++byte) {
            m_message.setByte(entryOffset(next - 1) + byte, m_message.byteAt(entryOffset(next) + byte));
        }
    }
    --m_count;
    m_message.setWord(EventFrame::kCountOffset, static_cast<uint32_t>(m_count));
    m_message.setRequestSize(RecordFrame::requestSizeTo(entryOffset(m_count)));
}

Message ButtonEventList::make(uint64_t stamp, std::span<const std::pair<uint32_t, bool>> entries) {
    const size_t count = std::min(entries.size(), kMaxButtonEntries);
    Message message(Codes::ButtonEvents, entryOffset(kMaxButtonEntries));
    message.setReply(Message::kPayloadOffset, 0);
    message.setWord(kStampHighOffset, static_cast<uint32_t>(stamp >> 32));
    message.setWord(kStampLowOffset, static_cast<uint32_t>(stamp));
    message.setWord(EventFrame::kCountOffset, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        message.setWord(entryOffset(i), entries[i].first);
        message.setByte(entryOffset(i) + 4, entries[i].second ? 1 : 0);
    }
    message.setRequestSize(RecordFrame::requestSizeTo(entryOffset(count)));
    return message;
}

ButtonRules DeviceButtons::forModel(std::string_view className) {
    if (className == "BrakkaMK1") {
        return grooveBox(11, 24, 31, {10, 13, 14, 15, 41});
    }
    if (className == "BrakkaMK2") {
        return grooveBox(39, 8, 9, {32, 33, 34, 36, 38});
    }
    if (className == "BrakkaQuillMK1" || className == "BrakkaQuillMK2") {
        return grooveBox(0, 23, 22, {1, 3, 5, 6, 7});
    }
    if (className == "BrakkaStudio") {
        return grooveBox(26, 7, 0, {24, 25, 28, 29, 31});
    }
    if (className == "BrakkaRove") {
        ButtonRules rules = combination(Kind::PressWhileHeld, {93}, {105}, {}, false);
        rules.transport = {106, 108, 109, 110, 111};
        return rules;
    }
    if (className == "Zeffa1Dirix" || className == "Zeffa2Dirix") {
        ButtonRules rules;
        rules.kind = Kind::OlderLine;
        rules.modeButton = 4;
        return rules;
    }
    if (className == "AudioDirix1") {
        ButtonRules rules;
        rules.kind = Kind::DirectMonitor;
        rules.modeButton = 3;
        return rules;
    }
    if (className == "SpindraDirixD2") {
        ButtonRules rules = combination(Kind::PressWhileHeld, {23}, {55});
        rules.singleInApp = {5};
        return rules;
    }
    if (className == "SpindraDirixF1") {
        return combination(Kind::AllGroupsHeld, {23}, {19});
    }
    if (className == "SpindraDirixS2MK1") {
        return combination(Kind::PressWhileHeld, {31}, {39});
    }
    if (className == "SpindraDirixS2MK2") {
        return combination(Kind::PressWhileHeld, {3}, {19});
    }
    if (className == "SpindraDirixS2MK3") {
        return combination(Kind::PressWhileHeld, {31}, {5});
    }
    if (className == "SpindraDirixS3") {
        return combination(Kind::PressWhileHeld, {25}, {0});
    }
    if (className == "SpindraDirixS4MK2") {
        return combination(Kind::AllGroupsHeld, {35, 27}, {48}, {}, false);
    }
    if (className == "SpindraDirixS5") {
        ButtonRules rules = combination(Kind::PressWhileHeld, {44, 68}, {89});
        rules.singleInApp = {38, 76};
        return rules;
    }
    if (className == "SpindraDirixS8") {
        ButtonRules rules = combination(Kind::PressWhileHeld, {47, 111}, {87});
        rules.singleInApp = {5, 69};
        return rules;
    }
    if (className == "SpindraDirixX1MK1") {
        return combination(Kind::AllGroupsHeld, {36}, {39});
    }
    if (className == "SpindraDirixX1MK2") {
        return combination(Kind::AllGroupsHeld, {10}, {11}, {9}, false);
    }
    if (className == "SpindraDirixZ1") {
        ButtonRules rules = combination(Kind::AllGroupsHeld, {4}, {0}, {1});
        rules.secondSwitchWithoutFocus = true;
        return rules;
    }
    if (className == "SpindraDirixZ2") {
        ButtonRules rules = combination(Kind::AllGroupsHeld, {32}, {3});
        rules.secondSwitchWithoutFocus = true;
        return rules;
    }
    return {};
}

std::vector<uint32_t> DeviceButtons::heldStatesResetOnArrival(std::string_view className) {
    if (className == "BrakkaMK2" || className == "BrakkaQuillMK2" || className == "BrakkaStudio") {
        return {forModel(className).shift};
    }
    if (className == "SpindraDirixS4MK2") {
        return {35, 27, 48};
    }
    if (className == "SpindraDirixS5") {
        return {44, 89};
    }
    if (className == "SpindraDirixS8") {
        return {47, 87};
    }
    if (className == "SpindraDirixX1MK1") {
        return {36, 39};
    }
    if (className == "SpindraDirixX1MK2") {
        return {10, 11, 9};
    }
    if (className == "SpindraDirixS2MK3" || className == "SpindraDirixS3") {
        const ButtonRules rules = forModel(className);
        std::vector<uint32_t> buttons = rules.groupA;
        buttons.insert(buttons.end(), rules.groupB.begin(), rules.groupB.end());
        return buttons;
    }
    return {};
}

void DeviceButtons::releaseHeld(std::span<const uint32_t> buttons) {
    for (const uint32_t button : buttons) {
        m_held.erase(button);
    }
}

DeviceButtons::DeviceButtons(ControllerBase& owner, FocusControl& focus, ButtonRules rules)
    : m_owner(owner), m_focus(focus), m_rules(std::move(rules)) {
    const auto name = [this](uint32_t button) {
        if (button < m_namedButtons.size()) {
            m_namedButtons.set(button);
        }
    };
    for (const std::vector<uint32_t>* group :
         {&m_rules.transport, &m_rules.groupA, &m_rules.groupB, &m_rules.groupC, &m_rules.singleInApp}) {
        std::for_each(group->begin(), group->end(), name);
    }
    if (m_rules.kind == Kind::GrooveBox) {
        for (const uint32_t button : {m_rules.shift, m_rules.modeButton, m_rules.instanceButton}) {
            name(button);
        }
    }
}

bool DeviceButtons::contains(const std::vector<uint32_t>& group, uint32_t button) {
    return std::find(group.begin(), group.end(), button) != group.end();
}

bool DeviceButtons::held(uint32_t button) const {
    const auto found = m_held.find(button);
    return found != m_held.end() && found->second;
}

bool DeviceButtons::anyHeld(const std::vector<uint32_t>& group) const {
    return std::any_of(group.begin(), group.end(), [this](uint32_t button) { return held(button); });
}

void DeviceButtons::handleButtons(Message& message, bool lockedForApp) {
    ButtonEventList events(message);
    switch (m_rules.kind) {
    case Kind::GrooveBox:
        handleGrooveBox(events);
        break;
    case Kind::PressWhileHeld:
    case Kind::AllGroupsHeld:
        handleCombination(events, lockedForApp);
        break;
    case Kind::OlderLine:
        handleOlderLine(events);
        break;
    case Kind::DirectMonitor:
        for (size_t i = 0; i < events.count(); ++i) {
            if (events.index(i) == m_rules.modeButton && events.pressed(i)) {
                m_directMonitor ^= 0x80;
            }
        }
        break;
    case Kind::None:
        break;
    }
    if (events.count() > 0) {
        m_focus.sendEventToFocusClient(message);
    }
}

bool DeviceButtons::divertTransport(ButtonEventList& events, size_t entry, uint64_t transportClient, bool active) {
    const uint32_t button = events.index(entry);
    if (transportClient == 0 || !active || !contains(m_rules.transport, button)) {
        return false;
    }
    const bool pressed = events.pressed(entry);
    serverTrace(kTraceInfo, kTransportCategory, "%s: transportSwitch(%d, %d)\n", static_cast<int>(button),
                pressed ? 1 : 0);
    if (ClientManager* const clients = m_owner.clientManager()) {
        const std::pair<uint32_t, bool> single[] = {{button, pressed}};
        Message diverted = ButtonEventList::make(events.stamp(), single);
        clients->sendToClients(&m_owner, diverted, transportClient, 0);
    }
    events.remove(entry);
    return true;
}

void DeviceButtons::handleGrooveBox(ButtonEventList& events) {
    const uint64_t transportClient = m_focus.transportClient();
    const bool active = m_focus.isTransportActive();
    size_t i = 0;
    while (i < events.count()) {
        const uint32_t button = events.index(i);
        if (!named(button)) {
            ++i;
            continue;
        }
        const bool pressed = events.pressed(i);
        if (button == m_rules.shift) {
            m_held[button] = pressed;
            ++i;
            continue;
        }
        if (held(m_rules.shift) && pressed && (button == m_rules.modeButton || button == m_rules.instanceButton)) {
            const bool inInstance = m_focus.mode() == kModeInstance;
            if (button == m_rules.modeButton) {
                inInstance ? m_focus.applyMode(kModeMIDI, true) : m_focus.switchMode();
            } else {
                inInstance ? m_focus.switchMode() : m_focus.applyMode(kModeInstance, true);
            }
            events.remove(i);
            continue;
        }
        if (divertTransport(events, i, transportClient, active)) {
            continue;
        }
        ++i;
    }
}

void DeviceButtons::handleCombination(ButtonEventList& events, bool lockedForApp) {
    const uint64_t transportClient = m_focus.transportClient();
    const bool active = m_focus.isTransportActive();
    const bool pressWhileHeld = m_rules.kind == Kind::PressWhileHeld;
    size_t i = 0;
    while (i < events.count()) {
        const uint32_t button = events.index(i);
        if (!named(button)) {
            ++i;
            continue;
        }
        const bool pressed = events.pressed(i);
        const bool inA = contains(m_rules.groupA, button);
        const bool inB = contains(m_rules.groupB, button);
        const bool inC = contains(m_rules.groupC, button);
        bool complete = false;
        if (inA || inB || inC) {
            m_held[button] = pressed;
            if (pressWhileHeld) {
                complete = pressed && ((inA && anyHeld(m_rules.groupB)) || (inB && anyHeld(m_rules.groupA)));
            } else {
                complete = anyHeld(m_rules.groupA) && anyHeld(m_rules.groupB) &&
                           (m_rules.groupC.empty() || anyHeld(m_rules.groupC));
            }
        }
        const bool allowed = !m_rules.checksLock || m_focus.isModeSwitchAllowed(lockedForApp);
        if (complete && allowed) {
            events.remove(i);
            m_focus.switchMode();
            if (m_rules.secondSwitchWithoutFocus && m_focus.focusClient() == 0) {
                m_focus.switchMode();
            }
            continue;
        }
        if (pressed && contains(m_rules.singleInApp, button) && m_focus.mode() == kModeApp && allowed) {
            m_focus.switchMode();
            ++i;
            continue;
        }
        if (divertTransport(events, i, transportClient, active)) {
            continue;
        }
        ++i;
    }
}

void DeviceButtons::handleOlderLine(ButtonEventList& events) {
    size_t i = 0;
    while (i < events.count()) {
        if (events.index(i) != m_rules.modeButton || m_focus.mode() != kModeApp) {
            ++i;
            continue;
        }
        const bool pressed = events.pressed(i);
        events.remove(i);
        if (pressed) {
            const ClientProperties focus = m_focus.focusProperties();
            if (m_focus.focusClient() != 0 && focus.type != kClientSleep) {
                m_focus.applyMode(kModeInstance, true);
            } else {
                m_focus.switchMode();
            }
        }
    }
}

} // namespace OV::QHL2::SERVER
