#pragma once

// The hosted plug-in of one VST2 effect: loads the file, opens the effect, reads its names, negotiates the
// integration-standard extensions and owns its five parts. Plug-ins are created one at a time (the host callback
// answers effects that ask before their record exists from process-wide values that each creation sets).

#include "OV/HOSTING/Plugin.h"
#include "OV/HOSTING/VST2/VST2Interface.h"
#include "platform/library/SharedLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::HOSTING {

class PluginDescriptor;
class VST2Processing;
class VST2Parameters;
class VST2Presets;
class VST2Serializer;
class VST2Editor;

class VST2Plugin final : public Plugin {
public:
    // Throws plugin_error when the file does not load as a VST2 effect; nothing stays loaded then.
    VST2Plugin(const PluginDescriptor& descriptor, const HostIdentity& host);
    ~VST2Plugin() override;

    PluginProcessing* processing() override;
    PluginParameters* parameters() override;
    PluginPresets* presets() override;
    EditorBase* editor() override;
    PluginSerializer* serializer() override;
    std::string name() const override { return m_name; }
    std::string vendor() const override { return m_vendor; }
    bool isODSActive() const override { return m_isODSActive; }
    bool supportsOVSound() const override { return m_supportsOVSound; }
    std::uint32_t format() const override { return 1; }
    bool isInstrument() const override;
    bool isODSPlugin() const override { return m_isODSPlugin; }
    bool odsQuery(std::uint16_t code, void** pointer, bool* flag) override;
    bool odsRequest(std::uint16_t code, void* record, std::size_t recordSize) override;
    bool odsSend(std::uint16_t code, void* record, std::int64_t value) override;

    // The effect's unique id; 0 without effect.
    std::int32_t getUniqueId() const;
    std::intptr_t vstVersion() const;
    bool hasProgramChunks() const;
    // The effect's dispatcher; 0 without effect and when the effect throws.
    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* pointer = nullptr, float option = 0.0f) const;

    VST2::AEffect* effect() const { return m_effect; }
    const HostIdentity& hostIdentity() const { return m_host; }
    VST2Processing* vst2Processing() const { return m_processing.get(); }
    VST2Parameters* vst2Parameters() const { return m_parameters.get(); }
    VST2Presets* vst2Presets() const { return m_presets.get(); }
    VST2Editor* vst2Editor() const { return m_editor.get(); }

private:
    void load(const PluginDescriptor& descriptor);
    void negotiateODS(const std::string& descriptorVendor);
    void unload() noexcept;

    VST2::AEffect* m_effect = nullptr;
    bool m_isODSPlugin = false;
    OV::Platform::SharedLibrary m_library;
    std::string m_name;
    std::string m_vendor;
    bool m_isODSActive = false;
    bool m_supportsOVSound = false;
    std::unique_ptr<VST2Processing> m_processing;
    std::unique_ptr<VST2Serializer> m_serializer;
    std::unique_ptr<VST2Parameters> m_parameters;
    std::unique_ptr<VST2Presets> m_presets;
    std::unique_ptr<VST2Editor> m_editor;
    HostIdentity m_host;
};

// The effect's dispatcher inside a catch-all: 0 without effect or dispatcher and when the effect throws.
std::intptr_t safeDispatch(VST2::AEffect* effect, std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                           void* pointer = nullptr, float option = 0.0f) noexcept;

// The host callback handed to every effect's entry point.
std::intptr_t vst2HostCallback(VST2::AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                               void* pointer, float option);

// Handlers of vendor requests that effects send to the host: (code, pointer, value) -> accepted.
using VST2VendorHook = std::function<bool(std::uint16_t code, void* pointer, std::int64_t value)>;
// The handler of the effects' 'QD' requests; it starts as one that accepts every request. An empty one makes the
// host refuse them and stop offering "OVZVPIVendorSpecificCallbacks".
void setVendorSpecificHook(VST2VendorHook hook);
// The handler of the integration standard's 'OV' 0x32 request (value 16); empty at start.
void setVendorRequestHook(VST2VendorHook hook);
// The id the host answers to audioMasterCurrentId: the one of the plug-in created last.
std::int32_t currentShellId();

} // namespace OV::HOSTING
