#pragma once

// What the keyboard controllers' event and light routing shares:
// - the positions of an event message's entries that were taken out of it, and their removal, which a scope object
//   runs when the handling of one message ends;
// - the three forwarders with which the V-OZ2 hands some of the button, wheel and encoder entries of one event
//   message to its active DAW server, while the entries it does not take stay for the focus client;
// - the A/M keyboards' light arbitration (which kind of client may set which light) and their DAW-MIDI test.
//
// An event message ('sN', 'wN', 'eN'): the two header words at 16 and 20, the entry count at 24 and 8-byte entries
// from 28 (control id, value); its request size is 16 plus 8 per entry.

#include "OV/QHL2/Message.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace OV::QHL2::SERVER {
class ControllerBase;
}

namespace OV::dawcontrol {
class DawControlServer;
}

namespace OV::dawcontrol::hw {

// Entry positions, each once, read in ascending order. Positions below 128 (every entry of the keyboards' event
// messages) are kept without allocating; higher ones in a sorted list.
class TakenPositions {
public:
    static constexpr uint32_t kInlinePositions = 128;

    void insert(uint32_t position) {
        if (position < kInlinePositions)
            m_inline[position / 64] |= uint64_t(1) << (position % 64);
        else
            insertHigh(position);
    }
    bool contains(uint32_t position) const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The positions in ascending order.
    std::vector<uint32_t> positions() const;
    // Calls visit(position) in ascending order.
    template <class Visit> void forEach(Visit&& visit) const {
        for (uint32_t word = 0; word < m_inline.size(); ++word) {
            for (uint64_t bits = m_inline[word]; bits != 0; bits &= bits - 1)
                visit(word * 64 + uint32_t(__builtin_ctzll(bits)));
        }
        for (const uint32_t position : m_high)
            visit(position);
    }
    void clear();

private:
    void insertHigh(uint32_t position);

    std::array<uint64_t, kInlinePositions / 64> m_inline{};
    std::vector<uint32_t> m_high;
};

// The entries of an event message: the announced count, limited to the entries the message holds.
std::size_t eventEntryCount(const QHL2::Message& message);
uint32_t eventControlId(const QHL2::Message& message, std::size_t entry);

// Takes the entries at the positions out of the event message: the entries behind move down, the count and the
// request size (16 plus 8 per entry) follow. A position at or past the count is skipped. The result is that of
// removing the positions one by one from the highest down, made in one pass.
void removeConsumedEntries(QHL2::Message& message, const TakenPositions& positions);

// The handling of one event message: handlers and forwarders record the entries they consumed; when the scope
// ends, those entries are removed from the message.
class ConsumedEntries {
public:
    explicit ConsumedEntries(QHL2::Message& message) : m_message(message) {}
    ~ConsumedEntries() { removeConsumedEntries(m_message, m_taken); }
    ConsumedEntries(const ConsumedEntries&) = delete;
    ConsumedEntries& operator=(const ConsumedEntries&) = delete;

    QHL2::Message& message() { return m_message; }
    const TakenPositions& taken() const { return m_taken; }
    void take(uint32_t position) { m_taken.insert(position); }

private:
    QHL2::Message& m_message;
    TakenPositions m_taken;
};

// What keeps the V-OZ2's entries from the DAW server: the control groups the focus application claimed (bit n:
// group n), the spoken-focus flag and the device mode.
struct ForwardingBlocks {
    uint32_t claimedGroups = 0;
    bool spokenFocus = false;
    uint32_t deviceMode = 0;
};

// The entries each forwarder's new message holds at most.
inline constexpr std::size_t kForwardedButtonCapacity = 128;
inline constexpr std::size_t kForwardedWheelCapacity = 16;
inline constexpr std::size_t kForwardedEncoderCapacity = 48;

// The buttons of the DAW's control groups go to the server ('sN') and are taken, unless their group is claimed,
// the spoken-focus flag is set or (groups 2 and 3) the mode is 'Inst'; the shift button 15 is forwarded and stays.
// The server's button operation runs once, also with no entry.
void splitButtonEvents(const ForwardingBlocks& blocks, ConsumedEntries& entries, DawControlServer& server);
// The entries of control id 0 go to the server ('wN', at most 16) and are all taken, unless group 2 is claimed or
// the spoken-focus flag is set. The server's wheel operation runs once.
void forwardWheelEvents(const ForwardingBlocks& blocks, ConsumedEntries& entries, DawControlServer& server);
// The entries of the eight encoders (ids 0-7) go to the server ('eN', at most 48) and are taken. The server's
// encoder operation runs once.
void forwardEncoderEvents(ConsumedEntries& entries, DawControlServer& server);

// The S-MK1's buttons for a DAW server whose client does not hold the focus ('sN', at most 128): 8, 9, 10, 19, 22
// and 23 unless control group 1 is claimed (bit 1 of claimedGroups), and 11, 12, 13 and 15 unless group 3 is
// claimed, are forwarded and taken; 16 is forwarded and stays. The server's button operation runs once, also with
// no entry.
void forwardS_MK1ButtonEvents(uint32_t claimedGroups, ConsumedEntries& entries, DawControlServer& server);
// The S-MK1's wheel: copies of the entries of control id 0 (at most 16), none while control group 2 is claimed, go
// to the server ('wN'); the message is not changed. The server's wheel operation runs once.
void forwardS_MK1WheelEvents(uint32_t claimedGroups, const QHL2::Message& incoming, DawControlServer& server);

// The entries of one control id (at most `capacity`) in a new message of the incoming message's code and header
// words; they are taken.
QHL2::Message takeControlEntries(ConsumedEntries& entries, uint32_t controlId, std::size_t capacity);
// The same for every entry whose control id the test accepts.
QHL2::Message takeEntriesOf(ConsumedEntries& entries, const std::function<bool(uint32_t controlId)>& accepts,
                            std::size_t capacity);

// The entries the test accepts go, taken out of the event message, in a message of their own (at most 128
// entries) to the controller's focus client; nothing is sent when there is none.
void sendOwnEntriesToFocusClient(QHL2::SERVER::ControllerBase& controller, QHL2::Message& event,
                                 const std::function<bool(uint32_t controlId)>& accepts);

// The A/M keyboards' kinds of client, as their controller classifies a client.
enum LightRole : uint8_t {
    kLightRoleOther = 0,
    kLightRoleInstanceMode = 1,
    kLightRoleMidiMode = 2,
    kLightRoleDawControl = 3,
    kLightRoleMackieControl = 4,
};
using LightRoles = std::bitset<5>;

// The kinds of client that may set the light (0-20; a higher index is treated as a plain DAW light), with the
// controller's shift-held flag.
LightRoles allowedLightRoles(uint32_t light, bool shiftHeld);
// False for the lights 0, 14, 15, 19 and 20, which are never switched off on a client's behalf.
bool isResettableLight(uint32_t light);
// The client is known to the controller and its flags word has bit 1 set (its MIDI usage takes DAW MIDI).
bool receivesDawMidi(const QHL2::SERVER::ControllerBase& controller, uint64_t clientId);

} // namespace OV::dawcontrol::hw
