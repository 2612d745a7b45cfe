// The Cubase server's meter path: 1000 meter frames (commands 80-95, the eight slots' left and right levels) through
// onMidiFromDaw into the client's mixer slots. Reference, in the same run: a bare loop that decodes the same frames
// into the same sixteen levels. Goal: within twice the reference (median of the repetitions).

#include "CubaseTestDoubles.h"

#include "OV/dawcontrol/cubase/CubaseClient.h"
#include "OV/dawcontrol/cubase/CubaseServer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using OV::dawcontrol::kControllerTypeDirixS_MK1;
using OV::dawcontrol::cubase::CubaseServer;
using OV::dawcontrol::cubase::testing::frame;
using OV::dawcontrol::cubase::testing::RecordingHandle;

constexpr int kFrames = 1000;

std::vector<std::vector<uint8_t>> meterFrames() {
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.push_back(frame(uint16_t(80 + i % 16), uint32_t(1500 + (i * 37) % 4000)));
    return frames;
}

void ServerMeterFrames(benchmark::State& state) {
    const auto frames = meterFrames();
    RecordingHandle handle(kControllerTypeDirixS_MK1);
    CubaseServer server(handle);
    server.onMidiFromDaw(frame(0, 0));
    for (uint16_t slot = 0; slot < 8; ++slot)
        server.onMidiFromDaw(frame(uint16_t(16 + slot), 1));
    for (auto _ : state) {
        for (const auto& bytes : frames)
            benchmark::DoNotOptimize(server.onMidiFromDaw(bytes));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    handle.clients.clear();
}

void BareMeterDecoding(benchmark::State& state) {
    const auto frames = meterFrames();
    std::array<float, 16> levels{};
    for (auto _ : state) {
        for (const auto& bytes : frames) {
            const uint8_t* b = bytes.data();
            if (bytes.size() < 15 || b[0] != 0xF0 || b[1] != 0x00 || b[2] != 0x4F || b[3] != 0x56 || b[4] != 'c' ||
                b[5] != 'u' || b[6] != 'b' || b[7] != 'a' || bytes.back() != 0xF7)
                continue;
            const unsigned command = unsigned(b[8] | b[9] << 8);
            const int32_t value =
                int32_t(uint32_t(b[10]) | uint32_t(b[11]) << 8 | uint32_t(b[12]) << 16 | uint32_t(b[13]) << 24);
            if (command < 80 || command > 95)
                continue;
            levels[command - 80] = value < 2000 ? 0.0f : value > 5000 ? 1.0f : float(value - 2000) * (1.0f / 3000.0f);
        }
        benchmark::DoNotOptimize(levels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

} // namespace

BENCHMARK(ServerMeterFrames)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareMeterDecoding)->Repetitions(5)->ReportAggregatesOnly(true);
