// One LED flush of the V-OZ2 controller: its 157 LEDs merged from the two layers (each LED's layer chosen by the
// focus client's rules) into the device's LED interface and flushed, forced, so that both LED reports (0x80, 0x81)
// go to a simulated unit on every call. The reference does the same device work without the layers: the same 157
// bytes from a plain array into the same LED interface, then the same forced flush. Alternate rounds of one run; the
// figure is the flush's time (us), and times_reference shows what the layer merge adds. Goal: within 2 times the
// reference (medians).

#include "OV/dawcontrol/accessibility/SpeechAssistance.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/DeviceIds.h"
#include "OV/TestSupport/Devices/PlenaraDirixMK2Unit.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <string>

namespace {

using namespace OV;
using dawcontrol::hw::plenara_dirix::mk2::DirixS_MK2;

constexpr double kGoal = 2.0;
constexpr uint32_t kLedCount = DirixS_MK2::kLedCount;

class QuietSpeech final : public dawcontrol::accessibility::ISpeechAssistance {
public:
    void toggle() override {}
    bool isEnabled() const override { return false; }
    void speakResult(std::future<std::string>) override {}
    void speak(const std::string&) override {}
};

// The byte of LED i in both the controller's layer 0 and the reference's array.
uint8_t ledValue(uint32_t led) {
    return uint8_t(4 * (led % 20) + led % 4);
}

void BM_V_OZ2LedFlush(benchmark::State& state) {
    auto bus = std::make_shared<Platform::SimulatedBus>();
    const Platform::ScopedDeviceBackend backend(bus);
    auto unit = std::make_shared<QHL2::Testing::SimulatedDevice>(QHL2::Testing::modelDevice(
        DeviceIds::Product::kPlenaraDirixS49MK2, QHL2::Testing::dirixMK2Descriptor(), "FLUSH-1"));
    if (!bus->plug(unit)) {
        state.SkipWithError("the simulated unit was not plugged");
        return;
    }
    DirixS_MK2::Parts parts;
    parts.speech = std::make_unique<QuietSpeech>();
    parts.device = std::make_shared<QHL2::Plenara::DirixMK2::Device>();
    parts.settingsLoader = [] { return boost::optional<dawcontrol::hw::plenara_dirix::mk2::cmm::Settings>(); };
    parts.settingsWriter = [](const dawcontrol::hw::plenara_dirix::mk2::cmm::Settings&) { return true; };
    const std::shared_ptr<QHL2::Plenara::DirixMK2::Device> device = parts.device;
    auto keyboard = std::make_shared<DirixS_MK2>(std::move(parts));
    if (!device->open(unit->description().path)) {
        state.SkipWithError("the device did not open");
        return;
    }
    std::array<uint8_t, kLedCount> bytes{};
    for (uint32_t led = 0; led < kLedCount; ++led) {
        bytes[led] = ledValue(led);
        keyboard->setLed(led, bytes[led], true);
        keyboard->setLed(led, uint8_t(bytes[led] ^ 0x80), false); // layer 1, which no focus client shows
    }
    QHL2::Interfaces::LEDs* const leds = device->getLEDs();
    bool flushed = true;
    OV::TestSupport::compareToReference(
        state, kGoal, {.rounds = 61, .callsPerRound = 50}, [&] { flushed = keyboard->flush(true) && flushed; },
        [&] {
            for (uint32_t led = 0; led < kLedCount; ++led)
                static_cast<void>(leds->setLED(led, bytes[led]));
            flushed = leds->flush(true) && flushed;
        });
    state.counters["leds"] = double(kLedCount);
    state.counters["all_flushed"] = flushed ? 1.0 : 0.0;
    device->close();
    keyboard.reset();
    bus->unplug(unit->description().path);
}
BENCHMARK(BM_V_OZ2LedFlush)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
