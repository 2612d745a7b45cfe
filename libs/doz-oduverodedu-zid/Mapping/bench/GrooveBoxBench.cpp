// Groove-box handlers through their full default templates: a Studio pad hit and a Rove matrix button to the MIDI
// words, the Studio's LED pass after a change, and a Studio knob turned in the values mode up to the screen's draw
// request.
//
// Goals, against the generic handler's figures of MapHandlerBench.cpp in the same run (PadHitToMidi,
// ButtonEventToMidi and EncoderEventToMidi): event to MIDI within 1.5 times the generic figure of the same event
// kind; the event with the LED pass within 3 times; the knob event with the screen's values filled and the draw
// requested within 2 times; no allocation in the LED pass (the "allocs" counter of StudioLedPass is 0) nor in filling
// the screen's values (the "allocs" counter of StudioKnobToDrawRequest is that of the MIDI path alone).

#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/DevicelessController.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/Palette.h"

#include "AllocationCounter.h"
#include "BenchProgramData.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace OV::QHL2;

namespace {

// A model's LED buffer with its real LED table and palette; flushing sends nothing.
class BenchLEDs : public Interfaces::LEDsV1 {
public:
    BenchLEDs(const LEDTables::Table& table, const Interfaces::Palette& palette)
        : LEDsV1(table.ledCount, &table, &palette, 127) {}
    bool flush(bool) override { return true; }
};

enum class Model { Studio, Rove };

class BenchMeter : public Interfaces::LevelMeter {
public:
    uint32_t getMeterCount() const override { return 2; }
    bool setLevel(uint32_t, float, bool) override { return true; }
};

// A proxy that counts the words it is given and, when asked, offers LEDs and a level meter.
class CountingController : public DevicelessController {
public:
    CountingController(Model model, bool withLeds)
        : m_withLeds(withLeds),
          m_leds(model == Model::Studio ? LEDTables::BrakkaStudio : LEDTables::BrakkaRove,
                 model == Model::Studio ? Interfaces::Palettes::Studio : Interfaces::Palettes::Default) {}
    Interfaces::LEDs* getLEDs() override { return m_withLeds ? &m_leds : nullptr; }
    Interfaces::LevelMeter* getLevelMeter() override { return m_withLeds ? &m_meter : nullptr; }
    bool sendMidiWords(std::span<const uint32_t> words, uint8_t, uint32_t) override {
        wordsSent += words.size();
        return true;
    }
    bool sendMidiBytes(const SysExRecord&, uint8_t, uint32_t) override { return true; }

    size_t wordsSent = 0;

private:
    bool m_withLeds;
    BenchLEDs m_leds;
    BenchMeter m_meter;
};

template <class H> void bringOnline(H& handler, ControllerBase& proxy) {
    Bench::benchProgramData(); // connecting reads the template file
    handler.setInService(true);
    handler.attachController(&proxy, true);
    handler.onConnectionStateChanged(true);
}

Message padEvent(uint32_t index, float velocity) {
    Message message(Codes::PadEvents, 28 + 12);
    message.setRequestSize(16 + 12);
    message.setWord(24, 1);
    message.setWord(28, index);
    message.setWord(32, 1); // a hit
    message.setFloat(36, velocity);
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

Message buttonEvent(uint32_t index, bool pressed) {
    Message message(Codes::ButtonEvents, 28 + 8);
    message.setRequestSize(16 + 8);
    message.setWord(24, 1);
    message.setWord(28, index);
    message.setByte(32, pressed ? 1 : 0);
    return message;
}

void studioPadHit(benchmark::State& state, bool withLeds, bool threadRunning = true) {
    CountingController proxy(Model::Studio, withLeds);
    BrakkaStudio::MapHandler handler(nullptr);
    bringOnline(handler, proxy);
    if (!threadRunning)
        handler.updateThread().setRunning(false);
    const Message soft = padEvent(5, 0.3f);
    const Message hard = padEvent(5, 0.9f);
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        handler.onPadEvents(odd ? hard : soft);
    }
    state.counters["words"] = benchmark::Counter(double(proxy.wordsSent), benchmark::Counter::kAvgIterations);
    handler.setController(nullptr);
}

// Goal: within 1.5 x PadHitToMidi.
void StudioPadHitToMidi(benchmark::State& state) {
    studioPadHit(state, false);
}
BENCHMARK(StudioPadHitToMidi)->Repetitions(9)->ReportAggregatesOnly(true);

// Goal: within 3 x PadHitToMidi.
void StudioPadHitWithLedPass(benchmark::State& state) {
    studioPadHit(state, true);
}
BENCHMARK(StudioPadHitWithLedPass)->Repetitions(9)->ReportAggregatesOnly(true);

// The same with the update thread stopped: the event, its MIDI and the LED pass alone. Every Studio LED pass reports
// a change while a level meter is present, so that each event asks the running thread for an LED refresh and wakes
// it. The thread gathers the wakes of a burst (a wake while it gathers is an atomic store), so the figure with the
// thread running differs from this one by what the thread's cycles cost the event thread, not by a kernel call per
// event.
void StudioPadHitWithLedPassThreadStopped(benchmark::State& state) {
    studioPadHit(state, true, false);
}
BENCHMARK(StudioPadHitWithLedPassThreadStopped)->Repetitions(9)->ReportAggregatesOnly(true);

// Goal: within 1.5 x ButtonEventToMidi.
void RoveMatrixButtonToMidi(benchmark::State& state) {
    CountingController proxy(Model::Rove, false);
    BrakkaRove::MapHandler handler(nullptr, 0);
    bringOnline(handler, proxy);
    const Message press = buttonEvent(0x30, true);
    const Message release = buttonEvent(0x30, false);
    bool down = false;
    for (auto _ : state) {
        down = !down;
        handler.onButtonEvents(down ? press : release);
    }
    state.counters["words"] = benchmark::Counter(double(proxy.wordsSent), benchmark::Counter::kAvgIterations);
    handler.setController(nullptr);
}
BENCHMARK(RoveMatrixButtonToMidi)->Repetitions(9)->ReportAggregatesOnly(true);

// Goal: within 3 x ButtonEventToMidi.
void RoveMatrixButtonWithLedPass(benchmark::State& state) {
    CountingController proxy(Model::Rove, true);
    BrakkaRove::MapHandler handler(nullptr, 0);
    bringOnline(handler, proxy);
    const Message press = buttonEvent(0x30, true);
    const Message release = buttonEvent(0x30, false);
    bool down = false;
    for (auto _ : state) {
        down = !down;
        handler.onButtonEvents(down ? press : release);
    }
    handler.setController(nullptr);
}
BENCHMARK(RoveMatrixButtonWithLedPass)->Repetitions(9)->ReportAggregatesOnly(true);

// The Studio's LED pass alone (change kind 0 with the update thread stopped, so that nothing else runs); the
// "allocs" counter is the allocations per pass. Goal: 0.
void StudioLedPass(benchmark::State& state) {
    CountingController proxy(Model::Studio, true);
    BrakkaStudio::MapHandler handler(nullptr);
    bringOnline(handler, proxy);
    handler.updateThread().setRunning(false);
    handler.onMapChanged(MapChange{ChangeRefresh, 0}); // the first pass may size what it keeps
    const uint64_t before = Bench::threadAllocations();
    for (auto _ : state)
        handler.onMapChanged(MapChange{ChangeRefresh, 0});
    state.counters["allocs"] =
        benchmark::Counter(double(Bench::threadAllocations() - before), benchmark::Counter::kAvgIterations);
    handler.setController(nullptr);
}
BENCHMARK(StudioLedPass)->Repetitions(9)->ReportAggregatesOnly(true);

// A knob of the Studio turned while the screens show the values (mode 4): the MIDI, then the update thread's value
// records filled from the template and the draw requested. The Studio's knobs report movements: the knob turns back
// and forth by a quarter, so that every event moves the value and sends a word ("words" 1). The worker is stopped,
// so that the figure ends at the request and no draw competes with the event thread. Goal: within 2 x
// EncoderEventToMidi; "allocs" per event no more than the MIDI path's own.
void StudioKnobToDrawRequest(benchmark::State& state) {
    CountingController proxy(Model::Studio, false);
    BrakkaStudio::MapHandler handler(nullptr);
    bringOnline(handler, proxy);
    handler.setDisplayMode(ScreenValues, true);
    auto& thread = handler.updateThread();
    thread.setRunning(false);
    const Message low = encoderEvent(0, -0.25f);
    const Message high = encoderEvent(0, 0.25f);
    handler.onEncoderEvents(high); // the first event may size what the handler keeps
    const int32_t first = thread.knobValues[0].value;
    const uint64_t before = Bench::threadAllocations();
    bool up = false;
    for (auto _ : state) {
        up = !up;
        handler.onEncoderEvents(up ? low : high);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(Bench::threadAllocations() - before), benchmark::Counter::kAvgIterations);
    state.counters["words"] = benchmark::Counter(double(proxy.wordsSent), benchmark::Counter::kAvgIterations);
    if (thread.knobValues[0].value == first && state.iterations() % 2 == 1)
        state.SkipWithError("the screen's knob value did not follow the knob");
    handler.setController(nullptr);
}
BENCHMARK(StudioKnobToDrawRequest)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
