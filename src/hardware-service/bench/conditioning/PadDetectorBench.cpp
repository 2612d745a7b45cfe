// PadDetector::processFrame on a stream of pad words in which several pads strike, press and lift in turn,
// beside a bare loop that only scales and copies the same 32 words per call, both measured in the same run.
//
// Goal: one call (two frames) below 1 % of the 666 microsecond frame budget at 1500 frames per second, and at most
// 200 times the bare loop (about 100 on an idle machine). Counters: ns_per_call and copy_ns_per_call (both timed
// here, on the same words), times_copy (their ratio), budget_percent (one call against 666.67 us),
// events_per_call, and allocations (heap allocations during the timed calls, counted by the replaced allocation
// functions below; must be 0).

#include "AllocationCount.h"
#include "conditioning/PadDetector.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

using OV::QHL2::PadDetector;
using OV::QHL2::PadEvent;

using CallWords = std::array<uint16_t, PadDetector::kWordsPerCall>;

constexpr double kFrameBudgetNs = 1e9 / 1500.0;
constexpr std::size_t kStreamCalls = 4096;

// Six pads active at a time: strikes of several strengths, held for 20-60 frames, in a pattern that repeats
// every 8192 frames.
std::vector<CallWords> padStream() {
    std::vector<CallWords> stream(kStreamCalls);
    for (std::size_t call = 0; call < kStreamCalls; ++call) {
        for (std::size_t half = 0; half < 2; ++half) {
            const std::size_t frame = call * 2 + half;
            for (std::size_t pad = 0; pad < PadDetector::kPadCount; ++pad) {
                const std::size_t period = 60 + pad * 11;
                const std::size_t phase = (frame + pad * 37) % period;
                const bool active = pad % 8 < 3 && phase < 20 + pad * 3;
                const uint16_t reading = active ? uint16_t(700 + pad * 200) : uint16_t(pad * 3); // idle noise
                // The words of a frame arrive in scan order, not pad order.
                const std::size_t slot = (pad * 5) % PadDetector::kPadCount;
                stream[call][half * PadDetector::kPadCount + slot] = uint16_t(pad << 12 | reading);
            }
        }
    }
    return stream;
}

// The reference: what any pad path has to do at least, scale and copy the 32 words.
[[gnu::noinline]] void scaleAndCopy(const CallWords& words, std::array<float, PadDetector::kWordsPerCall>& out) {
    for (std::size_t i = 0; i < PadDetector::kWordsPerCall; ++i) {
        out[i] = float(words[i] & 0x0FFF) * (1.0f / 4095.0f);
    }
}

double copyNsPerCall(const std::vector<CallWords>& stream, std::size_t calls) {
    std::array<float, PadDetector::kWordsPerCall> out{};
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < calls; ++i) {
        scaleAndCopy(stream[i % kStreamCalls], out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / double(calls);
}

void BM_ScaleAndCopy32(benchmark::State& state) {
    const std::vector<CallWords> stream = padStream();
    std::array<float, PadDetector::kWordsPerCall> out{};
    std::size_t call = 0;
    for (auto _ : state) {
        scaleAndCopy(stream[call++ % kStreamCalls], out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(PadDetector::kWordsPerCall));
}
BENCHMARK(BM_ScaleAndCopy32);

void processFrames(benchmark::State& state, bool compensated) {
    const std::vector<CallWords> stream = padStream();
    PadDetector detector(1500.0f);
    detector.setParameter(5, 300);
    if (compensated) {
        std::array<uint16_t, PadDetector::kPadCount> low{}, high{};
        for (std::size_t pad = 0; pad < PadDetector::kPadCount; ++pad) {
            low[pad] = uint16_t(1100 + pad * 13);
            high[pad] = uint16_t(2400 - pad * 9);
        }
        detector.setCompensationData(low, high);
        detector.setCompensation(true);
    }
    std::array<PadEvent, PadDetector::kEventCapacity> events{};
    std::size_t totalEvents = 0;
    std::size_t call = 0;

    OV::Bench::startCountingAllocations();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        uint32_t count = 0;
        detector.processFrame(stream[call++ % kStreamCalls], count, events);
        totalEvents += count;
        benchmark::DoNotOptimize(events.data());
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    const uint64_t allocations = OV::Bench::stopCountingAllocations();

    const double calls = double(state.iterations());
    const double nsPerCall = double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / calls;
    const double copyNs = copyNsPerCall(stream, std::size_t(state.iterations()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(PadDetector::kWordsPerCall));
    state.counters["ns_per_call"] = nsPerCall;
    state.counters["copy_ns_per_call"] = copyNs;
    state.counters["times_copy"] = nsPerCall / copyNs;
    state.counters["budget_percent"] = 100.0 * nsPerCall / kFrameBudgetNs;
    state.counters["events_per_call"] = double(totalEvents) / calls;
    state.counters["allocations"] = double(allocations);
    if (allocations != 0) {
        state.SkipWithError("processFrame allocated on the heap");
    }
}

void BM_ProcessFrame(benchmark::State& state) {
    processFrames(state, false);
}
BENCHMARK(BM_ProcessFrame);

void BM_ProcessFrameCompensated(benchmark::State& state) {
    processFrames(state, true);
}
BENCHMARK(BM_ProcessFrameCompensated);

} // namespace
