#include "OV/Dawlink/Settings/SettingsExchange.h"

#include <algorithm>

namespace OV::dawcontrol {

using Frame = SettingsExchangeFrame;

void setU32Reply(QHL2::Message& message, uint32_t value) {
    message.setWord(Frame::kReplyValueOffset, value);
    message.setReply(Frame::kReplyValueOffset, Frame::kWordSize);
}

bool setTextReply(QHL2::Message& message, std::string_view text) {
    if (message.word(Frame::kLengthOffset) != text.size() || text.size() > Frame::kMaxReplyTextLength)
        return false;
    message.ensureRecordSize(Frame::kTextOffset + text.size());
    std::copy(text.begin(), text.end(), message.data() + Frame::kTextOffset);
    message.setReply(Frame::kTextOffset, uint32_t(text.size()));
    return true;
}

std::optional<uint32_t> requestTemplateIndex(const QHL2::Message& message) {
    if (message.word(Frame::kTemplateFlagOffset) != QHL2::FourCC::True)
        return std::nullopt;
    return message.word(Frame::kTemplateIndexOffset);
}

std::string requestText(const QHL2::Message& message) {
    const uint64_t length = message.word(Frame::kLengthOffset);
    const uint64_t received =
        std::min<uint64_t>(QHL2::RecordFrame::kIdOffset + uint64_t(message.requestSize()), message.recordSize());
    if (Frame::kTextOffset + length > received)
        return {};
    return std::string(reinterpret_cast<const char*>(message.data()) + Frame::kTextOffset, std::size_t(length));
}

} // namespace OV::dawcontrol
