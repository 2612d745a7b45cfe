/*
 * Drives a hosted VST3 plug-in from bus discovery to the audio block. Construction reads and
 * activates the buses, builds one pin and one buffer record per kept audio bus, and fills the
 * lookup tables that turn MIDI messages into parameter ids. During a block, process() refreshes
 * the transport, merges queued changes and host events into the input containers, calls the
 * plug-in's processor, and passes its output parameter points back through controllerQueue.
 * VST3ProcessState holds everything the processor reads through ProcessData, so it has to outlive
 * each call. Sample rate and block size are only stored by their setters; startAudio() hands them
 * to the plug-in.
 */
#include "VST3Processing.h"

#include "OV/HOSTING/VST3/VST3Plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace OV::HOSTING {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr uint32 kContextFlags = Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kCycleValid |
                                 Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid;
// Marks a table entry without a parameter. Ids are stored as signed 32-bit values and cast back to
// ParamID on use, so an id of 0xFFFFFFFF would read as unmapped.
constexpr int32 kUnmapped = -1;
constexpr int kMidiChannels = 16;
// 128 MIDI controller numbers plus the two extra slots below for channel pressure and pitch bend;
// the header's table has the same 130 columns.
constexpr int kMidiControllers = 130;
constexpr int kControllerPressure = 128;
constexpr int kControllerPitchBend = 129;
constexpr int32 kProgramChangeFlag = Vst::ParameterInfo::kIsProgramChange;
// The most parameters read from a controller when looking for a program-change parameter.
constexpr int32 kMaxParametersScanned = 1 << 16;

// Bits 0 to count-1 of a 32-bit mask: all ones from 32 channels on.
std::uint32_t channelMask32(std::int32_t count) {
    // Shifting a 32-bit value by 32 is undefined in C++, hence the separate case. Two channels
    // give (1 << 2) - 1 = 3.
    return count >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << count) - 1;
}

// Builds an arrangement from a bare channel count by setting the lowest count speaker bits: 2
// gives 3 (left and right), 6 gives 0x3F. Zero or negative counts give the empty arrangement, and
// 64 or more avoid an undefined shift.
SpeakerArrangement speakerMask(std::int32_t count) {
    if (count <= 0)
        return 0;
    return count >= 64 ? ~SpeakerArrangement(0) : (SpeakerArrangement(1) << count) - 1;
}

// Limits a number reported by the plug-in before it sizes a loop or a buffer: a negative answer
// becomes 0 and a huge one becomes maximum.
std::int32_t boundedCount(int32 answer, int32 maximum) {
    return std::clamp<int32>(answer, 0, maximum);
}

} // namespace

// The containers are allocated once here with fixed room, so that blocks can reuse them. data
// keeps a pointer to the context member of this same object, which means the state must stay at
// one address; VST3Processing holds it by unique_ptr. The buffer and parameter-change pointers are
// filled in later by bindBuffers().
VST3ProcessState::VST3ProcessState()
    : inputChanges(owned(new ParameterChanges(kVST3ParameterRoom, kVST3PointsPerParameter))),
      outputChanges(owned(new ParameterChanges(kVST3ParameterRoom, kVST3PointsPerParameter))),
      inputEvents(owned(new Vst::EventList(kVST3EventRoom))) {
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.inputEvents = inputEvents;
    data.processContext = &context;
}

VST3Processing::VST3Processing(VST3Plugin* plugin) : m_plugin(plugin), m_state(std::make_unique<VST3ProcessState>()) {
    setUpBuses();
    rebuildMidiControllerTable();
    rebuildProgramChangeTable();
}

VST3Processing::~VST3Processing() = default;

// Reads one kind of bus and also switches each bus on or off in the plug-in, so calling it again
// resets activation to the defaults. Without a component the list is empty.
std::vector<BusEntry> VST3Processing::readBusInfos(MediaType type, BusDirection direction) {
    std::vector<BusEntry> buses;
    IComponent* component = m_plugin->component();
    if (component == nullptr)
        return buses;
    const std::int32_t count = boundedCount(component->getBusCount(type, direction), kVST3MaxBuses);
    for (std::int32_t i = 0; i < count; ++i) {
        // Zeroed first, so a bus whose info call writes nothing counts as having no channels.
        BusInfo info{};
        component->getBusInfo(type, direction, i, info);
        // The first bus is requested active even when the plug-in doesn't mark it as active by
        // default.
        const bool state = (info.flags & BusInfo::kDefaultActive) != 0 || i == 0;
        const bool activated = component->activateBus(type, direction, i, state) == kResultOk;
        // An entry is active only if activation was requested and the plug-in agreed. Bus type 1
        // stands for an auxiliary bus, 0 for any other.
        buses.push_back(
            {boundedCount(info.channelCount, kVST3MaxChannels), state && activated, info.busType == kAux ? 1 : 0});
    }
    return buses;
}

// Rebuilds bus lists, pins and buffer records together, keeping pins and records index for index
// in step. The old pins are destroyed, so pointers obtained earlier from pin() become invalid.
void VST3Processing::setUpBuses() {
    auto keep = [](std::vector<BusEntry>& buses) {
        // Inactive auxiliary buses stay in the list so that sideChainBus() can still find one to
        // switch on later.
        std::erase_if(buses, [](const BusEntry& bus) { return !bus.active && bus.busType != 1; });
    };
    m_state->audioInputs = readBusInfos(kAudio, kInput);
    m_state->audioOutputs = readBusInfos(kAudio, kOutput);
    keep(m_state->audioInputs);
    keep(m_state->audioOutputs);
    auto makePins = [](const std::vector<BusEntry>& buses, std::vector<std::unique_ptr<VSTAudioPin>>& pins,
                       std::vector<AudioBusBuffers>& buffers) {
        pins.clear();
        buffers.clear();
        for (const BusEntry& bus : buses) {
            pins.push_back(std::make_unique<VSTAudioPin>(bus.channelCount));
            AudioBusBuffers record{};
            record.numChannels = pins.back()->channelCount();
            record.silenceFlags = pins.back()->flag ? channelMask32(record.numChannels) : 0;
            buffers.push_back(record);
        }
    };
    makePins(m_state->audioInputs, m_inputPins, m_inputBuffers);
    makePins(m_state->audioOutputs, m_outputPins, m_outputBuffers);
    m_state->eventInputs = readBusInfos(kEvent, kInput);
    m_state->eventOutputs = readBusInfos(kEvent, kOutput);
    bindBuffers();
}

// Points each buffer record at its pin's current channel pointers and refreshes ProcessData. It
// runs after every bus rebuild and again before each processor call. The block length is taken
// from the first output pin and is 0 when there are none.
void VST3Processing::bindBuffers() {
    for (std::size_t i = 0; i < m_inputPins.size(); ++i)
        m_inputBuffers[i].channelBuffers32 = m_inputPins[i]->channelPointers();
    for (std::size_t i = 0; i < m_outputPins.size(); ++i)
        m_outputBuffers[i].channelBuffers32 = m_outputPins[i]->channelPointers();
    ProcessData& data = m_state->data;
    data.numSamples = m_outputPins.empty() ? 0 : static_cast<int32>(m_outputPins.front()->frameCount());
    data.numInputs = static_cast<int32>(m_inputBuffers.size());
    data.numOutputs = static_cast<int32>(m_outputBuffers.size());
    data.inputs = m_inputBuffers.empty() ? nullptr : m_inputBuffers.data();
    data.outputs = m_outputBuffers.empty() ? nullptr : m_outputBuffers.data();
    data.inputParameterChanges = m_state->inputChanges;
    data.outputParameterChanges = m_state->outputChanges;
    // Events the plug-in would emit are not collected.
    data.outputEvents = nullptr;
}

// Asks the plug-in once per channel and controller, 16 x 130 queries on event bus 0, so a MIDI
// message in a block costs only an array lookup. Resetting first leaves everything unmapped if the
// plug-in has no MIDI mapping.
void VST3Processing::rebuildMidiControllerTable() {
    for (auto& channel : m_midiControllers)
        channel.fill(kUnmapped);
    IMidiMapping* mapping = m_plugin->midiMapping();
    if (mapping == nullptr)
        return;
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        for (int controller = 0; controller < kMidiControllers; ++controller) {
            ParamID id = 0;
            if (mapping->getMidiControllerAssignment(0, int16(channel), CtrlNumber(controller), id) == kResultOk)
                m_midiControllers[std::size_t(channel)][std::size_t(controller)] = static_cast<std::int32_t>(id);
        }
    }
}

// Finds, for each MIDI channel, the first parameter flagged as program change that belongs to the
// channel's unit. Channels without a match stay unmapped.
void VST3Processing::rebuildProgramChangeTable() {
    m_programChanges.fill(kUnmapped);
    IEditController* controller = m_plugin->controller();
    if (controller == nullptr)
        return;
    IUnitInfo* units = m_plugin->unitInfo();
    const int32 parameterCount = boundedCount(controller->getParameterCount(), kMaxParametersScanned);
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        // Unit 0 is VST3's root unit and is used when the plug-in has no unit interface. If the
        // plug-in can't name a unit for the channel, its selected unit is taken instead.
        UnitID unit = 0;
        if (units != nullptr && units->getUnitByBus(kEvent, kInput, 0, channel, unit) != kResultOk)
            unit = units->getSelectedUnit();
        for (int32 i = 0; i < parameterCount; ++i) {
            Vst::ParameterInfo info{};
            if (controller->getParameterInfo(i, info) == kResultOk && (info.flags & kProgramChangeFlag) != 0 &&
                info.unitId == unit) {
                m_programChanges[std::size_t(channel)] = static_cast<std::int32_t>(info.id);
                break;
            }
        }
    }
}

// Follows the call order VST3 requires: setupProcessing, then setActive, then setProcessing.
// Failures in the first two are printed and the start goes on; the return value comes from
// setProcessing alone, or is 0 without a processor.
std::intptr_t VST3Processing::startAudio() {
    IAudioProcessor* processor = m_plugin->audioProcessor();
    if (processor != nullptr) {
        ProcessSetup setup{kRealtime, kSample32, static_cast<int32>(m_maxBlockSize), m_state->context.sampleRate};
        if (processor->setupProcessing(setup) != kResultOk)
            std::fputs("VST3Processing::startAudio(): setting up Plug-In for processing failed!\n", stdout);
    }
    if (IComponent* component = m_plugin->component(); component != nullptr && component->setActive(true) != kResultOk)
        std::fputs("VST3Processing::startAudio(): IComponent::setActive(1) failed!\n", stdout);
    if (processor == nullptr)
        return 0;
    const tresult answer = processor->setProcessing(true);
    // kNotImplemented counts as started, since a plug-in may leave setProcessing unimplemented;
    // the caller receives that nonzero code unchanged.
    if (answer == kResultOk || answer == kNotImplemented)
        return answer;
    std::fputs("VST3Processing::startAudio(): IAudioProcessor::setProcessing(true) failed!\n", stdout);
    return answer == 0 ? 1 : answer;
}

// Undoes startAudio() in reverse, ending processing before the component is deactivated.
std::intptr_t VST3Processing::stopAudio() {
    if (IAudioProcessor* processor = m_plugin->audioProcessor())
        processor->setProcessing(false);
    if (IComponent* component = m_plugin->component())
        component->setActive(false);
    return 0;
}

// Copies the host transport into the VST3 context but leaves sampleRate alone, because
// setSampleRate() owns it.
void VST3Processing::fillContext(const HOSTING::ProcessContext& transport) {
    Vst::ProcessContext& context = m_state->context;
    context.state = kContextFlags | (transport.playing ? Vst::ProcessContext::kPlaying : 0) |
                    (transport.cycleActive ? Vst::ProcessContext::kCycleActive : 0);
    context.tempo = transport.tempo;
    context.timeSigNumerator = transport.timeSigNumerator;
    context.timeSigDenominator = transport.timeSigDenominator;
    context.projectTimeMusic = transport.musicalPosition;
    context.cycleStartMusic = transport.cycleStart;
    context.cycleEndMusic = transport.cycleEnd;
    // Converts beats to samples: at tempo 120 there are 2 beats per second, so position 4 at 48000
    // Hz becomes 4 * 48000 / 2 = 96000. A tempo of zero or below yields 0 instead of a division by
    // zero.
    const double beatsPerSecond = context.tempo / 60.0;
    context.projectTimeSamples =
        beatsPerSecond > 0.0 ? TSamples(transport.musicalPosition * context.sampleRate / beatsPerSecond) : 0;
}

// Adds one point to the queue for this id in the coming block. If no queue is handed out, the
// point is dropped. index only receives results, first the queue's position and then the point's.
void VST3Processing::addParameterPoint(ParamID id, std::int32_t offset, double value) {
    int32 index = 0;
    if (IParamValueQueue* queue = m_state->inputChanges->addParameterData(id, index))
        queue->addPoint(offset, value, index);
}

void VST3Processing::process(EventList& events, const HOSTING::ProcessContext& transport) {
    fillContext(transport);
    VST3ProcessState& state = *m_state;
    const Vst::ProcessContext& context = state.context;

    // The queued changes first, then one walk over the host's events: notes become note events, parameter events
    // and mapped MIDI messages become points after the queued ones.
    state.inputChanges->clear();
    state.incoming.drain([&](const VST3ParameterChange& change) {
        addParameterPoint(change.id, change.sampleOffset, change.value);
        // Echoed changes are forwarded with echo off; the controller side receives them through
        // drainControllerChanges().
        if (change.echo)
            state.controllerQueue.push({change.id, change.value, change.sampleOffset, false});
    });

    state.inputEvents->clear();
    // Musical length of one frame, used to give each event its own position: at 120 and 48000 Hz,
    // offset 480 adds 0.02 beats.
    const double beatsPerFrame = context.sampleRate > 0.0 ? context.tempo / 60.0 / context.sampleRate : 0.0;
    std::uint32_t walked = 0;
    // The walk stops after 128 nodes, matching the room in inputEvents and bounding the work per
    // block. The list is cleared afterwards, so nodes beyond that are not carried into the next
    // block.
    for (const EventNode* node = events.head(); node != nullptr && walked < kVST3QueueNodes;
         node = node->next, ++walked) {
        if (node->kind == kEventParameter) {
            addParameterPoint(node->midiWord, node->samplePosition, node->value);
            state.controllerQueue.push({node->midiWord, node->value, node->samplePosition, false});
            continue;
        }
        if (node->kind != kEventMidi)
            continue;
        // The word holds status, data 1 and data 2 from bit 16 downwards. 0x903C64 is a note-on
        // for channel 0, key 60, velocity 100, which becomes 100 / 127 = 0.787.
        const std::uint32_t status = (node->midiWord >> 16) & 0xF0;
        // Controllers, program change, channel pressure and pitch bend reach a VST3 plug-in as
        // parameter changes, not as events.
        if (status == 0xB0 || status == 0xC0 || status == 0xD0 || status == 0xE0) {
            mapMidiToParameter(*node);
            continue;
        }
        const auto channel = int16((node->midiWord >> 16) & 0x0F);
        const auto data1 = int16((node->midiWord >> 8) & 0x7F);
        const std::uint32_t data2 = node->midiWord & 0x7F;
        Event event{};
        event.busIndex = 0;
        event.sampleOffset = node->samplePosition;
        event.ppqPosition = context.projectTimeMusic + node->samplePosition * beatsPerFrame;
        // A note-on with velocity 0 means note-off in MIDI, so it falls through to the next
        // branch. The note id -1 says none is assigned; tuning comes third in noteOn but last in
        // noteOff.
        if (status == 0x90 && data2 > 0) {
            event.type = Event::kNoteOnEvent;
            event.noteOn = {channel, data1, node->detune, float(data2) / 127.0f, 0, -1};
        } else if (status == 0x80 || status == 0x90) {
            event.type = Event::kNoteOffEvent;
            event.noteOff = {channel, data1, float(data2) / 127.0f, -1, node->detune};
        } else if (status == 0xA0) {
            event.type = Event::kPolyPressureEvent;
            event.polyPressure = {channel, data1, float(data2) / 127.0f, -1};
        } else {
            continue;
        }
        state.inputEvents->addEvent(event);
    }
    events.clear();

    // Without any pin the processor is not called, yet the host events have been consumed and the
    // controller's changes queued by this point.
    if (m_inputPins.empty() && m_outputPins.empty())
        return;
    for (std::size_t i = 0; i < m_inputPins.size(); ++i) {
        VSTAudioPin& pin = *m_inputPins[i];
        // A flagged pin is both zeroed and marked silent: the silence bits are a hint, and a
        // plug-in may still read the samples. The flags are set anew each block, so a pin that is
        // no longer flagged loses its mark.
        if (pin.flag) {
            for (std::int32_t c = 0; c < pin.channelCount(); ++c) {
                if (float* samples = pin.channel(std::size_t(c)))
                    std::memset(samples, 0, pin.frameCount() * sizeof(float));
            }
            m_inputBuffers[i].silenceFlags = channelMask32(pin.channelCount());
        } else {
            m_inputBuffers[i].silenceFlags = 0;
        }
    }
    bindBuffers();
    if (IAudioProcessor* processor = m_plugin->audioProcessor())
        processor->process(state.data);

    // Each point the plug-in wrote goes to the controller queue, then the container is emptied so
    // the next block doesn't report it again.
    ParameterChanges& output = *state.outputChanges;
    const int32 queues = output.getParameterCount();
    for (int32 q = 0; q < queues; ++q) {
        IParamValueQueue* queue = output.getParameterData(q);
        const int32 points = queue->getPointCount();
        for (int32 p = 0; p < points; ++p) {
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(p, offset, value) == kResultOk)
                state.controllerQueue.push({queue->getParameterId(), value, offset, false});
        }
    }
    output.clear();
}

// Adds a point to the block being assembled and queues the same value for the controller. Called
// outside process(), its point would be removed by the clear at the start of the next block. The
// masks keep channel within 0-15 and data1 within 0-127, so the table lookups need no range check.
void VST3Processing::mapMidiToParameter(const EventNode& node) {
    const std::uint32_t status = (node.midiWord >> 16) & 0xF0;
    const auto channel = std::size_t((node.midiWord >> 16) & 0x0F);
    const std::uint32_t data1 = (node.midiWord >> 8) & 0x7F;
    const std::uint32_t data2 = node.midiWord & 0x7F;
    const std::int32_t offset = node.samplePosition & 0xFFFF;
    std::int32_t parameter = kUnmapped;
    double value = 0.0;
    switch (status) {
    case 0xB0:
        parameter = m_midiControllers[channel][data1];
        value = data2 / 127.0;
        break;
    case 0xD0:
        parameter = m_midiControllers[channel][kControllerPressure];
        value = data1 / 127.0;
        break;
    case 0xE0:
        parameter = m_midiControllers[channel][kControllerPitchBend];
        // Pitch bend is 14 bits with the low seven in data1. The centre, data2 = 64 and data1 = 0,
        // gives 8192 / 16383, just above 0.5; the maximum 127 * 128 + 127 gives exactly 1.
        value = (data2 * 128 + data1) / 16383.0;
        break;
    case 0xC0:
        // Program change, like channel pressure, carries its value in the first data byte.
        parameter = m_programChanges[channel];
        value = data1 / 127.0;
        break;
    default:
        return;
    }
    if (parameter == kUnmapped)
        return;
    addParameterPoint(ParamID(parameter), offset, value);
    m_state->controllerQueue.push({ParamID(parameter), value, offset, false});
}

bool VST3Processing::queueParameterChange(ParamID id, double value, std::int32_t sampleOffset, bool echo) {
    return m_state->incoming.push({id, value, sampleOffset, echo});
}

std::int32_t VST3Processing::latency() const {
    IAudioProcessor* processor = m_plugin->audioProcessor();
    return processor != nullptr ? static_cast<std::int32_t>(processor->getLatencySamples()) : 0;
}

// Proposes speaker layouts derived from the channel counts, and returns whether the plug-in took
// them. VST3 allows this call only while the component is inactive.
bool VST3Processing::setBusArrangement(const BusArrangement& arrangement) {
    IAudioProcessor* processor = m_plugin->audioProcessor();
    if (processor == nullptr)
        return false;
    std::vector<SpeakerArrangement> inputs;
    std::vector<SpeakerArrangement> outputs;
    for (const BusEntry& bus : arrangement.inputs)
        inputs.push_back(speakerMask(bus.channelCount));
    for (const BusEntry& bus : arrangement.outputs)
        outputs.push_back(speakerMask(bus.channelCount));
    const bool accepted = processor->setBusArrangements(inputs.data(), int32(inputs.size()), outputs.data(),
                                                        int32(outputs.size())) == kResultOk;
    // Run even after a refusal, so lists and pins reflect what the plug-in now reports rather than
    // what was requested. Pin pointers held by callers are invalid from here on.
    setUpBuses();
    return accepted;
}

BusArrangement VST3Processing::busArrangement() const {
    return {m_state->audioInputs, m_state->audioOutputs};
}

// Any direction other than kPinInputs selects the outputs. An index out of range gives null; the
// returned pin remains owned by this object.
AudioPin* VST3Processing::pin(std::int32_t direction, std::int32_t index) {
    auto& pins = direction == kPinInputs ? m_inputPins : m_outputPins;
    return index >= 0 && std::size_t(index) < pins.size() ? pins[std::size_t(index)].get() : nullptr;
}

std::int32_t VST3Processing::pinCount(std::int32_t direction) const {
    return static_cast<std::int32_t>(direction == kPinInputs ? m_inputPins.size() : m_outputPins.size());
}

std::optional<std::int64_t> VST3Processing::sideChainBus() const {
    const auto& inputs = m_state->audioInputs;
    if (inputs.size() < 2)
        return std::nullopt;
    // The search starts at 1 because the first input is treated as the main one, even if it is
    // auxiliary.
    for (std::size_t i = 1; i < inputs.size(); ++i) {
        if (inputs[i].busType == 1)
            return std::int64_t(i);
    }
    return std::nullopt;
}

void VST3Processing::activateSideChain(bool active) {
    const auto bus = sideChainBus();
    if (bus && m_plugin->component() != nullptr)
        m_plugin->component()->activateBus(kAudio, kInput, int32(*bus), active);
}

// Takes effect in the next block's transport and event positions, while the processor itself
// learns the rate at the next startAudio().
void VST3Processing::setSampleRate(float rate) {
    m_state->context.sampleRate = rate;
}

float VST3Processing::sampleRate() const {
    return static_cast<float>(m_state->context.sampleRate);
}

} // namespace OV::HOSTING
