// A Brakka MK2 knob step from its HID report to MIDI, in process: report 0x01 decoded under the input mutex, the
// 'eN' message handed to the in-service mapping client, the MK2 map handler of the default template turning it
// into MIDI words, which a recording controller keeps. And the hand-over alone (decode to the handed-on message).
//
// Reference, measured in the same run: BareDecodeAndCopy, the same report's eight knob words read and copied into a
// message buffer with no state, no conditioning and no hand-over.
// Goals: ReportToMidi well under the 1 ms USB poll interval (under 20 us, 2 %), and the "allocs" counter of
// ReportHandOver 0. The ratios to the reference are reported (ReportHandOver / BareDecodeAndCopy, ReportToMidi /
// BareDecodeAndCopy).

#include "AllocationCount.h"

#include "clients/MappingClient.h"
#include "input/ControllerInput.h"

#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/DevicelessController.h"
#include "OV/QHL2/Message.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;

namespace {

// Template files of the map handler go to a private folder for the run.
class PrivateProgramData {
public:
    PrivateProgramData() { setenv("OV_PROGRAMDATA_DIR", m_folder.path().c_str(), 1); }

private:
    OV::TestSupport::ScratchFolder m_folder;
};

const PrivateProgramData& programData() {
    static const PrivateProgramData folder;
    return folder;
}

class NoTolerance : public ERPNoiseToleranceSource {
public:
    uint8_t getNoiseTolerance() const override { return 0; }
};

// The controller the map handler sends its MIDI to: keeps the words.
class RecordingController : public DevicelessController {
public:
    bool sendShortMidi(uint32_t word, uint8_t, uint32_t) override {
        last = word;
        ++words;
        return true;
    }
    bool sendMidiWords(std::span<const uint32_t> sent, uint8_t, uint32_t) override {
        if (!sent.empty()) {
            last = sent.back();
        }
        words += sent.size();
        return true;
    }
    bool sendMidiBytes(const SysExRecord&, uint8_t, uint32_t) override { return true; }

    uint32_t last = 0;
    uint64_t words = 0;
};

// Hands every message to the mapping client, as the controller does when the client holds the focus; or only
// looks at it.
class HandOverSink : public InputEventSink {
public:
    explicit HandOverSink(MappingClient* client) : m_client(client) {}
    void handleButtons(Message& message) override { deliver(message); }
    void handleEvents(EventKind, Message& message) override { deliver(message); }
    void sendToAllClients(Message& message) override { deliver(message); }
    void processPadData(std::span<const uint16_t, kPadFrameWords>, uint64_t) override {}
    bool hasActiveFocusClient() const override { return true; }
    uint64_t handed = 0;

private:
    void deliver(Message& message) {
        ++handed;
        benchmark::DoNotOptimize(message.data());
        if (m_client != nullptr) {
            m_client->handleMessage(message);
        }
    }
    MappingClient* m_client;
};

// Report 0x01 with knob 0 at the position.
std::vector<uint8_t> knobReport(uint16_t position) {
    std::vector<uint8_t> report(25, 0);
    report[0] = 0x01;
    report[9] = uint8_t(position);
    report[10] = uint8_t(position >> 8);
    return report;
}

// Two reports a twentieth of a turn apart, alternating, so every decode reports a change that moves the value.
struct KnobSteps {
    std::vector<uint8_t> up = knobReport(550);
    std::vector<uint8_t> down = knobReport(500);
    bool odd = false;
    const std::vector<uint8_t>& next() {
        odd = !odd;
        return odd ? up : down;
    }
};

void BareDecodeAndCopy(benchmark::State& state) {
    KnobSteps steps;
    Message message(Codes::EncoderEvents, 28 + 48 * 8);
    for (auto _ : state) {
        const std::vector<uint8_t>& report = steps.next();
        for (uint32_t k = 0; k < 8; ++k) {
            message.setWord(28 + 8 * k, k);
            message.setWord(32 + 8 * k, uint32_t(report[9 + 2 * k] | report[10 + 2 * k] << 8));
        }
        message.setWord(24, 8);
        benchmark::DoNotOptimize(message.data());
    }
}
BENCHMARK(BareDecodeAndCopy)->Repetitions(9)->ReportAggregatesOnly(true);

void ReportHandOver(benchmark::State& state) {
    NoTolerance tolerance;
    HandOverSink sink(nullptr);
    HIDReportInput input(*findInputLayout("BrakkaMK2"), tolerance, sink);
    KnobSteps steps;
    input.decode(steps.next(), 0);
    uint64_t stamp = 0;
    OV::Bench::startCountingAllocations();
    for (auto _ : state) {
        input.decode(steps.next(), ++stamp);
    }
    state.counters["allocs"] = double(OV::Bench::stopCountingAllocations());
    state.counters["handed"] = benchmark::Counter(double(sink.handed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ReportHandOver)->Repetitions(9)->ReportAggregatesOnly(true);

void ReportToMidi(benchmark::State& state) {
    programData();
    RecordingController controller;
    auto handler = std::make_unique<BrakkaMK2::MapHandler>(nullptr);
    BrakkaMK2::MapHandler& mk2 = *handler;
    MappingClient client(std::move(handler));
    mk2.attachController(&controller, true);
    mk2.onConnectionStateChanged(true);
    NoTolerance tolerance;
    HandOverSink sink(&client);
    HIDReportInput input(*findInputLayout("BrakkaMK2"), tolerance, sink);
    KnobSteps steps;
    input.decode(steps.next(), 0);
    uint64_t stamp = 0;
    for (auto _ : state) {
        input.decode(steps.next(), ++stamp);
    }
    state.counters["words"] = benchmark::Counter(double(controller.words), benchmark::Counter::kAvgIterations);
    mk2.setController(nullptr);
}
BENCHMARK(ReportToMidi)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
