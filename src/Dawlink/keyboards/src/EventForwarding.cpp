#include "OV/dawcontrol/hw/EventForwarding.h"

#include "OV/dawcontrol/DawControlServer.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ClientProperties.h"
#include "OV/QHL2/SERVER/ControllerBase.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace OV::dawcontrol::hw {

namespace {

using QHL2::EventFrame;
using QHL2::Message;

constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kTimestampHighOffset = 16;
constexpr std::size_t kTimestampLowOffset = 20;
// The request size of an event message without entries: id, two header words and the count.
constexpr uint32_t kEmptyEventRequestSize = 16;
constexpr std::size_t kTypicalTakenCount = 128;
constexpr uint32_t kInstanceMode = QHL2::makeFourCC('I', 'n', 's', 't');
constexpr uint32_t kShiftButton = 15;

std::size_t entryOffset(std::size_t entry) {
    return EventFrame::kEntriesOffset + entry * kEntrySize;
}

void setEntryCount(Message& message, std::size_t count) {
    message.setWord(EventFrame::kCountOffset, uint32_t(count));
    message.setRequestSize(uint32_t(kEmptyEventRequestSize + kEntrySize * count));
}

// A new event message of the code with the incoming message's header words and room for `capacity` entries.
class ForwardedMessage {
public:
    ForwardedMessage(uint32_t code, const Message& incoming, std::size_t capacity)
        : m_message(code, entryOffset(capacity)), m_capacity(capacity) {
        m_message.setWord(kTimestampHighOffset, incoming.word(kTimestampHighOffset));
        m_message.setWord(kTimestampLowOffset, incoming.word(kTimestampLowOffset));
        m_message.setReply(QHL2::RecordFrame::kPayloadOffset, 0);
        setEntryCount(m_message, 0);
    }

    // Appends the incoming entry while there is room.
    void append(const Message& incoming, std::size_t entry) {
        if (m_count == m_capacity)
            return;
        const std::size_t from = entryOffset(entry);
        const std::size_t to = entryOffset(m_count);
        m_message.setWord(to, incoming.word(from));
        m_message.setWord(to + 4, incoming.word(from + 4));
        ++m_count;
    }

    Message& finish() {
        setEntryCount(m_message, m_count);
        return m_message;
    }

private:
    Message m_message;
    std::size_t m_capacity;
    std::size_t m_count = 0;
};

bool isClaimed(const ForwardingBlocks& blocks, unsigned group) {
    return (blocks.claimedGroups & (1u << group)) != 0;
}

// What becomes of a button entry: taken for the DAW, forwarded but kept (shift), kept by a block, or no DAW button.
enum class ButtonRoute { Neither, ForwardAndTake, ForwardOnly, Blocked };

ButtonRoute routeButton(const ForwardingBlocks& blocks, uint32_t id) {
    const auto unlessBlocked = [&](unsigned group, bool modeBlocks) {
        return isClaimed(blocks, group) || blocks.spokenFocus || modeBlocks ? ButtonRoute::Blocked
                                                                            : ButtonRoute::ForwardAndTake;
    };
    const bool instanceMode = blocks.deviceMode == kInstanceMode;
    switch (id) {
    case 8: case 9: case 14: case 24: case 25: case 26: case 27: case 32:
        return unlessBlocked(0, false);
    case 12: case 13: case 16: case 17: case 18: case 19:
        return unlessBlocked(1, false);
    case 29:
        return unlessBlocked(8, false);
    case 42: case 43:
        return unlessBlocked(2, instanceMode);
    case 44: case 45: case 46: case 47:
        return unlessBlocked(3, instanceMode);
    case kShiftButton:
        return ButtonRoute::ForwardOnly;
    default:
        return ButtonRoute::Neither;
    }
}

} // namespace

TakenPositions::TakenPositions() {
    m_positions.reserve(kTypicalTakenCount);
}

void TakenPositions::insert(uint32_t position) {
    if (m_positions.empty() || m_positions.back() < position) {
        m_positions.push_back(position);
        return;
    }
    const auto at = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    if (*at != position)
        m_positions.insert(at, position);
}

bool TakenPositions::contains(uint32_t position) const {
    return std::binary_search(m_positions.begin(), m_positions.end(), position);
}

std::size_t eventEntryCount(const Message& message) {
    return EventFrame::usableCount(message, kEntrySize);
}

uint32_t eventControlId(const Message& message, std::size_t entry) {
    return message.word(entryOffset(entry));
}

void removeConsumedEntries(Message& message, const TakenPositions& positions) {
    if (positions.empty())
        return;
    const std::size_t count = eventEntryCount(message);
    std::size_t kept = 0;
    auto next = positions.begin();
    for (std::size_t entry = 0; entry < count; ++entry) {
        if (next != positions.end() && *next == entry) {
            ++next;
            continue;
        }
        if (kept != entry) {
            message.setWord(entryOffset(kept), message.word(entryOffset(entry)));
            message.setWord(entryOffset(kept) + 4, message.word(entryOffset(entry) + 4));
        }
        ++kept;
    }
    if (kept != count)
        setEntryCount(message, kept);
}

void splitButtonEvents(const ForwardingBlocks& blocks, ConsumedEntries& entries, DawControlServer& server) {
    const Message& incoming = entries.message();
    ForwardedMessage forwarded(QHL2::Codes::ButtonEvents, incoming, kForwardedButtonCapacity);
    const std::size_t count = eventEntryCount(incoming);
    for (std::size_t entry = 0; entry < count; ++entry) {
        switch (routeButton(blocks, eventControlId(incoming, entry))) {
        case ButtonRoute::ForwardAndTake:
            forwarded.append(incoming, entry);
            entries.take(uint32_t(entry));
            break;
        case ButtonRoute::ForwardOnly:
            forwarded.append(incoming, entry);
            break;
        case ButtonRoute::Blocked:
        case ButtonRoute::Neither:
            break;
        }
    }
    server.onButtons(forwarded.finish());
}

void forwardWheelEvents(const ForwardingBlocks& blocks, ConsumedEntries& entries, DawControlServer& server) {
    const Message& incoming = entries.message();
    ForwardedMessage forwarded(QHL2::Codes::WheelEvents, incoming, kForwardedWheelCapacity);
    if (!isClaimed(blocks, 2) && !blocks.spokenFocus) {
        const std::size_t count = eventEntryCount(incoming);
        for (std::size_t entry = 0; entry < count; ++entry) {
            if (eventControlId(incoming, entry) != 0)
                continue;
            forwarded.append(incoming, entry);
            entries.take(uint32_t(entry));
        }
    }
    server.onWheels(forwarded.finish());
}

void forwardEncoderEvents(ConsumedEntries& entries, DawControlServer& server) {
    constexpr uint32_t kLastEncoder = 7;
    const Message& incoming = entries.message();
    ForwardedMessage forwarded(QHL2::Codes::EncoderEvents, incoming, kForwardedEncoderCapacity);
    const std::size_t count = eventEntryCount(incoming);
    for (std::size_t entry = 0; entry < count; ++entry) {
        if (eventControlId(incoming, entry) > kLastEncoder)
            continue;
        forwarded.append(incoming, entry);
        entries.take(uint32_t(entry));
    }
    server.onEncoders(forwarded.finish());
}

QHL2::Message takeControlEntries(ConsumedEntries& entries, uint32_t controlId, std::size_t capacity) {
    const Message& incoming = entries.message();
    ForwardedMessage taken(incoming.code(), incoming, capacity);
    const std::size_t count = eventEntryCount(incoming);
    for (std::size_t entry = 0; entry < count; ++entry) {
        if (eventControlId(incoming, entry) != controlId)
            continue;
        taken.append(incoming, entry);
        entries.take(uint32_t(entry));
    }
    return std::move(taken.finish());
}

LightRoles allowedLightRoles(uint32_t light, bool shiftHeld) {
    const auto roles = [](std::initializer_list<LightRole> members) {
        LightRoles set;
        for (const LightRole role : members)
            set.set(role);
        return set;
    };
    const LightRoles plainDaw = roles({kLightRoleOther, kLightRoleDawControl, kLightRoleMackieControl});
    switch (light) {
    case 0: case 19:
        return {};
    case 1: case 2: case 12: case 13:
        return roles({kLightRoleOther, kLightRoleMidiMode});
    case 14: case 15:
        return roles({kLightRoleOther, kLightRoleInstanceMode, kLightRoleMidiMode, kLightRoleDawControl});
    case 17: case 18:
        return shiftHeld ? LightRoles{} : plainDaw;
    case 20:
        return shiftHeld ? roles({kLightRoleOther}) : LightRoles{};
    default:
        return plainDaw;
    }
}

bool isResettableLight(uint32_t light) {
    switch (light) {
    case 0: case 14: case 15: case 19: case 20:
        return false;
    default:
        return true;
    }
}

bool receivesDawMidi(const QHL2::SERVER::ControllerBase& controller, uint64_t clientId) {
    constexpr uint32_t kTakesDawMidi = 0x2;
    QHL2::SERVER::ClientManager* const clients = controller.clientManager();
    if (clients == nullptr)
        return false;
    QHL2::SERVER::ClientProperties properties;
    properties.type = QHL2::FourCC::Primary;
    if (!clients->getClientProperties(&controller, clientId, properties))
        return false;
    return (properties.flags & kTakesDawMidi) != 0;
}

} // namespace OV::dawcontrol::hw
