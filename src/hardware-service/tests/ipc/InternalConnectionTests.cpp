#include "OV/QHL2/SERVER/IPCServer.h"
#include "ipc/InternalClient.h"
#include "ipc/InternalConnection.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using namespace OV::QHL2::SERVER::Testing;
using Mode = InternalConnection::DeliveryMode;

namespace {

constexpr uint32_t kEvent = makeCode('s', 'N');

// Records what reaches it: the code, the first payload word and the delivering thread. The first delivery can be
// held until the test opens the gate.
class RecordingClient : public InternalClient {
public:
    RecordingClient() : InternalClient(makeFourCC('S', 'r', 'v', 'c'), makeFourCC('T', 'e', 's', 't'), "Recorder") {}

    void handleMessage(Message& message) override {
        {
            std::unique_lock lock(m_mutex);
            m_arrivals.push_back({message.code(), message.word(16), std::this_thread::get_id()});
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        }
        if (onMessage) {
            onMessage(message);
        }
    }

    void holdDeliveries() { m_open = false; }
    void openGate() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void waitForArrivals(size_t count) {
        std::unique_lock lock(m_mutex);
        ASSERT_TRUE(m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_arrivals.size() >= count; }));
    }

    struct Arrival {
        uint32_t code;
        uint32_t word;
        std::thread::id thread;
    };
    std::vector<Arrival> arrivals() {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }

    std::function<void(Message&)> onMessage;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    std::vector<Arrival> m_arrivals;
};

// A stand-in for the server's per-client handler: records the requests the client sends.
struct ServerSide {
    std::mutex mutex;
    std::vector<Message> received;
    MessageHandler handler() {
        return [this](uint64_t, Message& request) {
            std::lock_guard lock(mutex);
            received.push_back(request);
            return true;
        };
    }
    std::vector<Message> requests() {
        std::lock_guard lock(mutex);
        return received;
    }
};

Message eventMessage(uint32_t word) {
    return request(kEvent, {word});
}

} // namespace

TEST(InternalConnectionTest, KeepAlivesAreAnsweredForTheClientInBothModes) {
    for (const Mode mode : {Mode::Direct, Mode::Queued}) {
        auto client = std::make_shared<RecordingClient>();
        ServerSide server;
        InternalConnection connection(client, mode);
        connection.setReceiver(server.handler());

        Message ping = request(Codes::PingRequest, {0xAAAA0001, 0xBBBB0002});
        ping.setRequestSize(12);
        ASSERT_TRUE(connection.send(ping));
        Message marker = eventMessage(7);
        ASSERT_TRUE(connection.send(marker));
        client->waitForArrivals(1);
        connection.close(); // a queued connection delivers what is queued first

        const std::vector<Message> answers = server.requests();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].code(), Codes::PingAnswer);
        EXPECT_EQ(answers[0].requestSize(), 12u);
        EXPECT_EQ(answers[0].replySize(), 0u);
        EXPECT_EQ(answers[0].word(16), 0xAAAA0001u);
        EXPECT_EQ(answers[0].word(20), 0xBBBB0002u);
        const auto arrivals = client->arrivals();
        ASSERT_EQ(arrivals.size(), 1u) << "the keep-alive never reaches the client";
        EXPECT_EQ(arrivals[0].code, kEvent);
        EXPECT_EQ(arrivals[0].thread == std::this_thread::get_id(), mode == Mode::Direct);
    }
}

// The service makes a queued connection for every in-service client of every model at start, units present or
// not: a connection without traffic holds no thread until its first message.
TEST(InternalConnectionTest, AQueuedConnectionStartsItsThreadWithItsFirstMessage) {
    auto client = std::make_shared<RecordingClient>();
    InternalConnection connection(client, Mode::Queued);
    ServerSide server;
    const size_t before = processThreadCount();
    connection.setReceiver(server.handler());
    EXPECT_EQ(processThreadCount(), before) << "no delivery thread before a message";

    Message message = eventMessage(3);
    ASSERT_TRUE(connection.send(message));
    client->waitForArrivals(1);
    const auto arrivals = client->arrivals();
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_NE(arrivals[0].thread, std::this_thread::get_id()) << "delivered on the connection's own thread";
    connection.close();

    // A message queued before delivery was turned on is delivered once it is.
    auto early = std::make_shared<RecordingClient>();
    InternalConnection waiting(early, Mode::Queued);
    Message first = eventMessage(4);
    ASSERT_TRUE(waiting.send(first));
    waiting.setReceiver(server.handler());
    early->waitForArrivals(1);
    EXPECT_EQ(early->arrivals()[0].word, 4u);
}

TEST(InternalConnectionTest, AFullQueueDropsAndCountsTheRestAndKeepsTheOrder) {
    auto client = std::make_shared<RecordingClient>();
    InternalConnection connection(client, Mode::Queued);
    ServerSide server;
    connection.setReceiver(server.handler());

    client->holdDeliveries();
    Message first = eventMessage(0);
    ASSERT_TRUE(connection.send(first));
    client->waitForArrivals(1); // the delivery thread is now held inside the first message
    for (uint32_t i = 1; i <= InternalConnection::kQueueCapacity + 1; ++i) {
        Message message = eventMessage(i);
        EXPECT_TRUE(connection.send(message)) << "a drop is still accepted";
    }
    EXPECT_EQ(connection.droppedCount(), 1u);
    client->openGate();
    client->waitForArrivals(InternalConnection::kQueueCapacity + 1);
    connection.close();

    const auto arrivals = client->arrivals();
    ASSERT_EQ(arrivals.size(), InternalConnection::kQueueCapacity + 1);
    for (uint32_t i = 0; i < arrivals.size(); ++i) {
        EXPECT_EQ(arrivals[i].word, i);
    }
}

TEST(InternalConnectionTest, ManyThreadsMaySendAtOnce) {
    auto client = std::make_shared<RecordingClient>();
    InternalConnection connection(client, Mode::Queued);
    ServerSide server;
    connection.setReceiver(server.handler());

    constexpr uint32_t kThreads = 8;
    constexpr uint32_t kEach = 2000;
    std::vector<std::thread> senders;
    for (uint32_t t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (uint32_t i = 0; i < kEach; ++i) {
                Message message = eventMessage(t << 16 | i);
                connection.send(message);
            }
        });
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    connection.close();

    // Every message was delivered or counted as dropped, and each sender's messages arrive in its order.
    const auto arrivals = client->arrivals();
    EXPECT_EQ(arrivals.size() + connection.droppedCount(), size_t(kThreads) * kEach);
    std::vector<int64_t> last(kThreads, -1);
    for (const auto& arrival : arrivals) {
        const uint32_t sender = arrival.word >> 16;
        const int64_t index = arrival.word & 0xFFFF;
        ASSERT_LT(sender, kThreads);
        EXPECT_GT(index, last[sender]);
        last[sender] = index;
    }
}

TEST(InternalConnectionTest, RefusedSends) {
    auto client = std::make_shared<RecordingClient>();
    InternalConnection unknownMode(client, Mode(7));
    Message message = eventMessage(1);
    EXPECT_FALSE(unknownMode.send(message));

    InternalConnection direct(client, Mode::Direct);
    EXPECT_TRUE(direct.isConnected());
    Message noId = eventMessage(1);
    noId.setRequestSize(3);
    EXPECT_FALSE(direct.send(noId));
    direct.close();
    EXPECT_FALSE(direct.isConnected());
    EXPECT_FALSE(direct.send(message));
    EXPECT_TRUE(client->arrivals().empty());

    InternalConnection noReceiver(nullptr, Mode::Queued);
    noReceiver.setReceiver(ServerSide().handler()); // nothing to install it in: no thread either
    EXPECT_FALSE(noReceiver.send(message));

    Message attach = request(Codes::AttachDevice);
    EXPECT_TRUE(direct.openReceivePorts(attach, {}, {}, 0));
    EXPECT_TRUE(direct.connect(attach, {}));
    EXPECT_EQ(attach.replySize(), request(Codes::AttachDevice).replySize()) << "no reply is written";
}

TEST(InternalConnectionTest, AClientMayCloseItsConnectionFromInsideADelivery) {
    auto client = std::make_shared<RecordingClient>();
    auto connection = std::make_shared<InternalConnection>(client, Mode::Queued);
    ServerSide server;
    connection->setReceiver(server.handler());
    client->onMessage = [&](Message&) { connection.reset(); }; // the last reference goes on the delivery thread
    Message message = eventMessage(1);
    ASSERT_TRUE(connection->send(message));
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return client->arrivals().size() == 1 && !client->sendToServer(message); }))
        << "closing takes the server's handler back from the client";
}

TEST(InternalConnectionTest, TheServerKeepsInServiceClientsLikeOthers) {
    ServerEnvironment environment;
    auto devices = std::make_shared<TestDeviceManager>();
    IPCServer server(devices);
    auto padBox = std::make_shared<TestController>("Pad Box");

    auto client = std::make_shared<RecordingClient>();
    auto connection = std::make_shared<InternalConnection>(client, Mode::Queued);
    server.addInternalClient(padBox, client->properties(), connection);
    ASSERT_EQ(server.clients().size(), 1u);
    EXPECT_EQ(server.clients()[0]->properties.name, "Recorder");
    EXPECT_NE(server.clients()[0]->properties.serial, client->properties().serial) << "the serial replaces the code";

    // The client's requests come back with their replies, as over a pipe.
    Message count = request(Codes::GetValueU, {FourCC::ClientCount});
    ASSERT_TRUE(client->sendToServer(count));
    EXPECT_EQ(count.replyOffset(), 20u);
    EXPECT_EQ(count.word(20), 1u);

    // Messages to the device's clients reach it on its delivery thread.
    Message note = eventMessage(42);
    server.sendToClients(padBox.get(), note, 0, 0);
    client->waitForArrivals(1);
    EXPECT_EQ(client->arrivals()[0].word, 42u);
    EXPECT_NE(client->arrivals()[0].thread, std::this_thread::get_id());

    server.removeClientById(padBox.get(), server.clients()[0]->clientId);
    server.waitForBackgroundWork();
    EXPECT_TRUE(server.clients().empty());
}
