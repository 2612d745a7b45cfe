// The Live link's three threads at once: the receive thread queuing what the script sends, the service thread
// ticking the server (which hands the messages to the client's mirror), and the event thread reading the mirror
// and sending actions.

#include "LiveTestSupport.h"

#include "OV/dawcontrol/live/LiveClient.h"
#include "OV/dawcontrol/live/LiveServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace OV::dawcontrol::live {
namespace {

using testing::oscMessage;
using testing::Packet;
using testing::TableHandle;
using testing::UdpPeer;
using namespace std::chrono_literals;

TEST(LiveThreadTest, TheMirrorIsReadAndActedOnWhileLiveResizesAndFillsIt) {
    TableHandle handle;
    UdpPeer script;
    const uint16_t receivePort = UdpPeer().port();
    auto server = std::make_unique<LiveServer>(handle, LivePorts{receivePort, script.port()});
    ASSERT_TRUE(server->isReceiving());

    // The server ticked on the service thread, forty times as often as in the agent.
    testing::ServiceThreadCalls onService;
    std::atomic<bool> running{true};
    std::thread ticks([&] {
        while (running.load()) {
            onService([&] { server->tick(); });
            std::this_thread::sleep_for(1ms);
        }
    });
    script.sendTo(receivePort, oscMessage("/script/pong"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return handle.client<LiveClient>() != nullptr; }, 10s));
    const std::shared_ptr<LiveClient> client = handle.client<LiveClient>();

    std::atomic<int> reads{0};
    std::thread events([&] {
        while (running.load()) {
            const Tracks tracks = client->trackList();
            const Track selected = client->selectedTrackRecord();
            static_cast<void>(client->playing() || client->hasNextTrack() || selected.armed);
            if (tracks.size() > 2) {
                client->setTrackVolume(1, 0.5f);
                client->selectNextTrack();
            }
            ++reads;
        }
    });
    for (int round = 0; round < 200; ++round) {
        script.sendTo(receivePort, (Packet("/live/size") << (round % 7 + 1) << (round % 5 + 1) << 2).message());
        script.sendTo(receivePort, (Packet("/live/meter") << 1 << 0 << 0 << 0.5f).message());
        script.sendTo(
            receivePort,
            (Packet("/live/track/info") << 5 << round % 9 << "Track" << 1 << 1 << 0 << 0 << 0.5f << 0.0f).message());
        script.sendTo(receivePort, (Packet("/live/play") << (round % 3)).message());
        static_cast<void>(script.drainTexts());
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return reads.load() > 100; }, 30s));
    running.store(false);
    events.join();
    ticks.join();

    onService([&] { server->setConnected(false); });
    EXPECT_EQ(handle.client<LiveClient>(), nullptr);
    EXPECT_EQ(client.use_count(), 1) << "only this test holds it";
}

} // namespace
} // namespace OV::dawcontrol::live
