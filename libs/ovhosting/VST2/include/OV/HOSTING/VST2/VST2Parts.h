#pragma once

// The five parts of a VST2 plug-in: processing, parameters, presets, state and editor. Each reaches the effect
// through its plug-in (or, for processing, the effect record given to it).

#include "OV/GP/BlockAllocator.h"
#include "OV/GP/TaggedStack.h"
#include "OV/HOSTING/PluginSerializers.h"
#include "OV/HOSTING/VST2/VST2Interface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV::HOSTING {

class VST2Plugin;

// A MIDI event the effect sent to the host, as kept on the output stack.
struct VST2OutputEvent {
    std::int32_t size = 40;
    std::int32_t kind = kEventMidi;
    std::int32_t zero = 0;
    std::int32_t minusOne = -1;
    std::uint32_t midiWord = 0; // layout of EventNode::midiWord
    std::uint8_t zeros[12] = {};
    std::int64_t samplePosition = 0;
    std::atomic<std::uint64_t> link{0};
    std::uint8_t zerosAfter[16] = {};
};
static_assert(sizeof(VST2OutputEvent) == 64);

class VST2Processing final : public PluginProcessing {
public:
    static constexpr std::size_t kMaxEvents = 1024;

    explicit VST2Processing(VST2::AEffect* effect);
    ~VST2Processing() override;

    std::intptr_t startAudio() override;
    std::intptr_t stopAudio() override;
    void process(EventList& events, const ProcessContext& context) override;
    std::int32_t latency() const override;
    bool setBusArrangement(const BusArrangement& arrangement) override;
    BusArrangement busArrangement() const override { return m_arrangement; }
    AudioPin* pin(std::int32_t direction, std::int32_t index) override;
    std::int32_t pinCount(std::int32_t direction) const override;
    std::optional<std::int64_t> sideChainBus() const override;
    void activateSideChain(bool) override {}
    void setSampleRate(float rate) override;
    float sampleRate() const override { return m_sampleRate; }
    void setBlockSize(std::uint32_t frames) override;
    std::uint32_t blockSize() const override { return m_blockSize; }

    // The effect's output events (audioMasterProcessEvents), queued from any thread; std::bad_alloc when no node can
    // be had.
    void queueOutputEvents(const VST2::VstEvents* events);
    // Hands the queued output events to the visitor in the order they were queued and frees them; returns how many.
    template <class Visitor> std::size_t takeOutputEvents(Visitor&& visitor) {
        auto* node = static_cast<VST2OutputEvent*>(m_outputEvents.takeAll());
        VST2OutputEvent* ordered = nullptr;
        while (node != nullptr) { // the stack holds the newest first
            auto* next = static_cast<VST2OutputEvent*>(OV::GP::TaggedStack::pointerOf(node->link.load()));
            node->link.store(OV::GP::TaggedStack::pointerBits(ordered));
            ordered = node;
            node = next;
        }
        std::size_t count = 0;
        while (ordered != nullptr) {
            auto* next = static_cast<VST2OutputEvent*>(OV::GP::TaggedStack::pointerOf(ordered->link.load()));
            visitor(static_cast<const VST2OutputEvent&>(*ordered));
            ordered->~VST2OutputEvent();
            m_outputAllocator.push(ordered);
            ordered = next;
            ++count;
        }
        return count;
    }

    VST2::VstTimeInfo* timeInfo() { return &m_timeInfo; }

private:
    void updateTimeInfo(const ProcessContext& context);

    VST2::VstTimeInfo m_timeInfo{};
    std::unique_ptr<VST2::VstEventBlock<kMaxEvents>> m_events;
    std::unique_ptr<VST2::VstMidiEvent[]> m_midiEvents;
    VST2::AEffect* m_effect;
    OV::GP::TaggedStack m_outputEvents;
    OV::GP::DA::BlockAllocator m_outputAllocator;
    std::uint32_t m_blockSize = 0;
    float m_sampleRate = 0.0f;
    VSTAudioPin m_inputPin;
    VSTAudioPin m_outputPin;
    BusArrangement m_arrangement;
    std::vector<float*> m_channels; // inputs then outputs, filled for each block
};

class VST2Parameters final : public PluginParameters {
public:
    explicit VST2Parameters(VST2Plugin* plugin) : m_plugin(plugin) {}

    std::int32_t count() const override;
    double value(std::int32_t index) const override;
    void displayText(std::int32_t index, std::string& text) const override;
    void setValue(std::int32_t index, double value) override;
    void setValueAt(std::int32_t index, double value, std::int32_t samplePosition) override;
    bool nameText(std::int32_t index, std::string& text, std::int32_t maximumLength) const override;
    bool info(std::int32_t index, ParameterInfo& info) const override;
    std::uint32_t parameterId(std::int32_t index) const override { return static_cast<std::uint32_t>(index); }
    std::uint32_t parameterIndex(std::uint32_t id) const override { return id; }

private:
    bool inRange(std::int32_t index) const { return index >= 0 && index < count(); }

    VST2Plugin* m_plugin;
};

class VST2Presets final : public PluginPresets {
public:
    explicit VST2Presets(VST2Plugin* plugin) : m_plugin(plugin) {}

    std::int32_t count() const override;
    PresetLocation current() const override;
    bool select(const PresetLocation& location) override;
    std::string presetName(const PresetLocation& location) const override;
    // Renames a program (the text is UTF-8); nothing when the effect has no programs.
    void setProgramName(std::int32_t index, const std::string& text);

private:
    std::int32_t clamped(std::int32_t index) const;

    VST2Plugin* m_plugin;
};

// The 'OVVS' parameter bank.
inline constexpr std::int32_t kBankTag = 0x4F565653;            // 'OVVS'
inline constexpr std::int32_t kBankProgramsLayout = 0x54505043; // 'TPPC': programs and current values
inline constexpr std::int32_t kBankValuesLayout = 0x54506143;   // 'TPaC': values only
inline constexpr std::size_t kBankNameBytes = 50;
inline constexpr std::size_t kBankNameUnits = 24;

class VST2Serializer final : public ODSPluginSerializer, public OVSoundPluginSerializer, public PluginSerializer {
public:
    explicit VST2Serializer(VST2Plugin* plugin);

    bool save(PluginState& state) override;
    bool load(const PluginState& state) override;

private:
    bool saveBank(PluginState& state);
    bool loadBank(const PluginState& state);

    VST2Plugin* m_plugin;
};

} // namespace OV::HOSTING
