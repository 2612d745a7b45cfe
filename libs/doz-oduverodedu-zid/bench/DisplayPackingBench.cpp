// Run-encoding one 480 x 272 colour screen (RGB565 pairs against the previous picture) beside memcpy of the same
// pixel bytes. Bytes processed are the input pixels (4 bytes each), so the rates compare directly.
//
// ColourRuns/Full: every pixel differs from the previous picture and from its neighbours (the literal path).
// ColourRuns/Sparse: twelve 24 x 16 areas changed (mostly skipped). ColourRuns/None: nothing changed.
// ColourRuns/Flat: a new picture of large flat areas without a previous one (mostly repeats).
// Goal: Full and Flat each within 4x of the memcpy (Full reads two pictures: about 1.5x is the memory floor).

#include "OV/QHL2/DisplayPacking.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace OV::QHL2;
using OV::UIA::Picture;

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 272;
constexpr std::size_t kPixelBytes = std::size_t(kWidth) * kHeight * 4;
// The colour upload's capacity for the whole screen.
constexpr std::size_t kCapacity = std::size_t(kWidth) * kHeight * 2 + 80 - 24;

std::unique_ptr<Picture> noise(uint32_t seed) {
    auto picture = std::make_unique<Picture>();
    picture->setSize(kWidth, kHeight, true);
    uint32_t state = seed;
    for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i) {
        state = state * 1664525u + 1013904223u;
        picture->pixels()[i] = 0xFF000000u | (state >> 8);
    }
    return picture;
}

std::unique_ptr<Picture> flat() {
    auto picture = std::make_unique<Picture>();
    picture->setSize(kWidth, kHeight, true);
    picture->fill(0xFF131313);
    for (int32_t band = 0; band < kHeight; band += 34)
        picture->fillRect(0, band, kWidth, 17, 0xFF2060A0);
    return picture;
}

void encode(benchmark::State& state, const Picture& current, const Picture* previous) {
    std::vector<uint8_t> buffer(kCapacity);
    std::size_t written = 0;
    for (auto _ : state) {
        uint8_t* cursor = buffer.data();
        const bool sent = PixelEncoder::encodeRegion(current, 0, 0, kWidth, kHeight, 96, cursor, kCapacity, previous);
        benchmark::DoNotOptimize(sent);
        benchmark::DoNotOptimize(buffer.data());
        written = std::size_t(cursor - buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixelBytes));
    state.counters["stream_bytes"] = double(written);
}

void Memcpy(benchmark::State& state) {
    auto source = noise(1);
    std::vector<uint8_t> target(kPixelBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source->pixels(), kPixelBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixelBytes));
}

void ColourRunsFull(benchmark::State& state) {
    auto previous = noise(1);
    auto current = noise(2);
    encode(state, *current, previous.get());
}

void ColourRunsSparse(benchmark::State& state) {
    auto previous = noise(1);
    auto current = noise(1);
    for (int area = 0; area < 12; ++area)
        current->fillRect(16 + (area % 4) * 112, 20 + (area / 4) * 90, 24, 16, 0xFFFF8000);
    encode(state, *current, previous.get());
}

void ColourRunsNone(benchmark::State& state) {
    auto previous = noise(1);
    auto current = noise(1);
    encode(state, *current, previous.get());
}

void ColourRunsFlat(benchmark::State& state) {
    auto current = flat();
    encode(state, *current, nullptr);
}

} // namespace

BENCHMARK(Memcpy);
BENCHMARK(ColourRunsFull);
BENCHMARK(ColourRunsSparse);
BENCHMARK(ColourRunsNone);
BENCHMARK(ColourRunsFlat);
