// The V4 AD3's motor jog wheels: processJogReport for both decks, the renderer trees and the torque report built
// and handed to a send callable that keeps nothing, in jog mode (16 ticks, a timeline of 64 markers) and in
// turntable mode, over a stream of spinning, touched and released wheels. Each report is timed on its own; the
// reference in the same run is a memcpy of the same report.
// Goal: the median and the 99th percentile under 1/100 of the 2 ms report period (period_share_median and
// period_share_p99 below 0.01), and no allocation (allocations_per_report 0: the output reports reuse their
// buffers).

#include "AllocationCount.h"
#include "devices/MotorJogwheelControl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

using namespace OV::QHL2;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kStreamLength = 1000;
constexpr double kReportPeriodNs = 2e6;

// Both wheels: 1 s spun forward, touched and slowed, released backwards, and so on, at 500 reports per second.
std::vector<std::vector<uint8_t>> jogStream() {
    std::vector<std::vector<uint8_t>> stream;
    double position = 0;
    for (size_t n = 0; n < kStreamLength; ++n) {
        const size_t phase = (n / 100) % 3;
        const double speed = phase == 0 ? 2.0 : (phase == 1 ? 0.2 : -3.0);
        position = std::fmod(position + speed * 2880 * 0.002 + 2880, 2880);
        std::vector<uint8_t> payload(63, 0);
        const uint32_t ticks = uint32_t(n + 1) * 200'000;
        const uint16_t raw = uint16_t(position);
        for (size_t deck = 0; deck < 2; ++deck) {
            uint8_t* block = payload.data() + 28 * deck;
            block[3] = 3;
            block[4] = phase == 1 ? 1 : 0;
            std::memcpy(block + 7, &ticks, 4);
            block[15] = uint8_t(raw);
            block[16] = uint8_t(raw >> 8);
        }
        stream.push_back(std::move(payload));
    }
    return stream;
}

double nanoseconds(Clock::duration d) {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

void processJogReports(benchmark::State& state, int mode) {
    MotorJogwheelControl control;
    uint64_t sent = 0;
    control.setSendReport([&sent](const HIDReport& report) {
        sent += report.size();
        return true;
    });
    uint64_t entries = 0;
    control.setJogwheelCallback([&entries](const MsgJogwheelsChanged& message) { entries += message.count(); });
    std::vector<uint8_t> markers(12 * 64, 0);
    for (size_t i = 0; i < 64; ++i) {
        const float position = float(i) / 64.0f;
        std::memcpy(markers.data() + 12 * i + 8, &position, 4);
    }
    for (int deck = 0; deck < 2; ++deck) {
        control.setHapticMode(deck, mode);
        control.setMotorOn(deck, true);
        control.setTickCount(deck, 16);
        control.setTimelineEnabled(deck, true);
        control.setTimelineMarkers(deck, markers);
    }
    const auto stream = jogStream();
    std::vector<double> times;
    times.reserve(kStreamLength * 64);
    std::vector<uint8_t> target(64);
    Clock::duration reference{};
    uint64_t allocations = 0;
    uint64_t reports = 0;
    int64_t timeNs = 0;
    for (auto _ : state) {
        OV::Bench::startCountingAllocations();
        const auto batchStart = Clock::now();
        for (const auto& payload : stream) {
            timeNs += 2'000'000;
            const auto start = Clock::now();
            control.processJogReport(payload, timeNs);
            const auto end = Clock::now();
            if (times.size() < times.capacity()) {
                times.push_back(nanoseconds(end - start));
            }
        }
        const auto batchEnd = Clock::now();
        allocations += OV::Bench::stopCountingAllocations();
        const auto referenceStart = Clock::now();
        for (const auto& payload : stream) {
            std::memcpy(target.data(), payload.data(), payload.size());
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
        reference += Clock::now() - referenceStart;
        reports += stream.size();
        state.SetIterationTime(std::chrono::duration<double>(batchEnd - batchStart).count());
    }
    benchmark::DoNotOptimize(sent);
    benchmark::DoNotOptimize(entries);
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["median_ns"] = median;
    state.counters["p99_ns"] = p99;
    state.counters["memcpy_ns"] = nanoseconds(reference) / double(reports);
    state.counters["period_share_median"] = median / kReportPeriodNs;
    state.counters["period_share_p99"] = p99 / kReportPeriodNs;
    state.counters["allocations_per_report"] = double(allocations) / double(reports);
}

} // namespace

BENCHMARK_CAPTURE(processJogReports, JogMode, 1)->UseManualTime();
BENCHMARK_CAPTURE(processJogReports, TurntableMode, 2)->UseManualTime();
