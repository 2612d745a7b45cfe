#pragma once

// The hosted plug-in of one class of a VST3 module: takes the module from the module cache, creates the class's
// component and edit controller (one object or two), connects them through connection proxies, hands the
// controller the component's state, negotiates the integration-standard extensions and owns its five parts. The
// VST3 interfaces are only declared here; their definitions stay in the VST3 host's own sources.

#include "OV/HOSTING/Plugin.h"
#include "OV/HOSTING/PluginUID.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Steinberg {
class IPluginFactory;
namespace Vst {
class IAudioProcessor;
class IComponent;
class IConnectionPoint;
class IEditController;
class IMidiMapping;
class IUnitInfo;
} // namespace Vst
} // namespace Steinberg
namespace ods {
class IODS1Plugin;
}
namespace VST3::Hosting {
class Module;
}

namespace OV::HOSTING {

class PluginDescriptor;
class VST3ConnectionProxy;
class VST3Editor;
class VST3HostContext;
class VST3Parameters;
class VST3Presets;
class VST3Processing;
class VST3Serializer;

class VST3Plugin final : public Plugin {
public:
    // The descriptor's id must be a VST3UID (std::bad_cast otherwise); an all-zero id selects the module's first
    // audio-module class. Throws plugin_error when the module or the class cannot be set up; nothing stays
    // held then.
    VST3Plugin(const PluginDescriptor& descriptor, const HostIdentity& host);
    ~VST3Plugin() override;

    PluginProcessing* processing() override;
    PluginParameters* parameters() override;
    PluginPresets* presets() override;
    EditorBase* editor() override;
    PluginSerializer* serializer() override;
    // The factory class's name and the factory's vendor.
    std::string name() const override;
    std::string vendor() const override;
    bool isODSActive() const override { return m_isODSActive; }
    bool supportsOVSound() const override { return m_supportsOVSound; }
    std::uint32_t format() const override { return 2; }
    bool isInstrument() const override { return m_isInstrument; }
    bool isODSPlugin() const override { return m_isODSPlugin; }
    // Through the controller's integration interface; false without one.
    bool odsQuery(std::uint16_t code, void** pointer, bool* flag) override;
    bool odsRequest(std::uint16_t code, void* record, std::size_t recordSize) override;
    bool odsSend(std::uint16_t code, void* record, std::int64_t value) override;

    const VST3UID::ClassId& classId() const { return m_classId; }
    Steinberg::Vst::IComponent* component() const { return m_component; }
    Steinberg::Vst::IAudioProcessor* audioProcessor() const { return m_audioProcessor; }
    Steinberg::Vst::IEditController* controller() const { return m_controller; }
    Steinberg::Vst::IUnitInfo* unitInfo() const { return m_unitInfo; }
    Steinberg::Vst::IMidiMapping* midiMapping() const { return m_midiMapping; }
    // The component and the controller are two objects.
    bool hasSeparateController() const { return m_separateController; }
    // Both connection proxies exist (component and controller are connected).
    bool isConnected() const { return m_componentProxy != nullptr && m_controllerProxy != nullptr; }
    VST3ConnectionProxy* componentProxy() const { return m_componentProxy; }
    VST3HostContext* hostContext() const { return m_hostContext; }
    VST3Processing* vst3Processing() const { return m_processing.get(); }
    VST3Parameters* vst3Parameters() const { return m_parameters.get(); }
    VST3Presets* vst3Presets() const { return m_presets.get(); }
    VST3Editor* vst3Editor() const { return m_editor.get(); }
    const std::filesystem::path& modulePath() const { return m_modulePath; }

private:
    void setUpComponent(const std::filesystem::path& path, const VST3UID::ClassId& requested);
    void createSeparateController();
    void connect();
    void transferState();
    void negotiateODS();
    void createParts();
    // Lets go of every interface and of the module use (terminating component and controller when asked).
    void tearDown(bool terminate) noexcept;

    VST3UID::ClassId m_classId{};
    std::shared_ptr<VST3::Hosting::Module> m_module;
    Steinberg::IPluginFactory* m_factory = nullptr;
    Steinberg::Vst::IComponent* m_component = nullptr;
    Steinberg::Vst::IAudioProcessor* m_audioProcessor = nullptr;
    Steinberg::Vst::IEditController* m_controller = nullptr;
    Steinberg::Vst::IUnitInfo* m_unitInfo = nullptr;
    Steinberg::Vst::IMidiMapping* m_midiMapping = nullptr;
    VST3ConnectionProxy* m_componentProxy = nullptr;
    VST3ConnectionProxy* m_controllerProxy = nullptr;
    VST3HostContext* m_hostContext = nullptr;
    bool m_isODSPlugin = false;
    bool m_isODSActive = false;
    bool m_supportsOVSound = false;
    bool m_isInstrument = false;
    bool m_separateController = false;
    std::unique_ptr<VST3Processing> m_processing;
    std::unique_ptr<VST3Serializer> m_serializer;
    std::unique_ptr<VST3Parameters> m_parameters;
    std::unique_ptr<VST3Presets> m_presets;
    std::unique_ptr<VST3Editor> m_editor;
    ods::IODS1Plugin* m_odsInterface = nullptr;
    std::filesystem::path m_modulePath;
    std::string m_name;
    std::string m_vendor;
};

} // namespace OV::HOSTING
