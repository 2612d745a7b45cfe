// The screens' picture paths for one full 480 x 272 picture, against a memcpy of the picture's bytes measured in
// the same run; goal: each within 2x of that memcpy. The devices only count the bytes they are given, so the
// figures are the service's own work per frame.
//  - BulkPlain16: the colour frame of the whole picture in plain RGB565 (format 32);
//  - BulkRunsSparse: the colour frame run-encoded (format 96) against the previous picture, twelve 24 x 16 areas
//    changed;
//  - HIDSplit: the same picture as HID output reports (format 32: four strips of 120 pixels, one row a report).

#include "devices/BulkDisplayImplementation.h"

#include "OV/UIA/Picture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace OV;
using namespace OV::QHL2;

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 272;
constexpr std::size_t kPictureBytes = std::size_t(kWidth) * kHeight * 4;

class CountingHID : public HIDDevice {
public:
    bool readFeature(HIDReport&, size_t& received) override {
        received = 0;
        return false;
    }
    bool writeOutputReport(const HIDReport& report) override {
        bytes += report.bufferSize();
        return true;
    }
    // Takes each report of the batch in turn, as a device does.
    bool writeOutputReports(std::span<const uint8_t> reports, size_t reportSize) override {
        for (std::size_t at = 0; at < reports.size(); at += reportSize)
            bytes += reports.subspan(at, reportSize).size();
        return true;
    }
    std::size_t bytes = 0;
};

class CountingBulk : public OVUCDevice {
public:
    bool writeBulk(uint32_t, const uint8_t*, size_t size) override {
        bytes += size;
        return true;
    }
    std::size_t bytes = 0;
};

class BenchOwner : public DisplayOwner {
public:
    bool isConnected() const override { return true; }
    HIDDevice* displayDevice() const override { return device; }
    HIDDevice* device = nullptr;
};

class CountingProvider : public BulkDeviceProvider {
public:
    std::unique_ptr<OVUCDevice> provideBulkDevice() override {
        auto device = std::make_unique<CountingBulk>();
        counting = device.get();
        return device;
    }
    CountingBulk* counting = nullptr;
};

std::unique_ptr<UIA::Picture> noise(uint32_t seed) {
    auto picture = std::make_unique<UIA::Picture>();
    picture->setSize(kWidth, kHeight, true);
    uint32_t state = seed;
    for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i) {
        state = state * 1664525u + 1013904223u;
        picture->pixels()[i] = 0xFF000000u | (state >> 8);
    }
    return picture;
}

void Memcpy(benchmark::State& state) {
    auto source = noise(1);
    std::vector<uint8_t> target(kPictureBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source->pixels(), kPictureBytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
}

void bulk(benchmark::State& state, uint32_t format, const UIA::Picture& picture, const UIA::Picture* previous) {
    BenchOwner owner;
    CountingProvider provider;
    BulkDisplayImplementation screens(owner, kWidth, kHeight, format, 1);
    screens.setFallbackProvider(&provider);
    screens.initialize();
    for (auto _ : state) {
        const bool sent = screens.sendPictureChanges(0, picture, nullptr, previous);
        benchmark::DoNotOptimize(sent);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
    state.counters["frame_bytes"] = double(provider.counting->bytes) / double(state.iterations());
}

void BulkPlain16(benchmark::State& state) {
    auto picture = noise(2);
    bulk(state, 32, *picture, nullptr);
}

void BulkRunsSparse(benchmark::State& state) {
    auto previous = noise(1);
    auto current = noise(1);
    for (int area = 0; area < 12; ++area)
        current->fillRect(16 + (area % 4) * 112, 20 + (area / 4) * 90, 24, 16, 0xFFFF8000);
    bulk(state, 96, *current, previous.get());
}

void HIDSplit(benchmark::State& state) {
    auto picture = noise(2);
    CountingHID hid;
    BenchOwner owner;
    owner.device = &hid;
    HIDDisplayImplementation screens(owner, kWidth, kHeight, 32, 1);
    screens.initialize();
    for (auto _ : state) {
        const bool sent = screens.sendPicture(0, *picture, 0, nullptr);
        benchmark::DoNotOptimize(sent);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
    state.counters["report_bytes"] = double(hid.bytes) / double(state.iterations());
}

} // namespace

BENCHMARK(Memcpy);
BENCHMARK(BulkPlain16);
BENCHMARK(BulkRunsSparse);
BENCHMARK(HIDSplit);
