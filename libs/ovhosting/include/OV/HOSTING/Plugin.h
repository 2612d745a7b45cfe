#pragma once

// A hosted plug-in behind one abstract class, whatever its format, with its five parts: processing, parameters,
// presets, state and editor. Plug-ins are created from a descriptor and a host identity, and throw plugin_error
// when they cannot load.

#include "OV/HOSTING/EditorBase.h"
#include "OV/HOSTING/EventList.h"
#include "OV/HOSTING/PluginError.h"
#include "OV/HOSTING/PluginRecords.h"

#include <cstdint>
#include <optional>
#include <string>

namespace OV::HOSTING {

class Plugin;

// Integration-standard request prefixes: the top 16 bits of a 32-bit request index, the code in its low 16 bits.
inline constexpr std::uint32_t kODSQuery = std::uint32_t('O') << 8 | 'v';
inline constexpr std::uint32_t kODSRequest = std::uint32_t('O') << 8 | 'V';
inline constexpr std::uint32_t kODSSend = std::uint32_t('o') << 8 | 'v';
inline constexpr std::uint32_t kODSFromPlugin = std::uint32_t('Q') << 8 | 'D';
constexpr std::int32_t odsIndex(std::uint32_t prefix, std::uint16_t code) {
    return static_cast<std::int32_t>(prefix << 16 | code);
}

class PluginProcessing {
public:
    virtual ~PluginProcessing() = default;
    virtual std::intptr_t startAudio() = 0;
    virtual std::intptr_t stopAudio() = 0;
    // Runs one block: the events go to the plug-in and the list is cleared.
    virtual void process(EventList& events, const ProcessContext& context) = 0;
    virtual std::int32_t latency() const = 0;
    // True when accepted; a plug-in that cannot change its buses accepts only its current arrangement.
    virtual bool setBusArrangement(const BusArrangement& arrangement) = 0;
    virtual BusArrangement busArrangement() const = 0;
    virtual AudioPin* pin(std::int32_t direction, std::int32_t index) = 0;
    virtual std::int32_t pinCount(std::int32_t direction) const = 0;
    virtual std::optional<std::int64_t> sideChainBus() const = 0;
    virtual void activateSideChain(bool active) = 0;
    virtual void setSampleRate(float rate) = 0;
    virtual float sampleRate() const = 0;
    virtual void setBlockSize(std::uint32_t frames) = 0;
    virtual std::uint32_t blockSize() const = 0;

protected:
    PluginProcessing() = default;
};

// What the host application learns of parameter edits; called on whatever thread the plug-in reports them from.
class ParameterListener {
public:
    virtual ~ParameterListener() = default;
    virtual void beginEdit(std::int32_t index) = 0;
    virtual void valueChanged(std::int32_t index, double value) = 0;
    virtual void endEdit(std::int32_t index) = 0;
    virtual void parametersChanged() = 0;
};

class PluginParameters {
public:
    virtual ~PluginParameters() = default;
    virtual std::int32_t count() const = 0;
    virtual double value(std::int32_t index) const = 0;
    // The value as the plug-in shows it; text stays as it was for an index out of range.
    virtual void displayText(std::int32_t index, std::string& text) const = 0;
    virtual void setValue(std::int32_t index, double value) = 0;
    virtual void setValueAt(std::int32_t index, double value, std::int32_t samplePosition) = 0;
    virtual bool nameText(std::int32_t index, std::string& text, std::int32_t maximumLength) const = 0;
    virtual bool info(std::int32_t index, ParameterInfo& info) const = 0;
    // All ones when there is none.
    virtual std::uint32_t parameterId(std::int32_t index) const = 0;
    virtual std::uint32_t parameterIndex(std::uint32_t id) const = 0;
    // Tells the listener that the parameters changed when the plug-in asked for a display update since last time.
    virtual void flushDisplayUpdate();

    void setListener(ParameterListener* listener) { m_listener = listener; }
    ParameterListener* listener() const { return m_listener; }
    // Marks a display update pending unless updates are suspended.
    void requestDisplayUpdate();
    bool displayUpdatePending() const { return m_pendingDisplayUpdate; }
    void suspendDisplayUpdates() { ++m_suspendCount; }
    void resumeDisplayUpdates() {
        if (m_suspendCount > 0)
            --m_suspendCount;
    }

protected:
    PluginParameters() = default;

private:
    ParameterListener* m_listener = nullptr;
    bool m_pendingDisplayUpdate = false;
    std::int32_t m_suspendCount = 0;
};

class PluginPresets {
public:
    virtual ~PluginPresets() = default;
    virtual std::int32_t count() const = 0;
    virtual PresetLocation current() const = 0;
    virtual bool select(const PresetLocation& location) = 0;
    virtual std::string presetName(const PresetLocation& location) const = 0;

protected:
    PluginPresets() = default;
};

class PluginSerializer {
public:
    virtual ~PluginSerializer() = default;
    // Fills the state of the kind it asks for (or the plug-in's own state); false when none could be had.
    virtual bool save(PluginState& state) = 0;
    virtual bool load(const PluginState& state) = 0;

protected:
    PluginSerializer() = default;
};

class Plugin {
public:
    virtual ~Plugin() = default;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    virtual PluginProcessing* processing() = 0;
    virtual PluginParameters* parameters() = 0;
    virtual PluginPresets* presets() = 0;
    virtual EditorBase* editor() = 0;
    virtual PluginSerializer* serializer() = 0;
    virtual std::string name() const = 0;
    virtual std::string vendor() const = 0;
    virtual bool isODSActive() const = 0;
    virtual bool supportsOVSound() const = 0;
    // 1 VST2, 2 VST3.
    virtual std::uint32_t format() const = 0;
    virtual bool isInstrument() const = 0;
    // The vendor text begins with the maker's name.
    virtual bool isODSPlugin() const = 0;
    // Integration-standard requests; false without contacting the plug-in while the extensions are inactive.
    virtual bool odsQuery(std::uint16_t code, void** pointer, bool* flag) = 0;
    virtual bool odsRequest(std::uint16_t code, void* record, std::size_t recordSize) = 0;
    virtual bool odsSend(std::uint16_t code, void* record, std::int64_t value) = 0;

    // True when the plug-in is the maker's and answers the sound-state query with a state.
    bool checkOVSoundSupport();

protected:
    Plugin() = default;
};

} // namespace OV::HOSTING
