// VST3 audio processing with the test module: buses and pins, start and stop, host events as note events, MIDI
// controllers through the plug-in's mapping, parameter changes between the threads, silent inputs, and a block
// without allocation; also the host context's performEdit and restartComponent as the plug-in calls them.

#include "OV/HOSTING/VST3/VST3Plugin.h"
#include "OV/TestSupport/AllocationCounter.h"
#include "TestVST3Fixture.h"
#include "VST3Parts.h"
#include "VST3Processing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace OV::HOSTING {
namespace {

using namespace TestVST3;
using Steinberg::Vst::Event;

class RecordingListener final : public ParameterListener {
public:
    void beginEdit(std::int32_t) override { ++begins; }
    void valueChanged(std::int32_t id, double value) override {
        ++changes;
        lastId = id;
        lastValue = value;
    }
    void endEdit(std::int32_t) override { ++ends; }
    void parametersChanged() override { ++refreshes; }
    std::atomic<int> begins{0}, changes{0}, ends{0}, refreshes{0};
    std::int32_t lastId = -1;
    double lastValue = -1;
};

class VST3ProcessingTests : public Testing::TestVST3Fixture {
protected:
    static constexpr std::uint32_t kFrames = 64;

    void prepare(VST3Plugin& plugin) {
        PluginProcessing& processing = *plugin.processing();
        processing.setSampleRate(48000.0f);
        processing.setBlockSize(kFrames);
        bind(processing);
    }
    void bind(PluginProcessing& processing) {
        m_buffers.assign(64, std::vector<float>(kFrames, 1.0f));
        std::size_t next = 0;
        for (std::int32_t direction : {kPinInputs, kPinOutputs}) {
            for (std::int32_t i = 0; i < processing.pinCount(direction); ++i) {
                AudioPin* pin = processing.pin(direction, i);
                std::vector<float*> channels;
                for (std::int32_t c = 0; c < pin->channelCount(); ++c)
                    channels.push_back(m_buffers[next++ % m_buffers.size()].data());
                pin->setBuffers(kFrames, channels.data());
            }
        }
    }

    EventList m_events;
    ProcessContext m_transport;
    std::vector<std::vector<float>> m_buffers;
};

TEST_F(VST3ProcessingTests, StartingSetsUpActivatesAndReportsTheProcessingAnswer) {
    auto plugin = load();
    prepare(*plugin);
    EXPECT_EQ(plugin->processing()->startAudio(), 0);
    EXPECT_EQ(control->maxSamplesPerBlock, int(kFrames));
    EXPECT_EQ(control->setupSampleRate, 48000.0);
    plugin->processing()->stopAudio();
    control->setProcessingAnswer = Steinberg::kNotImplemented;
    EXPECT_EQ(plugin->processing()->startAudio(), Steinberg::kNotImplemented) << "counts as success";
    control->setProcessingAnswer = Steinberg::kInternalError;
    ::testing::internal::CaptureStdout();
    EXPECT_NE(plugin->processing()->startAudio(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "VST3Processing::startAudio(): IAudioProcessor::setProcessing(true) failed!\n");
}

TEST_F(VST3ProcessingTests, HostNotesBecomeNoteEventsWithTheirPositions) {
    auto plugin = load();
    prepare(*plugin);
    m_transport.tempo = 120.0f;
    m_transport.musicalPosition = 4.0;
    m_transport.playing = true;
    m_events.addMidi(0, midiWord(0x91, 60, 127));
    m_events.addMidi(24, midiWord(0x90, 62, 0)); // velocity 0: a note-off
    m_events.addMidi(48, midiWord(0x82, 64, 64));
    m_events.addMidi(50, midiWord(0xA3, 65, 127));
    plugin->processing()->process(m_events, m_transport);
    EXPECT_EQ(m_events.count(), 0u) << "the host's list is cleared";
    ASSERT_EQ(control->processCalls, 1);
    EXPECT_EQ(control->numSamples, int(kFrames));
    EXPECT_EQ(control->contextState, 0x3600u | 0x2u);
    EXPECT_EQ(control->projectTimeSamples, 96000) << "4 quarters at 2 per second";
    ASSERT_EQ(control->eventCount, 4);
    const LoggedEvent& on = control->events[0];
    EXPECT_EQ(on.type, Event::kNoteOnEvent);
    EXPECT_EQ(on.channel, 1);
    EXPECT_EQ(on.pitch, 60);
    EXPECT_FLOAT_EQ(on.velocity, 1.0f);
    EXPECT_DOUBLE_EQ(on.ppqPosition, 4.0);
    EXPECT_EQ(control->events[1].type, Event::kNoteOffEvent);
    EXPECT_FLOAT_EQ(control->events[1].velocity, 0.0f);
    EXPECT_EQ(control->events[1].sampleOffset, 24);
    EXPECT_DOUBLE_EQ(control->events[1].ppqPosition, 4.0 + 24.0 / 48000.0 * 2.0);
    EXPECT_EQ(control->events[2].type, Event::kNoteOffEvent);
    EXPECT_EQ(control->events[3].type, Event::kPolyPressureEvent);
    EXPECT_EQ(control->events[3].channel, 3);

    m_transport.tempo = 0.0f;
    plugin->processing()->process(m_events, m_transport);
    EXPECT_EQ(control->projectTimeSamples, 0) << "no tempo, no project time in samples";
}

TEST_F(VST3ProcessingTests, MidiControllersReachTheirParametersOnlyThroughThePluginsMapping) {
    {
        auto plugin = load();
        prepare(*plugin);
        m_events.addMidi(5, midiWord(0xB0, 7, 100));
        plugin->processing()->process(m_events, m_transport);
        EXPECT_EQ(control->changeCount, 0) << "no mapping: CC 7 changes nothing";
    }
    control->midiMapping = true;
    auto plugin = load();
    prepare(*plugin);
    struct Case {
        std::uint32_t word;
        std::uint32_t id;
        double value;
    };
    const Case cases[] = {
        {midiWord(0xB4, 7, 64), 1, 64 / 127.0},
        {midiWord(0xB4, 0x87, 64), 1, 64 / 127.0}, // data bytes are 7 bits: 0x87 is controller 7
        {midiWord(0xE0, 0x7F, 0x7F), 2, 1.0},
        {midiWord(0xE0, 0x00, 0x40), 2, 8192 / 16383.0},
        {midiWord(0xE0, 0xFF, 0xFF), 2, 1.0},
    };
    for (const Case& c : cases) {
        m_events.addMidi(0x10007, c.word); // the offset is the position's low 16 bits
        plugin->processing()->process(m_events, m_transport);
        ASSERT_EQ(control->changeCount, 1) << std::hex << c.word;
        EXPECT_EQ(control->changes[0].id, c.id);
        EXPECT_EQ(control->changes[0].lastOffset, 7);
        EXPECT_DOUBLE_EQ(control->changes[0].lastValue, c.value) << std::hex << c.word;
    }
    // What the MIDI changed reaches the controller when the UI thread flushes.
    plugin->parameters()->flushDisplayUpdate();
    EXPECT_EQ(control->lastSetParamId, 2u);
    EXPECT_DOUBLE_EQ(control->lastSetParamValue, 1.0);
}

TEST_F(VST3ProcessingTests, QueuedChangesArriveUpToTheQueuesRoomAndEditsEchoToTheController) {
    auto plugin = load();
    prepare(*plugin);
    VST3Processing& processing = *plugin->vst3Processing();
    int accepted = 0;
    for (std::uint32_t id = 0; id < 130; ++id)
        accepted += processing.queueParameterChange(id, 0.5, 0, false) ? 1 : 0;
    EXPECT_EQ(accepted, 128);
    plugin->processing()->process(m_events, m_transport);
    EXPECT_EQ(control->changeCount, 128);
    EXPECT_TRUE(processing.queueParameterChange(1, 0.25, 3, true)) << "the next block frees the nodes";

    plugin->parameters()->setValueAt(2, 0.125, 9);
    plugin->processing()->process(m_events, m_transport);
    ASSERT_EQ(control->changeCount, 2);
    control->setParamCalls = 0;
    plugin->parameters()->flushDisplayUpdate();
    EXPECT_EQ(control->setParamCalls, 2) << "echoed changes reach the controller, in push order";
    EXPECT_EQ(control->lastSetParamId, 2u);
    EXPECT_DOUBLE_EQ(control->lastSetParamValue, 0.125);

    // The plug-in's own output changes go to the controller as well.
    control->outputChangeId = 1;
    plugin->processing()->process(m_events, m_transport);
    plugin->parameters()->flushDisplayUpdate();
    EXPECT_EQ(control->lastSetParamId, 1u);
    EXPECT_DOUBLE_EQ(control->lastSetParamValue, 0.75);
}

TEST_F(VST3ProcessingTests, APluginWithoutAudioBusesIsNeverProcessedYetEachBlockDrainsAndClears) {
    control->audioInputCount = 0;
    control->audioOutputCount = 0;
    auto plugin = load();
    prepare(*plugin);
    for (int i = 0; i < 3; ++i) {
        for (std::uint32_t id = 0; id < 128; ++id)
            EXPECT_TRUE(plugin->vst3Processing()->queueParameterChange(id, 0.5, 0, false));
        m_events.addMidi(0, midiWord(0x90, 60, 100));
        plugin->processing()->process(m_events, m_transport);
        EXPECT_EQ(m_events.count(), 0u);
    }
    EXPECT_EQ(control->processCalls, 0);
}

TEST_F(VST3ProcessingTests, BusesKeepActiveAndAuxiliaryOnesAndSilentInputsAreMarked) {
    control->audioInputCount = 3;
    control->audioInputs[0] = {2, 0, 1};
    control->audioInputs[1] = {1, 1, 0}; // inactive auxiliary: kept
    control->audioInputs[2] = {2, 0, 0}; // inactive second main: dropped
    control->audioOutputCount = 1;
    control->audioOutputs[0] = {40, 0, 1};
    auto plugin = load();
    PluginProcessing& processing = *plugin->processing();
    const BusArrangement buses = processing.busArrangement();
    ASSERT_EQ(buses.inputs.size(), 2u);
    EXPECT_EQ(buses.inputs[0], (BusEntry{2, true, 0}));
    EXPECT_EQ(buses.inputs[1], (BusEntry{1, false, 1}));
    EXPECT_EQ(processing.sideChainBus(), std::optional<std::int64_t>(1));
    EXPECT_EQ(processing.pinCount(kPinOutputs), 1);
    EXPECT_EQ(processing.pin(kPinOutputs, 0)->channelCount(), 40);

    prepare(*plugin);
    processing.pin(kPinInputs, 0)->flag = true; // a silent input
    processing.process(m_events, m_transport);
    EXPECT_EQ(control->inputSilenceFlags, 3u);
    EXPECT_EQ(m_buffers[0][0], 0.0f) << "a silent input is cleared";

    control->audioInputs[0].channels = 40; // the plug-in takes the arrangement
    EXPECT_TRUE(processing.setBusArrangement({{{40, true, 0}}, {{2, true, 0}}}));
    EXPECT_EQ(control->arrangementInput0, (std::uint64_t(1) << 40) - 1);
    bind(processing);
    processing.pin(kPinInputs, 0)->flag = true;
    processing.process(m_events, m_transport);
    EXPECT_EQ(control->inputSilenceFlags, 0xFFFFFFFFu) << "32 or more channels: the 32-bit all-ones mask";
}

TEST_F(VST3ProcessingTests, CountsAPluginAnswersAreBoundedBeforeTheySizeAnything) {
    control->audioInputs[0].channels = 1 << 30;
    control->audioOutputCount = -5;
    control->parameterCount = 1 << 30;
    auto plugin = load();
    EXPECT_EQ(plugin->processing()->pin(kPinInputs, 0)->channelCount(), kVST3MaxChannels);
    EXPECT_EQ(plugin->processing()->pinCount(kPinOutputs), 0);
    EXPECT_EQ(plugin->parameters()->count(), kVST3MaxParameters);
}

TEST_F(VST3ProcessingTests, ABlockWithNotesAndChangesAllocatesNothing) {
    control->midiMapping = true;
    auto plugin = load();
    prepare(*plugin);
    plugin->processing()->process(m_events, m_transport); // the host list's nodes exist from now on
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 32; ++i)
            m_events.addMidi(i, midiWord(0x90, std::uint8_t(40 + i), 100));
        for (std::uint32_t id = 0; id < 16; ++id)
            plugin->vst3Processing()->queueParameterChange(id, 0.5, 0, true);
        m_events.addMidi(3, midiWord(0xB0, 7, 1));
        const OV::TestSupport::AllocationCounter counted(OV::TestSupport::CountedThreads::All);
        plugin->processing()->process(m_events, m_transport);
        EXPECT_EQ(counted.count(), 0u);
    }
    EXPECT_EQ(control->eventCount, 32);
}

TEST_F(VST3ProcessingTests, PerformEditTellsTheListenerAndQueuesTheChange) {
    auto plugin = load();
    prepare(*plugin);
    RecordingListener listener;
    plugin->parameters()->setListener(&listener);
    EXPECT_EQ(performEdit(1, 0.3), Steinberg::kResultOk);
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(listener.lastId, 1);
    plugin->processing()->process(m_events, m_transport);
    ASSERT_EQ(control->changeCount, 1);
    EXPECT_DOUBLE_EQ(control->changes[0].lastValue, 0.3);

    for (std::uint32_t id = 0; id < 128; ++id)
        plugin->vst3Processing()->queueParameterChange(id, 0.5, 0, false);
    EXPECT_EQ(performEdit(1, 0.6), Steinberg::kResultFalse) << "the queue is full";
    EXPECT_EQ(listener.changes, 2) << "the listener still hears it";
}

TEST_F(VST3ProcessingTests, RestartComponentRebuildsOrMarksByItsFlags) {
    auto plugin = load();
    RecordingListener listener;
    plugin->parameters()->setListener(&listener);
    EXPECT_EQ(restart(0x01), Steinberg::kResultFalse) << "reload component is ignored";
    plugin->parameters()->flushDisplayUpdate();
    EXPECT_EQ(listener.refreshes, 0);

    std::strcpy(control->parameters[0].title, "Level");
    EXPECT_EQ(restart(0x04), Steinberg::kResultOk);
    std::string name;
    ASSERT_TRUE(plugin->parameters()->nameText(1, name, 32));
    EXPECT_EQ(name, "Gain") << "values changed: the list is not read again";
    plugin->parameters()->flushDisplayUpdate();
    EXPECT_EQ(listener.refreshes, 1);

    EXPECT_EQ(restart(0x10), Steinberg::kResultOk);
    ASSERT_TRUE(plugin->parameters()->nameText(1, name, 32));
    EXPECT_EQ(name, "Level");
}

TEST_F(VST3ProcessingTests, RestartComponentReadsAChangedMidiMappingAgain) {
    control->midiMapping = true;
    auto plugin = load();
    EXPECT_EQ(plugin->vst3Processing()->midiControllerParameter(5, 7), 1);
    control->mappedController = 8;
    EXPECT_EQ(restart(0x20), Steinberg::kResultOk);
    EXPECT_EQ(plugin->vst3Processing()->midiControllerParameter(5, 7), -1);
    EXPECT_EQ(plugin->vst3Processing()->midiControllerParameter(5, 8), 1);
}

// An editor thread edits and a UI thread flushes while the audio thread processes (run under ThreadSanitizer too).
TEST_F(VST3ProcessingTests, EditsFlushesAndBlocksRunSideBySide) {
    control->outputChangeId = 2;
    auto plugin = load();
    prepare(*plugin);
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    std::atomic<int> edits{0};
    std::jthread editor([&] {
        ++running;
        for (int i = 0; !stop; ++i)
            edits += performEdit(1, (i % 100) / 100.0) == Steinberg::kResultOk ? 1 : 0;
    });
    std::jthread ui([&] {
        ++running;
        while (!stop)
            plugin->parameters()->flushDisplayUpdate();
    });
    while (running < 2) // both threads at work before the first block
        std::this_thread::yield();
    EventList events;
    ProcessContext transport;
    for (int block = 0; block < 2000; ++block) {
        events.addMidi(0, midiWord(0x90, 60, 100));
        plugin->processing()->process(events, transport);
    }
    stop = true;
    editor.join();
    ui.join();
    EXPECT_GT(edits.load(), 0);
}

} // namespace
} // namespace OV::HOSTING
