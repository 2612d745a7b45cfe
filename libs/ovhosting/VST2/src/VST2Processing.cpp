/*
 * Drives an effect's audio and MIDI block by block. The constructor allocates the event block, its
 * events and the channel table; process then refreshes the time info, hands over the MIDI events
 * and finally has the effect render into the output pin. MIDI coming from the effect takes the
 * other way, through queueOutputEvents into a linked queue that takeOutputEvents empties. Sample
 * rate and block size are stored here as well as sent to the effect.
 */
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"

#include <new>

namespace OV::HOSTING {

using namespace VST2;

namespace {

constexpr std::size_t kOutputNodesPerChunk = 1024;

// A null effect or a negative count gives 0, so the pins can be built without checking the effect
// first.
std::int32_t channelsOf(const AEffect* effect, bool inputs) {
    const std::int32_t count = effect == nullptr ? 0 : inputs ? effect->numInputs : effect->numOutputs;
    return count > 0 ? count : 0;
}

// Gives the output queue access to the link stored inside each node.
std::atomic<std::uint64_t>& outputLink(void* node) {
    return static_cast<VST2OutputEvent*>(node)->link;
}

} // namespace

VST2Processing::VST2Processing(AEffect* effect)
    : m_events(std::make_unique<VstEventBlock<kMaxEvents>>()),
      m_midiEvents(std::make_unique<VstMidiEvent[]>(kMaxEvents)), m_effect(effect),
      m_outputAllocator(sizeof(VST2OutputEvent), kOutputNodesPerChunk, kOutputNodesPerChunk),
      m_inputPin(channelsOf(effect, true)), m_outputPin(channelsOf(effect, false)) {
    m_events->numEvents = 0;
    m_events->reserved = 0;
    // The pointer table is wired once: entry i points at m_midiEvents[i] from here on, so process
    // only fills events and sets the count. The event array must therefore stay where it is.
    for (std::size_t i = 0; i < kMaxEvents; ++i) {
        VstMidiEvent& event = m_midiEvents[i];
        event = VstMidiEvent{};
        event.type = kVstMidiType;
        event.byteSize = 24;
        event.noteOffVelocity = 64;
        m_events->events[i] = reinterpret_cast<VstEvent*>(&event);
    }
    m_arrangement.inputs.push_back({m_inputPin.channelCount(), true, 0});
    m_arrangement.outputs.push_back({m_outputPin.channelCount(), true, 0});
    // One table serves both directions: input channel pointers first, output pointers right after
    // them.
    m_channels.resize(std::size_t(m_inputPin.channelCount()) + std::size_t(m_outputPin.channelCount()));
}

// Empties the queue with a callback that ignores the events, while the allocator their nodes came
// from still exists.
VST2Processing::~VST2Processing() {
    takeOutputEvents([](const VST2OutputEvent&) {});
}

// The effect is switched on before processing starts, and stopAudio undoes the two steps in
// reverse order. Each returns the result of its second call.
std::intptr_t VST2Processing::startAudio() {
    safeDispatch(m_effect, effMainsChanged, 0, 1);
    return safeDispatch(m_effect, effStartProcess);
}

std::intptr_t VST2Processing::stopAudio() {
    safeDispatch(m_effect, effStopProcess);
    return safeDispatch(m_effect, effMainsChanged, 0, 0);
}

void VST2Processing::updateTimeInfo(const ProcessContext& context) {
    const std::int32_t previous = m_timeInfo.flags;
    // Beats divided by beats per second give seconds, times the rate gives samples: at 120 BPM and
    // 48000 Hz, beat 8 is 4 seconds in, so samplePos is 192000. A tempo of 0 gives position 0
    // instead of a division by zero.
    const double beatsPerSecond = double(context.tempo) * (1.0 / 60.0);
    m_timeInfo.samplePos =
        beatsPerSecond != 0.0 ? double(m_sampleRate) * context.musicalPosition / beatsPerSecond : 0.0;
    std::int32_t flags = kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid | kVstTimeSigValid;
    if (context.playing)
        flags |= kVstTransportPlaying;
    if (context.cycleActive)
        flags |= kVstTransportCycleActive;
    // Set only for the block in which playing or cycling differs from the block before. The old
    // flags must be read before they are overwritten, and the mask keeps an earlier "changed" bit
    // out of the comparison.
    if ((previous & (kVstTransportPlaying | kVstTransportCycleActive)) !=
        (flags & (kVstTransportPlaying | kVstTransportCycleActive)))
        flags |= kVstTransportChanged;
    m_timeInfo.flags = flags;
    m_timeInfo.ppqPos = context.musicalPosition;
    m_timeInfo.tempo = context.tempo;
    m_timeInfo.timeSigNumerator = context.timeSigNumerator;
    m_timeInfo.timeSigDenominator = context.timeSigDenominator;
    m_timeInfo.cycleStartPos = context.cycleStart;
    m_timeInfo.cycleEndPos = context.cycleEnd;
}

void VST2Processing::process(EventList& events, const ProcessContext& context) {
    updateTimeInfo(context);

    std::int32_t count = 0;
    // Other kinds of event do not count towards kMaxEvents; MIDI events beyond that limit are
    // dropped when the list is cleared below.
    for (const EventNode* node = events.head(); node != nullptr && std::size_t(count) < kMaxEvents; node = node->next) {
        if (node->kind != kEventMidi)
            continue;
        VstMidiEvent& event = m_midiEvents[std::size_t(count++)];
        event.type = kVstMidiType;
        event.deltaFrames = node->samplePosition;
        // The word holds the status in bits 16 to 23 and the data bytes below it: 0x903C64 becomes
        // 0x90, 0x3C, 0x64. Data bytes are cut to 7 bits.
        event.midiData[0] = static_cast<char>((node->midiWord >> 16) & 0xFF);
        event.midiData[1] = static_cast<char>((node->midiWord >> 8) & 0x7F);
        event.midiData[2] = static_cast<char>(node->midiWord & 0x7F);
        event.midiData[3] = 0;
        event.detune = 0;
        event.noteOffset = 0;
        event.noteOffVelocity = 0;
    }
    if (count != 0) {
        m_events->numEvents = count;
        safeDispatch(m_effect, effProcessEvents, 0, 0, m_events.get());
    }
    // Cleared even when there is no effect, so old events cannot reach a later block.
    events.clear();

    if (m_channels.empty() || m_effect == nullptr || m_effect->processReplacing == nullptr)
        return;
    // The channel pointers are fetched anew for each block. The frame count comes from the output
    // pin, so the input channels must hold at least as many frames.
    const std::size_t inputs = std::size_t(m_inputPin.channelCount());
    for (std::size_t i = 0; i < inputs; ++i)
        m_channels[i] = m_inputPin.channel(i);
    for (std::size_t i = 0; i < std::size_t(m_outputPin.channelCount()); ++i)
        m_channels[inputs + i] = m_outputPin.channel(i);
    m_effect->processReplacing(m_effect, m_channels.data(), m_channels.data() + inputs,
                               static_cast<std::int32_t>(m_outputPin.frameCount()));
}

std::int32_t VST2Processing::latency() const {
    return m_effect != nullptr ? m_effect->initialDelay : 0;
}

// The arrangement is fixed by the effect's channel counts: asking for the present one succeeds,
// and a different one is refused with nothing changed.
bool VST2Processing::setBusArrangement(const BusArrangement& arrangement) {
    return arrangement == m_arrangement;
}

AudioPin* VST2Processing::pin(std::int32_t direction, std::int32_t index) {
    if (index != 0)
        return nullptr;
    if (direction == kPinInputs)
        return &m_inputPin;
    if (direction == kPinOutputs)
        return &m_outputPin;
    return nullptr;
}

std::int32_t VST2Processing::pinCount(std::int32_t direction) const {
    return direction == kPinInputs || direction == kPinOutputs ? 1 : 0;
}

std::optional<std::int64_t> VST2Processing::sideChainBus() const {
    if (pinCount(kPinInputs) >= 2)
        return 1;
    return std::nullopt;
}

// The rate is kept in three places: here for updateTimeInfo, in the time info, and in the effect
// itself.
void VST2Processing::setSampleRate(float rate) {
    m_sampleRate = rate;
    m_timeInfo.sampleRate = rate;
    safeDispatch(m_effect, effSetSampleRate, 0, 0, nullptr, rate);
}

void VST2Processing::setBlockSize(std::uint32_t frames) {
    m_blockSize = frames;
    safeDispatch(m_effect, effSetBlockSize, 0, static_cast<std::intptr_t>(frames));
}

// Copies what it needs from each MIDI event into a node of its own, so the queue holds no pointer
// to the effect's events. Null entries and other event types are skipped.
void VST2Processing::queueOutputEvents(const VstEvents* events) {
    if (events == nullptr)
        return;
    for (std::int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // char may be signed: without this cast 0x90 would be -112 and widen with its upper bits
        // set.
        const auto status = static_cast<std::uint8_t>(midi->midiData[0]);
        auto* node = new (m_outputAllocator.allocate()) VST2OutputEvent();
        node->midiWord = midiWord(status, static_cast<std::uint8_t>(midi->midiData[1] & 0x7F),
                                  static_cast<std::uint8_t>(midi->midiData[2] & 0x7F));
        node->samplePosition = midi->deltaFrames;
        m_outputEvents.push(node, outputLink);
    }
}

} // namespace OV::HOSTING
