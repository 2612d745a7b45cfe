// The service thread's tick lateness while the Live link's receiver is flooded, beside its idle figure in the same
// run: a linked server and client ticking on the service thread, first without traffic, then while another thread
// sends the 16 KiB bundle of 454 "/live/size" (1024, 0, 1024) copies as fast as the socket takes it. A tick's
// lateness is how long after its 40 ms deadline it began. Goal: the flood's p99 within 2 times the idle p99.
// Beside it: the p99 of the tick's own work under the flood, the datagrams sent and the track-info requests that
// reached the script.

#include "OV/GP/Signal.h"
#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/live/LiveClient.h"
#include "OV/dawcontrol/live/LiveServer.h"

#include "../tests/LiveTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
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
using Clock = std::chrono::steady_clock;

constexpr double kGoal = 2.0;
// The p99 of 150 samples is the 149th smallest, so one stray late tick in a phase does not decide
// the result.
constexpr std::size_t kTicksPerPhase = 150; // 6 s each

// A message takes 32 bytes (12 of address, 8 of type tags, 12 of arguments) and 4 of length before
// it. With the 16-byte bundle header, 454 copies make 16 + 454 * 36 = 16360 bytes; one more would
// pass the 16384 that the receiver keeps.
std::string sizeFlood() {
    Packet bundle;
    bundle.stream() << osc::BeginBundleImmediate;
    // 1024 tracks is the longest list the client accepts (kMaxListLength).
    for (int copy = 0; copy < 454; ++copy)
        bundle.stream() << osc::BeginMessage("/live/size") << osc::int32(1024) << osc::int32(0) << osc::int32(1024)
                        << osc::EndMessage;
    bundle.stream() << osc::EndBundle;
    return bundle.bytes();
}

// Nearest rank on a sorted copy, so the caller's order stays: 150 values give ceil(148.5) = 149,
// index 148. The list must not be empty.
double p99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t rank = std::size_t(std::ceil(0.99 * double(values.size())));
    return values[std::max<std::size_t>(rank, 1) - 1];
}

// What the tick function writes down, phase by phase, on the service thread.
class TickRecorder {
public:
    enum Phase { kWarmUp, kIdle, kFlood, kDone };

    // The deadline counts from the previous tick's start, not from a fixed grid, so one delay is
    // not charged to later ticks: starts at 0, 45 and 85 ms give 5 and 0 ms. A tick that comes
    // early gives a negative value.
    void record(Clock::time_point start, Clock::duration work) {
        const std::lock_guard lock(m_lock);
        const bool hasPrevious = m_previous != Clock::time_point{};
        const Clock::time_point deadline = m_previous + std::chrono::milliseconds(ServiceThread::kTickMilliseconds);
        // Stored in every phase, also those not sampled, so that the first idle sample has a real
        // predecessor.
        m_previous = start;
        if (!hasPrevious || m_phase == kWarmUp || m_phase == kDone)
            return;
        Samples& samples = m_phase == kIdle ? m_idle : m_flood;
        samples.lateness.push_back(std::chrono::duration<double, std::milli>(start - deadline).count());
        samples.work.push_back(std::chrono::duration<double, std::milli>(work).count());
    }
    void setPhase(Phase phase) {
        const std::lock_guard lock(m_lock);
        m_phase = phase;
    }
    // Any phase but kIdle reads the flood's samples.
    std::size_t count(Phase phase) {
        const std::lock_guard lock(m_lock);
        return (phase == kIdle ? m_idle : m_flood).lateness.size();
    }

    struct Samples {
        std::vector<double> lateness;
        std::vector<double> work;
    };
    Samples samples(Phase phase) {
        const std::lock_guard lock(m_lock);
        return phase == kIdle ? m_idle : m_flood;
    }

private:
    // Guards all fields below: the service thread records while the benchmark's thread sets the
    // phase and polls the counts.
    std::mutex m_lock;
    Phase m_phase = kWarmUp;
    Clock::time_point m_previous{};
    Samples m_idle;
    Samples m_flood;
};

void BM_TickLatenessUnderSizeFlood(benchmark::State& state) {
    const std::shared_ptr<ServiceThread> thread = ServiceThread::instance();
    TableHandle handle;
    UdpPeer script;
    std::unique_ptr<LiveServer> server;
    uint16_t port = 0;
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
        // The temporary peer is gone after this statement, which leaves its port to the server.
        // Another socket may take it in between, hence up to 20 tries.
        const uint16_t candidate = UdpPeer().port();
        server = std::make_unique<LiveServer>(handle, LivePorts{candidate, script.port()});
        if (server->isReceiving())
            port = candidate;
    }
    if (port == 0) {
        state.SkipWithError("no free port on 127.0.0.1");
        return;
    }
    TickRecorder recorder;
    // Declared after all that the function captures by reference, so an early return destroys the
    // connection first.
    OV::GP::ScopedConnection ticking = thread->connectTick([&] {
        const Clock::time_point start = thread->lastTickStart();
        const Clock::time_point workStart = Clock::now();
        server->tick();
        handle.tick();
        recorder.record(start, Clock::now() - workStart);
    });
    UdpPeer live;
    live.sendTo(port, live::testing::oscMessage("/script/pong"));
    if (!OV::TestSupport::waitUntil([&] { return handle.client<LiveClient>() != nullptr; }, 10s)) {
        state.SkipWithError("the link was not made");
        return;
    }
    const std::string flood = sizeFlood();
    std::atomic<bool> flooding{false};
    std::atomic<uint64_t> sent{0};
    for (auto _ : state) {
        recorder.setPhase(TickRecorder::kIdle);
        OV::TestSupport::waitUntil([&] { return recorder.count(TickRecorder::kIdle) >= kTicksPerPhase; }, 60s);
        flooding.store(true);
        std::thread flooder([&] {
            UdpPeer attacker;
            while (flooding.load(std::memory_order_relaxed)) {
                // Caught inside the loop, a refused send neither ends the flood nor counts as
                // sent.
                try {
                    attacker.sendTo(port, flood);
                    sent.fetch_add(1, std::memory_order_relaxed);
                } catch (const boost::system::system_error&) {
                    std::this_thread::yield(); // the socket's buffer is full
                }
            }
        });
        recorder.setPhase(TickRecorder::kFlood);
        OV::TestSupport::waitUntil([&] { return recorder.count(TickRecorder::kFlood) >= kTicksPerPhase; }, 60s);
        // Set before the flood stops, so that no tick after its end is sampled as flooded.
        recorder.setPhase(TickRecorder::kDone);
        flooding.store(false);
        flooder.join();
    }
    // The tick function uses the server and the handle, so it must be off before they are torn
    // down below.
    ticking.disconnect();
    // The benchmark reads the script's socket only now, so requests dropped once its buffer was
    // full are missing from this count.
    std::size_t requests = 0;
    for (const std::string& text : script.drainTexts())
        requests += text.rfind("/live/track/info", 0) == 0 ? 1 : 0;
    const TickRecorder::Samples idle = recorder.samples(TickRecorder::kIdle);
    const TickRecorder::Samples flooded = recorder.samples(TickRecorder::kFlood);
    const double idleP99 = p99(idle.lateness);
    const double floodP99 = p99(flooded.lateness);
    state.counters["idle_lateness_p99_ms"] = idleP99;
    state.counters["flood_lateness_p99_ms"] = floodP99;
    state.counters["times_idle"] = floodP99 / idleP99;
    state.counters["goal_met"] = floodP99 <= kGoal * idleP99 ? 1.0 : 0.0;
    state.counters["idle_work_p99_ms"] = p99(idle.work);
    state.counters["flood_work_p99_ms"] = p99(flooded.work);
    state.counters["datagrams_sent"] = double(sent.load());
    state.counters["info_requests_read"] = double(requests);
    // The client refers to the server and empties its forwarder when destroyed, so it has to go
    // first.
    handle.clear();
    server.reset();
}
// One iteration only: the recorder keeps its samples, so a second pass would find both counts
// already reached.
BENCHMARK(BM_TickLatenessUnderSizeFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
