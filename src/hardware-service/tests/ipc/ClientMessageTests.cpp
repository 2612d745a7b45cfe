#include "OV/QHL2/SERVER/FamilyTable.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "core/LockOrder.h"

#include "OV/GP/StringUtils.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using namespace OV::QHL2::SERVER::Testing;

namespace {

constexpr uint32_t kGetSerial = makeCode('I', 'g', 'I');
constexpr uint32_t kGetTransport = makeCode('I', 'g', 'T');
constexpr uint32_t kSetTransport = makeCode('I', 's', 'T');
constexpr uint32_t kClientUpdates = makeCode('c', 'u');
constexpr uint32_t kSerialByIndex = makeCode('c', 'g', 'I');
constexpr uint32_t kTransportBySerial = makeCode('c', 'g', 'T');

class ClientMessageTest : public ::testing::Test {
protected:
    struct Client {
        std::shared_ptr<RecordingConnection> connection;
        IPCServer::EntryPointer entry;
    };

    Client addClient(const std::string& name, uint32_t transport = 0) {
        auto connection = std::make_shared<RecordingConnection>(name);
        ClientProperties properties;
        properties.owner = makeFourCC('A', 'p', 'p', '1');
        properties.type = FourCC::Primary;
        properties.transport = transport;
        properties.name = name;
        server.addInternalClient(padBox, properties, connection);
        return {connection, server.clients().back()};
    }

    bool handle(const Client& client, Message& message) { return server.handleClientMessage(0, message, client.entry); }

    ClientProperties propertiesOf(const Client& client) {
        ClientProperties properties;
        server.getClientProperties(padBox.get(), client.entry->clientId, properties);
        return properties;
    }

    ServerEnvironment environment;
    std::shared_ptr<TestDeviceManager> devices = std::make_shared<TestDeviceManager>();
    IPCServer server{devices};
    std::shared_ptr<TestController> padBox = std::make_shared<TestController>("Pad Box");
};

TEST_F(ClientMessageTest, ClientListQueriesAnswerInFocusOrder) {
    const Client first = addClient("first", 1);
    const Client second = addClient("second", 0);
    const uint32_t firstSerial = first.entry->properties.serial;
    const uint32_t secondSerial = second.entry->properties.serial;

    struct Case {
        uint32_t code;
        uint32_t argument;
        uint32_t expected;
    };
    const Case cases[] = {
        {kSerialByIndex, 0, firstSerial},
        {kSerialByIndex, 1, secondSerial},
        {kSerialByIndex, 2, 0},
        {kSerialByIndex, 99, 0},
        {kTransportBySerial, firstSerial, 1},
        {kTransportBySerial, secondSerial, 0},
        {kTransportBySerial, 0xDEAD, 0xFFFFFFFF},
        {Codes::GetValueU, FourCC::ClientCount, 2},
    };
    for (const Case& c : cases) {
        Message message = request(c.code, {c.argument});
        ASSERT_TRUE(handle(second, message));
        EXPECT_EQ(message.replyOffset(), 20u);
        EXPECT_EQ(message.replySize(), 4u);
        EXPECT_EQ(message.word(20), c.expected) << std::hex << c.code << " " << c.argument;
    }
}

TEST_F(ClientMessageTest, ClientNameBySerialAnswersInTheRequestsTextForm) {
    const Client first = addClient("Grün");
    const uint32_t serial = first.entry->properties.serial;

    Message current = request(Codes::ClientNameByIndex, {serial});
    ASSERT_TRUE(handle(first, current));
    EXPECT_EQ(current.replyOffset(), 24u);
    EXPECT_EQ(current.replySize(), 4u + 6u);
    EXPECT_EQ(current.stringField(), "Grün");

    Message older = request(Codes::ClientNameByIndex, {serial}, 2);
    ASSERT_TRUE(handle(first, older));
    EXPECT_EQ(older.version(), 2);
    EXPECT_EQ(older.word(24), 5u);
    EXPECT_EQ(older.replySize(), 5u * 2 + 4);
    EXPECT_EQ(older.stringFieldUTF16(), "Grün");

    Message unknown = request(Codes::ClientNameByIndex, {0xDEAD});
    ASSERT_TRUE(handle(first, unknown));
    EXPECT_EQ(unknown.stringField(), "");
    EXPECT_EQ(unknown.replySize(), 5u);
}

TEST_F(ClientMessageTest, PropertyRequestsChangeTheEntryAndTellTheController) {
    const Client client = addClient("client");
    const uint32_t wantsUpdates = kClientFlagWantsUpdates;

    Message updates = request(kClientUpdates, {FourCC::True});
    ASSERT_TRUE(handle(client, updates));
    EXPECT_EQ(propertiesOf(client).flags, wantsUpdates);

    Message usage = request(Codes::MidiUsage, {6});
    ASSERT_TRUE(handle(client, usage));
    EXPECT_EQ(propertiesOf(client).flags, wantsUpdates | 2);

    Message transport = request(kSetTransport, {1});
    ASSERT_TRUE(handle(client, transport));
    Message tooLarge = request(kSetTransport, {2});
    ASSERT_TRUE(handle(client, tooLarge));
    EXPECT_EQ(propertiesOf(client).transport, 1u);

    Message noUpdates = request(kClientUpdates, {0});
    ASSERT_TRUE(handle(client, noUpdates));
    EXPECT_EQ(propertiesOf(client).flags, 2u);

    const auto changes = padBox->changes();
    ASSERT_EQ(changes.size(), 4u); // the ignored transport value is no change
    EXPECT_EQ(changes.back().first, client.entry->clientId);
    EXPECT_EQ(changes.back().second, propertiesOf(client));

    Message serial = request(kGetSerial);
    ASSERT_TRUE(handle(client, serial));
    EXPECT_EQ(serial.word(16), client.entry->properties.serial);
    Message readTransport = request(kGetTransport);
    ASSERT_TRUE(handle(client, readTransport));
    EXPECT_EQ(readTransport.word(16), 1u);
    EXPECT_EQ(readTransport.replyOffset(), 16u);
}

TEST_F(ClientMessageTest, ClientNamesAreTakenOnlyWhenPresentAndTerminated) {
    const Client client = addClient("old");
    const Client watcher = addClient("watcher");
    Message watch = request(kClientUpdates, {FourCC::True});
    handle(watcher, watch);

    Message current = textRequest(Codes::ClientName, "Mixer");
    ASSERT_TRUE(handle(client, current));
    EXPECT_EQ(propertiesOf(client).name, "Mixer");
    EXPECT_EQ(watcher.connection->sentCodes(), std::vector<uint32_t>{Codes::ValueChangedU});

    Message older = textRequest(Codes::ClientName, "x");
    older.setStringUTF16("Sampler");
    ASSERT_TRUE(handle(client, older));
    EXPECT_EQ(propertiesOf(client).name, "Sampler");

    Message empty = textRequest(Codes::ClientName, "");
    ASSERT_TRUE(handle(client, empty));
    Message unterminated = textRequest(Codes::ClientName, "Runaway");
    unterminated.setRequestSize(4 + 12 + 3); // "Run" arrived, without its end
    ASSERT_TRUE(handle(client, unterminated));
    EXPECT_EQ(propertiesOf(client).name, "Sampler");
}

TEST_F(ClientMessageTest, DiagnosticValuesReachEveryClientBeforeTheController) {
    const Client sender = addClient("sender");
    const Client other = addClient("other");
    bool everyClientHadIt = false;
    padBox->setOnRequest([&](const Message& message) {
        if (message.code() == Codes::SetEventThreshold) {
            everyClientHadIt = sender.connection->sentCodes() == std::vector<uint32_t>{Codes::SetEventThreshold} &&
                               other.connection->sentCodes() == std::vector<uint32_t>{Codes::SetEventThreshold};
        }
    });

    auto read = [&](uint32_t code) {
        Message message = request(code);
        EXPECT_TRUE(handle(sender, message));
        EXPECT_EQ(message.replyOffset(), 20u);
        return message.word(20);
    };
    EXPECT_EQ(read(Codes::GetEventThreshold), 5u);
    EXPECT_EQ(read(Codes::GetTraceWord), 0u);

    Message set = request(Codes::SetEventThreshold, {0, 7});
    ASSERT_TRUE(handle(sender, set));
    EXPECT_TRUE(everyClientHadIt);
    EXPECT_EQ(read(Codes::GetEventThreshold), 7u);

    Message setWord = request(Codes::SetTraceWord, {0, 42});
    ASSERT_TRUE(handle(sender, setWord));
    EXPECT_EQ(read(Codes::GetTraceWord), 42u);
}

TEST_F(ClientMessageTest, KeepAliveIsAnsweredWithTheSameTimestamp) {
    const Client client = addClient("client");
    Message ping = request(Codes::PingRequest, {0x01020304, 0x05060708});
    ASSERT_TRUE(handle(client, ping));
    const std::vector<Message> sent = client.connection->sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code(), Codes::PingAnswer);
    EXPECT_EQ(sent[0].requestSize(), 12u);
    EXPECT_EQ(sent[0].word(16), 0x01020304u);
    EXPECT_EQ(sent[0].word(20), 0x05060708u);

    Message pingAll = request(makeCode('#', '@'));
    ASSERT_TRUE(handle(client, pingAll));
    EXPECT_EQ(client.connection->sentCodes().back(), Codes::PingRequest);
}

TEST_F(ClientMessageTest, DetachRemovesTheClientAndOtherRequestsGoToTheController) {
    const Client client = addClient("client");
    Message shortRequest = request(kGetSerial);
    shortRequest.setRequestSize(3);
    EXPECT_FALSE(handle(client, shortRequest));

    Message floatValue = request(Codes::GetValueF, {makeFourCC('K', 'e', 'y', 's')});
    EXPECT_FALSE(handle(client, floatValue)); // the test controller does not know the value
    Message otherValue = request(Codes::GetValueU, {makeFourCC('K', 'e', 'y', 's')});
    handle(client, otherValue);
    EXPECT_EQ(padBox->handled(), (std::vector<uint32_t>{Codes::GetValueF, Codes::GetValueU}));

    Message detach = request(Codes::Detach);
    ASSERT_TRUE(handle(client, detach));
    EXPECT_TRUE(server.clients().empty());
    EXPECT_EQ(padBox->removed(), std::vector<uint64_t>{client.entry->clientId});
}

TEST_F(ClientMessageTest, DeviceListRequestsWalkTheSubscribedFamilyInAscendingOrder) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    Message all = request(Codes::SubscribeArrivals, {kFamilyAll, 0, FourCC::Primary, 0});
    ASSERT_TRUE(server.dispatchRequest(0, all, "IPC"));
    Message accessibility = request(Codes::AccessibilityAttach);
    ASSERT_TRUE(server.dispatchRequest(0, accessibility, "IPC"));
    const auto entries = server.clients();
    ASSERT_EQ(entries.size(), 2u);

    Message list = request(Codes::RequestDevices);
    ASSERT_TRUE(server.handleSubscriberMessage(0, list, entries[0]));
    const std::set<uint32_t>& family = familyIdTable().at(kFamilyAll);
    EXPECT_EQ(devices->listedTypes(), std::vector<uint32_t>(family.begin(), family.end()));

    const size_t before = devices->listedTypes().size();
    ASSERT_TRUE(server.handleSubscriberMessage(0, list, entries[1]));
    EXPECT_EQ(devices->listedTypes().size(), before + 1); // type 0 alone, which has no devices
    EXPECT_EQ(devices->listedTypes().back(), 0u);

    Message unknown = request(kGetSerial);
    EXPECT_FALSE(server.handleSubscriberMessage(0, unknown, entries[0]));
}

TEST_F(ClientMessageTest, OnlyTheClientsOwnUserMayActForIt) {
    const Client client = addClient("owned");
    client.entry->attachedBy = PeerIdentity{100, 1000, 1000};
    struct Case {
        const char* who;
        std::optional<PeerIdentity> peer;
        bool handled;
    } cases[] = {
        {"same user, another process", PeerIdentity{200, 1000, 1000}, true},
        {"super-user", PeerIdentity{300, 0, 0}, true},
        {"in-service caller", std::nullopt, true},
        {"another user", PeerIdentity{400, OV::TestSupport::strangerId(), OV::TestSupport::strangerId()}, false},
    };
    for (const Case& c : cases) {
        const CurrentPeerScope scope(c.peer);
        Message rename = textRequest(Codes::ClientName, c.who);
        EXPECT_EQ(handle(client, rename), c.handled) << c.who;
        EXPECT_EQ(propertiesOf(client).name == c.who, c.handled) << c.who;
    }
    // Subscriptions follow the same rule.
    client.entry->kind = IPCServer::kSubscription;
    const CurrentPeerScope stranger(PeerIdentity{400, OV::TestSupport::strangerId(), OV::TestSupport::strangerId()});
    Message detach = request(Codes::Detach);
    EXPECT_FALSE(server.handleSubscriberMessage(0, detach, client.entry));
    EXPECT_EQ(server.clients().size(), 1u);
}

TEST_F(ClientMessageTest, SelectingAnotherClientsFocusNeedsTheRightToActForIt) {
    const Client mine = addClient("mine");
    const Client theirs = addClient("theirs");
    mine.entry->attachedBy = PeerIdentity{100, 1000, 1000};
    theirs.entry->attachedBy = PeerIdentity{200, 2000, 2000};
    const uint32_t theirNumber = theirs.entry->properties.serial;
    const uint32_t myNumber = mine.entry->properties.serial;
    struct Case {
        const char* who;
        PeerIdentity peer;
        uint32_t number;
        bool handled;
    } cases[] = {
        {"own user selects its own client", {101, 1000, 1000}, myNumber, true},
        {"own user selects another user's client", {101, 1000, 1000}, theirNumber, false},
        {"super-user selects any client", {1, 0, 0}, theirNumber, true},
        {"a number that names no client", {101, 1000, 1000}, 0xFFFF, true},
    };
    for (const Case& c : cases) {
        const size_t before = padBox->handled().size();
        const CurrentPeerScope scope(c.peer);
        Message select = request(Codes::SetValueU, {FourCC::AtClients, c.number});
        EXPECT_EQ(handle(mine, select), c.handled) << c.who;
        EXPECT_EQ(padBox->handled().size(), before + (c.handled ? 1 : 0)) << c.who << ": a refusal never reaches it";
    }
}

TEST_F(ClientMessageTest, DeviceCommandsOnTheMainPortReachTheControllerOutsideTheTableLock) {
    devices->addController(0x7001, padBox);
    addClient("first");
    std::vector<uint32_t> levels;
    padBox->setOnRequest([&](const Message&) { levels.push_back(currentLockLevel()); });
    Message command = request(Codes::SetTraceWord, {0x7001, OV::QHL2::ControllerBase::kTraceIpc});
    EXPECT_TRUE(server.dispatchRequest(0, command, "IPC"));
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_LT(levels[0], kLockLevelFocusClient) << "no lock held: the controller may take its own";
    EXPECT_TRUE(padBox->isTracing());
}

} // namespace
