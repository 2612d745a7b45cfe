/*
 * Packs input events into fixed-size entries behind a count and a 64-bit stamp, and reads such
 * lists back. A writer starts a list with begin, and each append clears one slot, fills it, raises
 * the count and commits, so the message is a complete record after each call. The reader takes the
 * entry layout from the message code and answers zero for entries beyond the count. Value-change
 * notifications use a separate frame with one key and one value. EventMessages builds its messages
 * once, sized for the largest list, so that they can be refilled.
 */
#include "input/EventMessages.h"

#include <cstring>

namespace OV::QHL2::SERVER {

namespace {

// With an entry count as the first argument, this is also the end of a list that long: three
// 8-byte entries end at kEntriesOffset + 24.
constexpr std::size_t entryOffset(std::size_t entry, std::size_t entrySize) {
    return EventFrame::kEntriesOffset + entry * entrySize;
}

} // namespace

Message makeEventMessage(EventKind kind) {
    const EventKindInfo info = eventKindInfo(kind);
    Message message(info.code, entryOffset(info.maxEntries, info.entrySize));
    // The temporary writer writes through to the message, leaving it a valid empty list with stamp
    // 0.
    EventListWriter(message, kind).begin(0);
    return message;
}

EventListWriter::EventListWriter(Message& message, EventKind kind)
    : m_message(message), m_kind(kind), m_info(eventKindInfo(kind)) {
    // Keeps writes inside the record allocated up front; a message made elsewhere grows here once.
    m_message.ensureRecordSize(entryOffset(m_info.maxEntries, m_info.entrySize));
}

// Must run before the first append of a new list. The count is zeroed before commit, which writes
// it into the frame and shrinks the request size to the header.
void EventListWriter::begin(uint64_t stamp) {
    m_count = 0;
    m_message.setId(makeMessageId(m_info.code));
    m_message.setReply(Message::kPayloadOffset, 0);
    m_message.setWord(EventStamp::kHighOffset, static_cast<uint32_t>(stamp >> 32));
    m_message.setWord(EventStamp::kLowOffset, static_cast<uint32_t>(stamp));
    commit();
}

// Clears the slot because the message is reused: bytes that an append does not set would otherwise
// still hold an older event. The count is not raised here, so the slot stays outside the list
// until the caller increments and commits.
std::size_t EventListWriter::nextEntry() {
    const std::size_t offset = entryOffset(m_count, m_info.entrySize);
    m_message.clearBytes(offset, offset + m_info.entrySize);
    return offset;
}

// Count and request size are derived from m_count together, so they cannot disagree. Call it after
// each change of m_count.
void EventListWriter::commit() {
    m_message.setWord(EventFrame::kCountOffset, m_count);
    m_message.setRequestSize(RecordFrame::requestSizeTo(entryOffset(m_count, m_info.entrySize)));
}

bool EventListWriter::appendButton(uint32_t index, bool pressed) {
    // The check comes before any write, so a refused event leaves the list as it was.
    if (full()) {
        return false;
    }
    const std::size_t offset = nextEntry();
    m_message.setWord(offset + EventEntry::kIndexOffset, index);
    m_message.setByte(offset + EventEntry::kStateOffset, pressed ? 1 : 0);
    ++m_count;
    commit();
    return true;
}

bool EventListWriter::appendFloat(uint32_t index, float value) {
    if (full()) {
        return false;
    }
    const std::size_t offset = nextEntry();
    m_message.setWord(offset + EventEntry::kIndexOffset, index);
    m_message.setFloat(offset + EventEntry::kValueOffset, value);
    ++m_count;
    commit();
    return true;
}

bool EventListWriter::appendSteps(uint32_t index, int32_t steps) {
    if (full()) {
        return false;
    }
    const std::size_t offset = nextEntry();
    m_message.setWord(offset + EventEntry::kIndexOffset, index);
    // Negative steps travel as two's complement: -1 is stored as 0xFFFFFFFF, and a reader has to
    // cast the word back to a signed type.
    m_message.setWord(offset + EventEntry::kValueOffset, static_cast<uint32_t>(steps));
    ++m_count;
    commit();
    return true;
}

bool EventListWriter::appendJog(uint32_t index, uint32_t aux, int32_t change, uint8_t kind, uint8_t flag) {
    if (full()) {
        return false;
    }
    const std::size_t offset = nextEntry();
    m_message.setWord(offset + EventEntry::kIndexOffset, index);
    m_message.setWord(offset + EventEntry::kJogAuxOffset, aux);
    m_message.setWord(offset + EventEntry::kJogChangeOffset, static_cast<uint32_t>(change));
    m_message.setByte(offset + EventEntry::kJogKindOffset, kind);
    m_message.setByte(offset + EventEntry::kJogFlagOffset, flag);
    ++m_count;
    commit();
    return true;
}

bool EventListWriter::appendPad(uint32_t pad, uint32_t kind, float value) {
    if (full()) {
        return false;
    }
    const std::size_t offset = nextEntry();
    m_message.setWord(offset + EventEntry::kIndexOffset, pad);
    m_message.setWord(offset + EventEntry::kPadKindOffset, kind);
    m_message.setFloat(offset + EventEntry::kPadValueOffset, value);
    ++m_count;
    commit();
    return true;
}

bool EventListWriter::appendTouch(uint32_t index, uint32_t aux, uint8_t kind, uint16_t first, uint16_t second) {
    if (full()) {
        return false;
    }
    const std::size_t offset = nextEntry();
    m_message.setWord(offset + EventEntry::kIndexOffset, index);
    m_message.setWord(offset + EventEntry::kTouchAuxOffset, aux);
    m_message.setByte(offset + EventEntry::kTouchKindOffset, kind);
    m_message.setByte(offset + EventEntry::kTouchCountOffset, EventEntry::kTouchValueCount);
    const std::size_t values = offset + EventEntry::kTouchValuesOffset;
    // The values are stored low byte first whatever the host's byte order: 0x1234 becomes 0x34,
    // 0x12. EventListReader::touchValue relies on this order.
    m_message.setByte(values, static_cast<uint8_t>(first));
    m_message.setByte(values + 1, static_cast<uint8_t>(first >> 8));
    m_message.setByte(values + 2, static_cast<uint8_t>(second));
    m_message.setByte(values + 3, static_cast<uint8_t>(second >> 8));
    ++m_count;
    commit();
    return true;
}

// A code without an entry size gives a count of 0, so the field reads below return zero. m_count
// is computed from m_entrySize, so m_entrySize has to be declared first in the class.
EventListReader::EventListReader(const Message& message)
    : m_message(message), m_entrySize(EventFrame::entrySize(message.code())),
      m_count(m_entrySize == 0 ? 0 : EventFrame::usableCount(message, m_entrySize)) {}

uint64_t EventListReader::stamp() const {
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (uint64_t(m_message.word(EventStamp::kHighOffset)) << 32) | m_message.word(EventStamp::kLowOffset);
}

std::size_t EventListReader::offset(std::size_t entry, std::size_t field) const {
    return entryOffset(entry, m_entrySize) + field;
}

uint32_t EventListReader::word(std::size_t entry, std::size_t field) const {
    return entry < m_count ? m_message.word(offset(entry, field)) : 0;
}

uint8_t EventListReader::byte(std::size_t entry, std::size_t field) const {
    return entry < m_count ? m_message.byteAt(offset(entry, field)) : 0;
}

float EventListReader::floatAt(std::size_t entry, std::size_t field) const {
    return entry < m_count ? m_message.floatAt(offset(entry, field)) : 0.0f;
}

// Pass 0 or 1 as which, matching the two values appendTouch writes. The range check inside byte
// covers the entry alone.
uint16_t EventListReader::touchValue(std::size_t entry, std::size_t which) const {
    const std::size_t field = EventEntry::kTouchValuesOffset + 2 * which;
    return static_cast<uint16_t>(byte(entry, field) | (byte(entry, field + 1) << 8));
}

// Sets the id again on each call, so one message can alternate between the integer and the float
// form.
void setValueNotification(Message& message, uint32_t key, uint32_t value) {
    message.setId(makeMessageId(Codes::ValueChangedU));
    message.setReply(Message::kPayloadOffset, 0);
    message.setWord(ValueNotificationFrame::kKeyOffset, key);
    message.setWord(ValueNotificationFrame::kValueOffset, value);
    message.setRequestSize(ValueNotificationFrame::kRequestSize);
}

void setValueNotificationF(Message& message, uint32_t key, float value) {
    message.setId(makeMessageId(Codes::ValueChangedF));
    message.setReply(Message::kPayloadOffset, 0);
    message.setWord(ValueNotificationFrame::kKeyOffset, key);
    message.setFloat(ValueNotificationFrame::kValueOffset, value);
    message.setRequestSize(ValueNotificationFrame::kRequestSize);
}

EventMessages::EventMessages()
    : m_messages{makeEventMessage(EventKind::Buttons),    makeEventMessage(EventKind::Pedals),
                 makeEventMessage(EventKind::Values),     makeEventMessage(EventKind::Encoders),
                 makeEventMessage(EventKind::Jogwheels),  makeEventMessage(EventKind::Pads),
                 makeEventMessage(EventKind::Touchstrips)},
      m_notification(Codes::ValueChangedU) {
    // Gives the notification its complete frame from the start, with key 0 and value 0.
    setValueNotification(m_notification, 0, 0);
}

} // namespace OV::QHL2::SERVER
