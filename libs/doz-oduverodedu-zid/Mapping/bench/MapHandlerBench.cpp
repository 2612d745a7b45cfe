// One control event through a map handler whose template holds 600 assignments, to the MIDI words it sends. The
// encoder figure is the reference of the groove-box knob-to-screen figure (GrooveBoxBench.cpp).

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/DevicelessController.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/Message.h"

#include "AllocationCounter.h"
#include "BenchProgramData.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace OV::QHL2;

namespace {

// Kept below 256 so that an index leaves the bits above the lowest eight of a control id alone.
// The benchmarks below use indices 57, 123 and 77, which must stay under this count to reach an
// assignment.
constexpr uint32_t kControlsPerKind = 200; // buttons, knobs and pads: 600 assignments

// A device proxy that only counts what it is given to send.
class CountingController : public DevicelessController {
public:
    bool sendMidiWords(std::span<const uint32_t> words, uint8_t, uint32_t) override {
        // Counts words, not calls. Nothing resets the sum, so words sent while the handler
        // connects are spread over the iterations in the "words" counter too.
        wordsSent += words.size();
        return true;
    }

    size_t wordsSent = 0;
};

// Index i is or-ed into three control classes, giving three assignments per turn. Channels wrap at
// 16 and numbers at 128: button 57 gets channel 9 and number 57, knob 123 channel 126 % 16 = 14
// and number 861 % 128 = 93, pad 77 channel 86 % 16 = 6 and number 77.
std::unique_ptr<ControllerMap> makeLargeTemplate() {
    auto map = std::make_unique<ControllerMap>("BenchMap");
    for (uint32_t i = 0; i < kControlsPerKind; ++i) {
        auto button = std::make_unique<Assignment>(KindButton, "Button" + std::to_string(i));
        button->setBehavior(IButtonAssignment::BehaviorGate, true);
        button->setMidiChannel(i % 16);
        button->setMcuNumberRecursive(i % 128);
        map->addAssignment(std::move(button), ControlClass::Button | i, 0, true);

        auto knob = std::make_unique<Assignment>(KindKnob, "Knob" + std::to_string(i));
        knob->knob.knobType = 1;
        knob->setMidiChannel((i + 3) % 16);
        knob->setMcuNumberRecursive((i * 7) % 128);
        map->addAssignment(std::move(knob), ControlClass::Knob | i, 0, true);

        auto pad = std::make_unique<Assignment>(KindPadTrigger, "Pad" + std::to_string(i));
        pad->setMessageType(MsgNote);
        pad->setBehavior(IButtonAssignment::BehaviorGate, true);
        pad->setMidiChannel((i + 9) % 16);
        pad->setMcuNumberRecursive(i % 128);
        map->addAssignment(std::move(pad), ControlClass::PadTrigger | i, 0, true);
    }
    return map;
}

class BenchHandler : public MapHandler {
public:
    // The template is passed in ready-made because a virtual call from the base constructor would
    // not reach createTemplate() below. The proxy is held by the caller, which declares it before
    // the handler so that it is destroyed after it.
    explicit BenchHandler(ControllerBase* proxy) : MapHandler("BenchDevice", makeLargeTemplate(), proxy) {
        Bench::benchProgramData(); // connecting reads the template file
        setInService(true);
        attachController(proxy, true);
        onConnectionStateChanged(true);
    }
    std::unique_ptr<ControllerMap> createTemplate() override { return makeLargeTemplate(); }
};

// The record after the first 28 bytes takes 8: the index at 28 and the state byte at 32. The
// message size (36) and the request size (24) both include it and must change together.
Message buttonEvent(uint32_t index, bool pressed) {
    Message message(Codes::ButtonEvents, 28 + 8);
    message.setRequestSize(16 + 8);
    message.setWord(24, 1);
    message.setWord(28, index);
    message.setByte(32, pressed ? 1 : 0);
    return message;
}

Message encoderEvent(uint32_t index, float position) {
    Message message(Codes::EncoderEvents, 28 + 8);
    message.setRequestSize(16 + 8);
    message.setWord(24, 1);
    message.setWord(28, index);
    message.setFloat(32, position);
    return message;
}

void ButtonEventToMidi(benchmark::State& state) {
    CountingController proxy;
    BenchHandler handler(&proxy);
    // Both messages are built before the loop, so that only their handling is timed. Alternating
    // them makes each event change the button's state.
    const Message press = buttonEvent(57, true);
    const Message release = buttonEvent(57, false);
    bool down = false;
    for (auto _ : state) {
        down = !down;
        handler.onButtonEvents(down ? press : release);
    }
    state.counters["words"] = benchmark::Counter(double(proxy.wordsSent), benchmark::Counter::kAvgIterations);
}
// Each repetition calls the function anew, with a fresh handler; only the aggregates over the nine
// are printed.
BENCHMARK(ButtonEventToMidi)->Repetitions(9)->ReportAggregatesOnly(true);

void EncoderEventToMidi(benchmark::State& state) {
    CountingController proxy;
    BenchHandler handler(&proxy);
    const Message low = encoderEvent(123, 0.25f);
    const Message high = encoderEvent(123, 0.75f);
    bool up = false;
    // Read after the handler and the messages are made, so that their allocations stay out of
    // "allocs".
    const uint64_t before = Bench::threadAllocations();
    for (auto _ : state) {
        up = !up;
        handler.onEncoderEvents(up ? high : low);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(Bench::threadAllocations() - before), benchmark::Counter::kAvgIterations);
    state.counters["words"] = benchmark::Counter(double(proxy.wordsSent), benchmark::Counter::kAvgIterations);
}
BENCHMARK(EncoderEventToMidi)->Repetitions(9)->ReportAggregatesOnly(true);

// The record is 12 bytes here, with the velocity in its last four: 36 to 39 of a 40-byte message.
Message padEvent(uint32_t index, float velocity) {
    Message message(Codes::PadEvents, 28 + 12);
    message.setRequestSize(16 + 12);
    message.setWord(24, 1);
    message.setWord(28, index);
    message.setWord(32, 1); // a hit
    message.setFloat(36, velocity);
    return message;
}

// The figure the groove-box pad hits are measured against (GrooveBoxBench.cpp).
void PadHitToMidi(benchmark::State& state) {
    CountingController proxy;
    BenchHandler handler(&proxy);
    // Both are hits and no release comes between them; only the velocity changes from event to
    // event.
    const Message soft = padEvent(77, 0.3f);
    const Message hard = padEvent(77, 0.9f);
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        handler.onPadEvents(odd ? hard : soft);
    }
    state.counters["words"] = benchmark::Counter(double(proxy.wordsSent), benchmark::Counter::kAvgIterations);
}
BENCHMARK(PadHitToMidi)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
