// One F1 pad press through the F1 handler with its default template (the event offered to both pages, only the
// current page's pad sending), beside the generic handler's button figure (ButtonEventToMidi) of the same run.
//
// An S8 pad press and an S4 MK2 button press through their full default templates: to the MIDI words with a proxy
// that has no LEDs nor screens (...ToMidi), and the same with the model's LED buffer, so that every press also runs the
// LED pass of its map change (...WithLedPass); then the whole LED pass after a map change alone (...LEDPass). Goals,
// against ButtonEventToMidi of the same run: event to MIDI within 2x (the S8 offers the event to every deck page), the
// event with the LED pass within 5x, and no allocation in the LED pass (the "allocs" counters per event or pass).
//
// S8PadPressWithScreens, without a goal, is the S8 press with the device's two screens: every press that changes a
// shown value then wakes the update thread, which draws and sends the change, as on the device. Without screens no
// press refreshes the screen cells or wakes the thread for them.

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/DevicelessController.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SpindraDirix.h"

#include "AllocationCounter.h"
#include "BenchProgramData.h"
#include "BenchScreens.h"
#include "OV/QHL2/LEDTables.h"

#include <benchmark/benchmark.h>

using namespace OV::QHL2;

namespace {

class CountingF1Proxy : public DevicelessController {
public:
    bool sendMidiWords(std::span<const uint32_t> words, uint8_t, uint32_t) override {
        wordsSent += words.size();
        return true;
    }

    size_t wordsSent = 0;
};

// The model's own LED buffer; flushing sends nothing.
class SilentLEDs : public Interfaces::LEDsV1 {
public:
    SilentLEDs(const LEDTables::Table& table, const Interfaces::Palette& palette)
        : LEDsV1(table.ledCount, &table, &palette, 127) {}
    bool flush(bool) override { return true; }
};

// Offers the model's LED buffer unless made without LEDs, and the given number of screens.
class CountingLedProxy : public CountingF1Proxy {
public:
    CountingLedProxy(const LEDTables::Table& table, const Interfaces::Palette& palette, bool withLeds = true,
                     uint32_t screens = 0)
        : leds(table, palette), m_screens(screens), m_withLeds(withLeds) {}
    Interfaces::LEDs* getLEDs() override { return m_withLeds ? &leds : nullptr; }
    Interfaces::LEDsV1* getLEDsV1() override { return m_withLeds ? &leds : nullptr; }
    Interfaces::LCDDisplay* getLCDDisplay() override { return m_screens.getDisplayCount() != 0 ? &m_screens : nullptr; }
    SilentLEDs leds;

private:
    Bench::SilentScreens m_screens;
    bool m_withLeds;
};

template <class Handler> void bringOnline(Handler& handler, ControllerBase& proxy) {
    handler.setInService(true);
    handler.attachController(&proxy, true);
    handler.onConnectionStateChanged(true);
}

Message padButtonEvent(uint32_t index, bool pressed) {
    Message message(Codes::ButtonEvents, EventFrame::kEntriesOffset + EventFrame::kButtonEntrySize);
    message.setRequestSize(16 + EventFrame::kButtonEntrySize);
    message.setWord(EventFrame::kCountOffset, 1);
    message.setWord(EventFrame::kEntriesOffset, index);
    message.setByte(EventFrame::kEntriesOffset + 4, pressed ? 1 : 0);
    return message;
}

void F1PadPressToMidi(benchmark::State& state) {
    Bench::benchProgramData(); // connecting reads the template file
    CountingF1Proxy proxy;
    Spindra::DirixF1::MapHandler handler(&proxy, 0);
    handler.setInService(true);
    handler.attachController(&proxy, true);
    handler.onConnectionStateChanged(true);
    const Message press = padButtonEvent(5, true); // PadA3
    const Message release = padButtonEvent(5, false);
    bool down = false;
    for (auto _ : state) {
        down = !down;
        handler.onButtonEvents(down ? press : release);
    }
    state.counters["words"] = benchmark::Counter(double(proxy.wordsSent), benchmark::Counter::kAvgIterations);
}
BENCHMARK(F1PadPressToMidi)->Repetitions(9)->ReportAggregatesOnly(true);

template <class Handler>
void pressToMidi(benchmark::State& state, const LEDTables::Table& table, const Interfaces::Palette& palette,
                 uint32_t button, bool withLeds, uint32_t screens) {
    Bench::benchProgramData();
    CountingLedProxy proxy(table, palette, withLeds, screens);
    Handler handler(&proxy, 0);
    bringOnline(handler, proxy);
    const Message press = padButtonEvent(button, true);
    const Message release = padButtonEvent(button, false);
    handler.onButtonEvents(press); // the first press and release may size what the handler keeps
    handler.onButtonEvents(release);
    const size_t sentBefore = proxy.wordsSent;
    const uint64_t before = Bench::threadAllocations();
    bool down = false;
    for (auto _ : state) {
        down = !down;
        handler.onButtonEvents(down ? press : release);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(Bench::threadAllocations() - before), benchmark::Counter::kAvgIterations);
    state.counters["words"] =
        benchmark::Counter(double(proxy.wordsSent - sentBefore), benchmark::Counter::kAvgIterations);
}

template <class Handler>
void ledPass(benchmark::State& state, const LEDTables::Table& table, const Interfaces::Palette& palette,
             uint32_t screens) {
    Bench::benchProgramData();
    CountingLedProxy proxy(table, palette, true, screens);
    Handler handler(&proxy, 0);
    bringOnline(handler, proxy);
    const uint64_t before = Bench::threadAllocations();
    for (auto _ : state)
        handler.onMapChanged(MapChange{ChangeValues, 0});
    state.counters["allocations"] =
        benchmark::Counter(double(Bench::threadAllocations() - before), benchmark::Counter::kAvgIterations);
}

// Goal: within 2 x ButtonEventToMidi.
void S8PadPressToMidi(benchmark::State& state) {
    pressToMidi<Spindra::DirixS8::MapHandler>(state, LEDTables::SpindraDirixS8, Interfaces::Palettes::C, 24, false, 0);
}
BENCHMARK(S8PadPressToMidi)->Repetitions(9)->ReportAggregatesOnly(true);

void S8PadPressWithScreens(benchmark::State& state) {
    pressToMidi<Spindra::DirixS8::MapHandler>(state, LEDTables::SpindraDirixS8, Interfaces::Palettes::C, 24, false, 2);
}
BENCHMARK(S8PadPressWithScreens)->Repetitions(9)->ReportAggregatesOnly(true);

// Goal: within 5 x ButtonEventToMidi, "allocs" 0.
void S8PadPressWithLedPass(benchmark::State& state) {
    pressToMidi<Spindra::DirixS8::MapHandler>(state, LEDTables::SpindraDirixS8, Interfaces::Palettes::C, 24, true, 0);
}
BENCHMARK(S8PadPressWithLedPass)->Repetitions(9)->ReportAggregatesOnly(true);

// Goal: within 2 x ButtonEventToMidi.
void S4MK2ButtonPressToMidi(benchmark::State& state) {
    pressToMidi<Spindra::DirixS4MK2::MapHandler>(state, LEDTables::SpindraDirixS4MK2, Interfaces::Palettes::D, 36,
                                                 false, 0);
}
BENCHMARK(S4MK2ButtonPressToMidi)->Repetitions(9)->ReportAggregatesOnly(true);

// Goal: within 5 x ButtonEventToMidi, "allocs" 0.
void S4MK2ButtonPressWithLedPass(benchmark::State& state) {
    pressToMidi<Spindra::DirixS4MK2::MapHandler>(state, LEDTables::SpindraDirixS4MK2, Interfaces::Palettes::D, 36, true,
                                                 0);
}
BENCHMARK(S4MK2ButtonPressWithLedPass)->Repetitions(9)->ReportAggregatesOnly(true);

void S8LEDPass(benchmark::State& state) {
    ledPass<Spindra::DirixS8::MapHandler>(state, LEDTables::SpindraDirixS8, Interfaces::Palettes::C, 0);
}
BENCHMARK(S8LEDPass)->Repetitions(9)->ReportAggregatesOnly(true);

void S4MK2LEDPass(benchmark::State& state) {
    ledPass<Spindra::DirixS4MK2::MapHandler>(state, LEDTables::SpindraDirixS4MK2, Interfaces::Palettes::D, 0);
}
BENCHMARK(S4MK2LEDPass)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
