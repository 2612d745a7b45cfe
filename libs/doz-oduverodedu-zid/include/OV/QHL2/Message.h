#pragma once

// The record that every exchange between a client and a hardware server travels in.
//
// Layout (32-bit little-endian words; offsets count from the start of the record):
//   0  requestSize  bytes sent, counted from the id on
//   4  replyOffset  where the reply bytes are placed (sender) or taken from (receiver)
//   8  replySize    reply bytes; 0 when no reply is expected
//  12  id           code in bits 23-0, protocol version in bits 31-24
//  16  payload
// Only the requestSize bytes from the id on leave the process; a receiver places them behind its own 12-byte
// header, so payload offsets are the same on both sides. A reply is the raw replySize bytes.

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/RecordBytes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2 {

class Message;

// Handler of received messages: a context value (always 0 from the receive ports of this library) and the message.
// Answers true when it handled the message. A handler that wants to answer writes the reply into the message and
// sets replyOffset and replySize to name it.
using MessageHandler = std::function<bool(uint64_t context, Message& message)>;

// A rectangle of a device screen, in pixels.
struct DisplayRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A system-exclusive block: the manufacturer id (a three-byte id in bits 23-0 with its first byte, always 0, in bits
// 23-16; a one-byte id in bits 23-16 with bits 15-0 zero) and the data bytes (with the closing 0xF7 when present).
struct SysExRecord {
    uint32_t manufacturerId = 0;
    std::vector<uint8_t> data;
};

enum class SysExWriteResult : int {
    Done = 0,            // every byte of the block is written
    DestinationFull = 1, // the destination filled up before the block ended; call again with the next place
    Invalid = 2,         // manufacturer id 0 or no destination
};

// Writes a system-exclusive block as 0xF0, the id bytes (three, or one) and the data bytes. It keeps its position
// between calls, so the header and the data can go to separate places.
class SysExWriter {
public:
    explicit SysExWriter(const SysExRecord& record) : m_record(record) {}

    // Bytes of the header: 0xF0 and the id bytes (4 or 2); 0 when the id is invalid.
    size_t headerLength() const;
    SysExWriteResult write(uint8_t* destination, size_t capacity);

private:
    const SysExRecord& m_record;
    size_t m_position = 0;
};

class Message {
public:
    // Record offsets and sizes of the protocol, as the views in MessageViews.h name them.
    static constexpr size_t kHeaderSize = RecordFrame::kHeaderSize;
    static constexpr size_t kIdOffset = RecordFrame::kIdOffset;
    static constexpr size_t kPayloadOffset = RecordFrame::kPayloadOffset;
    static constexpr size_t kStringCountOffset = StringFrame::kCountOffset;
    static constexpr size_t kStringOffset = StringFrame::kTextOffset;
    static constexpr size_t kMaxStringCount = StringFrame::kMaxCount;
    static constexpr size_t kStringRecordSize = StringFrame::kRecordSize;
    static constexpr size_t kNameCountOffset = AttachFrame::kNameCountOffset;
    static constexpr size_t kNameOffset = AttachFrame::kNameOffset;
    static constexpr size_t kMaxNameCount = AttachFrame::kMaxNameCount;
    static constexpr size_t kAttachRecordSize = AttachFrame::kRecordSize;
    static constexpr size_t kAttachReplyOffset = AttachFrame::kReplyOffset;
    static constexpr size_t kAttachReplySize = AttachFrame::kReplySize;
    static constexpr size_t kMidiWordsOffset = MidiFrame::kWordsOffset;
    static constexpr size_t kDisplayPixelsOffset = DisplayFrame::kPixelsOffset;

    // A record of kStringRecordSize zero bytes with requestSize 4, replyOffset 16, replySize 0 and id 0.
    Message();
    // The same with the id of the code in protocol version 3.
    explicit Message(uint32_t code);
    // A record of recordSize bytes (at least 16), otherwise as above.
    Message(uint32_t code, size_t recordSize);

    // --- the local header ---
    uint32_t requestSize() const { return word(RecordFrame::kRequestSizeOffset); }
    void setRequestSize(uint32_t size) { setWord(RecordFrame::kRequestSizeOffset, size); }
    uint32_t replyOffset() const { return word(RecordFrame::kReplyOffsetOffset); }
    void setReplyOffset(uint32_t offset) { setWord(RecordFrame::kReplyOffsetOffset, offset); }
    uint32_t replySize() const { return word(RecordFrame::kReplySizeOffset); }
    void setReplySize(uint32_t size) { setWord(RecordFrame::kReplySizeOffset, size); }
    void setReply(uint32_t offset, uint32_t size) {
        setReplyOffset(offset);
        setReplySize(size);
    }
    bool expectsReply() const { return replySize() != 0; }

    // --- the id ---
    uint32_t id() const { return word(kIdOffset); }
    void setId(uint32_t id) { setWord(kIdOffset, id); }
    uint32_t code() const { return codeOf(id()); }
    uint8_t version() const { return versionOf(id()); }
    void setVersion(uint8_t version) { setId(makeMessageId(code(), version)); }

    // --- payload values at record offsets. Reads past the record give 0; writes past it grow the record. The writes
    // are inline: building a record is a few stores. ---
    uint32_t word(size_t offset) const;
    void setWord(size_t offset, uint32_t value) {
        ensureRecordSize(offset + 4);
        uint8_t* p = m_bytes.data() + offset;
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
        p[3] = uint8_t(value >> 24);
    }
    uint8_t byteAt(size_t offset) const;
    void setByte(size_t offset, uint8_t value) {
        ensureRecordSize(offset + 1);
        m_bytes.data()[offset] = value;
    }
    float floatAt(size_t offset) const;
    void setFloat(size_t offset, float value) { setWord(offset, std::bit_cast<uint32_t>(value)); }
    // The signed 64-bit timestamp: high word at 16, low word at 20.
    int64_t timestamp() const;
    void setTimestamp(int64_t nanoseconds) {
        const auto bits = uint64_t(nanoseconds);
        setWord(kPayloadOffset, uint32_t(bits >> 32));
        setWord(kPayloadOffset + 4, uint32_t(bits));
    }
    // The word at 16 is 'true' (a status reply such as that of 'dsD' or '@C').
    bool isTrue() const { return word(WordFrame::kStatusOffset) == FourCC::True; }

    // --- texts. Reads stop at a NUL, at the given limit and at the end of the record. ---
    // UTF-8 text starting at offset, at most maxBytes bytes.
    std::string textAt(size_t offset, size_t maxBytes) const;
    // UTF-16 text starting at offset, at most maxUnits units, converted to UTF-8.
    std::string textUTF16At(size_t offset, size_t maxUnits) const;
    // The string field (count at 24, characters at 28), UTF-8.
    std::string stringField() const;
    // The string field read as UTF-16 units, converted to UTF-8.
    std::string stringFieldUTF16() const;

    // --- builders ---
    // Id only (requestSize 4); the reply is a string field: replyOffset 24, replySize 516, the field cleared.
    Message& initReplyString(uint32_t code);
    // A string message: words 16 and 20 zero, the UTF-8 text at 24/28 (count with NUL, at most 512: a longer text
    // is cut to 511 bytes), requestSize 16 + count, replyOffset 16, replySize 0.
    Message& initWithString(uint32_t code, std::string_view text);
    // An attach or subscribe request: words at 16, 20, 24, an empty name (count 0, 2048 bytes cleared),
    // requestSize 20, replyOffset 24, replySize 1032.
    Message& initAttachRequest(uint32_t code, uint32_t deviceOrFamily, uint32_t applicationId, uint32_t clientType);
    // The UTF-8 name at 32 with its count at 28 (at most 1024 with the NUL); requestSize 20 + count.
    Message& setName(std::string_view text);
    // Version 2; the name as UTF-16 at 32, its count in units at 28 (at most 1024); requestSize 20 + 2 * count.
    Message& setNameUTF16(std::string_view text);
    // Version 2; the string field as UTF-16 at 28, count in units at 24 (at most 512); requestSize 16 + 2 * count.
    Message& setStringUTF16(std::string_view text);
    // The UTF-8 string at 28 with its count at 24 (at most 512); replyOffset 24, replySize count + 4.
    Message& setReplyStringUTF8(std::string_view text);
    // 'MS' with one short message word: timestamp, port byte, selector, count 1, the word at 36; requestSize 28.
    Message& initShortMidi(int64_t stamp, uint8_t port, uint32_t selector, uint32_t word);

    // 'MS' with n words, the record sized for max(n, 1) words; requestSize 24 + 4n; no reply.
    static Message newMidiWords(int64_t stamp, uint8_t port, uint32_t selector, std::span<const uint32_t> words);
    // 'MS' with one system-exclusive block of w = ceil(L / 4) + 2 words (header word, length word L, data words
    // zero-padded); requestSize 24 + 4w; no reply. A block whose manufacturer id is invalid is left out (no words).
    static Message newMidiBytes(int64_t stamp, uint8_t port, uint32_t selector, const SysExRecord& sysex);
    // 'dsD' with room for byteCount pixel bytes from offset 32: display index at 16, left << 16 | top at 20,
    // width << 16 | height at 24, byteCount at 28; requestSize 20 + byteCount; replyOffset 16, replySize 4.
    static Message newDisplayData(uint32_t display, const DisplayRect& rect, uint32_t byteCount);
    // '@#', the answer to a keep-alive '@@': the ping's timestamp (words 16 and 20); requestSize 12, no reply.
    static Message newPingAnswer(const Message& ping);
    // 'dsD': stores byteCount at 28 and sets requestSize 20 + byteCount (the record grows when needed).
    Message& setDataLength(uint32_t byteCount);
    uint8_t* displayPixels() { return m_bytes.data() + kDisplayPixelsOffset; }

    // --- attach and subscribe replies: status at 24, then two counted names from 28 ---
    uint32_t replyStatus() const { return word(kAttachReplyOffset); }
    // The request pipe name (text at 32), or "<null>" when the status word is 0.
    std::string replySendPortName() const;
    // The notification pipe name (text at 36 + the first name's count), or "<null>" when the status word is 0.
    std::string replyReceivePortName() const;

    // One-shot transaction on a server's listening port (2000 ms): sends the requestSize bytes from the id and,
    // when replySize is not 0, reads the reply into this record at replyOffset. An empty name means the hardware
    // service's main port "OVHWMainHandler". Defined with the transport.
    static bool sendToNamedPort(Message& message, std::string_view portName = {});

    // --- the raw record ---
    uint8_t* data() { return m_bytes.data(); }
    const uint8_t* data() const { return m_bytes.data(); }
    size_t recordSize() const { return m_bytes.size(); }
    // Grows the record with zero bytes to at least size; never shrinks it.
    void ensureRecordSize(size_t size) { m_bytes.growTo(size); }
    // Sets every byte in [from, to) to zero, within the record.
    void clearBytes(size_t from, size_t to);

private:
    void writeUTF16(size_t offset, const std::u16string& units, size_t count);

    RecordBytes m_bytes;
};

// Every device event record with one entry, the largest being a touch strip's, is held without an allocation.
static_assert(EventFrame::kEntriesOffset + EventFrame::kTouchstripEntrySize <= RecordBytes::kInlineSize);

} // namespace OV::QHL2
