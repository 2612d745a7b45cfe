/*
 * Builds and reads the records that the ports exchange: a header, then a payload of little-endian
 * words and texts whose layout depends on the message code. The builders set id, payload, request
 * size and reply window together, and most return the message so that calls can be chained. The
 * readers check offsets and counts against the record's real size, so a short or malformed record
 * yields zeros or shorter texts instead of a read past its end. SysEx data goes through
 * SysExWriter, which keeps its position between calls and can therefore fill separate areas in
 * turn.
 */
#include "OV/QHL2/Message.h"

#include "OV/GP/StringUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace OV::QHL2 {

namespace {

constexpr uint32_t kMidiMessageCode = Codes::Midi;
constexpr size_t kDefaultReplyOffset = Message::kPayloadOffset;

// The 'MS' frame: timestamp, port byte (the rest of its word zero), selector and word count.
void setMidiFrame(Message& message, int64_t stamp, uint8_t port, uint32_t selector, size_t wordCount) {
    // Only the frame is written here; the caller stores the words, and wordCount must match what
    // it stores because the request size is derived from it.
    message.setTimestamp(stamp);
    message.setWord(MidiFrame::kPortOffset, port);
    message.setWord(MidiFrame::kSelectorOffset, selector);
    message.setWord(MidiFrame::kCountOffset, uint32_t(wordCount));
    message.setRequestSize(RecordFrame::requestSizeTo(MidiFrame::kWordsOffset + 4 * wordCount));
}

// Count of a text with its NUL, capped so that the count (NUL included) never passes maxCount.
size_t cappedCount(size_t length, size_t maxCount) {
    // maxCount must be at least 1. With maxCount 8, a length of 3 gives 4, while a length of 10
    // gives 8: seven characters and the NUL.
    return std::min(length, maxCount - 1) + 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// SysExWriter

size_t SysExWriter::headerLength() const {
    // Length of the 0xF0 byte plus the id, or 0 when there is no id, which write reports as
    // Invalid.
    const uint32_t id = m_record.manufacturerId & 0x00FFFFFFu;
    if (id == 0) {
        return 0;
    }
    // A one-byte id sits in bits 23-16 with the rest zero; a three-byte id begins with the byte 0.
    return (id & 0x00FF0000u) != 0 ? 2 : 4;
}

// Resumable: m_position counts the header and data bytes already produced, so the next call goes
// on where a full destination stopped this one.
SysExWriteResult SysExWriter::write(uint8_t* destination, size_t capacity) {
    const size_t header = headerLength();
    if (header == 0 || destination == nullptr) {
        return SysExWriteResult::Invalid;
    }
    const uint32_t id = m_record.manufacturerId & 0x00FFFFFFu;
    const size_t total = header + m_record.data.size();
    size_t written = 0;
    while (m_position < total) {
        // Tested only while bytes remain, so a destination that the last byte fills exactly still
        // gives Done.
        if (written == capacity) {
            return SysExWriteResult::DestinationFull;
        }
        uint8_t value;
        if (m_position == 0) {
            value = 0xF0;
        } else if (m_position < header) {
            // Id 0x00410000 gives F0 41. Id 0x00001234 gives F0 00 12 34, as positions 1 to 3
            // shift by 16, 8 and 0.
            value = header == 2 ? uint8_t(id >> 16) : uint8_t(id >> (8 * (3 - m_position)));
        } else {
            value = m_record.data[m_position - header];
        }
        destination[written++] = value;
        ++m_position;
    }
    return SysExWriteResult::Done;
}

// ---------------------------------------------------------------------------------------------------------------
// Message: record and values

Message::Message() : Message(0, kStringRecordSize) {
    // Replaces the id that the delegated constructor made for code 0.
    setId(0);
}

Message::Message(uint32_t code) : Message(code, kStringRecordSize) {}

// A smaller recordSize is raised to kPayloadOffset, so everything ahead of the payload has bytes
// behind it.
Message::Message(uint32_t code, size_t recordSize) : m_bytes(std::max<size_t>(recordSize, kPayloadOffset)) {
    setRequestSize(4);
    setReplyOffset(kDefaultReplyOffset);
    setReplySize(0);
    setId(makeMessageId(code));
}

// Clears the half-open range from..to, cut to the record; it never grows the record, and an empty
// or reversed range does nothing.
void Message::clearBytes(size_t from, size_t to) {
    to = std::min(to, m_bytes.size());
    if (from < to) {
        std::memset(m_bytes.data() + from, 0, to - from);
    }
}

uint32_t Message::word(size_t offset) const {
    // The first test keeps the subtraction from wrapping. A word that is only partly inside the
    // record also reads as 0, so callers cannot tell it from a stored zero.
    if (offset > m_bytes.size() || m_bytes.size() - offset < 4) {
        return 0;
    }
    const uint8_t* p = m_bytes.data() + offset;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint8_t Message::byteAt(size_t offset) const {
    return offset < m_bytes.size() ? m_bytes.data()[offset] : 0;
}

float Message::floatAt(size_t offset) const {
    return std::bit_cast<float>(word(offset));
}

int64_t Message::timestamp() const {
    // The high word comes first, although each word is little-endian in itself: words 1 and 2 give
    // 4294967298.
    return int64_t((uint64_t(word(kPayloadOffset)) << 32) | uint64_t(word(kPayloadOffset + 4)));
}

// ---------------------------------------------------------------------------------------------------------------
// Message: texts

std::string Message::textAt(size_t offset, size_t maxBytes) const {
    if (offset >= m_bytes.size()) {
        return {};
    }
    // The text ends at the first NUL, at maxBytes or at the end of the record, whichever comes
    // first; a missing NUL is accepted.
    const size_t available = std::min(maxBytes, m_bytes.size() - offset);
    const auto* begin = reinterpret_cast<const char*>(m_bytes.data() + offset);
    const void* nul = std::memchr(begin, 0, available);
    const size_t length = nul ? size_t(static_cast<const char*>(nul) - begin) : available;
    return std::string(begin, length);
}

std::string Message::textUTF16At(size_t offset, size_t maxUnits) const {
    if (offset >= m_bytes.size()) {
        return {};
    }
    // Halving drops an odd last byte. Units are put together from single bytes, so offset needs no
    // alignment.
    const size_t available = std::min(maxUnits, (m_bytes.size() - offset) / 2);
    std::u16string units;
    units.reserve(available);
    for (size_t i = 0; i < available; ++i) {
        const uint8_t* p = m_bytes.data() + offset + 2 * i;
        const auto unit = char16_t(p[0] | (p[1] << 8));
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    return GP::wideToUtf8(std::u16string_view(units));
}

std::string Message::stringField() const {
    // The count comes from the record itself, so it is capped here and textAt limits it again to
    // the bytes present.
    return textAt(kStringOffset, std::min<size_t>(word(kStringCountOffset), kMaxStringCount));
}

std::string Message::stringFieldUTF16() const {
    // Here the count is in 16-bit units, not bytes.
    return textUTF16At(kStringOffset, std::min<size_t>(word(kStringCountOffset), kMaxStringCount));
}

void Message::writeUTF16(size_t offset, const std::u16string& units, size_t count) {
    ensureRecordSize(offset + 2 * count);
    for (size_t i = 0; i < count; ++i) {
        // count includes the NUL: the last unit is zero whatever units holds, and a text shorter
        // than count is filled up with zeros.
        const char16_t unit = i + 1 < count && i < units.size() ? units[i] : u'\0';
        m_bytes.data()[offset + 2 * i] = uint8_t(unit);
        m_bytes.data()[offset + 2 * i + 1] = uint8_t(unit >> 8);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Message: builders

Message& Message::initReplyString(uint32_t code) {
    ensureRecordSize(kStringRecordSize);
    setId(makeMessageId(code));
    setRequestSize(4);
    // The reply window covers the count word and the longest text. Both are cleared next, so
    // stringField gives an empty text until a reply is stored.
    setReply(kStringCountOffset, uint32_t(4 + kMaxStringCount));
    clearBytes(kStringCountOffset, kStringRecordSize);
    return *this;
}

Message& Message::initWithString(uint32_t code, std::string_view text) {
    ensureRecordSize(kStringRecordSize);
    setId(makeMessageId(code));
    setReply(kDefaultReplyOffset, 0);
    setWord(StringFrame::kFirstWordOffset, 0);
    setWord(StringFrame::kSecondWordOffset, 0);
    // A longer text is cut to fit. "abc" gives count 4 and request size 20; bytes an earlier text
    // left behind the NUL lie outside that size.
    const size_t count = cappedCount(text.size(), kMaxStringCount);
    setWord(kStringCountOffset, uint32_t(count));
    std::memcpy(m_bytes.data() + kStringOffset, text.data(), count - 1);
    m_bytes.data()[kStringOffset + count - 1] = 0;
    setRequestSize(uint32_t(16 + count));
    return *this;
}

Message& Message::initAttachRequest(uint32_t code, uint32_t deviceOrFamily, uint32_t applicationId,
                                    uint32_t clientType) {
    ensureRecordSize(kAttachRecordSize);
    setId(makeMessageId(code));
    setWord(AttachFrame::kDeviceTypeOffset, deviceOrFamily);
    setWord(AttachFrame::kOwnerOffset, applicationId);
    setWord(AttachFrame::kClientTypeOffset, clientType);
    // The request starts without a name, and any earlier one is wiped. setName or setNameUTF16
    // must therefore come after this call; they also raise the request size.
    setWord(kNameCountOffset, 0);
    clearBytes(kNameOffset, kAttachRecordSize);
    setRequestSize(AttachFrame::kRequestSizeWithoutName);
    setReply(kAttachReplyOffset, kAttachReplySize);
    return *this;
}

Message& Message::setName(std::string_view text) {
    ensureRecordSize(kAttachRecordSize);
    const size_t count = cappedCount(text.size(), kMaxNameCount);
    setWord(kNameCountOffset, uint32_t(count));
    std::memcpy(m_bytes.data() + kNameOffset, text.data(), count - 1);
    m_bytes.data()[kNameOffset + count - 1] = 0;
    setRequestSize(uint32_t(20 + count));
    return *this;
}

Message& Message::setNameUTF16(std::string_view text) {
    ensureRecordSize(kAttachRecordSize);
    const std::u16string units = GP::toWide(text);
    const size_t count = cappedCount(units.size(), kMaxNameCount);
    // The version goes with the encoding: a UTF-16 name marks the message as old protocol. The
    // count is in units but the size in bytes, so "ab" gives count 3 and request size 26.
    setVersion(kOldProtocolVersion);
    setWord(kNameCountOffset, uint32_t(count));
    writeUTF16(kNameOffset, units, count);
    setRequestSize(uint32_t(20 + 2 * count));
    return *this;
}

Message& Message::setStringUTF16(std::string_view text) {
    const std::u16string units = GP::toWide(text);
    const size_t count = cappedCount(units.size(), kMaxStringCount);
    setVersion(kOldProtocolVersion);
    setWord(kStringCountOffset, uint32_t(count));
    // writeUTF16 also grows the record when the text needs it. "ab" gives count 3 and request size
    // 22.
    writeUTF16(kStringOffset, units, count);
    setRequestSize(uint32_t(16 + 2 * count));
    return *this;
}

Message& Message::setReplyStringUTF8(std::string_view text) {
    ensureRecordSize(kStringRecordSize);
    const size_t count = cappedCount(text.size(), kMaxStringCount);
    setWord(kStringCountOffset, uint32_t(count));
    std::memcpy(m_bytes.data() + kStringOffset, text.data(), count - 1);
    m_bytes.data()[kStringOffset + count - 1] = 0;
    // Narrows the reply to the count word and the text actually stored: "abc" gives count 4 and
    // reply size 8. The request size stays as it was.
    setReply(kStringCountOffset, uint32_t(count + 4));
    return *this;
}

Message& Message::initShortMidi(int64_t stamp, uint8_t port, uint32_t selector, uint32_t word) {
    // Room for the frame and its single word, so a record of another kind can be reused.
    ensureRecordSize(kMidiWordsOffset + 4);
    setId(makeMessageId(kMidiMessageCode));
    setReply(kDefaultReplyOffset, 0);
    setMidiFrame(*this, stamp, port, selector, 1);
    setWord(kMidiWordsOffset, word);
    return *this;
}

Message Message::newPingAnswer(const Message& ping) {
    Message answer(Codes::PingAnswer);
    // The ping's own timestamp goes back unchanged, not the time of the answer.
    answer.setTimestamp(ping.timestamp());
    answer.setRequestSize(PingFrame::kRequestSize);
    answer.setReply(Message::kPayloadOffset, 0);
    return answer;
}

Message Message::newMidiWords(int64_t stamp, uint8_t port, uint32_t selector, std::span<const uint32_t> words) {
    const size_t n = words.size();
    // Without words the record still has room for one, but the frame's count stays 0.
    Message message(kMidiMessageCode, kMidiWordsOffset + 4 * std::max<size_t>(n, 1));
    setMidiFrame(message, stamp, port, selector, n);
    for (size_t i = 0; i < n; ++i) {
        message.setWord(kMidiWordsOffset + 4 * i, words[i]);
    }
    return message;
}

Message Message::newMidiBytes(int64_t stamp, uint8_t port, uint32_t selector, const SysExRecord& sysex) {
    SysExWriter writer(sysex);
    const size_t header = writer.headerLength();
    if (header == 0) {
        // Without a manufacturer id there is nothing to send as SysEx; the result is a MIDI
        // message with no words.
        return newMidiWords(stamp, port, selector, {});
    }
    const size_t length = sysex.data.size();
    const size_t dataWords = (length + 3) / 4;
    // One word for the header, one for the data length, then the data rounded up to whole words: 5
    // data bytes take 2 words, so w is 4.
    const size_t w = dataWords + 2;
    Message message(kMidiMessageCode, kMidiWordsOffset + 4 * w);
    setMidiFrame(message, stamp, port, selector, w);
    message.setWord(kMidiWordsOffset + 4 * (w - 1), 0); // the last word zero-filled first
    // The capacity stops the writer right after the header, so the second write call begins with
    // the first data byte. Merging the two calls would put data where the length belongs.
    writer.write(message.data() + kMidiWordsOffset, header);
    // The exact byte count, without header or padding, tells the reader where the data ends within
    // its last word.
    message.setWord(kMidiWordsOffset + 4, uint32_t(length));
    writer.write(message.data() + kMidiWordsOffset + 8, 4 * dataWords);
    return message;
}

Message Message::newDisplayData(uint32_t display, const DisplayRect& rect, uint32_t byteCount) {
    Message message(Codes::DisplayData, size_t(byteCount) + kDisplayPixelsOffset);
    message.setWord(DisplayFrame::kDisplayOffset, display);
    // Left goes in the high half and top in the low half: 16 and 2 give 0x00100002. The 16-bit
    // casts keep a negative value from spilling into the other half.
    message.setWord(DisplayFrame::kPositionOffset, (uint32_t(uint16_t(rect.left)) << 16) | uint16_t(rect.top));
    message.setWord(DisplayFrame::kSizeOffset, (uint32_t(uint16_t(rect.width)) << 16) | uint16_t(rect.height));
    // Sizes the record and the request for the pixels; the caller still has to fill them in.
    message.setDataLength(byteCount);
    message.setReply(WordFrame::kStatusOffset, WordFrame::kWordSize);
    return message;
}

// Record, byte count and request size must agree, so change the length through this method.
Message& Message::setDataLength(uint32_t byteCount) {
    ensureRecordSize(size_t(byteCount) + kDisplayPixelsOffset);
    setWord(DisplayFrame::kByteCountOffset, byteCount);
    setRequestSize(DisplayFrame::requestSize(byteCount));
    return *this;
}

// ---------------------------------------------------------------------------------------------------------------
// Message: attach replies

std::string Message::replySendPortName() const {
    if (replyStatus() == 0) {
        // A placeholder for a refused attach, not a port name to open.
        return "<null>";
    }
    return textAt(kNameOffset, std::min<size_t>(word(kNameCountOffset), kMaxNameCount));
}

std::string Message::replyReceivePortName() const {
    if (replyStatus() == 0) {
        return "<null>";
    }
    const size_t firstCount = std::min<size_t>(word(kNameCountOffset), kMaxNameCount);
    // The second name's count follows the first name directly, without alignment: a first count of
    // 10 puts it at kNameOffset + 10 and its text 4 bytes later.
    const size_t secondCountOffset = kNameOffset + firstCount;
    return textAt(secondCountOffset + 4, std::min<size_t>(word(secondCountOffset), kMaxNameCount));
}

} // namespace OV::QHL2
