// A stream of 48 kHz, 2 x 2 channels in 24-bit PCM through the simulated audio interface for 10 s of stream time
// on a real-time bus clock, a user-mode client answering every period on its own thread: the engine's CPU time per
// millisecond of audio (the bus clock thread's time inside the engine's completions), beside a bare loop doing the
// same conversion and copying in the same run (decode one millisecond of input into per-channel samples, copy them
// into a client's period, copy a period of output back, encode it). Goal: at most 1.5 times the bare loop, and no
// request late.

#include "OV/TestSupport/StreamingTestDevice.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <time.h>

namespace {

using namespace OV;
using namespace OV::Drivers;
using namespace OV::Drivers::Testing;

constexpr uint32_t kRate = 48000;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kStreamMs = 10000;
constexpr uint32_t kFramesPerMs = kRate / 1000;
constexpr uint32_t kBufferSize = 128;
constexpr double kGoal = 1.5;

uint64_t threadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// What one read of the thread's CPU clock costs: the simulated device reads it around each completion, and one
// read's worth of each pair lies inside what it counts.
double clockReadNs() {
    constexpr int kReads = 20000;
    const uint64_t start = threadCpuNs();
    uint64_t sink = 0;
    for (int i = 0; i < kReads; ++i) {
        sink += threadCpuNs();
    }
    benchmark::DoNotOptimize(sink);
    return double(threadCpuNs() - start) / kReads;
}

// The bare loop's nanoseconds per millisecond of audio.
double bareLoopNsPerMs() {
    std::vector<uint8_t> input(kFramesPerMs * kChannels * 4);
    std::vector<uint8_t> output(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        input[i] = uint8_t(i * 7);
    }
    std::vector<int32_t> inRing(kChannels * kBufferSize * 4);
    std::vector<int32_t> period(kChannels * kBufferSize * 2);
    std::vector<int32_t> outRing(kChannels * kBufferSize * 4);
    uint32_t at = 0;
    const uint64_t start = threadCpuNs();
    for (uint32_t ms = 0; ms < kStreamMs; ++ms) {
        const uint32_t fill = at % kBufferSize;
        for (uint32_t f = 0; f < kFramesPerMs; ++f) {
            for (uint32_t c = 0; c < kChannels; ++c) {
                const uint8_t* bytes = &input[(f * kChannels + c) * 4];
                inRing[c * kBufferSize * 4 + (at + f) % (kBufferSize * 4)] =
                    int32_t(uint32_t(int32_t(int8_t(bytes[3]))) << 16 | uint32_t(bytes[2]) << 8 | bytes[1]);
            }
        }
        for (uint32_t c = 0; c < kChannels; ++c) {
            const uint32_t frames = std::min(kFramesPerMs, kBufferSize - fill);
            std::memcpy(&period[c * kBufferSize + fill], &inRing[c * kBufferSize * 4 + at % (kBufferSize * 4)],
                        frames * 4);
            std::memcpy(&outRing[c * kBufferSize * 4 + at % (kBufferSize * 4)],
                        &period[kChannels * kBufferSize + c * kBufferSize + fill], frames * 4);
        }
        for (uint32_t f = 0; f < kFramesPerMs; ++f) {
            for (uint32_t c = 0; c < kChannels; ++c) {
                const int32_t sample = outRing[c * kBufferSize * 4 + (at + f) % (kBufferSize * 4)];
                uint8_t* bytes = &output[(f * kChannels + c) * 4];
                bytes[0] = 0;
                bytes[1] = uint8_t(sample);
                bytes[2] = uint8_t(sample >> 8);
                bytes[3] = uint8_t(sample >> 16);
            }
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
        at += kFramesPerMs;
    }
    return double(threadCpuNs() - start) / kStreamMs;
}

// The registry values the driver writes go to a scratch settings folder of the benchmark's own.
struct ScratchSettings {
    ScratchSettings() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovdrvstreambench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
        ::setenv("OV_SETTINGS_DIR", folder.c_str(), 1);
    }
    ~ScratchSettings() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

// state.range(0): 1 for the real-time bus clock (1 ms frames), 0 for frames back to back, each as soon as the client
// has answered the periods of the one before (the engine's work with warm caches, no wake-up per frame).
void BM_StreamingEngine(benchmark::State& state) {
    const bool paced = state.range(0) != 0;
    const ScratchSettings settings;
    if (settings.folder.empty()) {
        state.SkipWithError("no scratch folder for the settings");
        return;
    }
    StreamingDeviceConfig config;
    config.inputChannels = kChannels;
    config.outputChannels = kChannels;
    for (auto _ : state) {
        const DriverBuild& build = ovpdsm2usbBuild();
        DriverHost host(build, [&build, config] { return std::make_unique<StreamingTestDriver>(build, config); });
        auto usb = makeSimulatedKeyboard(build, streamingConfiguration(), "SIMBENCH");
        usb->setIsoInput(kIsoInEndpoint, streamingInput(config.format, kChannels, kRate));
        StreamingClient* gated = nullptr;
        std::mutex gateMutex;
        if (!paced) {
            usb->setFramePeriod(std::chrono::nanoseconds(0));
            usb->setFrameGate([&] {
                std::lock_guard lock(gateMutex);
                return gated == nullptr || gated->caughtUp();
            });
        }
        auto device = host.plug(usb);
        if (!device) {
            state.SkipWithError("the streaming device did not start");
            return;
        }
        auto handle = device->open();
        StreamingClient client(*handle, kBufferSize, kChannels, kChannels);
        client.registerEvents();
        {
            std::lock_guard lock(gateMutex);
            gated = paced ? nullptr : &client;
        }
        client.lock();
        const auto completed = [&] { return usb->isoCounters(kIsoInEndpoint).completed; };
        // 10 s of stream time from the first input request on.
        TestSupport::waitUntil([&] { return completed() >= 1; }, std::chrono::seconds(5));
        const Platform::SimulatedIsoCounters inBefore = usb->isoCounters(kIsoInEndpoint);
        const Platform::SimulatedIsoCounters outBefore = usb->isoCounters(kIsoOutEndpoint);
        TestSupport::waitUntil([&] { return completed() >= inBefore.completed + kStreamMs; }, std::chrono::seconds(60));
        const Platform::SimulatedIsoCounters in = usb->isoCounters(kIsoInEndpoint);
        const Platform::SimulatedIsoCounters out = usb->isoCounters(kIsoOutEndpoint);
        const auto* streaming = dynamic_cast<StreamingTestDevice*>(device->device());
        const auto errors = streaming->errorCounters();
        {
            std::lock_guard lock(gateMutex);
            gated = nullptr;
        }
        client.stop();
        const double streamMs = double(in.completed - inBefore.completed);
        const double completions = double(in.completed - inBefore.completed + out.completed - outBefore.completed);
        const double measuredNs =
            double(in.completionCpuNs - inBefore.completionCpuNs + out.completionCpuNs - outBefore.completionCpuNs);
        const double clockNs = clockReadNs();
        const double engineUs = std::max(measuredNs - completions * clockNs, 0.0) / streamMs / 1000.0;
        const double referenceUs = bareLoopNsPerMs() / 1000.0;
        state.counters["clock_read_ns"] = clockNs;
        state.counters["stream_ms"] = streamMs;
        state.counters["engine_us_per_ms"] = engineUs;
        state.counters["reference_us_per_ms"] = referenceUs;
        state.counters["times_reference"] = engineUs / referenceUs;
        state.counters["goal_met"] = engineUs / referenceUs <= kGoal ? 1.0 : 0.0;
        state.counters["late_requests"] = double(in.late + out.late);
        state.counters["stream_errors"] = double(errors.input + errors.output + errors.stream);
        state.counters["client_overruns"] = double(errors.clientOverruns);
        handle.reset();
        host.unplug(device);
    }
}
BENCHMARK(BM_StreamingEngine)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
