// The server's accessibility clients and what sets one server apart from another: the fan-out of
// sendToAccessibilityClients (order, failures, allocation, real pipes), the module's name and version word, and the
// server's own families.

#include "OV/QHL2/Connection.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/SERVER/FamilyTable.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "ipc/InternalClient.h"

#include "OV/DeviceIds.h"
#include "OV/TestSupport/AllocationCounter.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using namespace OV::QHL2::SERVER::Testing;

namespace {

constexpr uint32_t kRove = OV::DeviceIds::Product::kBrakkaRove;
constexpr uint32_t kX1MK3 = OV::DeviceIds::Product::kSpindraDirixX1MK3;

// Where the fake connections below write down which of them was sent to, in order, without allocating.
struct SendLog {
    std::array<int, 16> order{};
    std::atomic<size_t> count{0};

    void add(int index) {
        const size_t slot = count.fetch_add(1);
        if (slot < order.size()) {
            order[slot] = index;
        }
    }
    std::vector<int> sent() const { return {order.begin(), order.begin() + std::min(count.load(), order.size())}; }
};

// A client's connection that records its index in the log and answers as told; it allocates nothing.
class LoggingConnection : public SERVER::Connection {
public:
    LoggingConnection(SendLog& log, int index, bool writes) : m_log(log), m_index(index), m_writes(writes) {}

    bool openReceivePorts(Message&, MessageHandler, MessageHandler, uint32_t) override { return true; }
    bool connect(Message&, DropCallback) override { return true; }
    bool isConnected() const override { return true; }
    void close() override {}
    bool sendsWithoutWaiting() const override { return true; }
    void onConnectionDropped() override {}
    std::string name() const override { return "logging"; }

protected:
    bool write(Message&) override {
        if (m_writes) {
            m_log.add(m_index);
        }
        return m_writes;
    }

private:
    SendLog& m_log;
    const int m_index;
    const bool m_writes;
};

Message speech(const std::string& text) {
    Message message;
    message.initWithString(Codes::SpeechText, text);
    message.setReply(0, 0);
    return message;
}

class AccessibilityFanOutTest : public ::testing::Test {
protected:
    void SetUp() override { OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes()); }
    void TearDown() override {
        for (const auto& entry : server.clients()) {
            server.removeClient(entry);
        }
        server.waitForBackgroundWork();
    }

    // Attaches an accessibility client with 'Au' and gives it a logging connection in place of its pipes (kept
    // until the test ends). Answers the entry.
    IPCServer::EntryPointer attachLogged(int index, bool writes = true) {
        Message attach = request(Codes::AccessibilityAttach);
        EXPECT_TRUE(server.dispatchRequest(0, attach, "IPC"));
        EXPECT_EQ(attach.replyStatus(), FourCC::True);
        const IPCServer::EntryPointer entry = server.clients().back();
        EXPECT_EQ(entry->kind, IPCServer::kAccessibilityClient);
        m_pipes.push_back(std::exchange(entry->connection, std::make_shared<LoggingConnection>(log, index, writes)));
        return entry;
    }

    ServerEnvironment environment;
    std::shared_ptr<TestDeviceManager> devices = std::make_shared<TestDeviceManager>();
    IPCServer server{devices};
    SendLog log;

private:
    std::vector<std::shared_ptr<SERVER::Connection>> m_pipes;
};

TEST_F(AccessibilityFanOutTest, EveryAccessibilityClientGetsTheMessageInAttachOrderAndNoOtherClientDoes) {
    struct Case {
        const char* what;
        int clients;
        int failing; // the index whose send fails, or -1
    };
    const Case cases[] = {{"two", 2, -1}, {"three, the second failing", 3, 1}, {"nine", 9, -1}, {"none", 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        log.count = 0;
        auto padBox = std::make_shared<TestController>("Pad Box");
        auto deviceClient = std::make_shared<RecordingConnection>("device client");
        server.addInternalClient(padBox, ClientProperties{}, deviceClient);
        Message subscribe = request(Codes::SubscribeArrivals, {kFamilyAll, 0, FourCC::Primary, 0});
        ASSERT_TRUE(server.dispatchRequest(0, subscribe, "IPC"));
        std::vector<int> expected;
        for (int i = 0; i < c.clients; ++i) {
            attachLogged(i, i != c.failing);
            if (i != c.failing) {
                expected.push_back(i);
            }
        }

        Message message = speech("Volume 3");
        server.sendToAccessibilityClients(message);
        EXPECT_EQ(log.sent(), expected);
        EXPECT_TRUE(deviceClient->sent().empty());
    }
}

TEST_F(AccessibilityFanOutTest, CollectingEightClientsAllocatesNothing) {
    for (int i = 0; i < 8; ++i) {
        attachLogged(i);
    }
    Message message = speech("Track 1");
    size_t allocations = 0;
    {
        OV::TestSupport::AllocationCounter counter;
        server.sendToAccessibilityClients(message);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(log.sent().size(), 8u);
}

// Accessibility clients over real pipes, attached through the client library as the speech companion attaches.
class AccessibilityPipeTest : public ::testing::Test {
protected:
    struct Client {
        std::shared_ptr<OV::QHL2::IPCConnection> connection = std::make_shared<OV::QHL2::IPCConnection>();
        std::mutex mutex;
        std::vector<std::string> texts;

        bool attach(uint32_t code, uint32_t deviceType) {
            Message request;
            request.initAttachRequest(code, deviceType, makeFourCC('T', 'e', 's', 't'), FourCC::Primary);
            if (code != Codes::AccessibilityAttach) {
                request.setName("Don't care");
            }
            return connection->connect(
                request,
                [this](uint64_t, Message& message) {
                    if (message.code() == Codes::SpeechText) {
                        std::lock_guard lock(mutex);
                        texts.push_back(message.stringField());
                    }
                    return true;
                },
                {}, false);
        }
        std::vector<std::string> received() {
            std::lock_guard lock(mutex);
            return texts;
        }
    };

    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
        padBox->setSerial("PB1");
        padBox->setDevicePresent(true);
        devices->addController(kRove, padBox);
        mainPort->setConcurrentRequests(kMainPortConcurrentRequests);
        ASSERT_TRUE(mainPort->open());
        mainPort->start(
            [this](uint64_t context, Message& message) { return server->dispatchRequest(context, message, "IPC"); });
    }
    void TearDown() override {
        mainPort->stop();
        mainPort.reset();
        server.reset();
    }

    ServerEnvironment environment;
    std::shared_ptr<TestDeviceManager> devices = std::make_shared<TestDeviceManager>();
    std::shared_ptr<TestController> padBox = std::make_shared<TestController>("Pad Box");
    std::shared_ptr<IPCServer> server = std::make_shared<IPCServer>(devices);
    std::shared_ptr<MessageReceivePort> mainPort =
        std::make_shared<MessageReceivePort>(kHardwareServicePortName, true, 0);
};

TEST_F(AccessibilityPipeTest, BothAccessibilityClientsHearTheTextAndTheDeviceClientDoesNot) {
    Client first, second, device;
    ASSERT_TRUE(first.attach(Codes::AccessibilityAttach, 0));
    ASSERT_TRUE(device.attach(Codes::AttachDevice, kRove));
    ASSERT_TRUE(second.attach(Codes::AccessibilityAttach, 0));

    Message message = speech("Scene 2");
    server->sendToAccessibilityClients(message);
    EXPECT_TRUE(waitUntil([&] { return first.received().size() == 1 && second.received().size() == 1; }));
    EXPECT_EQ(first.received(), std::vector<std::string>{"Scene 2"});
    EXPECT_EQ(second.received(), std::vector<std::string>{"Scene 2"});
    EXPECT_TRUE(device.received().empty());
}

TEST_F(AccessibilityPipeTest, AClientWhosePipeClosedIsSkippedAndThenRemoved) {
    Client first, second, third;
    for (Client* client : {&first, &second, &third}) {
        ASSERT_TRUE(client->attach(Codes::AccessibilityAttach, 0));
    }
    second.connection->close(); // its pipes are gone; the server has not yet heard of it

    Message message = speech("Mute on");
    server->sendToAccessibilityClients(message);
    EXPECT_TRUE(waitUntil([&] { return first.received().size() == 1 && third.received().size() == 1; }));
    EXPECT_TRUE(second.received().empty());
    EXPECT_TRUE(waitUntil([&] { return server->clients().size() == 2; })) << "the closed client is removed";

    Message next = speech("Mute off");
    server->sendToAccessibilityClients(next);
    EXPECT_TRUE(waitUntil([&] { return first.received().size() == 2 && third.received().size() == 2; }));
}

// ---------------------------------------------------------------------------------------------------------------
// In-process clients before they are added

class SilentClient : public InternalClient {
public:
    SilentClient() : InternalClient(makeFourCC('S', 'r', 'v', 'c'), 0, "Silent") {}
    void handleMessage(Message&) override {}
};

TEST(InternalClientTest, SendingBeforeTheServerAddedTheClientFailsAndReachesNothing) {
    SilentClient client;
    Message count = request(Codes::GetValueU, {FourCC::ClientCount});
    EXPECT_FALSE(client.sendToServer(count));
    EXPECT_EQ(count.word(20), 0u) << "no reply was written";
}

// ---------------------------------------------------------------------------------------------------------------
// What the server answers about itself, and its families

TEST(ServerModuleTest, TheVersionWordPacksMajorMinorAndThirdAndIsZeroWithoutAVersion) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"2.8.2", 0x20802},
        {"2.8.2.0", 0x20802},
        {"1.12.300.0", 0x10C2C},
        {"1.12.300", 0x10C2C},
        {"0.0.0.0", 0},
        {"", 0},
        {"2.8", 0},
        {"2.8.", 0},
        {"2.x.2", 0},
        {"2.8.2 beta", 0},
        {"-1.2.3", 0},
        {"?.??.???", 0},
    };
    for (const auto& [text, word] : cases) {
        EXPECT_EQ(moduleVersionWord(text), word) << '"' << text << '"';
    }
}

TEST(ServerModuleTest, AServerAnswersItsModulesNameAndVersionAndTheDefaultsWithoutOne) {
    ServerEnvironment environment;
    auto devices = std::make_shared<TestDeviceManager>();
    struct Case {
        const char* what;
        std::optional<ServerModule> module;
        uint32_t version;
        std::string name;
    };
    const Case cases[] = {
        {"no module", std::nullopt, kDefaultServerVersion, kDefaultServerName},
        {"the agent's module", ServerModule{"dawlink", 0x10C2C}, 0x10C2C, "dawlink"},
        {"a module without a name or version", ServerModule{"", 0}, 0, kDefaultServerName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IPCServer server(devices, c.module);
        Message version = request(Codes::ServiceVersion);
        version.setReply(16, 8);
        ASSERT_TRUE(server.dispatchRequest(0, version, "IPC"));
        EXPECT_EQ(version.word(16), c.version);
        EXPECT_EQ(version.word(20), 3u);
        Message name = request(Codes::ServiceName);
        ASSERT_TRUE(server.dispatchRequest(0, name, "IPC"));
        EXPECT_EQ(name.textAt(28, 512), c.name);
        EXPECT_EQ(std::filesystem::path(server.logFilePath()).filename().string(), c.name + ".log");
    }
}

TEST(ServerFamiliesTest, AServerWithoutAProductInItsFamiliesListsAndAnnouncesItToNoFamilySubscriber) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(ServerEnvironment().pipes());
    ServerEnvironment environment;
    const FamilyTable narrowed = familyTableWithout(familyIdTable(), kX1MK3);
    EXPECT_EQ(familyIdTable().at(kFamilyDJControllers).size(), 16u);
    EXPECT_EQ(narrowed.at(kFamilyDJControllers).size(), 15u);
    EXPECT_EQ(narrowed.at(kFamilyAll).size(), familyIdTable().at(kFamilyAll).size() - 1);
    EXPECT_EQ(narrowed.at(kFamilyGrooveBoxes), familyIdTable().at(kFamilyGrooveBoxes));

    struct Case {
        const char* what;
        FamilyTable families;
        bool told;
    };
    const Case cases[] = {{"Devicehost's families", familyIdTable(), true}, {"without the X1 MK3", narrowed, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto devices = std::make_shared<TestDeviceManager>();
        IPCServer server(devices, std::nullopt, c.families);
        std::vector<std::shared_ptr<SERVER::Connection>> pipes;
        std::vector<std::shared_ptr<RecordingConnection>> subscribers;
        for (const uint32_t family : {kFamilyDJControllers, kFamilyAll}) {
            Message subscribe = request(Codes::SubscribeArrivals, {family, 0, FourCC::Primary, 0});
            ASSERT_TRUE(server.dispatchRequest(0, subscribe, "IPC"));
            ASSERT_EQ(subscribe.replyStatus(), FourCC::True);
            subscribers.push_back(std::make_shared<RecordingConnection>());
            pipes.push_back(std::exchange(server.clients().back()->connection, subscribers.back()));
        }
        // The device list of the DJ family names every type of the server's family, and only those.
        Message list = request(Codes::RequestDevices);
        ASSERT_TRUE(server.handleSubscriberMessage(0, list, server.clients().front()));
        const std::vector<uint32_t> listed = devices->listedTypes();
        EXPECT_EQ(listed.size(), c.families.at(kFamilyDJControllers).size());
        EXPECT_EQ(std::count(listed.begin(), listed.end(), kX1MK3), c.told ? 1 : 0);

        Message added;
        added.initWithString(Codes::DeviceAdded, "X1-0001");
        added.setWord(20, kX1MK3);
        server.notifySubscribers(added);
        for (const auto& subscriber : subscribers) {
            EXPECT_EQ(subscriber->sent().size(), c.told ? 1u : 0u);
        }
        for (const auto& entry : server.clients()) {
            server.removeClient(entry);
        }
        server.waitForBackgroundWork();
    }
}

} // namespace
