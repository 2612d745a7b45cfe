#pragma once

// The processing part of a hosted VST3 plug-in: its buses and audio pins, the start and stop of its audio
// processor, and blocks in which host events become note events and parameter changes. Parameter values travel
// between the audio thread and the controller's threads on two lock-free stacks of 128 preallocated nodes; a block
// takes no lock and allocates nothing.

#include "OV/HOSTING/Plugin.h"
#include "kit/ProcessContainers.h"

#include <boost/lockfree/stack.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV::HOSTING {

class VST3Plugin;

inline constexpr std::size_t kVST3QueueNodes = 128;
inline constexpr Steinberg::int32 kVST3EventRoom = 128;
inline constexpr Steinberg::int32 kVST3ParameterRoom = 128;
inline constexpr Steinberg::int32 kVST3PointsPerParameter = 64;
// The most buses and channels per bus taken from a plug-in's answers.
inline constexpr Steinberg::int32 kVST3MaxBuses = 64;
inline constexpr Steinberg::int32 kVST3MaxChannels = 256;

struct VST3ParameterChange {
    Steinberg::Vst::ParamID id = 0;
    double value = 0.0;
    std::int32_t sampleOffset = 0;
    bool echo = false; // also hand the change to the controller
};

// A fixed-capacity lock-free stack whose drain hands its changes over in the order they were pushed.
class VST3ChangeQueue {
public:
    VST3ChangeQueue() = default;
    // False (the change dropped) when all nodes are in use.
    bool push(const VST3ParameterChange& change) { return m_stack.bounded_push(change); }
    // Takes the whole stack at once and hands its changes over oldest first, returning each node to the free list.
    template <class Handler> std::size_t drain(Handler&& handler) {
        return m_stack.consume_all_atomic_reversed(handler);
    }

private:
    boost::lockfree::stack<VST3ParameterChange, boost::lockfree::capacity<kVST3QueueNodes>> m_stack;
};

struct VST3ProcessState {
    VST3ProcessState();

    Steinberg::Vst::ProcessData data{};
    Steinberg::Vst::ProcessContext context{};
    Steinberg::IPtr<Steinberg::Vst::ParameterChanges> inputChanges;
    Steinberg::IPtr<Steinberg::Vst::ParameterChanges> outputChanges;
    Steinberg::IPtr<Steinberg::Vst::EventList> inputEvents;
    VST3ChangeQueue incoming;
    VST3ChangeQueue controllerQueue;
    std::vector<BusEntry> audioInputs;
    std::vector<BusEntry> audioOutputs;
    std::vector<BusEntry> eventInputs;
    std::vector<BusEntry> eventOutputs;
};

class VST3Processing final : public PluginProcessing {
public:
    explicit VST3Processing(VST3Plugin* plugin);
    ~VST3Processing() override;

    std::intptr_t startAudio() override;
    std::intptr_t stopAudio() override;
    void process(EventList& events, const ProcessContext& context) override;
    std::int32_t latency() const override;
    bool setBusArrangement(const BusArrangement& arrangement) override;
    BusArrangement busArrangement() const override;
    AudioPin* pin(std::int32_t direction, std::int32_t index) override;
    std::int32_t pinCount(std::int32_t direction) const override;
    std::optional<std::int64_t> sideChainBus() const override;
    void activateSideChain(bool active) override;
    void setSampleRate(float rate) override;
    float sampleRate() const override;
    void setBlockSize(std::uint32_t frames) override { m_maxBlockSize = frames; }
    std::uint32_t blockSize() const override { return m_maxBlockSize; }

    // Queues a change for the next block; false (dropped) when the queue is full. Any thread.
    bool queueParameterChange(Steinberg::Vst::ParamID id, double value, std::int32_t sampleOffset, bool echo);
    // Hands the changes the audio side passed back for the controller, in push order; the count handled.
    template <class Handler> std::size_t drainControllerChanges(Handler&& handler) {
        return m_state->controllerQueue.drain(
            [&](const VST3ParameterChange& change) { handler(change.id, change.value); });
    }
    void rebuildMidiControllerTable();
    void rebuildProgramChangeTable();
    // Routes a controller, program change, channel pressure or pitch bend to the plug-in's parameter.
    void mapMidiToParameter(const EventNode& node);

    // The parameter id a channel's controller (0-127, 128 pressure, 129 pitch bend) is mapped to; -1 for none.
    std::int32_t midiControllerParameter(int channel, int controller) const {
        return m_midiControllers[std::size_t(channel)][std::size_t(controller)];
    }
    std::int32_t programChangeParameter(int channel) const { return m_programChanges[std::size_t(channel)]; }
    const Steinberg::Vst::ProcessData& processData() const { return m_state->data; }
    const Steinberg::Vst::ProcessContext& processContext() const { return m_state->context; }
    const VST3ProcessState& state() const { return *m_state; }

private:
    void setUpBuses();
    std::vector<BusEntry> readBusInfos(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction);
    void bindBuffers();
    void fillContext(const ProcessContext& context);
    void addParameterPoint(Steinberg::Vst::ParamID id, std::int32_t offset, double value);

    VST3Plugin* m_plugin;
    std::unique_ptr<VST3ProcessState> m_state;
    std::uint32_t m_maxBlockSize = 0;
    std::vector<std::unique_ptr<VSTAudioPin>> m_inputPins;
    std::vector<std::unique_ptr<VSTAudioPin>> m_outputPins;
    std::vector<Steinberg::Vst::AudioBusBuffers> m_inputBuffers;
    std::vector<Steinberg::Vst::AudioBusBuffers> m_outputBuffers;
    std::array<std::array<std::int32_t, 130>, 16> m_midiControllers{};
    std::array<std::int32_t, 16> m_programChanges{};
};

} // namespace OV::HOSTING
