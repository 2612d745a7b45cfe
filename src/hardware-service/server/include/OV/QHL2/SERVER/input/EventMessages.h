#pragma once

// The control-event messages a controller hands to its focus client, one per control kind, and the value
// notifications it sends to all of its device's clients.
//
// An event-list message carries the time stamp (high word, low word), the entry count and fixed-size entries
// (EventFrame in MessageViews.h names the frame); each kind has its entry layout and its maximum entry count. The
// messages are allocated once per controller at their full size and rebuilt in place for every report, so the
// report path allocates nothing.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageViews.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::QHL2::SERVER {

enum class EventKind : uint8_t {
    Buttons = 0,     // 'sN'
    Pedals = 1,      // 'pN'
    Values = 2,      // 'eN': potentiometers, endless potentiometers, analog controls
    Encoders = 3,    // 'wN'
    Jogwheels = 4,   // 'jN'
    Pads = 5,        // 'PN'
    Touchstrips = 6, // 'tN'
};
inline constexpr std::size_t kEventKindCount = 7;

struct EventKindInfo {
    uint32_t code;
    uint32_t entrySize;
    uint32_t maxEntries;
};

constexpr EventKindInfo eventKindInfo(EventKind kind) {
    switch (kind) {
    case EventKind::Buttons:
        return {Codes::ButtonEvents, EventFrame::kButtonEntrySize, 128};
    case EventKind::Pedals:
        return {Codes::PedalEvents, EventFrame::kPedalEntrySize, 4};
    case EventKind::Values:
        return {Codes::EncoderEvents, EventFrame::kEncoderEntrySize, 48};
    case EventKind::Encoders:
        return {Codes::WheelEvents, EventFrame::kWheelEntrySize, 16};
    case EventKind::Jogwheels:
        return {Codes::JogwheelEvents, EventFrame::kJogwheelEntrySize, 8};
    case EventKind::Pads:
        return {Codes::PadEvents, EventFrame::kPadEntrySize, 32};
    case EventKind::Touchstrips:
        return {Codes::TouchstripEvents, EventFrame::kTouchstripEntrySize, 8};
    }
    return {0, 0, 0};
}

// Field offsets inside one entry.
struct EventEntry {
    static constexpr std::size_t kIndexOffset = 0;
    // 'sN'
    static constexpr std::size_t kStateOffset = 4;
    // 'pN', 'eN' (float), 'wN' (signed step count)
    static constexpr std::size_t kValueOffset = 4;
    // 'jN'
    static constexpr std::size_t kJogAuxOffset = 4;
    static constexpr std::size_t kJogChangeOffset = 8;
    static constexpr std::size_t kJogKindOffset = 12;
    static constexpr std::size_t kJogFlagOffset = 13;
    // 'PN'
    static constexpr std::size_t kPadKindOffset = 4;
    static constexpr std::size_t kPadValueOffset = 8;
    // 'tN'
    static constexpr std::size_t kTouchAuxOffset = 4;
    static constexpr std::size_t kTouchKindOffset = 8;
    static constexpr std::size_t kTouchCountOffset = 9;
    static constexpr std::size_t kTouchValuesOffset = 12;
    static constexpr uint8_t kTouchValueCount = 2; // of ten 16-bit places
};

// The time stamp's words in the frame.
struct EventStamp {
    static constexpr std::size_t kHighOffset = 16;
    static constexpr std::size_t kLowOffset = 20;
};

// 'VNf' (unsigned value) and 'VNu' (float value): key at 16, value at 20.
struct ValueNotificationFrame {
    static constexpr std::size_t kKeyOffset = WordFrame::kSubjectOffset;
    static constexpr std::size_t kValueOffset = WordFrame::kValueOffset;
    static constexpr uint32_t kRequestSize = WordFrame::kSubjectValueSize;
};

// Writes one event-list message in place. The message must have been made by makeEventMessage for the same kind.
class EventListWriter {
public:
    EventListWriter(Message& message, EventKind kind);

    // Id, no reply, the stamp and no entries.
    void begin(uint64_t stamp);
    uint32_t count() const { return m_count; }
    bool full() const { return m_count >= m_info.maxEntries; }
    EventKind kind() const { return m_kind; }
    Message& message() { return m_message; }

    // Each appends one entry when there is room; false when the message is full.
    bool appendButton(uint32_t index, bool pressed);
    bool appendFloat(uint32_t index, float value);   // 'pN', 'eN'
    bool appendSteps(uint32_t index, int32_t steps); // 'wN'
    bool appendJog(uint32_t index, uint32_t aux, int32_t change, uint8_t kind, uint8_t flag);
    bool appendPad(uint32_t pad, uint32_t kind, float value);
    bool appendTouch(uint32_t index, uint32_t aux, uint8_t kind, uint16_t first, uint16_t second);

private:
    std::size_t nextEntry();
    void commit();

    Message& m_message;
    EventKind m_kind;
    EventKindInfo m_info;
    uint32_t m_count = 0;
};

// A message of the kind's full size: id, no reply, no entries.
Message makeEventMessage(EventKind kind);

// Reads an event-list message (both sides, and the tests): what was received, never past it.
class EventListReader {
public:
    explicit EventListReader(const Message& message);
    uint32_t code() const { return m_message.code(); }
    uint64_t stamp() const;
    std::size_t count() const { return m_count; }
    uint32_t index(std::size_t entry) const { return word(entry, EventEntry::kIndexOffset); }
    uint32_t word(std::size_t entry, std::size_t field) const;
    uint8_t byte(std::size_t entry, std::size_t field) const;
    float floatAt(std::size_t entry, std::size_t field) const;
    uint16_t touchValue(std::size_t entry, std::size_t which) const;

private:
    std::size_t offset(std::size_t entry, std::size_t field) const;

    const Message& m_message;
    std::size_t m_entrySize;
    std::size_t m_count;
};

// Makes 'VNf' (key, unsigned value) or 'VNu' (key, float value) in a kept message.
void setValueNotification(Message& message, uint32_t key, uint32_t value);
void setValueNotificationF(Message& message, uint32_t key, float value);

// One message per event kind and one for value notifications, allocated once.
class EventMessages {
public:
    EventMessages();
    Message& message(EventKind kind) { return m_messages[static_cast<std::size_t>(kind)]; }
    Message& notification() { return m_notification; }

private:
    std::array<Message, kEventKindCount> m_messages;
    Message m_notification;
};

} // namespace OV::QHL2::SERVER
