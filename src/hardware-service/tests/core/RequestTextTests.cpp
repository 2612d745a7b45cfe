#include "core/RequestText.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using namespace OV::QHL2::SERVER::Testing;

TEST(RequestText, TextsMustEndWithinTheReceivedBytes) {
    Message message = textRequest(Codes::ClientName, "abc");
    EXPECT_EQ(receivedText(message, 28, 512), "abc");
    EXPECT_EQ(receivedText(message, 28, 3), std::nullopt); // the zero lies past the limit
    message.setRequestSize(4 + 12 + 3);
    EXPECT_EQ(receivedText(message, 28, 512), std::nullopt);
    message.setRequestSize(4 + 12);
    EXPECT_EQ(receivedText(message, 28, 512), ""); // nothing of the text was sent
    message.setRequestSize(100000);
    EXPECT_EQ(receivedText(message, 28, 512), "abc"); // bounded by the record as well

    Message wide = textRequest(Codes::ClientName, "x");
    wide.setStringUTF16("wide");
    EXPECT_EQ(receivedTextUTF16(wide, 28, 512), "wide");
    wide.setRequestSize(4 + 12 + 8);
    EXPECT_EQ(receivedTextUTF16(wide, 28, 512), std::nullopt);
}

TEST(RequestText, PipeNameIdentifiersKeepOnlyPlainCharacters) {
    struct Case {
        std::string text;
        std::optional<std::string> identifier;
    };
    const Case cases[] = {
        {"My_App-2", "My_App-2"},
        {"Don't care", "Dontcare"},
        {"../../etc/passwd", "etcpasswd"},
        {"Grün", "Grn"},
        {std::string(64, 'x'), std::string(64, 'x')},
        {std::string(65, 'x'), std::nullopt},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pipeNameIdentifier(c.text), c.identifier) << c.text;
    }
    EXPECT_TRUE(isPipeNameIdentifier("OtherService_2"));
    for (const char* bad : {"", "a/b", "..", "a.b", "a b"}) {
        EXPECT_FALSE(isPipeNameIdentifier(bad)) << bad;
    }
}

TEST(RequestText, ForwardPortsMayBeDottedIdentifiers) {
    for (const char* good : {"OVHWMainHandler", "com.example.Agent", "Older_Main-2"}) {
        EXPECT_TRUE(isForwardPortName(good)) << good;
    }
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "../x", "a/b", ".a", "a.", "a..b", "a b", std::string(65, 'x')}) {
        EXPECT_FALSE(isForwardPortName(bad)) << bad;
    }
}
