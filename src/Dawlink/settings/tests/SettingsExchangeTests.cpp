// The words of the settings exchange in a message record.

#include "OV/Dawlink/Settings/SettingsExchange.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using OV::QHL2::Message;
using namespace OV::dawcontrol;
using Frame = SettingsExchangeFrame;

constexpr uint32_t kCode = 0x00457367; // any code: the words do not depend on it

// A request as a client sends it: the words at 16, 20 and 24, then the text; requestSize counts from the id.
Message textRequest(uint32_t lengthWord, const std::string& text) {
    Message message(kCode, Frame::kTextOffset + text.size());
    message.setWord(Frame::kLengthOffset, lengthWord);
    std::copy(text.begin(), text.end(), message.data() + Frame::kTextOffset);
    message.setRequestSize(OV::QHL2::RecordFrame::requestSizeTo(Frame::kTextOffset + text.size()));
    return message;
}

TEST(SettingsExchange, U32ReplyAtTwentyFour) {
    Message message(kCode);
    setU32Reply(message, 0xA1B2C3D4);
    EXPECT_EQ(message.word(24), 0xA1B2C3D4u);
    EXPECT_EQ(message.replyOffset(), 24u);
    EXPECT_EQ(message.replySize(), 4u);
}

TEST(SettingsExchange, TextReplyOnlyForTheExpectedLength) {
    const std::string text = "{\n    \"velocityCurve\": \"3\"\n}\n";
    Message message = textRequest(uint32_t(text.size()), "");
    ASSERT_TRUE(setTextReply(message, text));
    EXPECT_EQ(message.replyOffset(), 28u);
    EXPECT_EQ(message.replySize(), text.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(message.data()) + 28, text.size()), text);

    Message changed = textRequest(uint32_t(text.size() + 1), "");
    changed.setReply(16, 0);
    EXPECT_FALSE(setTextReply(changed, text)) << "the text changed its length since it was asked for";
    EXPECT_EQ(changed.replyOffset(), 16u);
    EXPECT_EQ(changed.replySize(), 0u);
    EXPECT_EQ(changed.recordSize(), Frame::kTextOffset) << "nothing written";

    Message empty = textRequest(0, "");
    EXPECT_TRUE(setTextReply(empty, ""));
    EXPECT_EQ(empty.replyOffset(), 28u);
    EXPECT_EQ(empty.replySize(), 0u);
}

TEST(SettingsExchange, TextReplyLongerThanAnExchangedTextIsRefused) {
    const std::string longest(Frame::kMaxReplyTextLength, 'x');
    Message fits = textRequest(uint32_t(longest.size()), "");
    EXPECT_TRUE(setTextReply(fits, longest));
    const std::string tooLong(Frame::kMaxReplyTextLength + 1, 'x');
    Message refused = textRequest(uint32_t(tooLong.size()), "");
    EXPECT_FALSE(setTextReply(refused, tooLong));
    EXPECT_EQ(refused.replySize(), 0u);
}

TEST(SettingsExchange, TemplateIndexOnlyAfterTheWordTrue) {
    Message message(kCode);
    message.setWord(20, 7);
    EXPECT_FALSE(requestTemplateIndex(message));
    for (const uint32_t word : {0x65757274u /* the characters in the other order */, 1u, 0x74727566u}) {
        message.setWord(16, word);
        EXPECT_FALSE(requestTemplateIndex(message)) << std::hex << word;
    }
    message.setWord(16, OV::QHL2::FourCC::True);
    ASSERT_TRUE(requestTemplateIndex(message));
    EXPECT_EQ(*requestTemplateIndex(message), 7u);
    message.setWord(20, 0xFFFFFFFF);
    EXPECT_EQ(*requestTemplateIndex(message), 0xFFFFFFFFu);
}

TEST(SettingsExchange, RequestTextTakesTheLengthThatWasReceived) {
    const std::string text = "{\"name\": \"x\"}";
    EXPECT_EQ(requestText(textRequest(uint32_t(text.size()), text)), text);
    EXPECT_EQ(requestText(textRequest(4, text)), "{\"na") << "a shorter length takes the first bytes";
    EXPECT_EQ(requestText(textRequest(0, text)), "");
}

TEST(SettingsExchange, RequestTextPastWhatWasReceivedIsEmpty) {
    // A length word of 1 000 000 in a request of 40 bytes.
    Message message = textRequest(1000000, std::string(40 - 16, 'x'));
    ASSERT_EQ(message.requestSize(), 40u);
    EXPECT_EQ(requestText(message), "");

    // One byte more than was received.
    const std::string text = "abcdef";
    EXPECT_EQ(requestText(textRequest(uint32_t(text.size() + 1), text)), "");
    EXPECT_EQ(requestText(textRequest(0xFFFFFFFF, text)), "");

    // A record that is larger than the request: only what was received counts.
    Message larger = textRequest(uint32_t(text.size()), text);
    larger.ensureRecordSize(4096);
    larger.setWord(Frame::kLengthOffset, 100);
    EXPECT_EQ(requestText(larger), "");

    // A requestSize that claims more than the record holds.
    Message claims = textRequest(uint32_t(text.size() + 10), text);
    claims.setRequestSize(1000);
    EXPECT_EQ(requestText(claims), "");
}

} // namespace
