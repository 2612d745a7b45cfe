#include "core/ReplyHelpers.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

namespace {

// Writes at most count - 1 bytes of the text and a zero.
void writeText(Message& message, size_t offset, std::string_view text, size_t count) {
    message.ensureRecordSize(offset + count);
    const size_t length = std::min(text.size(), count - 1);
    std::copy_n(text.data(), length, message.data() + offset);
    message.data()[offset + length] = 0;
}

} // namespace

void setBoolReply(Message& message, bool value) {
    message.setWord(WordFrame::kStatusOffset, value ? FourCC::True : 0);
    message.setReply(WordFrame::kStatusOffset, WordFrame::kWordSize);
}

void setErrorReply(Message& message, uint32_t code) {
    message.setWord(AttachFrame::kStatusOffset, code);
    if (message.replyOffset() == 0 || message.replySize() == 0) {
        message.setReply(AttachFrame::kStatusOffset, WordFrame::kWordSize);
    }
}

void setReplyPortNames(Message& message, std::string_view first, std::string_view second) {
    if (first.empty() || second.empty()) {
        message.setWord(AttachFrame::kStatusOffset, 0);
        message.setWord(AttachFrame::kFirstNameCountOffset, 0);
        message.setWord(AttachFrame::kFirstNameOffset, 0);
        message.setReply(AttachFrame::kStatusOffset, AttachFrame::kEmptyReplySize);
        return;
    }
    const size_t firstCount = std::min(first.size() + 1, AttachFrame::kMaxFirstNameCount);
    const size_t secondCount = std::min(second.size() + 1, AttachFrame::kMaxSecondNameCount);
    message.setWord(AttachFrame::kStatusOffset, FourCC::True);
    message.setWord(AttachFrame::kFirstNameCountOffset, uint32_t(firstCount));
    writeText(message, AttachFrame::kFirstNameOffset, first, firstCount);
    message.setWord(AttachFrame::secondNameCountOffset(firstCount), uint32_t(secondCount));
    writeText(message, AttachFrame::secondNameOffset(firstCount), second, secondCount);
    message.setReply(AttachFrame::kStatusOffset, AttachFrame::replySize(firstCount, secondCount));
}

void setReplyWideString(Message& message, std::string_view text) {
    message.setStringUTF16(text); // version 2, count at 24, units from 28
    message.setReply(StringFrame::kCountOffset, message.word(StringFrame::kCountOffset) * 2 + 4);
}

Message protocol2StringNotification(uint32_t code, uint32_t word20, std::string_view text) {
    Message notification(code, Message::kStringOffset + 2 * Message::kMaxStringCount);
    notification.setStringUTF16(text);
    notification.setWord(StringFrame::kFirstWordOffset, 0);
    notification.setWord(StringFrame::kSecondWordOffset, word20);
    notification.setReply(Message::kPayloadOffset, 0);
    return notification;
}

} // namespace OV::QHL2::SERVER
