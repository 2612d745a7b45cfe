// The VST3 host's block against a hand-built one for the same module, measured in the same run (medians of
// interleaved runs, thread CPU time). Goal:
// - BM_VST3ProcessRatio: PluginProcessing::process of 64 frames with 32 note events and 16 queued parameter changes
//   into the test module's no-op process within 2x of a ProcessData built by hand with the same events and
//   changes (the kit's event list and parameter changes, filled and cleared each block) handed to the same process
//   call. The counters caller_share_us and queue_share_us give the parts of ours the hand-built block lacks: filling
//   the host's event list, and the 16 changes' way through the lock-free queue.

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST3/VST3Plugin.h"
#include "OV/TestSupport/RatioBench.h"
#include "OV/TestSupport/TestPaths.h"
#include "TestVST3Control.h"
#include "VST3Processing.h"
#include "kit/ProcessContainers.h"
#include "platform/library/SharedLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

using namespace OV::HOSTING;
using namespace Steinberg;

constexpr std::uint32_t kFrames = 64;
constexpr int kNotes = 32;
constexpr int kChanges = 16;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <class Ours, class Reference>
std::pair<double, double> medians(Ours ours, Reference reference, int runs, int batch) {
    std::vector<double> oursTimes, referenceTimes;
    auto time = [batch](auto& body) {
        const double start = cpuSeconds();
        for (int i = 0; i < batch; ++i)
            body();
        return (cpuSeconds() - start) / batch;
    };
    for (int run = 0; run < runs; ++run) {
        oursTimes.push_back(time(ours));
        referenceTimes.push_back(time(reference));
    }
    return {OV::TestSupport::medianOf(oursTimes), OV::TestSupport::medianOf(referenceTimes)};
}

void BM_VST3ProcessRatio(benchmark::State& state) {
    const std::filesystem::path module = std::filesystem::path(OV_TEST_PLUGIN_DIR) / "OvTestModule.vst3";
    OV::Platform::SharedLibrary library;
    if (!library.open(module.string())) {
        state.SkipWithError("the VST3 test module is not built");
        return;
    }
    TestVST3::Control* control = library.function<TestVST3::ResetFunction>("ovTestVST3Reset")();
    control->noOpProcess = true;
    VST3UID::ClassId id{};
    std::copy(std::begin(TestVST3::kSplitId), std::end(TestVST3::kSplitId), id.begin());
    VST3Plugin plugin(VST3PluginDescriptor(module, VST3UID(id), {}), {});
    std::vector<float> in0(kFrames), in1(kFrames), out0(kFrames), out1(kFrames);
    float* inputs[] = {in0.data(), in1.data()};
    float* outputs[] = {out0.data(), out1.data()};
    PluginProcessing& processing = *plugin.processing();
    VST3Processing& vst3 = *plugin.vst3Processing();
    processing.setSampleRate(48000.0f);
    processing.setBlockSize(kFrames);
    processing.pin(kPinInputs, 0)->setBuffers(kFrames, inputs);
    processing.pin(kPinOutputs, 0)->setBuffers(kFrames, outputs);
    processing.startAudio();
    EventList events;
    ProcessContext transport;
    transport.playing = true;
    auto ours = [&] {
        for (int i = 0; i < kNotes; ++i)
            events.addMidi(i, midiWord(0x90, std::uint8_t(i), 100));
        for (std::uint32_t p = 0; p < kChanges; ++p)
            vst3.queueParameterChange(p, 0.5, 0, false);
        transport.musicalPosition += 0.1;
        processing.process(events, transport);
    };

    // The same block by hand: a host that knows its plug-in.
    Vst::IAudioProcessor* processor = plugin.audioProcessor();
    IPtr<Vst::EventList> handEvents = owned(new Vst::EventList(128));
    IPtr<Vst::ParameterChanges> handChanges = owned(new Vst::ParameterChanges(128, 64));
    IPtr<Vst::ParameterChanges> handOutput = owned(new Vst::ParameterChanges(128, 64));
    Vst::ProcessContext context{};
    context.sampleRate = 48000.0;
    Vst::AudioBusBuffers inputBus{};
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputs;
    Vst::AudioBusBuffers outputBus{};
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputs;
    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = kFrames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = handChanges;
    data.outputParameterChanges = handOutput;
    data.inputEvents = handEvents;
    data.processContext = &context;
    double position = 0.0;
    auto reference = [&] {
        position += 0.1;
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
                        Vst::ProcessContext::kProjectTimeMusicValid;
        context.tempo = 120.0;
        context.projectTimeMusic = position;
        context.projectTimeSamples = Vst::TSamples(position * context.sampleRate / 2.0);
        handEvents->clear();
        for (int i = 0; i < kNotes; ++i) {
            Vst::Event event{};
            event.sampleOffset = i;
            event.ppqPosition = position;
            event.type = Vst::Event::kNoteOnEvent;
            event.noteOn = {0, int16(i), 0.0f, 100 / 127.0f, 0, -1};
            handEvents->addEvent(event);
        }
        handChanges->clear();
        for (std::uint32_t p = 0; p < kChanges; ++p) {
            int32 index = 0;
            if (Vst::IParamValueQueue* queue = handChanges->addParameterData(p, index))
                queue->addPoint(0, 0.5, index);
        }
        processor->process(data);
        handOutput->clear();
    };
    // The caller's share of ours: filling (and clearing) the host's event list.
    EventList spare;
    auto callerShare = [&] {
        for (int i = 0; i < kNotes; ++i)
            spare.addMidi(i, midiWord(0x90, std::uint8_t(i), 100));
        benchmark::DoNotOptimize(spare.head());
        spare.clear();
    };
    // The queue's share of ours: 16 changes through the same lock-free stack (two compare-and-swaps a push, one a
    // node on the drain), which the hand-built block does not have.
    VST3ChangeQueue queue;
    double drained = 0.0;
    auto queueShare = [&] {
        for (std::uint32_t p = 0; p < kChanges; ++p)
            queue.push({p, 0.5, 0, false});
        queue.drain([&](const VST3ParameterChange& change) { drained += change.value; });
    };
    double oursTime = 0, referenceTime = 0, shareTime = 0, againReference = 0, queueTime = 0;
    for (auto _ : state) {
        std::tie(oursTime, referenceTime) = medians(ours, reference, 201, 200);
        std::tie(shareTime, againReference) = medians(callerShare, reference, 201, 200);
        std::tie(queueTime, againReference) = medians(queueShare, reference, 201, 200);
    }
    benchmark::DoNotOptimize(drained);
    processing.stopAudio();
    state.counters["queue_share_us"] = queueTime * 1e6;
    state.counters["caller_share_us"] = shareTime * 1e6;
    state.counters["ratio_without_caller_share"] = (oursTime - shareTime) / referenceTime;
    state.counters["ours_us"] = oursTime * 1e6;
    state.counters["reference_us"] = referenceTime * 1e6;
    state.counters["ratio"] = oursTime / referenceTime;
    state.counters["goal_at_most"] = 2.0;
    if (oursTime / referenceTime > 2.0)
        state.SetLabel("GOAL MISSED: the host's block takes more than 2 times the hand-built one");
}
BENCHMARK(BM_VST3ProcessRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
