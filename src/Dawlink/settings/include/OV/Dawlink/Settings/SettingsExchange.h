#pragma once

// The words with which clients read and change the keyboard settings over the pipe IPC. A client reads a text in
// two requests: the first is answered with the text's length (setU32Reply), the second carries that length and is
// answered with the text (setTextReply), which it gets only while the length still holds.

#include "OV/QHL2/Message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OV::dawcontrol {

// The layout of the exchange inside the message record (32-bit little-endian words).
struct SettingsExchangeFrame {
    static constexpr std::size_t kTemplateFlagOffset = 16;  // 'true' when a template index follows
    static constexpr std::size_t kTemplateIndexOffset = 20; // zero-based
    static constexpr std::size_t kLengthOffset = 24;        // the text's length; in a reply, the 32-bit value
    static constexpr std::size_t kReplyValueOffset = kLengthOffset;
    static constexpr std::size_t kTextOffset = 28; // the text's bytes, no terminating zero
    static constexpr uint32_t kWordSize = 4;
    // The longest text a reply carries: as long as the settings readers take one.
    static constexpr std::size_t kMaxReplyTextLength = 64u * 1024;
};

// The value at 24 as the reply: replyOffset 24, replySize 4.
void setU32Reply(QHL2::Message& message, uint32_t value);
// When the word at 24 equals the text's length and the text is no longer than kMaxReplyTextLength: the text at 28
// as the reply (replyOffset 28, replySize the length) and true. Otherwise the message stays as it is: false.
bool setTextReply(QHL2::Message& message, std::string_view text);
// The word at 20 when the word at 16 is 'true'.
std::optional<uint32_t> requestTemplateIndex(const QHL2::Message& message);
// The text of the length at 24 from 28. Empty when the length passes the bytes received (requestSize counts from
// the id at 12) or the record.
std::string requestText(const QHL2::Message& message);

} // namespace OV::dawcontrol
