// The Live server with the ticks driven by the test, on the service thread where the agent ticks it: the pings, the
// link made by "/script/pong" and ended by "/script/shutdown" or silence, what goes to the device's clients, and the
// forwarding to the Live client.

#include "LiveTestSupport.h"

#include "OV/dawcontrol/live/LiveClient.h"
#include "OV/dawcontrol/live/LiveServer.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV::dawcontrol::live {
namespace {

using testing::oscMessage;
using testing::Packet;
using testing::TableHandle;
using testing::UdpPeer;
using Texts = std::vector<std::string>;
using namespace std::chrono_literals;

// Together with the next constant, the subject and value words by which instanceListNotices()
// picks its messages out of everything the handle has recorded.
constexpr uint32_t kInstanceList = QHL2::makeFourCC('I', 'N', 'S', 'T');
constexpr uint32_t kListChanged = QHL2::makeFourCC('U', 'p', 'd', 't');

// Runs a LiveServer between two doubles: m_script receives what the server sends to Live, and
// m_handle keeps the client table and a record of the messages sent to clients. feed() hands the
// server a message without the socket, while tick() also lets it read its receive port. Both wait
// for the service thread, so a test can check the effect on the next line.
class LiveServerTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so without this call m_server would go first and
    // leave its client in the handle's table. clear() does not call onRemoved.
    ~LiveServerTest() override { m_handle.clear(); } // the client goes before its server

    void SetUp() override {
        // The temporary peer binds a free port and releases it at the end of this statement, so
        // that the server can bind the same number.
        m_receivePort = UdpPeer().port();
        m_server = std::make_unique<LiveServer>(m_handle, LivePorts{m_receivePort, m_script.port()});
        // The table reports a removed id here after erasing the entry and before dropping its own
        // reference to the client. This is how the server learns of removals it did not start.
        m_handle.onRemoved = [this](uint64_t clientId) { m_server->removeClient(clientId); };
    }

    // A message as the server's tick hands it over.
    void feed(const std::string& bytes) {
        // The received packet and message only refer to the bytes. That holds because the call is
        // waited for, which keeps the caller's string alive until the handler has returned.
        m_onService(
            [&] { m_server->onOscMessage(osc::ReceivedMessage(osc::ReceivedPacket(bytes.data(), bytes.size()))); });
    }
    void tick() {
        m_onService([this] { m_server->tick(); });
    }
    // The returned pointer does not own the client: it stays valid only while the table holds the
    // entry.
    LiveClient* client() { return m_handle.client<LiveClient>().get(); }
    // The instance-list notifications sent to all the device's clients.
    int instanceListNotices() {
        int count = 0;
        // A clientId of 0 is a message to all clients, so one addressed to a single client is not
        // counted.
        for (const TableHandle::Sent& sent : m_handle.sent())
            if (sent.code == QHL2::Codes::ValueChangedU && sent.subject == kInstanceList &&
                sent.value == kListChanged && sent.requestSize == 12 && sent.clientId == 0)
                ++count;
        return count;
    }
    // Ticks until the client is gone; the non-ping ticks it took.
    int nonPingTicksUntilRemoved(int limit) {
        // The whole loop is one call on the service thread, which saves a hand-off per tick. A
        // tick with nothing to drain counts as non-ping, so texts left over from earlier must be
        // drained first. The limit covers the ping ticks too: with a ping every 22 ticks, 10001
        // non-ping ticks take about 10477 in all, well under 20000.
        return m_onService([&] {
            int nonPing = 0;
            for (int tick = 0; tick < limit && client() != nullptr; ++tick) {
                m_server->tick();
                if (m_script.drainTexts().empty())
                    ++nonPing;
            }
            return nonPing;
        });
    }

    testing::ServiceThreadCalls m_onService;
    TableHandle m_handle;
    UdpPeer m_script;
    uint16_t m_receivePort = 0;
    // Declared last and so destroyed first, while the handle it was given still exists.
    std::unique_ptr<LiveServer> m_server;
};

TEST_F(LiveServerTest, WithoutLiveTheServerPingsEveryTwentySecondTickAndSendsNothingElse) {
    std::vector<int> pingTicks;
    // Rounds count from 1 so that they equal the tick number. Seventy ticks cover three pings; a
    // fourth would come at 88.
    for (int round = 1; round <= 70; ++round) {
        tick();
        for (const std::string& text : m_script.drainTexts()) {
            EXPECT_EQ(text, "/script/ping");
            pingTicks.push_back(round);
        }
    }
    EXPECT_EQ(pingTicks, (std::vector<int>{22, 44, 66}));
    EXPECT_EQ(client(), nullptr);
    EXPECT_TRUE(m_handle.sent().empty());
}

TEST_F(LiveServerTest, APongCreatesOneClientAndLaterPongsOnlyRestoreTheCountdown) {
    EXPECT_EQ(m_server->livenessCountdown(), LiveServer::kStartCountdown);
    feed(oscMessage("/script/pong"));
    ASSERT_NE(client(), nullptr);
    EXPECT_EQ(m_handle.clientCount(), 1u);
    EXPECT_EQ(m_server->livenessCountdown(), 10000u);
    EXPECT_EQ(instanceListNotices(), 1);
    EXPECT_TRUE(m_server->hasClient());
    EXPECT_TRUE(m_server->isActive());
    // With a client linked, registerClient() answers the id already in use.
    EXPECT_EQ(m_server->clientId(), m_server->registerClient());
    // The device is open: 'DN' 'true' makes the client ask for the whole state once more.
    EXPECT_EQ(m_script.drainTexts(), (Texts{"/script/init", "/script/init"}));

    for (int round = 0; round < 5; ++round)
        tick();
    // None of these five ticks is a ping tick, so each takes one off the countdown: 10000 - 5 =
    // 9995.
    EXPECT_EQ(m_server->livenessCountdown(), 9995u);
    LiveClient* const first = client();
    feed(oscMessage("/script/pong"));
    // The same address and a count of one show that the client was kept, not replaced.
    EXPECT_EQ(client(), first);
    EXPECT_EQ(m_handle.clientCount(), 1u);
    EXPECT_EQ(m_server->livenessCountdown(), 10000u);
    EXPECT_EQ(instanceListNotices(), 1);
    EXPECT_TRUE(m_script.drainTexts().empty());
}

TEST_F(LiveServerTest, WithTheDeviceClosedTheClientAsksOnce) {
    // Set before the pong, because the device's state is looked at while the client is being
    // linked. Only the client's own request remains, where an open device leads to two.
    m_handle.deviceOpen = false;
    feed(oscMessage("/script/pong"));
    EXPECT_EQ(m_script.drainTexts(), Texts{"/script/init"});
    EXPECT_FALSE(client()->deviceAttached());
}

TEST_F(LiveServerTest, ShutdownRemovesTheClientAndWithoutOneOnlyTellsTheDevice) {
    // No client exists yet, and the shutdown still produces exactly one message, the instance-list
    // notification.
    feed(oscMessage("/script/shutdown"));
    EXPECT_EQ(instanceListNotices(), 1);
    EXPECT_EQ(m_handle.sent().size(), 1u);
    EXPECT_EQ(client(), nullptr);

    feed(oscMessage("/script/pong"));
    ASSERT_NE(client(), nullptr);
    feed(oscMessage("/script/shutdown"));
    EXPECT_EQ(client(), nullptr);
    EXPECT_EQ(m_server->clientId(), 0u) << "the device told its servers to forget the client";
    // One notification from the shutdown without a client, one from the pong and one from the
    // second shutdown.
    EXPECT_EQ(instanceListNotices(), 3);
    EXPECT_FALSE(m_server->hasClientForwarder());
    feed((Packet("/live/play") << 2).message()); // nobody to forward to
}

TEST_F(LiveServerTest, SilenceRemovesTheClientOnTheTenThousandAndFirstNonPingTick) {
    feed(oscMessage("/script/pong"));
    // Linking has sent "/script/init". Left in the socket, it would make the first tick look like
    // a ping and the count come out as 10000.
    static_cast<void>(m_script.drainTexts());
    // Ping ticks leave the countdown alone. The first 10000 other ticks bring it to 0, and the
    // next one finds it there and removes the client.
    EXPECT_EQ(nonPingTicksUntilRemoved(20000), 10001);
    EXPECT_EQ(client(), nullptr);
    EXPECT_EQ(m_server->livenessCountdown(), 0u);

    // A pong before the end restores the whole countdown; the next pong links again with a fresh client.
    feed(oscMessage("/script/pong"));
    ASSERT_NE(client(), nullptr);
    // About 227 of these 5000 ticks are pings, so some 4773 come off the countdown. Had the next
    // pong not restored it, the last count would be near 5228 instead of 10001.
    static_cast<void>(nonPingTicksUntilRemoved(5000));
    ASSERT_NE(client(), nullptr) << "still linked after 5000 ticks";
    feed(oscMessage("/script/pong"));
    EXPECT_EQ(nonPingTicksUntilRemoved(20000), 10001);
}

TEST_F(LiveServerTest, MessagesForTheClientBeforeThePongAreDropped) {
    feed((Packet("/live/play") << 2).message());
    feed(oscMessage("/script/pong"));
    ASSERT_NE(client(), nullptr);
    // The early message was dropped rather than kept for the new client; the same message sent
    // after the link does take effect.
    EXPECT_FALSE(client()->playing());
    feed((Packet("/live/play") << 2).message());
    EXPECT_TRUE(client()->playing());
}

TEST_F(LiveServerTest, StartingStoppingAndResettingTheDeviceChangeNothing) {
    m_server->connect();
    m_server->clearClient();
    EXPECT_EQ(client(), nullptr);
    feed(oscMessage("/script/pong"));
    LiveClient* const linked = client();
    // Neither call ends the link: the client keeps its address and the server keeps its id.
    m_server->disconnect();
    m_server->clearClient();
    m_server->connect();
    EXPECT_EQ(client(), linked);
    EXPECT_NE(m_server->clientId(), 0u);
    EXPECT_FALSE(m_server->onMidiFromDaw(std::vector<uint8_t>{0x90, 60, 100}));
}

TEST_F(LiveServerTest, TheKeyboardsEventsGoToTheConnectedClientOnly) {
    QHL2::Message buttons(QHL2::Codes::ButtonEvents);
    m_server->onButtons(buttons);
    EXPECT_TRUE(m_handle.sent().empty()) << "no client yet";
    feed(oscMessage("/script/pong"));
    // Linking itself sends messages, so the forwarded events are counted from here.
    const std::size_t before = m_handle.sent().size();
    m_server->onButtons(buttons);
    // The same message serves all three calls, since the test looks at how many are sent and to
    // whom, not at their code.
    m_server->onEncoders(buttons);
    m_server->onWheels(buttons);
    const std::vector<TableHandle::Sent> sent = m_handle.sent();
    ASSERT_EQ(sent.size(), before + 3);
    EXPECT_EQ(sent.back().clientId, m_server->clientId());
}

TEST_F(LiveServerTest, APongOverTheSocketLinksOnATick) {
    ASSERT_TRUE(m_server->isReceiving());
    UdpPeer live;
    // A datagram arrives at a time of its own, so the server is ticked until the effect shows, for
    // at most ten seconds.
    live.sendTo(m_receivePort, oscMessage("/script/pong"));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            tick();
            return client() != nullptr;
        },
        10s));
    // Sent only once the client exists, as anything before the pong would be dropped.
    live.sendTo(m_receivePort, (Packet("/live/size") << 1 << 2 << 0).message());
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            tick();
            return client()->trackList().tracks().size() == 1;
        },
        10s));
}

TEST_F(LiveServerTest, OneTickHandlesStateShutdownAndPongInTheirOrder) {
    feed(oscMessage("/script/pong"));
    LiveClient* const first = client();
    ASSERT_NE(first, nullptr);
    Packet bundle;
    // One bundle travels as one datagram, so a single tick meets all five messages and has to act
    // on them in sequence.
    bundle.stream() << osc::BeginBundleImmediate << osc::BeginMessage("/live/play") << osc::int32(2) << osc::EndMessage
                    << osc::BeginMessage("/script/shutdown") << osc::EndMessage << osc::BeginMessage("/live/play")
                    << osc::int32(2) << osc::EndMessage << osc::BeginMessage("/script/pong") << osc::EndMessage
                    << osc::BeginMessage("/live/record") << osc::int32(2) << osc::EndMessage << osc::EndBundle;
    UdpPeer live;
    live.sendTo(m_receivePort, bundle.bytes());
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            tick();
            // The first pong, the shutdown and the second pong give one notification each. The
            // record message follows in the same tick, so it has been handled by the time the wait
            // ends.
            return instanceListNotices() == 3;
        },
        10s));
    ASSERT_NE(client(), nullptr);
    EXPECT_FALSE(client()->playing()) << "the play before the new pong went to the old client or nobody";
    EXPECT_TRUE(client()->recording()) << "the record after it reached the new client";
    EXPECT_EQ(m_handle.clientCount(), 1u);
}

TEST_F(LiveServerTest, AClientTheDeviceRemovesOnItsOwnTakesTheForwarderWithIt) {
    feed(oscMessage("/script/pong"));
    ASSERT_NE(client(), nullptr);
    // Here the removal starts at the table, and the server hears of it only through onRemoved.
    m_handle.removeClient(m_server->clientId());
    EXPECT_EQ(client(), nullptr);
    EXPECT_FALSE(m_server->hasClientForwarder());
    feed((Packet("/live/play") << 2).message()); // reaches no destroyed client
    feed(oscMessage("/script/pong"));
    EXPECT_NE(client(), nullptr) << "the next pong links again";
}

TEST_F(LiveServerTest, TheDeviceAndFocusStatesReachTheClientWithoutAKeyboardCallback) {
    feed(oscMessage("/script/pong"));
    LiveClient* const linked = client();
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(linked->deviceAttached());
    EXPECT_FALSE(linked->hasFocus());
    QHL2::Message focus(QHL2::Codes::FocusState);
    focus.setWord(QHL2::WordFrame::kStatusOffset, QHL2::FourCC::True);
    focus.setRequestSize(QHL2::WordFrame::kSubjectSize);
    // The handle delivers on the calling thread before it returns, so the client's state can be
    // checked at once. The last argument, 0, excludes no client.
    m_handle.sendToClients(focus, m_server->clientId(), 0);
    EXPECT_TRUE(linked->hasFocus());
    QHL2::Message closed(QHL2::Codes::DeviceState);
    closed.setWord(QHL2::WordFrame::kStatusOffset, 0);
    closed.setRequestSize(QHL2::WordFrame::kSubjectSize);
    // Clears the requests made while linking, so that the check below sees only what closing the
    // device causes.
    static_cast<void>(m_script.drainTexts());
    m_handle.sendToClients(closed, m_server->clientId(), 0);
    EXPECT_FALSE(linked->deviceAttached());
    EXPECT_TRUE(m_script.drainTexts().empty()) << "a closed device asks for nothing";
    // The controller's tick reaches the client; without a callback there are no LEDs to set.
    m_onService([this] { m_handle.tick(); });
}

TEST(LiveServerPortsTest, TheGrooveBoxHasAPortPairOfItsOwn) {
    EXPECT_EQ(LiveServer::portsFor(kControllerTypeDirixS_MK2).receive, 7575);
    EXPECT_EQ(LiveServer::portsFor(kControllerTypeDirixS_MK2).send, 7576);
    EXPECT_EQ(LiveServer::portsFor(kControllerTypeDirixS_MK1).receive, 7575);
    EXPECT_EQ(LiveServer::portsFor(kControllerTypeBrakkaMK3).receive, 7579);
    EXPECT_EQ(LiveServer::portsFor(kControllerTypeBrakkaMK3).send, 7580);
}

TEST(LiveServerPortsTest, ATakenReceivePortLeavesTheServerPingingButDeaf) {
    // Keeps its port bound for the whole test, unlike the temporary peer in SetUp(), so the
    // server's own bind fails.
    UdpPeer taken;
    UdpPeer script;
    TableHandle handle;
    LiveServer server(handle, LivePorts{taken.port(), script.port()});
    EXPECT_FALSE(server.isReceiving());
    testing::ServiceThreadCalls onService;
    // Exactly one interval of ticks gives exactly one ping, which shows that sending does not
    // depend on the receive port.
    for (uint32_t tick = 0; tick < LiveServer::kPingInterval; ++tick)
        onService([&] { server.tick(); });
    EXPECT_EQ(script.drainTexts(), Texts{"/script/ping"});
}

} // namespace
} // namespace OV::dawcontrol::live
