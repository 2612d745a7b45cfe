#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/SERVER/FamilyTable.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/VAR1/IPCServer.h"
#include "core/ReplyHelpers.h"
#include "core/RequestText.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using namespace OV::QHL2::SERVER::Testing;

namespace {

constexpr uint32_t kPadBoxType = 0x1121;
constexpr uint32_t kAbsentType = 0x1122;
constexpr uint32_t kForeignType = 0x2001;
constexpr uint32_t kOwner = makeFourCC('O', 'v', 'M', 'M');

Message attach(uint32_t code, uint32_t type, const std::string& name, uint8_t version = kProtocolVersion,
               uint32_t clientType = FourCC::Primary) {
    Message message;
    message.initAttachRequest(code, type, kOwner, clientType);
    if (version < kProtocolVersion) {
        message.setNameUTF16(name);
    } else {
        message.setName(name);
    }
    message.setVersion(version);
    message.setReply(0, 0); // as a receive port hands a request over
    return message;
}

std::string base(const char* format, const std::string& text, uint32_t serial) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, text.c_str(), serial);
    return buffer;
}

// Another service's main port that answers the version query with the version word alone, like an older service,
// and attach requests with the status it is given.
class OlderService {
public:
    explicit OlderService(uint32_t attachStatus) : m_status(attachStatus) {
        m_port->open();
        m_port->start([this](uint64_t, Message& message) {
            std::lock_guard lock(m_mutex);
            m_received.push_back(message);
            if (message.code() == Codes::ServiceVersion) {
                message.setWord(16, 0x20000);
                message.setReply(16, 4);
            } else if (m_status == FourCC::True) {
                setReplyPortNames(message, "OldRequest", "OldNotification");
            } else {
                message.setWord(24, m_status);
                message.setReply(24, 4);
            }
            return true;
        });
    }
    std::vector<Message> received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    uint32_t m_status;
    std::shared_ptr<MessageReceivePort> m_port = std::make_shared<MessageReceivePort>("OlderMain", true, 0);
    mutable std::mutex m_mutex;
    std::vector<Message> m_received;
};

class ConnectionRequestTest : public ::testing::Test {
protected:
    ConnectionRequestTest() {
        devices->addController(kPadBoxType, padBox);
        devices->ownWithoutDevice(kAbsentType);
    }

    bool dispatch(Message& message) { return server.dispatchRequest(0, message, "IPC"); }

    ServerEnvironment environment;
    std::shared_ptr<TestDeviceManager> devices = std::make_shared<TestDeviceManager>();
    OV::VAR1::IPCServer server{devices};
    std::shared_ptr<TestController> padBox = std::make_shared<TestController>("Pad Box 2");
};

TEST_F(ConnectionRequestTest, VersionAndNameQueriesAnswerThePartsOfTheRequestsProtocol) {
    Message older = request(Codes::ServiceVersion, {}, 2);
    ASSERT_TRUE(dispatch(older));
    EXPECT_EQ(older.replyOffset(), 16u);
    EXPECT_EQ(older.replySize(), 4u);
    EXPECT_EQ(older.word(16), 0x20802u);

    Message current = request(Codes::ServiceVersion);
    ASSERT_TRUE(dispatch(current));
    EXPECT_EQ(current.replySize(), 8u);
    EXPECT_EQ(current.word(16), 0x20802u);
    EXPECT_EQ(current.word(20), 3u);

    Message name = request(Codes::ServiceName);
    ASSERT_TRUE(dispatch(name));
    EXPECT_EQ(name.replyOffset(), 24u);
    EXPECT_EQ(name.stringField(), "zoreredazaz");

    IPCServer plain(devices);
    Message plainVersion = request(Codes::ServiceVersion);
    ASSERT_TRUE(plain.dispatchRequest(0, plainVersion, "IPC"));
    EXPECT_EQ(plainVersion.word(16), 0x20000u);

    Message served = request(Codes::DevicePresent, {kPadBoxType});
    ASSERT_TRUE(dispatch(served));
    EXPECT_EQ(served.replyOffset(), 20u);
    EXPECT_EQ(served.word(20), FourCC::True);
    Message notServed = request(Codes::DevicePresent, {kForeignType});
    ASSERT_TRUE(dispatch(notServed));
    EXPECT_EQ(notServed.word(20), 0u);
}

TEST_F(ConnectionRequestTest, RefusedRequestsAnswerTheirErrorCodeAndAddNoClient) {
    struct Case {
        const char* what;
        Message message;
        uint32_t error;
    };
    Case cases[] = {
        {"protocol-2 attach in protocol 3", attach(Codes::AttachDeviceV2, kPadBoxType, "x", 3),
         ErrorCode::UnsupportedApi},
        {"protocol 0", attach(Codes::AttachDevice, kPadBoxType, "x", 0), ErrorCode::ObsoleteApi},
        {"protocol 4", attach(Codes::AttachDevice, kPadBoxType, "x", 4), ErrorCode::UnsupportedApi},
        {"unknown role", attach(Codes::AttachDevice, kPadBoxType, "x", 3, makeFourCC('X', 'X', 'X', 'X')),
         ErrorCode::UnknownRole},
        {"device absent", attach(Codes::AttachDevice, kAbsentType, "x"), ErrorCode::UnknownClientId},
        {"device type unknown", attach(Codes::AttachDevice, kForeignType, "x"), ErrorCode::UnknownController},
        {"subscription to an unknown type", attach(Codes::SubscribeArrivals, kForeignType, ""),
         ErrorCode::UnknownController},
        {"subscription in protocol 0", attach(Codes::SubscribeArrivals, kFamilyAll, "", 0), ErrorCode::ObsoleteApi},
        {"identifier too long", attach(Codes::AttachDevice, kPadBoxType, std::string(65, 'a')), ErrorCode::UnknownRole},
        {"truncated attach", request(Codes::AttachDevice), ErrorCode::UnknownController},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(dispatch(c.message)) << c.what;
        EXPECT_EQ(c.message.replyOffset(), 24u) << c.what;
        EXPECT_EQ(c.message.replySize(), 4u) << c.what;
        EXPECT_EQ(c.message.word(24), c.error) << c.what;
    }
    EXPECT_TRUE(server.clients().empty());

    Message shortRequest = request(Codes::ServiceVersion);
    shortRequest.setRequestSize(3);
    EXPECT_FALSE(dispatch(shortRequest));
    Message unknown = request(makeCode('Z', 'z'));
    EXPECT_FALSE(dispatch(unknown));
}

TEST_F(ConnectionRequestTest, ProtocolTwoAttachInProtocolThreeIsRefusedBeforeAnyDeviceLookup) {
    Message message = attach(Codes::AttachDeviceV2, kPadBoxType, "x", 3);
    ASSERT_TRUE(dispatch(message));
    EXPECT_EQ(message.word(24), ErrorCode::UnsupportedApi);
    EXPECT_EQ(devices->findDeviceCalls(), 0);
}

TEST_F(ConnectionRequestTest, AttachRepliesNameTheClientsPipesAfterDeviceIdentifierAndSerial) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    struct Case {
        Message message;
        std::string identifier; // empty for the protocol-2 attach, whose pipes carry no identifier
        std::string clientName;
    };
    Case cases[] = {
        {attach(Codes::AttachDevice, kPadBoxType, "My App"), "MyApp", ""},
        {attach(Codes::AttachDevice, kPadBoxType, ""), "Undefined0001", ""},
        {attach(Codes::AttachDevice, kPadBoxType, "", 2), "Undefined0002", ""},
        {attach(Codes::AttachDevice, kPadBoxType, "Don't care"), "Dontcare", ""},
        {attach(Codes::AttachDevice, kPadBoxType, "../../tmp/x y"), "tmpxy", ""},
        {attach(Codes::AttachDeviceV2, kPadBoxType, "Editor", 2), "", "Editor"},
    };
    for (Case& c : cases) {
        ASSERT_TRUE(dispatch(c.message));
        ASSERT_EQ(c.message.replyStatus(), FourCC::True) << c.identifier;
        const IPCServer::EntryPointer entry = server.clients().back();
        const uint32_t serial = entry->properties.serial;
        const std::string expected = c.identifier.empty() ? base("OVHWPadBox2%s%04u", "", serial)
                                                          : base("OVHWPadBox2-%s%04u", c.identifier, serial);
        EXPECT_EQ(c.message.replySendPortName(), expected + "Request");
        EXPECT_EQ(c.message.replyReceivePortName(), expected + "Notification");
        EXPECT_EQ(entry->properties.name, c.clientName);
        EXPECT_EQ(entry->properties.owner, kOwner);
        EXPECT_EQ(entry->device, padBox);
        EXPECT_TRUE(std::filesystem::exists(environment.socket(expected + "Request")));
    }
}

TEST_F(ConnectionRequestTest, SubscriptionsAreTakenForFamiliesAndServedTypes) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    for (const uint32_t id : {kFamilyAll, kFamilyGrooveBoxes, kPadBoxType}) {
        Message message = attach(Codes::SubscribeArrivals, id, "");
        ASSERT_TRUE(dispatch(message));
        ASSERT_EQ(message.replyStatus(), FourCC::True);
        const IPCServer::EntryPointer entry = server.clients().back();
        EXPECT_EQ(entry->kind, IPCServer::kSubscription);
        EXPECT_EQ(entry->subscribedId, id);
        char expected[64];
        std::snprintf(expected, sizeof expected, "OVHWS%04X%04uRequest", id, entry->properties.serial);
        EXPECT_EQ(message.replySendPortName(), expected);
    }
}

TEST_F(ConnectionRequestTest, RequestsForAnotherServicesDevicesAreForwardedToItsPort) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    devices->setForwardPort(kForeignType, "OlderMain");
    for (const uint32_t status : {ErrorCode::UnknownClientId, FourCC::True}) {
        OlderService older(status);
        Message message = attach(Codes::AttachDevice, kForeignType, "Grün");
        ASSERT_TRUE(dispatch(message));

        const std::vector<Message> received = older.received();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].code(), Codes::ServiceVersion);
        EXPECT_EQ(received[1].version(), 2); // converted for the older service
        EXPECT_EQ(received[1].textUTF16At(32, 1024), "Grün");
        EXPECT_EQ(message.replyOffset(), 24u);
        EXPECT_EQ(message.replyStatus(), status);
        if (status == FourCC::True) {
            EXPECT_EQ(message.replySendPortName(), "OldRequest");
            EXPECT_EQ(message.replyReceivePortName(), "OldNotification");
        } else {
            EXPECT_EQ(message.replySize(), 4u);
        }
    }
    EXPECT_TRUE(server.clients().empty());
}

TEST_F(ConnectionRequestTest, ForwardPortsThatAreNoPlainNamesAreNotUsed) {
    for (const char* port : {"../OlderMain", "/run/OlderMain", ".hidden", "com..example", "com.example.", "a b"}) {
        devices->setForwardPort(kForeignType, port);
        Message message = attach(Codes::AttachDevice, kForeignType, "x");
        ASSERT_TRUE(dispatch(message));
        EXPECT_EQ(message.word(24), ErrorCode::UnknownController) << port;
    }
}

TEST_F(ConnectionRequestTest, DeviceCommandsOnTheMainPortActOnlyForAClientOfTheSameUser) {
    server.addInternalClient(padBox, ClientProperties{}, std::make_shared<RecordingConnection>("first"));
    server.clients().front()->attachedBy = PeerIdentity{100, 1000, 1000};
    auto threshold = [&] {
        Message read = request(Codes::GetEventThreshold);
        server.handleClientMessage(0, read, server.clients().front());
        return read.word(20);
    };
    {
        const CurrentPeerScope stranger(
            PeerIdentity{200, OV::TestSupport::strangerId(), OV::TestSupport::strangerId()});
        Message set = request(Codes::SetEventThreshold, {kPadBoxType, 9});
        EXPECT_TRUE(dispatch(set)) << "recognised";
    }
    EXPECT_EQ(threshold(), 5u) << "unchanged";
    {
        const CurrentPeerScope owner(PeerIdentity{300, 1000, 1000});
        Message set = request(Codes::SetEventThreshold, {kPadBoxType, 9});
        EXPECT_TRUE(dispatch(set));
    }
    EXPECT_EQ(threshold(), 9u);
}

TEST_F(ConnectionRequestTest, DeviceCommandsOnTheMainPortActForTheDevicesFirstClient) {
    auto first = std::make_shared<RecordingConnection>("first");
    auto second = std::make_shared<RecordingConnection>("second");
    server.addInternalClient(padBox, ClientProperties{}, first);
    server.addInternalClient(padBox, ClientProperties{}, second);

    Message set = request(Codes::SetEventThreshold, {kPadBoxType, 9});
    ASSERT_TRUE(dispatch(set));
    Message ignored = request(Codes::SetEventThreshold, {0, 11});
    ASSERT_TRUE(dispatch(ignored));
    Message unserved = request(Codes::SetEventThreshold, {kForeignType, 12});
    ASSERT_TRUE(dispatch(unserved));

    Message read = request(Codes::GetEventThreshold);
    ASSERT_TRUE(server.handleClientMessage(0, read, server.clients().front()));
    EXPECT_EQ(read.word(20), 9u);
    EXPECT_EQ(first->sentCodes(), std::vector<uint32_t>{Codes::SetEventThreshold});
    EXPECT_EQ(second->sentCodes(), std::vector<uint32_t>{Codes::SetEventThreshold});
}

} // namespace
