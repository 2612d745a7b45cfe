// The S8's LED update (309 LEDs in three reports) against a memcpy of the 309 bytes measured in the same run; goal:
// within 100x of that memcpy (each update reads every stored byte, converts it through the brightness table by the
// LED's role, and compares the three reports with the shadow).
//  - LEDUpdateOneChange: one LED changed per update: the store converted whole, one report written;
//  - LEDUpdateUnchanged: a forced update with nothing changed: converted and compared, no write (the counter
//    "writes" must stay 0);
//  - Memcpy309: the reference.
// The Zeffa's drawPictureChanges of an unchanged 128 x 64 picture against a memcmp of the picture's bytes; goal:
// within 4x of that memcmp (the comparison is the whole of the work: nothing is drawn).
//  - ZeffaUnchangedPicture, MemcmpZeffaPicture.

#include "outputs/FX2LEDOutputs.h"
#include "outputs/FX2Screens.h"
#include "outputs/HIDLEDOutput.h"
#include "outputs/ServerLEDs.h"

#include "OV/UIA/Picture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER::Outputs;

namespace {

class CountingPort : public OutputPort {
public:
    bool isOpen() const override { return true; }
    bool writeOutputReport(std::span<const uint8_t> report) override {
        ++writes;
        bytes += report.size();
        return true;
    }
    bool setFeatureReport(std::span<const uint8_t>) override { return true; }
    bool vendorCommand(VendorCommand, std::span<const uint8_t>) override { return true; }
    bool getFeatureReport(uint8_t, std::span<uint8_t>) override { return false; }
    bool readBlocks(uint8_t, std::span<uint8_t>) override { return false; }
    bool writeBlocks(uint8_t, std::span<const uint8_t>) override { return false; }
    uint64_t writes = 0;
    uint64_t bytes = 0;
};

std::unique_ptr<ServerLEDs> s8(std::shared_ptr<CountingPort> port) {
    const auto* layout = findHIDLEDLayout("SpindraDirixS8");
    auto leds = std::make_unique<ServerLEDs>(layout->ledCount, Interfaces::LEDSetup{},
                                             std::make_unique<HIDLEDOutput>(*layout), port);
    for (uint32_t i = 0; i < layout->ledCount; ++i)
        leds->setLED(i, uint8_t(0x80 + i % 101));
    leds->updateLEDs(true);
    return leds;
}

void Memcpy309(benchmark::State& state) {
    std::vector<uint8_t> source(309, 0x5A), target(309);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

void LEDUpdateOneChange(benchmark::State& state) {
    auto port = std::make_shared<CountingPort>();
    auto leds = s8(port);
    port->writes = 0;
    uint32_t i = 0;
    for (auto _ : state) {
        leds->setLED(i % 309, uint8_t(0x80 + (i / 309) % 101));
        benchmark::DoNotOptimize(leds->updateLEDs(false));
        ++i;
    }
    state.counters["writes/update"] = benchmark::Counter(double(port->writes) / double(state.iterations()));
}

void LEDUpdateUnchanged(benchmark::State& state) {
    auto port = std::make_shared<CountingPort>();
    auto leds = s8(port);
    port->writes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(leds->updateLEDs(true));
    state.counters["writes"] = benchmark::Counter(double(port->writes));
}

} // namespace

BENCHMARK(Memcpy309);
BENCHMARK(LEDUpdateOneChange);
BENCHMARK(LEDUpdateUnchanged);

namespace {

std::unique_ptr<OV::UIA::Picture> zeffaPicture() {
    auto picture = std::make_unique<OV::UIA::Picture>();
    picture->setSize(128, 64, true);
    for (size_t i = 0; i < 128u * 64u; ++i)
        picture->pixels()[i] = (i * 2654435761u) & 0x80 ? 0xFFFFFFFFu : 0xFF000000u;
    return picture;
}

void MemcmpZeffaPicture(benchmark::State& state) {
    auto a = zeffaPicture(), b = zeffaPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memcmp(a->pixels(), b->pixels(), 128u * 64u * 4u));
}

void ZeffaUnchangedPicture(benchmark::State& state) {
    auto port = std::make_shared<CountingPort>();
    ServerLEDs leds(32, {}, std::make_unique<ZeffaLEDs>(nullptr), port);
    ZeffaScreen screen(leds, [] { return false; });
    screen.start(); // no device: the start sequence has nothing to send to
    auto a = zeffaPicture(), b = zeffaPicture();
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.sendPictureChanges(0, *a, nullptr, b.get()));
}

} // namespace

BENCHMARK(MemcmpZeffaPicture);
BENCHMARK(ZeffaUnchangedPicture);
