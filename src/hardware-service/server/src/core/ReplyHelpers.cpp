#include "core/ReplyHelpers.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

namespace {

constexpr size_t kStatusOffset = 24;
constexpr size_t kFirstNameCountOffset = 28;
constexpr size_t kFirstNameOffset = 32;

// Writes at most count - 1 bytes of the text and a zero.
void writeText(Message& message, size_t offset, std::string_view text, size_t count) {
    message.ensureRecordSize(offset + count);
    const size_t length = std::min(text.size(), count - 1);
    std::copy_n(text.data(), length, message.data() + offset);
    message.data()[offset + length] = 0;
}

} // namespace

void setBoolReply(Message& message, bool value) {
    message.setWord(Message::kPayloadOffset, value ? FourCC::True : 0);
    message.setReply(Message::kPayloadOffset, 4);
}

void setErrorReply(Message& message, uint32_t code) {
    message.setWord(kStatusOffset, code);
    if (message.replyOffset() == 0 || message.replySize() == 0) {
        message.setReply(kStatusOffset, 4);
    }
}

void setReplyPortNames(Message& message, std::string_view first, std::string_view second) {
    if (first.empty() || second.empty()) {
        message.setWord(kStatusOffset, 0);
        message.setWord(kFirstNameCountOffset, 0);
        message.setWord(kFirstNameOffset, 0);
        message.setReply(kStatusOffset, 12);
        return;
    }
    const size_t firstCount = std::min(first.size() + 1, kMaxReplyFirstNameCount);
    const size_t secondCount = std::min(second.size() + 1, kMaxReplySecondNameCount);
    message.setWord(kStatusOffset, FourCC::True);
    message.setWord(kFirstNameCountOffset, uint32_t(firstCount));
    writeText(message, kFirstNameOffset, first, firstCount);
    message.setWord(kFirstNameOffset + firstCount, uint32_t(secondCount));
    writeText(message, kFirstNameOffset + firstCount + 4, second, secondCount);
    message.setReply(kStatusOffset, uint32_t(firstCount + secondCount + 16));
}

void setReplyWideString(Message& message, std::string_view text) {
    message.setStringUTF16(text); // version 2, count at 24, units from 28
    message.setReply(kStatusOffset, message.word(kStatusOffset) * 2 + 4);
}

Message protocol2StringNotification(uint32_t code, uint32_t word20, std::string_view text) {
    Message notification(code, Message::kStringOffset + 2 * Message::kMaxStringCount);
    notification.setStringUTF16(text);
    notification.setWord(Message::kPayloadOffset, 0);
    notification.setWord(20, word20);
    notification.setReply(Message::kPayloadOffset, 0);
    return notification;
}

} // namespace OV::QHL2::SERVER
