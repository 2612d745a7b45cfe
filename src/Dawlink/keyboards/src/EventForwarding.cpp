#include "OV/dawcontrol/hw/EventForwarding.h"

#include "OV/dawcontrol/DawControlServer.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ClientProperties.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"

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
        : m_message(code, entryOffset(capacity)), m_entries(m_message.data() + EventFrame::kEntriesOffset),
          m_capacity(capacity) {
        m_message.setWord(kTimestampHighOffset, incoming.word(kTimestampHighOffset));
        m_message.setWord(kTimestampLowOffset, incoming.word(kTimestampLowOffset));
        // A new record already has the reply offset 16, the reply size 0 and no entries; finish() sets the count
        // and the request size.
    }

    // Appends the entry (its 8 bytes) while there is room.
    void append(const uint8_t* entry) {
        if (m_count == m_capacity)
            return;
        std::memcpy(m_entries + m_count * kEntrySize, entry, kEntrySize);
        ++m_count;
    }

    Message& finish() {
        setEntryCount(m_message, m_count);
        return m_message;
    }

private:
    Message m_message;
    uint8_t* m_entries; // into m_message's record, which has room for the capacity
    std::size_t m_capacity;
    std::size_t m_count = 0;
};

// The 8 bytes of each entry, read in place; count entries lie inside the record (eventEntryCount).
struct EntryBytes {
    explicit EntryBytes(const Message& message)
        : first(message.data() + EventFrame::kEntriesOffset), count(eventEntryCount(message)) {}
    const uint8_t* at(std::size_t entry) const { return first + entry * kEntrySize; }
    uint32_t controlId(std::size_t entry) const {
        uint32_t id;
        std::memcpy(&id, at(entry), 4); // little-endian, as the host
        return id;
    }
    const uint8_t* first;
    std::size_t count;
};

bool isClaimed(const ForwardingBlocks& blocks, unsigned group) {
    return (blocks.claimedGroups & (1u << group)) != 0;
}

// The control group of each button the DAW may take (kNoGroup: none; kShiftEntry: forwarded and kept).
constexpr uint8_t kNoGroup = 0xFF;
constexpr uint8_t kShiftEntry = 0xFE;
constexpr std::size_t kGroupedButtons = 48;

constexpr std::array<uint8_t, kGroupedButtons> buttonGroups() {
    std::array<uint8_t, kGroupedButtons> groups{};
    groups.fill(kNoGroup);
    for (const uint32_t id : {8, 9, 14, 24, 25, 26, 27, 32})
        groups[id] = 0;
    for (const uint32_t id : {12, 13, 16, 17, 18, 19})
        groups[id] = 1;
    groups[29] = 8;
    for (const uint32_t id : {42, 43})
        groups[id] = 2;
    for (const uint32_t id : {44, 45, 46, 47})
        groups[id] = 3;
    groups[kShiftButton] = kShiftEntry;
    return groups;
}
constexpr std::array<uint8_t, kGroupedButtons> kButtonGroups = buttonGroups();

// The groups whose buttons stay with the focus client: the claimed ones, every group while the spoken focus holds,
// and groups 2 and 3 in the mode 'Inst'.
uint32_t blockedGroups(const ForwardingBlocks& blocks) {
    constexpr uint32_t kInstanceBlockedGroups = (1u << 2) | (1u << 3);
    if (blocks.spokenFocus)
        return 0xFFFFFFFF;
    return blocks.claimedGroups | (blocks.deviceMode == QHL2::SERVER::kModeInstance ? kInstanceBlockedGroups : 0);
}

} // namespace

void TakenPositions::insertHigh(uint32_t position) {
    const auto at = std::lower_bound(m_high.begin(), m_high.end(), position);
    if (at == m_high.end() || *at != position)
        m_high.insert(at, position);
}

bool TakenPositions::contains(uint32_t position) const {
    if (position < kInlinePositions)
        return (m_inline[position / 64] & (uint64_t(1) << (position % 64))) != 0;
    return std::binary_search(m_high.begin(), m_high.end(), position);
}

std::size_t TakenPositions::size() const {
    std::size_t count = m_high.size();
    for (const uint64_t word : m_inline)
        count += std::size_t(__builtin_popcountll(word));
    return count;
}

std::vector<uint32_t> TakenPositions::positions() const {
    std::vector<uint32_t> result;
    forEach([&result](uint32_t position) { result.push_back(position); });
    return result;
}

void TakenPositions::clear() {
    m_inline.fill(0);
    m_high.clear();
}

std::size_t eventEntryCount(const Message& message) {
    const std::size_t inRecord = message.recordSize() > EventFrame::kEntriesOffset
                                     ? (message.recordSize() - EventFrame::kEntriesOffset) / kEntrySize
                                     : 0;
    return std::min(EventFrame::usableCount(message, kEntrySize), inRecord);
}

uint32_t eventControlId(const Message& message, std::size_t entry) {
    uint32_t id = 0;
    if (entryOffset(entry) + 4 <= message.recordSize())
        std::memcpy(&id, message.data() + entryOffset(entry), 4); // little-endian, as the host
    return id;
}

void removeConsumedEntries(Message& message, const TakenPositions& positions) {
    if (positions.empty())
        return;
    const std::size_t count = eventEntryCount(message);
    uint8_t* const entries = message.data() + EventFrame::kEntriesOffset;
    std::size_t kept = 0;
    std::size_t next = 0; // the first entry not yet placed
    // The entries from `next` up to `end` move down to `kept`, one at a time: each lies at least one entry above its
    // new place, so no copy overlaps.
    const auto moveDown = [&](std::size_t end) {
        for (; next < end; ++next, ++kept) {
            if (kept != next)
                std::memcpy(entries + kept * kEntrySize, entries + next * kEntrySize, kEntrySize);
        }
    };
    positions.forEach([&](uint32_t position) {
        if (position >= count)
            return;
        moveDown(position);
        next = position + 1;
    });
    moveDown(count);
    if (kept != count)
        setEntryCount(message, kept);
}

void splitButtonEvents(const ForwardingBlocks& blocks, ConsumedEntries& entries, DawControlServer& server) {
    const Message& incoming = entries.message();
    ForwardedMessage forwarded(QHL2::Codes::ButtonEvents, incoming, kForwardedButtonCapacity);
    const uint32_t blocked = blockedGroups(blocks);
    const EntryBytes in(incoming);
    for (std::size_t entry = 0; entry < in.count; ++entry) {
        const uint32_t id = in.controlId(entry);
        const uint8_t group = id < kGroupedButtons ? kButtonGroups[id] : kNoGroup;
        if (group == kShiftEntry) {
            forwarded.append(in.at(entry));
        } else if (group != kNoGroup && (blocked & (1u << group)) == 0) {
            forwarded.append(in.at(entry));
            entries.take(uint32_t(entry));
        }
    }
    server.onButtons(forwarded.finish());
}

void forwardWheelEvents(const ForwardingBlocks& blocks, ConsumedEntries& entries, DawControlServer& server) {
    const Message& incoming = entries.message();
    ForwardedMessage forwarded(QHL2::Codes::WheelEvents, incoming, kForwardedWheelCapacity);
    if (!isClaimed(blocks, 2) && !blocks.spokenFocus) {
        const EntryBytes in(incoming);
        for (std::size_t entry = 0; entry < in.count; ++entry) {
            if (in.controlId(entry) != 0)
                continue;
            forwarded.append(in.at(entry));
            entries.take(uint32_t(entry));
        }
    }
    server.onWheels(forwarded.finish());
}

void forwardEncoderEvents(ConsumedEntries& entries, DawControlServer& server) {
    constexpr uint32_t kLastEncoder = 7;
    const Message& incoming = entries.message();
    ForwardedMessage forwarded(QHL2::Codes::EncoderEvents, incoming, kForwardedEncoderCapacity);
    const EntryBytes in(incoming);
    for (std::size_t entry = 0; entry < in.count; ++entry) {
        if (in.controlId(entry) > kLastEncoder)
            continue;
        forwarded.append(in.at(entry));
        entries.take(uint32_t(entry));
    }
    server.onEncoders(forwarded.finish());
}

void forwardS_MK1ButtonEvents(uint32_t claimedGroups, ConsumedEntries& entries, DawControlServer& server) {
    constexpr uint32_t kTransportNoteGroup = 1u << 1;
    constexpr uint32_t kTransportGroup = 1u << 3;
    constexpr uint32_t kShiftButtonMK1 = 16;
    const Message& incoming = entries.message();
    ForwardedMessage forwarded(QHL2::Codes::ButtonEvents, incoming, kForwardedButtonCapacity);
    const EntryBytes in(incoming);
    for (std::size_t entry = 0; entry < in.count; ++entry) {
        const uint32_t id = in.controlId(entry);
        uint32_t group = 0;
        switch (id) {
        case 8:
        case 9:
        case 10:
        case 19:
        case 22:
        case 23:
            group = kTransportNoteGroup;
            break;
        case 11:
        case 12:
        case 13:
        case 15:
            group = kTransportGroup;
            break;
        case kShiftButtonMK1:
            forwarded.append(in.at(entry));
            continue;
        default:
            continue;
        }
        if ((claimedGroups & group) != 0)
            continue;
        forwarded.append(in.at(entry));
        entries.take(uint32_t(entry));
    }
    server.onButtons(forwarded.finish());
}

void forwardS_MK1WheelEvents(uint32_t claimedGroups, const Message& incoming, DawControlServer& server) {
    constexpr uint32_t kWheelGroup = 1u << 2;
    ForwardedMessage forwarded(QHL2::Codes::WheelEvents, incoming, kForwardedWheelCapacity);
    if ((claimedGroups & kWheelGroup) == 0) {
        const EntryBytes in(incoming);
        for (std::size_t entry = 0; entry < in.count; ++entry) {
            if (in.controlId(entry) == 0)
                forwarded.append(in.at(entry));
        }
    }
    server.onWheels(forwarded.finish());
}

QHL2::Message takeControlEntries(ConsumedEntries& entries, uint32_t controlId, std::size_t capacity) {
    return takeEntriesOf(
        entries, [controlId](uint32_t id) { return id == controlId; }, capacity);
}

QHL2::Message takeEntriesOf(ConsumedEntries& entries, const std::function<bool(uint32_t controlId)>& accepts,
                            std::size_t capacity) {
    const Message& incoming = entries.message();
    ForwardedMessage taken(incoming.code(), incoming, capacity);
    const EntryBytes in(incoming);
    for (std::size_t entry = 0; entry < in.count; ++entry) {
        if (!accepts(in.controlId(entry)))
            continue;
        taken.append(in.at(entry));
        entries.take(uint32_t(entry));
    }
    return std::move(taken.finish());
}

void sendOwnEntriesToFocusClient(QHL2::SERVER::ControllerBase& controller, QHL2::Message& event,
                                 const std::function<bool(uint32_t controlId)>& accepts) {
    Message own = [&] {
        ConsumedEntries entries(event);
        return takeEntriesOf(entries, accepts, kForwardedButtonCapacity);
    }();
    if (eventEntryCount(own) == 0)
        return;
    if (QHL2::SERVER::ClientManager* clients = controller.clientManager())
        clients->sendToClients(&controller, own, controller.focusControl().focusClient(), 0);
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
    case 0:
    case 19:
        return {};
    case 1:
    case 2:
    case 12:
    case 13:
        return roles({kLightRoleOther, kLightRoleMidiMode});
    case 14:
    case 15:
        return roles({kLightRoleOther, kLightRoleInstanceMode, kLightRoleMidiMode, kLightRoleDawControl});
    case 17:
    case 18:
        return shiftHeld ? LightRoles{} : plainDaw;
    case 20:
        return shiftHeld ? roles({kLightRoleOther}) : LightRoles{};
    default:
        return plainDaw;
    }
}

bool isResettableLight(uint32_t light) {
    switch (light) {
    case 0:
    case 14:
    case 15:
    case 19:
    case 20:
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
