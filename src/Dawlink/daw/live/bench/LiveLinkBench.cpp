// The Live link's two hot paths, each beside a reference doing the same work in the same run, in alternate
// rounds, medians compared:
// - processOscPackets handing 1000 queued "/live/meter" messages (four datagrams, bundles of 250: the ring takes
//   256 datagrams at most) through the server's message handler to the Live client's mirror, beside oscpack parsing
//   the same bytes into a plain array of levels in a bare loop. Goal: within 2 times the bare loop. Only the drain
//   is timed; the datagrams reach the ring over the socket before it, and the reference's bytes are written by
//   another thread before each of its rounds, so that both read bytes fresh from another core.
// - one "/live/volume" action of the client, beside a bare sendto of the same message's bytes from a socket of
//   its own. Goal: within 1.5 times the bare sendto.
// - the Live mixer page's update of a 200-track session with 64 clip slots a track (its LEDs lit from the one copy
//   of the track list it posts to the display page), beside a bare copy of the same tracks and an equality
//   comparison with a kept copy. Goal: within 2 times the copy and comparison. Between rounds the display page
//   takes the posted list on the framework's worker; that time is shown beside (through_display_us), not timed.

#include "OV/dawcontrol/live/LiveClient.h"
#include "OV/dawcontrol/live/LiveServer.h"
#include "OV/dawcontrol/live/LiveWire.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/gui/DisplayResources.h"
#include "OV/dawcontrol/live/pages/Mixer.h"
#include "ov/pic/Context.h"

#include "../tests/LiveKeyboardDoubles.h"
#include "../tests/LiveTestSupport.h"

#include "OV/QWL/WidgetLibrary.h"

#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace OV::dawcontrol;
using namespace OV::dawcontrol::live;
using live::testing::Packet;
using live::testing::TableHandle;
using live::testing::UdpPeer;
using namespace std::chrono_literals;

constexpr double kDrainGoal = 2.0;
constexpr double kActionGoal = 1.5;
constexpr double kMixerUpdateGoal = 2.0;
constexpr int kTracks = 125;
constexpr int kPerBundle = 250;
constexpr int kBundles = 4;

// 250 meters a bundle: tracks 0..124, both channels.
std::vector<std::string> meterBundles() {
    std::vector<std::string> bundles;
    for (int bundle = 0; bundle < kBundles; ++bundle) {
        Packet packet;
        packet.stream() << osc::BeginBundleImmediate;
        for (int message = 0; message < kPerBundle; ++message)
            packet.stream() << osc::BeginMessage("/live/meter") << osc::int32(1) << osc::int32(message / 2)
                            << osc::int32(message % 2) << float(0.001f * float(message + bundle)) << osc::EndMessage;
        packet.stream() << osc::EndBundle;
        bundles.push_back(packet.bytes());
    }
    return bundles;
}

// A linked server and client on free ports, the script's socket reading nothing.
struct LinkedSession {
    LinkedSession() {
        receivePort = UdpPeer().port();
        server = std::make_unique<LiveServer>(handle, LivePorts{receivePort, script.port()});
        server->setConnected(true);
        client = handle.client<LiveClient>().get();
        Packet size("/live/size");
        size << osc::int32(kTracks) << osc::int32(1) << osc::int32(0);
        const std::string bytes = size.message();
        server->onOscMessage(osc::ReceivedMessage(osc::ReceivedPacket(bytes.data(), bytes.size())));
    }
    ~LinkedSession() { handle.clear(); }

    TableHandle handle;
    UdpPeer script;
    uint16_t receivePort = 0;
    std::unique_ptr<LiveServer> server;
    LiveClient* client = nullptr;
};

// The bare reference: the bundles parsed by oscpack, the levels mapped into a plain array.
void parseIntoArray(const std::vector<std::string>& bundles, std::array<std::array<float, 2>, kTracks>& levels) {
    for (const std::string& bytes : bundles) {
        const osc::ReceivedBundle bundle(
            osc::ReceivedPacket(bytes.data(), osc::osc_bundle_element_size_t(bytes.size())));
        for (auto element = bundle.ElementsBegin(); element != bundle.ElementsEnd(); ++element) {
            const osc::ReceivedMessage message(*element);
            osc::ReceivedMessageArgumentStream arguments = message.ArgumentStream();
            osc::int32 type = 0;
            osc::int32 track = 0;
            osc::int32 channel = 0;
            float level = 0.0f;
            arguments >> type >> track >> channel >> level;
            levels[std::size_t(track)][std::size_t(channel)] = displayedMeterLevel(level);
        }
    }
}

void BM_ProcessThousandMeters(benchmark::State& state) {
    LinkedSession session;
    std::atomic<int> arrivals{0};
    OSCClient receiver([&](const osc::ReceivedMessage& message) { session.server->onOscMessage(message); },
                       [&] { ++arrivals; });
    uint16_t port = 0;
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt)
        if (const uint16_t candidate = UdpPeer().port(); receiver.open(candidate))
            port = candidate;
    if (port == 0) {
        state.SkipWithError("no free port on 127.0.0.1");
        return;
    }
    const std::vector<std::string> bundles = meterBundles();
    UdpPeer live;
    std::array<std::array<float, 2>, kTracks> levels{};
    // The reference parses bytes that another thread has just written, as the drain does: a copier thread writes
    // the bundles into buffers made once before each reference round.
    std::vector<std::string> copies = bundles;
    std::atomic<bool> copyRequested{false};
    std::atomic<bool> arrived{false};
    std::atomic<bool> copying{true};
    std::thread copier([&] {
        while (copying.load()) {
            if (!copyRequested.exchange(false)) {
                std::this_thread::yield();
                continue;
            }
            for (std::size_t index = 0; index < bundles.size(); ++index)
                std::memcpy(copies[index].data(), bundles[index].data(), bundles[index].size());
            arrived.store(true);
        }
    });
    constexpr int kRounds = 61;
    double us = 0.0;
    double referenceUs = 0.0;
    for (auto _ : state) {
        std::vector<double> measured;
        std::vector<double> reference;
        for (int round = 0; round < kRounds; ++round) {
            const int before = arrivals.load();
            for (const std::string& bundle : bundles)
                live.sendTo(port, bundle);
            OV::TestSupport::waitUntil([&] { return arrivals.load() >= before + kBundles; }, 10s);
            const auto start = std::chrono::steady_clock::now();
            {
                const LiveServer::ForwardingBatch batch(*session.server); // as the server's tick drains
                receiver.processOscPackets();
            }
            measured.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            arrived.store(false);
            copyRequested.store(true);
            while (!arrived.load())
                std::this_thread::yield();
            const auto referenceStart = std::chrono::steady_clock::now();
            parseIntoArray(copies, levels);
            benchmark::DoNotOptimize(levels.data());
            reference.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - referenceStart).count());
        }
        us = OV::TestSupport::medianOf(measured);
        referenceUs = OV::TestSupport::medianOf(reference);
    }
    copying.store(false);
    copier.join();
    const double ratio = us / referenceUs;
    const Tracks tracks = session.client->trackList();
    state.counters["us"] = us;
    state.counters["reference_us"] = referenceUs;
    state.counters["times_reference"] = ratio;
    state.counters["goal_met"] = ratio <= kDrainGoal ? 1.0 : 0.0;
    state.counters["last_meter"] = double(tracks.tracks().back().meterRight);
}
BENCHMARK(BM_ProcessThousandMeters)->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_VolumeAction(benchmark::State& state) {
    LinkedSession session;
    Packet volume("/live/volume");
    volume << osc::int32(toWireTrackType(6)) << osc::int32(0) << 0.5f;
    const std::string bytes = volume.message();
    const int bare = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    destination.sin_port = htons(session.script.port());
    OV::TestSupport::compareToReference(
        state, kActionGoal, {.rounds = 61, .callsPerRound = 100}, [&] { session.client->setTrackVolume(0, 0.5f); },
        [&] {
            benchmark::DoNotOptimize(::sendto(bare, bytes.data(), bytes.size(), 0,
                                              reinterpret_cast<const sockaddr*>(&destination), sizeof destination));
        });
    ::close(bare);
}
BENCHMARK(BM_VolumeAction)->Iterations(1)->Unit(benchmark::kMicrosecond);

// 200 tracks of 64 clip slots with names, meters, volumes and pans.
void fillLargeSession(live::testing::FakeLiveClient& client) {
    constexpr std::size_t kSessionTracks = 200, kSlots = 64;
    client.makeSession(kSessionTracks, 2, true);
    for (std::size_t index = 0; index < client.tracks.size(); ++index) {
        Track& record = client.tracks.at(index);
        record.name = "Track " + std::to_string(index + 1);
        record.label = std::to_string(index + 1);
        record.meterLeft = record.meterRight = 0.5f;
        if (index >= kSessionTracks)
            continue;
        record.clipSlots.resize(kSlots);
        for (std::size_t slot = 0; slot < kSlots; ++slot)
            record.clipSlots[slot].name = "Clip " + std::to_string(slot + 1);
    }
}

void BM_MixerUpdate(benchmark::State& state) {
    if (!OV::QWL::isWidgetLibraryInitialised())
        OV::QWL::Init_QWL();
    hw::gui::registerDisplayResources();
    ov::pic::Context context;
    live::testing::FakeLiveClient client;
    fillLargeSession(client);
    live::testing::RecordingHandle handle(kControllerTypeDirixS_MK2);
    live::pages::MixerPDS2 page(handle, client);
    page.setContext(&context);
    page.attach();
    const Tracks kept = client.tracks;
    constexpr int kRounds = 61;
    std::vector<double> measured, reference, throughDisplay;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Both start where the worker's pass of the previous round left the caches.
            const auto referenceStart = std::chrono::steady_clock::now();
            const Tracks copy = client.tracks;
            benchmark::DoNotOptimize(copy == kept);
            reference.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - referenceStart).count());
            const auto start = std::chrono::steady_clock::now();
            page.update();
            const auto updated = std::chrono::steady_clock::now();
            // Untimed for the goal: the display page takes the list on the framework's worker (its comparison,
            // and the widget timers that "timer_update" runs), before the next round.
            static_cast<void>(context.getParameter(kTimerUpdate).get());
            const auto displayed = std::chrono::steady_clock::now();
            measured.push_back(std::chrono::duration<double, std::micro>(updated - start).count());
            throughDisplay.push_back(std::chrono::duration<double, std::micro>(displayed - start).count());
        }
    }
    const double us = OV::TestSupport::medianOf(measured);
    const double referenceUs = OV::TestSupport::medianOf(reference);
    state.counters["us"] = us;
    state.counters["reference_us"] = referenceUs;
    state.counters["times_reference"] = us / referenceUs;
    state.counters["goal_met"] = us / referenceUs <= kMixerUpdateGoal ? 1.0 : 0.0;
    state.counters["through_display_us"] = OV::TestSupport::medianOf(throughDisplay);
}
BENCHMARK(BM_MixerUpdate)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
