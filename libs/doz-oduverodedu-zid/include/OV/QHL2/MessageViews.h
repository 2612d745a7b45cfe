#pragma once

// The layouts of the protocol's messages: each view names the offsets of one message family once, for the client
// library and the hardware server alike. Offsets count from the start of the record (see Message.h: the 12-byte
// local header, the id at 12, the payload from 16), so they are the same on both sides of a pipe.

#include <cstddef>
#include <cstdint>

namespace OV::QHL2 {

class Message;

// The record every message travels in: requestSize at 0, replyOffset at 4, replySize at 8 (the local header), the
// id at 12 and the payload from 16. requestSize counts the bytes from the id on.
struct RecordFrame {
    static constexpr std::size_t kRequestSizeOffset = 0;
    static constexpr std::size_t kReplyOffsetOffset = 4;
    static constexpr std::size_t kReplySizeOffset = 8;
    static constexpr std::size_t kHeaderSize = 12;
    static constexpr std::size_t kIdOffset = kHeaderSize;
    static constexpr std::size_t kPayloadOffset = 16;
    // The requestSize of a message whose bytes end at the record offset.
    static constexpr uint32_t requestSizeTo(std::size_t end) { return uint32_t(end - kIdOffset); }
};

// The short requests, answers and notifications that carry up to two words: the subject (a value id, a screen, a
// unit, a device type, a trace group) at 16 and its value at 20. A one-word answer comes back at either place, as
// the request's reply offset says; a status answer is 'true' or 0 at 16.
struct WordFrame {
    static constexpr std::size_t kSubjectOffset = 16;
    static constexpr std::size_t kValueOffset = 20;
    static constexpr std::size_t kStatusOffset = kSubjectOffset;
    static constexpr uint32_t kWordSize = 4;
    // requestSize with the id alone, with the subject, with subject and value.
    static constexpr uint32_t kIdOnlySize = RecordFrame::requestSizeTo(kSubjectOffset);
    static constexpr uint32_t kSubjectSize = RecordFrame::requestSizeTo(kValueOffset);
    static constexpr uint32_t kSubjectValueSize = RecordFrame::requestSizeTo(kValueOffset + kWordSize);
};

// The service version query ('SV?'): the service's version word at 16, and for protocol-3 askers the protocol
// version at 20 (an 8-byte reply at 16).
struct VersionFrame {
    static constexpr std::size_t kServiceVersionOffset = 16;
    static constexpr std::size_t kProtocolOffset = 20;
    static constexpr uint32_t kReplySize = 8;
    static constexpr uint32_t kShortReplySize = 4; // the version word alone
};

// The keep-alive '@@' and its answer '@#': the signed 64-bit timestamp, high word at 16, low word at 20.
struct PingFrame {
    static constexpr std::size_t kTimestampHighOffset = 16;
    static constexpr std::size_t kTimestampLowOffset = 20;
    static constexpr uint32_t kRequestSize = RecordFrame::requestSizeTo(kTimestampLowOffset + 4);
};

// The string field of texts in both directions: two payload words at 16 and 20, the count (with the terminating
// zero; bytes, or UTF-16 units in protocol 2) at 24 and the characters from 28. A device notification ('DN+',
// 'DN-') carries its device type at 20 and the device's name in the field; an 'RN' message its value byte at 28.
struct StringFrame {
    static constexpr std::size_t kFirstWordOffset = 16;
    static constexpr std::size_t kSecondWordOffset = 20;
    static constexpr std::size_t kDeviceTypeOffset = kSecondWordOffset;
    static constexpr std::size_t kCountOffset = 24;
    static constexpr std::size_t kTextOffset = 28;
    static constexpr std::size_t kValueByteOffset = kTextOffset;
    static constexpr std::size_t kMaxCount = 512; // bytes (protocol 3) or units (protocol 2), zero included
    static constexpr std::size_t kRecordSize = kTextOffset + kMaxCount;
    // requestSize of a field of countBytes bytes (2 x count in protocol 2).
    static constexpr uint32_t requestSize(std::size_t countBytes) {
        return RecordFrame::requestSizeTo(kTextOffset + countBytes);
    }
};

// An attach or subscribe request ('DC', 'DI', 'DN?') and its reply. Request: the device type or family at 16, the
// owning application at 20, the client type at 24, the name's count at 28 and the name from 32. Reply (at 24): the
// status, then two counted names (request pipe and notification pipe) from 28.
struct AttachFrame {
    static constexpr std::size_t kDeviceTypeOffset = 16;
    static constexpr std::size_t kOwnerOffset = 20;
    static constexpr std::size_t kClientTypeOffset = 24;
    static constexpr std::size_t kNameCountOffset = 28;
    static constexpr std::size_t kNameOffset = 32;
    static constexpr std::size_t kMaxNameCount = 1024; // bytes (protocol 3) or units (protocol 2), zero included
    static constexpr std::size_t kRecordSize = kNameOffset + 2 * kMaxNameCount;
    static constexpr uint32_t kRequestSizeWithoutName = RecordFrame::requestSizeTo(kNameOffset);

    static constexpr std::size_t kReplyOffset = 24;
    static constexpr std::size_t kReplySize = 1032;
    static constexpr std::size_t kReplyEnd = kReplyOffset + kReplySize;
    static constexpr std::size_t kStatusOffset = kReplyOffset;
    static constexpr std::size_t kFirstNameCountOffset = 28;
    static constexpr std::size_t kFirstNameOffset = 32;
    static constexpr std::size_t kMaxFirstNameCount = 512;  // with the terminating zero
    static constexpr std::size_t kMaxSecondNameCount = 508; // with the terminating zero
    static constexpr uint32_t kEmptyReplySize = 12;         // status, first count and first word all 0
    // The second name's count and text follow the first name's count bytes.
    static constexpr std::size_t secondNameCountOffset(std::size_t firstCount) { return kFirstNameOffset + firstCount; }
    static constexpr std::size_t secondNameOffset(std::size_t firstCount) { return kFirstNameOffset + firstCount + 4; }
    // The reply size of two names of the given counts.
    static constexpr uint32_t replySize(std::size_t firstCount, std::size_t secondCount) {
        return uint32_t(firstCount + secondCount + 16);
    }
};

// 'dsD', a picture for a device screen: the display index at 16, left << 16 | top at 20, width << 16 | height at
// 24, the pixel byte count at 28 and the pixels from 32. The screen settings requests use the WordFrame.
struct DisplayFrame {
    static constexpr std::size_t kDisplayOffset = 16;
    static constexpr std::size_t kPositionOffset = 20;
    static constexpr std::size_t kSizeOffset = 24;
    static constexpr std::size_t kByteCountOffset = 28;
    static constexpr std::size_t kPixelsOffset = 32;
    static constexpr uint32_t requestSize(uint32_t byteCount) {
        return uint32_t(RecordFrame::requestSizeTo(kPixelsOffset) + uint64_t(byteCount));
    }
};

// 'lu', the LED bytes of a device: the count at 16, the bytes from 20.
struct LEDFrame {
    static constexpr std::size_t kCountOffset = 16;
    static constexpr std::size_t kBytesOffset = 20;
};

// The frame of a device event message: timestamp at 16/20, the entry count at 24, the entries from 28.
struct EventFrame {
    static constexpr std::size_t kCountOffset = 24;
    static constexpr std::size_t kEntriesOffset = 28;

    static constexpr std::size_t kButtonEntrySize = 8;      // u32 index, state byte, 3 padding bytes
    static constexpr std::size_t kPedalEntrySize = 8;       // u32 index, f32 value
    static constexpr std::size_t kEncoderEntrySize = 8;     // u32 index, f32 value
    static constexpr std::size_t kWheelEntrySize = 8;       // u32 index, u32 value
    static constexpr std::size_t kJogwheelEntrySize = 16;   // u32 index, 12 bytes for the handler
    static constexpr std::size_t kPadEntrySize = 12;        // u32 index, u32 value, f32 pressure
    static constexpr std::size_t kTouchstripEntrySize = 32; // u32 index, 28 bytes for the handler

    // The entry size of an event code, 0 for any other code.
    static std::size_t entrySize(uint32_t code);
    // How many whole entries the received bytes (requestSize from the id on) hold behind the frame.
    static std::size_t entriesReceived(const Message& message, std::size_t entrySize);
    // The announced entry count, limited to the entries actually received.
    static std::size_t usableCount(const Message& message, std::size_t entrySize);
};

// The frame of an 'MS' message: timestamp at 16/20, port byte at 24, selector at 28, word count at 32, words
// from 36.
struct MidiFrame {
    static constexpr std::size_t kPortOffset = 24;
    static constexpr std::size_t kSelectorOffset = 28;
    static constexpr std::size_t kCountOffset = 32;
    static constexpr std::size_t kWordsOffset = 36;

    // How many whole words the received bytes hold behind the frame.
    static std::size_t wordsReceived(const Message& message);
    // The announced word count, limited to the words actually received.
    static std::size_t usableCount(const Message& message);
};

} // namespace OV::QHL2
