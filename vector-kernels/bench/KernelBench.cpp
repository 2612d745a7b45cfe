// Two kernels of the table against plain C++ loops doing the same operations, built with the library's flags in
// this program, on blocks of 1024 floats from a 32-byte boundary and 4 bytes past one:
//  - multiplyAddFloats beside the loop a[i] += b[i] * s as the compiler vectorises it; goal: ratio (kernel time over
//    loop time) at most 1.1;
//  - sumAbsFloats beside the loop sum += |p[i]|, which the compiler may not reassociate and so adds one element at
//    a time; goal: speed-up (loop time over kernel time) at least 4.
// The kernels are called through the table that init fills, as an engine calls them. Kernel and loop are timed in
// alternating rounds, so that both see the same machine load, and each figure is the median over the rounds.

#include "BrakkaLibAVX/VectorKernelTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <span>
#include <vector>

namespace {

using OV::BrakkaLibAVX::VectorKernelTable;

constexpr std::uint64_t kBlock = 1024;
constexpr int kRounds = 101;
constexpr int kCallsPerRound = 2000;

const VectorKernelTable& table() {
    static const VectorKernelTable filled = [] {
        VectorKernelTable t{};
        init(&t);
        return t;
    }();
    return filled;
}

// Never inlined nor specialised for the block size: like the kernels, the loops learn n when called.
__attribute__((noipa)) void plainMultiplyAdd(float* a, const float* b, float s, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) {
        a[i] += b[i] * s;
    }
}

__attribute__((noipa)) float plainSumAbs(const float* p, std::uint64_t n) {
    float sum = 0.0f;
    for (std::uint64_t i = 0; i < n; ++i) {
        sum += std::fabs(p[i]);
    }
    return sum;
}

// A block of floats starting offset bytes past a 32-byte boundary, in storage of its own.
class Block {
public:
    Block(std::size_t offset, float low, float high, unsigned seed) : m_storage(kBlock + 16) {
        const auto base = reinterpret_cast<std::uintptr_t>(m_storage.data());
        const std::uintptr_t aligned = (base + 31) & ~std::uintptr_t(31);
        m_data = reinterpret_cast<float*>(aligned + offset);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> values(low, high);
        std::generate(m_data, m_data + kBlock, [&] { return values(random); });
    }
    float* data() { return m_data; }

private:
    std::vector<float> m_storage;
    float* m_data = nullptr;
};

// Nanoseconds per call: the median over rounds of kCallsPerRound calls, subject and reference alternating.
struct Medians {
    double subjectNs;
    double referenceNs;
};

template <typename Subject, typename Reference> Medians timeAlternating(Subject subject, Reference reference) {
    using Clock = std::chrono::steady_clock;
    auto timeRound = [](auto& call) {
        const auto start = Clock::now();
        for (int i = 0; i < kCallsPerRound; ++i) {
            call();
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCallsPerRound;
    };
    std::vector<double> subjectNs, referenceNs;
    for (int round = 0; round < kRounds; ++round) {
        subjectNs.push_back(timeRound(subject));
        referenceNs.push_back(timeRound(reference));
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    return {median(subjectNs), median(referenceNs)};
}

void BM_MultiplyAddFloats(benchmark::State& state) {
    const auto offset = std::size_t(state.range(0));
    // Products of about 1e-4 keep a far from overflow and from subnormal values over all the calls.
    Block a(offset, -1.0f, 1.0f, 1);
    Block b(offset, -1.0f, 1.0f, 2);
    const float s = 1.0e-4f;
    Medians medians{};
    for (auto _ : state) {
        medians = timeAlternating(
            [&] {
                table().multiplyAddFloats(a.data(), b.data(), s, kBlock);
                benchmark::ClobberMemory();
            },
            [&] {
                plainMultiplyAdd(a.data(), b.data(), s, kBlock);
                benchmark::ClobberMemory();
            });
    }
    state.counters["kernel_ns"] = medians.subjectNs;
    state.counters["loop_ns"] = medians.referenceNs;
    state.counters["ratio"] = medians.subjectNs / medians.referenceNs;
    state.counters["goal_ratio_max"] = 1.1;
}
BENCHMARK(BM_MultiplyAddFloats)->ArgName("offset")->Arg(0)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SumAbsFloats(benchmark::State& state) {
    const auto offset = std::size_t(state.range(0));
    Block p(offset, -1.0f, 1.0f, 3);
    Medians medians{};
    for (auto _ : state) {
        medians = timeAlternating([&] { benchmark::DoNotOptimize(table().sumAbsFloats(p.data(), kBlock)); },
                                  [&] { benchmark::DoNotOptimize(plainSumAbs(p.data(), kBlock)); });
    }
    state.counters["kernel_ns"] = medians.subjectNs;
    state.counters["loop_ns"] = medians.referenceNs;
    state.counters["speedup"] = medians.referenceNs / medians.subjectNs;
    state.counters["goal_speedup_min"] = 4.0;
}
BENCHMARK(BM_SumAbsFloats)->ArgName("offset")->Arg(0)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
