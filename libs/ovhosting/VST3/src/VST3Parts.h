#pragma once

// The parameters, presets and state parts of a hosted VST3 plug-in. They reach the component, the controller and
// the processing part through their plug-in. Control or UI thread only; the processing part's queues are what they
// share with the audio thread.

#include "OV/HOSTING/Plugin.h"
#include "OV/HOSTING/PluginSerializers.h"
#include "kit/KitInterfaces.h"

#include <cstdint>
#include <map>
#include <vector>

namespace OV::HOSTING {

class VST3Plugin;

// The most parameters taken from a controller's count.
inline constexpr std::int32_t kVST3MaxParameters = 1 << 16;

class VST3Parameters final : public PluginParameters {
public:
    explicit VST3Parameters(VST3Plugin* plugin);

    // Indices are the plug-in's parameter ids.
    std::int32_t count() const override;
    double value(std::int32_t id) const override;
    void displayText(std::int32_t id, std::string& text) const override;
    void setValue(std::int32_t id, double value) override;
    // Only queued for the audio side, which echoes it to the controller.
    void setValueAt(std::int32_t id, double value, std::int32_t samplePosition) override;
    bool nameText(std::int32_t id, std::string& text, std::int32_t maximumLength) const override;
    bool info(std::int32_t id, ParameterInfo& info) const override;
    std::uint32_t parameterId(std::int32_t position) const override;
    std::uint32_t parameterIndex(std::uint32_t id) const override;
    // The listener hears a pending update, then the changes the audio side passed back reach the controller.
    void flushDisplayUpdate() override;
    // Reads the controller's parameter list again.
    void rebuild();

private:
    const ParameterInfo* record(std::int32_t id) const;

    VST3Plugin* m_plugin;
    std::map<std::uint32_t, std::int32_t> m_positions;
    std::vector<ParameterInfo> m_records;
};

// The controller's unit interfaces, each held with one reference.
struct VST3UnitInterfaces {
    explicit VST3UnitInterfaces(Steinberg::Vst::IEditController* controller);
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> unitInfo;
    Steinberg::IPtr<Steinberg::Vst::IProgramListData> programListData;
    Steinberg::IPtr<Steinberg::Vst::IUnitData> unitData;
    Steinberg::Vst::IEditController* controller = nullptr;
};

class VST3Presets final : public PluginPresets {
public:
    // Selects the first program that loads.
    explicit VST3Presets(VST3Plugin* plugin);
    ~VST3Presets() override;

    std::int32_t count() const override;
    PresetLocation current() const override;
    bool select(const PresetLocation& location) override;
    std::string presetName(const PresetLocation& location) const override;

private:
    struct ProgramList {
        Steinberg::Vst::ProgramListID id = 0;
        std::int32_t position = 0;
    };
    const ProgramList* selectedList() const;
    // The first parameter flagged as program change of the selected unit.
    std::optional<Steinberg::Vst::ParamID> programChangeParameter() const;
    bool selectProgram(const PresetLocation& location);

    VST3Plugin* m_plugin;
    std::unique_ptr<VST3UnitInterfaces> m_units;
    PresetLocation m_lastSelection;
    bool m_busy = false;
    std::map<Steinberg::Vst::UnitID, ProgramList> m_unitLists;
};

class VST3Serializer final : public ODSPluginSerializer, public OVSoundPluginSerializer, public PluginSerializer {
public:
    explicit VST3Serializer(VST3Plugin* plugin);

    // Kind 6 and (with sound support) 7 through the integration standard; else a VST3 preset image, kind 1.
    bool save(PluginState& state) override;
    // A VST3 preset image of this class, or a raw chunk (tried wrapped as a VST 2 state, then as it is).
    bool load(const PluginState& state) override;

private:
    bool loadRawChunk(const PluginState& state);

    VST3Plugin* m_plugin;
};

} // namespace OV::HOSTING
