#include "core/ReplyHelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;

TEST(ReplyHelpers, PortNamesAreCountedAndCut) {
    Message reply;
    setReplyPortNames(reply, std::string(600, 'a'), "Second");
    EXPECT_EQ(reply.word(24), FourCC::True);
    EXPECT_EQ(reply.word(28), 512u);
    EXPECT_EQ(reply.textAt(32, 1024), std::string(511, 'a'));
    EXPECT_EQ(reply.word(32 + 512), 7u);
    EXPECT_EQ(reply.textAt(36 + 512, 1024), "Second");
    EXPECT_EQ(reply.replyOffset(), 24u);
    EXPECT_EQ(reply.replySize(), 512u + 7u + 16u);
    EXPECT_EQ(reply.replySendPortName(), std::string(511, 'a'));
    EXPECT_EQ(reply.replyReceivePortName(), "Second");

    Message empty;
    empty.setWord(28, 99);
    setReplyPortNames(empty, "First", "");
    EXPECT_EQ(empty.word(24), 0u);
    EXPECT_EQ(empty.word(28), 0u);
    EXPECT_EQ(empty.word(32), 0u);
    EXPECT_EQ(empty.replySize(), 12u);
}

TEST(ReplyHelpers, ErrorRepliesKeepAReplyAreaThatIsAlreadySet) {
    Message set;
    set.setReply(24, 1032);
    setErrorReply(set, ErrorCode::UnknownClientId);
    EXPECT_EQ(set.word(24), ErrorCode::UnknownClientId);
    EXPECT_EQ(set.replySize(), 1032u);

    Message unset;
    unset.setReply(0, 0);
    setErrorReply(unset, ErrorCode::UnknownClientId);
    EXPECT_EQ(unset.replyOffset(), 24u);
    EXPECT_EQ(unset.replySize(), 4u);
}

TEST(ReplyHelpers, DeviceNotificationsForProtocolTwoCarryUTF16) {
    const Message converted = protocol2StringNotification(Codes::DeviceAdded, 0x1234, "12AB34");
    EXPECT_EQ(converted.id(), makeMessageId(Codes::DeviceAdded, 2));
    EXPECT_EQ(converted.requestSize(), 30u);
    EXPECT_EQ(converted.replyOffset(), 16u);
    EXPECT_EQ(converted.replySize(), 0u);
    EXPECT_EQ(converted.word(16), 0u);
    EXPECT_EQ(converted.word(20), 0x1234u);
    EXPECT_EQ(converted.word(24), 7u);
    EXPECT_EQ(converted.textUTF16At(28, 512), "12AB34");
}
