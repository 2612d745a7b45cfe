// One F1 pad press through the F1 handler with its default template (the event offered to both pages, only the
// current page's pad sending), beside the generic handler's button figure (ButtonEventToMidi) of the same run.

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SpindraDirix.h"

#include "BenchProgramData.h"

#include <benchmark/benchmark.h>

using namespace OV::QHL2;

namespace {

class CountingF1Proxy : public ControllerBase {
public:
    CountingF1Proxy() : ControllerBase(ModelDescription{}) {}
    bool getValueU(uint32_t, uint32_t&) override { return false; }
    bool setValueU(uint32_t, uint32_t) override { return false; }
    bool getValueF(uint32_t, float&) override { return false; }
    bool setValueF(uint32_t, float) override { return false; }
    bool sendShortMidi(uint32_t, uint8_t, uint32_t) override { return false; }
    bool sendMidiWords(std::span<const uint32_t> words, uint8_t, uint32_t) override {
        wordsSent += words.size();
        return true;
    }
    bool sendMidiBytes(const SysExRecord&, uint8_t, uint32_t) override { return false; }
    bool setMidiUsage(uint32_t) override { return true; }
    bool getHostTransportControl() override { return false; }
    bool setHostTransportControl(bool) override { return true; }
    bool getServiceVersion(uint32_t&) override { return false; }
    bool getHardwareRevision(uint32_t&) override { return false; }
    bool getFirmwareVersion(uint32_t&) override { return false; }
    bool getDriverVersion(std::string&) override { return false; }

    size_t wordsSent = 0;
};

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

} // namespace
