// The VST2 host against hand-written calls of the same effect, measured in the same run (medians of interleaved
// runs, thread CPU time). Goals:
// - BM_ProcessRatio: PluginProcessing::process of 64 frames with 64 MIDI events into the no-op test effect within 1.5x
//   of a loop that fills the same VstEvents and VstTimeInfo and calls the same effProcessEvents and processReplacing;
// - BM_DiscoverRatio: discoverVST2Plugins of one LSP file within 1.2x of a bare load, entry call, effOpen, effClose
//   and unload of it (skipped without lsp-plugins-vst).

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST2/VST2Discovery.h"
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "OV/TestSupport/RatioBench.h"
#include "OV/TestSupport/TestPaths.h"
#include "platform/library/SharedLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

using namespace OV::HOSTING;
using namespace OV::HOSTING::VST2;

constexpr std::uint32_t kFrames = 64;
constexpr int kEvents = 64;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Medians of the seconds per call of each body, over runs of batch calls, the two bodies taking turns.
template <class Ours, class Reference>
std::pair<double, double> interleavedMedians(Ours ours, Reference reference, int runs, int batch) {
    std::vector<double> oursTimes, referenceTimes;
    auto time = [batch](auto& body) {
        const double start = threadSeconds();
        for (int i = 0; i < batch; ++i)
            body();
        return (threadSeconds() - start) / batch;
    };
    for (int run = 0; run < runs; ++run) {
        oursTimes.push_back(time(ours));
        referenceTimes.push_back(time(reference));
    }
    return {OV::TestSupport::medianOf(oursTimes), OV::TestSupport::medianOf(referenceTimes)};
}

void report(benchmark::State& state, double ours, double reference, double goal, const char* what) {
    state.counters["ours_us"] = ours * 1e6;
    state.counters["reference_us"] = reference * 1e6;
    state.counters["ratio"] = ours / reference;
    state.counters["goal_at_most"] = goal;
    if (ours / reference > goal)
        state.SetLabel(std::string("GOAL MISSED: ") + what);
}

void BM_ProcessRatio(benchmark::State& state) {
    VST2PluginDescriptor descriptor(std::filesystem::path(OV_TEST_PLUGIN_DIR) / "TestEffect.so");
    VST2Plugin plugin(descriptor, {});
    AEffect* effect = plugin.effect();
    std::vector<float> in0(kFrames), in1(kFrames), out0(kFrames), out1(kFrames);
    float* inputs[] = {in0.data(), in1.data()};
    float* outputs[] = {out0.data(), out1.data()};
    PluginProcessing& processing = *plugin.processing();
    processing.setSampleRate(48000.0f);
    processing.pin(kPinInputs, 0)->setBuffers(kFrames, inputs);
    processing.pin(kPinOutputs, 0)->setBuffers(kFrames, outputs);
    EventList events;
    ProcessContext context;
    context.playing = true;
    auto ours = [&] {
        for (int i = 0; i < kEvents; ++i)
            events.addMidi(i, midiWord(0x90, std::uint8_t(i), 100));
        context.musicalPosition += 0.1;
        processing.process(events, context);
    };

    // The same work by hand: a host that knows its effect.
    std::vector<VstMidiEvent> midi(kEvents);
    VstEventBlock<kEvents> block{};
    for (int i = 0; i < kEvents; ++i)
        block.events[i] = reinterpret_cast<VstEvent*>(&midi[std::size_t(i)]);
    VstTimeInfo time{};
    time.sampleRate = 48000.0;
    double position = 0.0;
    float* channels[] = {in0.data(), in1.data(), out0.data(), out1.data()};
    auto reference = [&] {
        position += 0.1;
        time.ppqPos = position;
        time.tempo = 120.0;
        time.samplePos = time.sampleRate * position / 2.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid | kVstTimeSigValid | kVstTransportPlaying;
        for (int i = 0; i < kEvents; ++i) {
            VstMidiEvent& event = midi[std::size_t(i)];
            event.type = kVstMidiType;
            event.byteSize = sizeof(VstMidiEvent);
            event.deltaFrames = i;
            event.midiData[0] = char(0x90);
            event.midiData[1] = char(i);
            event.midiData[2] = 100;
        }
        block.numEvents = kEvents;
        effect->dispatcher(effect, effProcessEvents, 0, 0, &block, 0.0f);
        effect->processReplacing(effect, channels, channels + 2, kFrames);
        benchmark::DoNotOptimize(time);
    };
    // Filling and clearing the list alone, to tell the host's block from the caller's list.
    EventList spare;
    auto fill = [&] {
        for (int i = 0; i < kEvents; ++i)
            spare.addMidi(i, midiWord(0x90, std::uint8_t(i), 100));
        benchmark::DoNotOptimize(spare.head());
        spare.clear();
    };
    double oursTime = 0, referenceTime = 0, fillTime = 0, againReference = 0;
    for (auto _ : state) {
        std::tie(oursTime, referenceTime) = interleavedMedians(ours, reference, 201, 200);
        std::tie(fillTime, againReference) = interleavedMedians(fill, reference, 201, 200);
    }
    state.counters["list_fill_us"] = fillTime * 1e6;
    state.counters["ratio_without_list_fill"] = (oursTime - fillTime) / referenceTime;
    report(state, oursTime, referenceTime, 1.5, "the host's block takes more than 1.5 times the hand-written one");
}
BENCHMARK(BM_ProcessRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DiscoverRatio(benchmark::State& state) {
    const std::filesystem::path file = "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so";
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("lsp-plugins-vst is not installed (scripts/packages.txt)");
        return;
    }
    auto ours = [&] { benchmark::DoNotOptimize(discoverVST2Plugins(file, {"OV FxcensusApp", 0})); };
    auto reference = [&] {
        OV::Platform::SharedLibrary library;
        if (!library.open(file.string()))
            std::abort(); // the file was found above
        auto entry = library.function<VSTPluginEntry>("VSTPluginMain");
        AEffect* effect = entry(vst2HostCallback);
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        library.close();
    };
    double oursTime = 0, referenceTime = 0;
    for (auto _ : state)
        std::tie(oursTime, referenceTime) = interleavedMedians(ours, reference, 31, 4);
    report(state, oursTime, referenceTime, 1.2, "discovery takes more than 1.2 times a bare load and open");
}
BENCHMARK(BM_DiscoverRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
