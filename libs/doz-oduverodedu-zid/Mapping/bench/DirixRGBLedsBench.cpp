// The S4 MK2 colour step over a page with all 85 LED-bearing controls assigned (the eight RGB controls in the four
// colour modes, the others single LEDs), flipping every control between lit and unlit, beside a bare loop that writes
// the same LED bytes into the same LED store in the same run (ColourStepReference).
// Goal: S4MK2ColourStep within 3x of ColourStepReference.

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/DevicelessController.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/SpindraDirix.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

using namespace OV::QHL2;

namespace {

class S4MK2LEDs : public Interfaces::NumLEDsV1<174> {
public:
    S4MK2LEDs() : NumLEDsV1(Interfaces::LEDSetup{&LEDTables::SpindraDirixS4MK2, &Interfaces::Palettes::D, 127}) {}
    bool flush(bool) override { return true; }
};

class LEDProxy : public DevicelessController {
public:
    explicit LEDProxy(Interfaces::LEDs& leds) : DevicelessController(), m_leds(leds) {}
    Interfaces::LEDs* getLEDs() override { return &m_leds; }
    bool sendMidiWords(std::span<const uint32_t>, uint8_t, uint32_t) override { return true; }

private:
    Interfaces::LEDs& m_leds;
};

constexpr uint32_t kControls = Spindra::DirixS4MK2::MapHandler::kLedControlCount;

// The page, its LED children and the two states every control flips between.
struct FullPage {
    FullPage() : page("page", 0) {
        const std::array<int32_t, 4> modes = {1, 2, 3, 0};
        uint32_t rgbControls = 0;
        for (uint32_t i = 0; i < kControls; ++i) {
            auto a = std::make_unique<Assignment>(KindButton, "Control" + std::to_string(i));
            a->setBehavior(IButtonAssignment::BehaviorToggle, true);
            uint32_t led = 0;
            if (LEDTables::findRGBButtonLED(LEDTables::SpindraDirixS4MK2, i, 0, led)) {
                const int32_t mode = modes[rgbControls++ % modes.size()];
                for (int c = 0; c < 3; ++c) {
                    auto child = std::make_unique<Assignment>(KindLed, "Child");
                    child->led.colorMode = mode;
                    child->led.colorOnIndex = static_cast<int32_t>(i % 19);
                    child->led.colorOffIndex = static_cast<int32_t>((i + 5) % 19);
                    child->normalizedValue = 0.25f * float(c + 1);
                    a->ledChildren.push_back(child.get());
                    children.push_back(std::move(child));
                }
            }
            parents.push_back(a.get());
            page.addAssignment(std::move(a), ControlClass::Button | i, 0, true);
        }
    }

    // Lit or unlit controls, with a host colour and HSB values that differ between the two.
    void setState(bool lit) {
        for (Assignment* a : parents) {
            a->normalizedValue = lit ? 1.0f : 0.0f;
            a->lastExtValue = lit ? (7 | 3 << 5) : (12 | 1 << 5);
        }
        for (auto& child : children)
            child->normalizedValue = lit ? 0.9f : 0.1f;
    }

    AssignmentMap page;
    std::vector<Assignment*> parents;
    std::vector<std::unique_ptr<Assignment>> children;
};

void S4MK2ColourStep(benchmark::State& state) {
    S4MK2LEDs leds;
    LEDProxy proxy(leds);
    Spindra::DirixS4MK2::MapHandler handler(&proxy, 0);
    FullPage full;
    bool lit = false;
    size_t changes = 0;
    for (auto _ : state) {
        lit = !lit;
        full.setState(lit);
        changes += handler.updateRGBLEDs(full.page) ? 1 : 0;
    }
    state.counters["changed"] = benchmark::Counter(double(changes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(S4MK2ColourStep)->Repetitions(9)->ReportAggregatesOnly(true);

// The same bytes the colour step writes in each state, stored one by one into the same kind of LED store.
void ColourStepReference(benchmark::State& state) {
    S4MK2LEDs leds;
    LEDProxy proxy(leds);
    Spindra::DirixS4MK2::MapHandler handler(&proxy, 0);
    FullPage full;
    std::array<std::vector<uint8_t>, 2> bytes;
    std::vector<bool> written(leds.ledCount(), false);
    for (const bool lit : {false, true}) {
        for (uint32_t i = 0; i < leds.ledCount(); ++i)
            leds.setLED(i, 200); // a value the step never writes: whatever it writes shows
        full.setState(lit);
        handler.updateRGBLEDs(full.page);
        bytes[lit ? 1 : 0].resize(leds.ledCount());
        for (uint32_t i = 0; i < leds.ledCount(); ++i) {
            bytes[lit ? 1 : 0][i] = leds.ledByte(i);
            written[i] = written[i] || leds.ledByte(i) != 200;
        }
    }
    std::vector<uint32_t> targets;
    for (uint32_t i = 0; i < leds.ledCount(); ++i)
        if (written[i])
            targets.push_back(i);

    bool lit = false;
    size_t changes = 0;
    for (auto _ : state) {
        lit = !lit;
        full.setState(lit);
        bool changed = false;
        const std::vector<uint8_t>& wanted = bytes[lit ? 1 : 0];
        for (const uint32_t i : targets)
            changed |= leds.setLED(i, wanted[i]);
        changes += changed ? 1 : 0;
    }
    state.counters["changed"] = benchmark::Counter(double(changes), benchmark::Counter::kAvgIterations);
    state.counters["leds"] = double(targets.size());
}
BENCHMARK(ColourStepReference)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
