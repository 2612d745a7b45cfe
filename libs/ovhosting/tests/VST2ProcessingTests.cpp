/*
 * Runs audio blocks through a loaded test effect and checks what reaches it and what comes back.
 * prepare() loads the plugin and ties sample buffers to its pins, so settings the effect reports
 * at load must be in control before it. Each process() call takes the event list and the transport
 * context, passes events on ahead of the audio, and leaves the list empty. Events sent by the
 * effect take the other way: they enter through the host callback, wait in a queue and leave
 * through takeOutputEvents(). The last tests check that a block does not allocate and that the
 * queue works between two threads.
 */
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "TestEffectFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "OV/TestSupport/AllocationCounter.h"

namespace {

using namespace OV::HOSTING;
using namespace OV::HOSTING::VST2;
using OV::HOSTING::Testing::TestEffectFixture;

class VST2ProcessingTests : public TestEffectFixture {
protected:
    // Buffers 0 and 1 are the inputs, 2 and 3 the outputs. Both inputs hold the ramp 1, 2, 3 and
    // so on, so that an output sample tells which input position it came from; the outputs start
    // at zero.
    void prepare(std::uint32_t frames) {
        plugin = load();
        processing = plugin->vst2Processing();
        // All four vectors get their final size before their addresses go to the pins. Resizing
        // them afterwards would leave the pins pointing at freed memory.
        buffers.assign(4, std::vector<float>(frames, 0.0f));
        for (std::size_t i = 0; i < frames; ++i)
            buffers[0][i] = buffers[1][i] = float(i + 1);
        float* inputs[] = {buffers[0].data(), buffers[1].data()};
        float* outputs[] = {buffers[2].data(), buffers[3].data()};
        processing->pin(kPinInputs, 0)->setBuffers(frames, inputs);
        processing->pin(kPinOutputs, 0)->setBuffers(frames, outputs);
    }

    std::unique_ptr<VST2Plugin> plugin;
    // Borrowed from plugin and valid only while that object lives.
    VST2Processing* processing = nullptr;
    std::vector<std::vector<float>> buffers;
    EventList events;
    ProcessContext context;
};

TEST_F(VST2ProcessingTests, ABlockHandsEventsToTheEffectThenItsAudio) {
    prepare(64);
    events.addMidi(5, midiWord(0x91, 0xBC, 0xFF)); // data bytes beyond 7 bits are masked
    events.add(2, 6, 0);                           // not MIDI: skipped
    events.addMidi(9, midiWord(0xF8, 0, 0));
    processing->process(events, context);
    EXPECT_EQ(events.count(), 0u) << "the list is cleared";
    // Three events went in, but the one of type 2 is not passed on, so the effect sees two.
    ASSERT_EQ(control->lastEventCount, 2);
    const VstMidiEvent& first = control->firstEvents[0];
    EXPECT_EQ(first.type, kVstMidiType);
    EXPECT_EQ(first.byteSize, 24);
    EXPECT_EQ(first.deltaFrames, 5);
    EXPECT_EQ(std::uint8_t(first.midiData[0]), 0x91);
    // Only the low seven bits of a data byte survive: 0xBC becomes 0x3C and 0xFF becomes 0x7F. The
    // status byte is not masked, as 0x91 and 0xF8 show.
    EXPECT_EQ(std::uint8_t(first.midiData[1]), 0x3C);
    EXPECT_EQ(std::uint8_t(first.midiData[2]), 0x7F);
    EXPECT_EQ(first.noteOffVelocity, 0);
    EXPECT_EQ(std::uint8_t(control->firstEvents[1].midiData[0]), 0xF8);
    EXPECT_EQ(control->processCalls, 1);
    EXPECT_EQ(control->lastFrames, 64);
    EXPECT_EQ(buffers[2][63], 64.0f) << "the effect got the input and output channels in order";
}

TEST_F(VST2ProcessingTests, AtMost1024EventsAndNoEventCallForAnEmptyList) {
    prepare(16);
    // With an empty list the effect gets no event call at all, not a call with zero events.
    processing->process(events, context);
    EXPECT_EQ(control->eventBlocks, 0);
    // The positions wrap at 16 to stay inside the block, while the number of events exceeds what
    // one call carries.
    for (int i = 0; i < 1100; ++i)
        events.addMidi(i % 16, midiWord(0x90, 60, 100));
    processing->process(events, context);
    EXPECT_EQ(control->eventBlocks, 1);
    EXPECT_EQ(control->lastEventCount, 1024);
    EXPECT_EQ(events.count(), 0u) << "the 76 events beyond are dropped with the list";
}

TEST_F(VST2ProcessingTests, AnEffectWithoutChannelsIsNeverAskedToProcess) {
    control->numInputs = 0;
    control->numOutputs = 0;
    prepare(16);
    events.addMidi(0, midiWord(0x90, 60, 100));
    processing->process(events, context);
    // Events are still delivered although there is no audio to process.
    EXPECT_EQ(control->eventBlocks, 1);
    EXPECT_EQ(control->processCalls, 0);
}

TEST_F(VST2ProcessingTests, TimeInfoFollowsTheContext) {
    prepare(16);
    processing->setSampleRate(48000.0f);
    context.tempo = 120.0f;
    context.musicalPosition = 4.0;
    context.cycleStart = 1.0;
    context.cycleEnd = 9.0;
    context.timeSigNumerator = 7;
    context.timeSigDenominator = 8;
    context.playing = true;
    processing->process(events, context);
    // Fetched once and read again after later blocks: the record is updated in place, so the
    // pointer stays good.
    VstTimeInfo* time = processing->timeInfo();
    // 120 beats per minute are 2 per second, so position 4 lies 2 seconds in, and 2 times 48000 is
    // 96000 samples.
    EXPECT_DOUBLE_EQ(time->samplePos, 96000.0) << "4 quarter notes at 2 per second";
    // The changed flag is set because this first block goes from stopped to playing. It marks a
    // change against the previous block and is gone on the next one.
    EXPECT_EQ(time->flags, 0x3600 | kVstTransportPlaying | kVstTransportChanged);
    EXPECT_EQ(time->timeSigNumerator, 7);
    EXPECT_EQ(time->timeSigDenominator, 8);
    EXPECT_DOUBLE_EQ(time->cycleEndPos, 9.0);
    processing->process(events, context);
    EXPECT_EQ(time->flags, 0x3600 | kVstTransportPlaying) << "unchanged transport";
    context.cycleActive = true;
    // The position is divided by the tempo, so a tempo of 0 needs its own answer, which is
    // position 0.
    context.tempo = 0.0f;
    processing->process(events, context);
    EXPECT_EQ(time->flags, 0x3600 | kVstTransportPlaying | kVstTransportCycleActive | kVstTransportChanged);
    EXPECT_EQ(time->samplePos, 0.0) << "no tempo, no position";
}

TEST_F(VST2ProcessingTests, FixedArrangementPinsAndLatency) {
    control->numInputs = 1;
    control->initialDelay = 32;
    prepare(8);
    const BusArrangement current = processing->busArrangement();
    ASSERT_EQ(current.inputs.size(), 1u);
    EXPECT_EQ(current.inputs[0], (BusEntry{1, true, 0}));
    EXPECT_EQ(current.outputs[0], (BusEntry{2, true, 0}));
    EXPECT_TRUE(processing->setBusArrangement(current));
    // The effect's channel counts are fixed: only the arrangement it already has is accepted, and
    // a refused one leaves the current one in place.
    BusArrangement other = current;
    other.outputs[0].channelCount = 1;
    EXPECT_FALSE(processing->setBusArrangement(other));
    EXPECT_EQ(processing->busArrangement(), current);
    EXPECT_EQ(processing->pinCount(kPinInputs), 1);
    // There is one pin per direction, so index 1 gives null.
    EXPECT_EQ(processing->pin(kPinOutputs, 1), nullptr);
    EXPECT_FALSE(processing->sideChainBus().has_value());
    EXPECT_EQ(processing->latency(), 32);
}

TEST_F(VST2ProcessingTests, StartAndStopAudio) {
    prepare(8);
    processing->startAudio();
    processing->stopAudio();
    // effMainsChanged goes out both on start and on stop, hence 2, whereas the process calls
    // belong to one side each.
    EXPECT_EQ(control->calls[effMainsChanged], 2);
    EXPECT_EQ(control->calls[effStartProcess], 1);
    EXPECT_EQ(control->calls[effStopProcess], 1);
}

TEST_F(VST2ProcessingTests, OutputEventsAreQueuedAndTakenInOrder) {
    prepare(8);
    VstMidiEvent sent[3] = {};
    // One message with a data byte above 7 bits, one system message of a single byte, and one
    // note-off, to cover the different forms of the packed word.
    const unsigned char bytes[3][3] = {{0x90, 0x40, 0xFF}, {0xF8, 0, 0}, {0x80, 0x40, 0}};
    VstEventBlock<3> block{3, 0, {}};
    for (int i = 0; i < 3; ++i) {
        sent[i].type = kVstMidiType;
        sent[i].byteSize = sizeof(VstMidiEvent);
        // Offsets 0, -1 and -2 show that negative positions come through with their sign.
        sent[i].deltaFrames = -i;
        std::memcpy(sent[i].midiData, bytes[i], 3);
        block.events[i] = reinterpret_cast<VstEvent*>(&sent[i]);
    }
    EXPECT_EQ(ask(control->lastEffect, audioMasterProcessEvents, 0, 0, &block), 1);
    std::vector<std::uint32_t> words;
    std::vector<std::int64_t> positions;
    const std::size_t taken = processing->takeOutputEvents([&](const VST2OutputEvent& event) {
        words.push_back(event.midiWord);
        positions.push_back(event.samplePosition);
        EXPECT_EQ(event.size, 40);
        EXPECT_EQ(event.minusOne, -1);
    });
    EXPECT_EQ(taken, 3u);
    // The leading byte is 0x20 for the channel messages and 0x10 for 0xF8. The status and data
    // bytes follow, with 0xFF masked to 0x7F: 0x90, 0x40, 0xFF gives 0x2090407F.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{0x2090407F, 0x10F80000, 0x20804000}));
    EXPECT_EQ(positions, (std::vector<std::int64_t>{0, -1, -2}));
    // Taking removes the events, so a second take finds none.
    EXPECT_EQ(processing->takeOutputEvents([](const VST2OutputEvent&) {}), 0u);
}

TEST_F(VST2ProcessingTests, ABlockWith64EventsAllocatesNothing) {
    prepare(64);
    for (int i = 0; i < 64; ++i) // the list's nodes exist after a first fill
        events.addMidi(i, midiWord(0x90, 60, 100));
    events.clear();
    for (int i = 0; i < 64; ++i)
        events.addMidi(i, midiWord(0x90, std::uint8_t(i), 100));
    {
        // Only process() runs inside this scope, as the list is filled before it. Threads other
        // than this one are counted too.
        const OV::TestSupport::AllocationCounter counted(OV::TestSupport::CountedThreads::All);
        processing->process(events, context);
        EXPECT_EQ(counted.count(), 0u);
    }
    EXPECT_EQ(control->lastEventCount, 64);
}

// An effect thread sends output events while the host processes blocks and takes them. The effect sends a bounded
// number: the queue holds whatever the host has not taken yet, and an effect thread left spinning on a loaded
// machine, where the host's blocks come slowly, would fill the memory.
TEST_F(VST2ProcessingTests, OutputEventsFromAnotherThreadWhileProcessing) {
    prepare(32);
    constexpr int kBlocks = 2000;
    constexpr std::size_t kEvents = 50000;
    std::atomic<bool> finished{false};
    std::atomic<std::size_t> sent{0};
    std::size_t taken = 0;
    std::thread effectThread([&] {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.midiData[0] = char(0xB0);
        VstEventBlock<1> block{1, 0, {reinterpret_cast<VstEvent*>(&event)}};
        for (std::size_t i = 0; i < kEvents; ++i) {
            ask(control->lastEffect, audioMasterProcessEvents, 0, 0, &block);
            sent.fetch_add(1);
        }
        // Set after the last send, so a host that sees it knows that all events are already in the
        // queue.
        finished = true;
    });
    const auto takeBlock = [&] {
        events.addMidi(0, midiWord(0x90, 60, 100));
        processing->process(events, context);
        taken +=
            processing->takeOutputEvents([](const VST2OutputEvent& event) { ASSERT_EQ(event.midiWord, 0x20B00000u); });
    };
    // Waits for the first event, so that the blocks below really overlap with the sending thread.
    EXPECT_TRUE(OV::TestSupport::waitUntil([&] { return sent.load() > 0; }, std::chrono::seconds(30)));
    for (int i = 0; i < kBlocks; ++i)
        takeBlock();
    while (!finished.load())
        takeBlock();
    effectThread.join();
    // Events may have arrived between the last block's take and the end of the thread. This take
    // after the join collects them; without it the total could fall short.
    taken += processing->takeOutputEvents([](const VST2OutputEvent&) {});
    EXPECT_EQ(taken, kEvents) << "every event sent is taken once";
    EXPECT_EQ(sent.load(), kEvents);
}

} // namespace
