#include "OV/QHL2/SERVER/IPCServer.h"
#include "core/LockOrder.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using namespace OV::QHL2::SERVER::Testing;

namespace {

constexpr uint32_t kInstance = makeFourCC('I', 'n', 's', 't');
constexpr uint32_t kService = makeFourCC('S', 'r', 'v', 'c');

class ClientTableTest : public ::testing::Test {
protected:
    struct Client {
        std::shared_ptr<RecordingConnection> connection;
        uint64_t id = 0;
        uint32_t serial = 0;
    };

    Client addClient(const std::shared_ptr<TestController>& device, const std::string& name,
                     uint32_t type = FourCC::Primary, uint32_t flags = 0) {
        auto connection = std::make_shared<RecordingConnection>(name);
        ClientProperties properties;
        properties.owner = kService;
        properties.type = type;
        properties.flags = flags;
        properties.serial = 999; // the server writes its own
        properties.name = name;
        server.addInternalClient(device, properties, connection);
        const IPCServer::EntryPointer entry = server.clients().back();
        return {connection, entry->clientId, entry->properties.serial};
    }

    std::vector<uint64_t> focusOrder() const {
        std::vector<uint64_t> ids;
        for (const auto& entry : server.clients()) {
            ids.push_back(entry->clientId);
        }
        return ids;
    }

    ServerEnvironment environment;
    std::shared_ptr<TestDeviceManager> devices = std::make_shared<TestDeviceManager>();
    IPCServer server{devices};
    std::shared_ptr<TestController> padBox = std::make_shared<TestController>("Pad Box 2");
    std::shared_ptr<TestController> deck = std::make_shared<TestController>("Deck");
};

TEST_F(ClientTableTest, SerialsCountUpOverEveryKindOfClientAndIdsCarryTheCreationTime) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    const auto before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const Client first = addClient(padBox, "first");
    const Client second = addClient(deck, "second");

    Message accessibility = request(Codes::AccessibilityAttach);
    ASSERT_TRUE(server.dispatchRequest(0, accessibility, "IPC"));
    ASSERT_EQ(accessibility.replyStatus(), FourCC::True);

    EXPECT_NE(first.serial, 999u);
    EXPECT_EQ(second.serial, first.serial + 1);
    EXPECT_EQ(server.clients().back()->properties.serial, first.serial + 2);
    EXPECT_EQ(server.clients().back()->kind, IPCServer::kAccessibilityClient);
    EXPECT_EQ(uint32_t(first.id), first.serial);
    EXPECT_GE(int64_t(first.id >> 32), before);
    EXPECT_LE(int64_t(first.id >> 32), before + 5);
}

TEST_F(ClientTableTest, SendToClientsReachesTheDevicesConnectedClientsInFocusOrderExceptTheSender) {
    const Client a = addClient(padBox, "a");
    const Client sender = addClient(padBox, "sender");
    const Client c = addClient(padBox, "c");
    const Client otherDevice = addClient(deck, "other");

    Message note(Codes::ValueChangedU);
    server.sendToClients(padBox.get(), note, 0, sender.id);
    EXPECT_EQ(a.connection->sent().size(), 1u);
    EXPECT_TRUE(sender.connection->sent().empty());
    EXPECT_EQ(c.connection->sent().size(), 1u);
    EXPECT_TRUE(otherDevice.connection->sent().empty());

    server.sendToClients(padBox.get(), note, c.id, 0);
    EXPECT_EQ(a.connection->sent().size(), 1u);
    EXPECT_EQ(c.connection->sent().size(), 2u);
}

TEST_F(ClientTableTest, MoveClientChangesTheFocusOrderOfKnownClientsOnly) {
    const Client a = addClient(padBox, "a");
    const Client b = addClient(padBox, "b");
    const Client c = addClient(padBox, "c");

    server.moveClient(padBox.get(), c.id, false);
    EXPECT_EQ(focusOrder(), (std::vector<uint64_t>{c.id, a.id, b.id}));
    server.moveClient(padBox.get(), c.id, true);
    EXPECT_EQ(focusOrder(), (std::vector<uint64_t>{a.id, b.id, c.id}));
    server.moveClient(padBox.get(), 12345, false);
    server.moveClient(deck.get(), a.id, false); // a client of another device
    EXPECT_EQ(focusOrder(), (std::vector<uint64_t>{a.id, b.id, c.id}));
}

TEST_F(ClientTableTest, FindClientWithACountingPredicateAnswersTheNthDeviceClient) {
    addClient(deck, "not this device");
    const std::vector<Client> clients = {addClient(padBox, "a"), addClient(padBox, "b"), addClient(padBox, "c")};
    for (uint32_t skip = 0; skip <= 4; ++skip) {
        uint32_t remaining = skip;
        const uint64_t found =
            server.findClient(padBox.get(), [&](const ClientProperties&) { return remaining-- == 0; });
        EXPECT_EQ(found, skip < clients.size() ? clients[skip].id : 0u) << "skipping " << skip;
    }
}

TEST_F(ClientTableTest, GetClientPropertiesCopiesTheWholeRecordOfAKnownClient) {
    const Client a = addClient(padBox, "named", FourCC::Primary, 4);
    ClientProperties properties;
    ASSERT_TRUE(server.getClientProperties(padBox.get(), a.id, properties));
    EXPECT_EQ(properties.name, "named");
    EXPECT_EQ(properties.owner, kService);
    EXPECT_EQ(properties.serial, a.serial);
    EXPECT_EQ(properties.flags, 4u);

    ClientProperties untouched;
    untouched.name = "keep";
    EXPECT_FALSE(server.getClientProperties(deck.get(), a.id, untouched));
    EXPECT_EQ(untouched.name, "keep");
}

TEST_F(ClientTableTest, RemovingAClientTwiceTellsTheControllerOnceAndReleasesItsConnection) {
    Client a = addClient(padBox, "a");
    const Client b = addClient(padBox, "b", FourCC::Primary, kClientFlagWantsUpdates);
    std::weak_ptr<RecordingConnection> released = a.connection;
    a.connection.reset();

    const IPCServer::EntryPointer entry = server.clients().front();
    server.removeClientById(padBox.get(), a.id);
    server.removeClient(entry); // as a dropped pipe would, after the client's own detach
    server.waitForBackgroundWork();

    EXPECT_EQ(padBox->removed(), std::vector<uint64_t>{a.id});
    EXPECT_EQ(focusOrder(), std::vector<uint64_t>{b.id});
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(b.connection->sentCodes(), std::vector<uint32_t>{Codes::ValueChangedU}); // the list changed once
}

TEST_F(ClientTableTest, UpdateClientsTellsInstanceClientsAndClientsThatAskedForUpdates) {
    const Client instance = addClient(padBox, "instance", kInstance);
    const Client asked = addClient(padBox, "asked", FourCC::Primary, kClientFlagWantsUpdates);
    const Client plain = addClient(padBox, "plain");

    server.updateClients(padBox.get());

    EXPECT_TRUE(plain.connection->sent().empty());
    for (const Client* client : {&instance, &asked}) {
        const std::vector<Message> sent = client->connection->sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id(), makeMessageId(Codes::ValueChangedU, 3));
        EXPECT_EQ(sent[0].requestSize(), 12u);
        EXPECT_EQ(sent[0].replyOffset(), 16u);
        EXPECT_EQ(sent[0].replySize(), 0u);
        EXPECT_EQ(sent[0].word(16), makeFourCC('I', 'N', 'S', 'T'));
        EXPECT_EQ(sent[0].word(20), makeFourCC('U', 'p', 'd', 't'));
    }
}

TEST_F(ClientTableTest, RemoveClientsOfDeviceDropsThatDevicesClientsWithoutCallingTheController) {
    Client a = addClient(padBox, "a");
    const Client other = addClient(deck, "other");
    std::weak_ptr<RecordingConnection> released = a.connection;
    a.connection.reset();

    server.removeClientsOfDevice(padBox.get());
    server.waitForBackgroundWork();

    EXPECT_EQ(focusOrder(), std::vector<uint64_t>{other.id});
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(padBox->removed().empty());
}

TEST_F(ClientTableTest, InProcessConnectionsDeliverTheirRequestsToTheClientHandler) {
    const Client a = addClient(padBox, "a");
    Message serial = request(makeCode('I', 'g', 'I'));
    ASSERT_TRUE(a.connection->deliver(serial));
    EXPECT_EQ(serial.word(16), a.serial);
}

TEST_F(ClientTableTest, TakingADeviceClassLockUnderTheClientTableEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process builds this fixture again and ends without taking it down: its scratch folders go inside
    // this test's, which this process removes.
    const std::filesystem::path scratch = environment.path("tmp");
    std::filesystem::create_directories(scratch);
    std::filesystem::permissions(scratch, std::filesystem::perms(0755));
    OV::TestSupport::ScopedEnvironment temporary;
    temporary.set("TMPDIR", scratch.string());
    addClient(padBox, "a");
    std::recursive_mutex classMutex;
    auto takeClassLockInsideTheTable = [&] {
        TraceSettings::instance().setDestination(3, TraceDestination::StandardError);
        TraceSettings::instance().setDestination(2, TraceDestination::StandardError);
        server.findClient(padBox.get(), [&](const ClientProperties&) {
            LeveledLock classLock(classMutex, kLockLevelDeviceClass);
            return false;
        });
    };
    EXPECT_DEATH(takeClassLockInsideTheTable(), "Server: lock order violation");
}

// A derived server, as the service's own is: it hears the client updates of the removals.
class CountingServer : public IPCServer {
public:
    using IPCServer::IPCServer;
    ~CountingServer() override { stopBackgroundWork(); }
    void updateClients(const SERVER::ControllerBase* device) override {
        ++updates;
        IPCServer::updateClients(device);
    }
    std::atomic<int> updates{0};
};

// A hang-up removes its client on the worker, through the derived server's own overrides; once the background work
// has stopped (a derived server stops it before its own part goes), a hang-up removes nothing and calls nothing.
TEST_F(ClientTableTest, HangUpsReachADerivedServerUntilItsBackgroundWorkStops) {
    CountingServer counting{devices};
    const auto add = [&](const std::string& name) {
        ClientProperties properties;
        properties.owner = kService;
        properties.type = FourCC::Primary;
        properties.name = name;
        counting.addInternalClient(padBox, properties, std::make_shared<RecordingConnection>(name));
        return counting.clients().back();
    };
    const IPCServer::EntryPointer first = add("first");
    const IPCServer::EntryPointer second = add("second");

    counting.onConnectionDropped(first);
    counting.waitForBackgroundWork();
    EXPECT_EQ(counting.clients(), std::vector<IPCServer::EntryPointer>{second});
    EXPECT_EQ(counting.updates.load(), 1);
    EXPECT_EQ(padBox->removed(), std::vector<uint64_t>{first->clientId});

    counting.stopBackgroundWork();
    counting.onConnectionDropped(second);
    EXPECT_EQ(counting.clients(), std::vector<IPCServer::EntryPointer>{second});
    EXPECT_EQ(counting.updates.load(), 1);
    EXPECT_EQ(padBox->removed(), std::vector<uint64_t>{first->clientId});
}

} // namespace
