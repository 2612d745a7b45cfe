#include "OV/HOSTING/VST2/VST2Plugin.h"

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST2/VST2Editor.h"
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "PluginTextBuffer.h"
#include "VST2HostValues.h"
#include "platform/library/LibraryFile.h"

#include <cstring>
#include <string_view>

namespace OV::HOSTING {

using namespace VST2;

namespace {

constexpr std::uint16_t kODSNegotiation = 0x20;
constexpr std::uint64_t kODSNegotiatedVersion = 8;

// The record of the integration-standard queries: a 64-bit pointer or version and a flag.
struct ODSQueryRecord {
    std::uint64_t pointer = 0;
    std::uint8_t flag = 0;
};

bool beginsWithMakerName(std::string_view text) {
    return text.starts_with(makerName());
}

// The most channels an effect may have on either side: past any real layout. An effect that reports more is no
// plug-in a host can run (its channel arrays are sized by the counts).
constexpr std::int32_t kMaxChannels = 1024;

std::int32_t vst2Id(const PluginDescriptor& descriptor) {
    const auto* vst2 = dynamic_cast<const VST2PluginDescriptor*>(&descriptor);
    return vst2 != nullptr ? static_cast<std::int32_t>(vst2->uid.id) : 0;
}

} // namespace

std::intptr_t safeDispatch(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* pointer,
                           float option) noexcept {
    if (effect == nullptr || effect->dispatcher == nullptr) {
        return 0;
    }
    try {
        return effect->dispatcher(effect, opcode, index, value, pointer, option);
    } catch (...) {
        return 0;
    }
}

VST2Plugin::VST2Plugin(const PluginDescriptor& descriptor, const HostIdentity& host)
    : m_vendor(descriptor.vendor), m_serializer(std::make_unique<VST2Serializer>(this)),
      m_parameters(std::make_unique<VST2Parameters>(this)), m_presets(std::make_unique<VST2Presets>(this)),
      m_editor(std::make_unique<VST2Editor>(this)), m_host(host) {
    load(descriptor);
    try {
        if (m_effect->numInputs < 0 || m_effect->numInputs > kMaxChannels || m_effect->numOutputs < 0 ||
            m_effect->numOutputs > kMaxChannels) {
            throw plugin_error("VST2 plugin reports " + std::to_string(m_effect->numInputs) + " inputs and " +
                               std::to_string(m_effect->numOutputs) + " outputs.");
        }
        m_processing = std::make_unique<VST2Processing>(m_effect);
    } catch (...) {
        unload();
        throw;
    }
}

VST2Plugin::~VST2Plugin() {
    unload();
}

void VST2Plugin::unload() noexcept {
    m_editor.reset();
    if (m_effect != nullptr) {
        dispatch(effClose);
    }
    m_parameters.reset();
    m_processing.reset();
    m_serializer.reset();
    m_presets.reset();
    m_library.close();
    m_effect = nullptr;
}

void VST2Plugin::load(const PluginDescriptor& descriptor) {
    const std::string path = descriptor.path.string();
    if (path.empty()) {
        throw plugin_error("VST2 plugin descriptor has empty filename.");
    }
    setHostValuesForCreation(vst2Id(descriptor), m_host);

    // Only a whole regular file goes to the loader: a FIFO would hold it for good, a cut-off file end the process.
    if (!Platform::checkLibraryFile(path) || !m_library.open(path)) {
        throw plugin_error("LoadLibraryW( " + path + " ) failed.");
    }
    auto entry = m_library.function<VSTPluginEntry>("VSTPluginMain");
    if (entry == nullptr) {
        entry = m_library.function<VSTPluginEntry>("main");
    }
    if (entry == nullptr) {
        m_library.close();
        throw plugin_error("GetProcAddress(...) failed. Neither 'VSTPluginMain' nor 'main' not found.");
    }
    AEffect* effect = nullptr;
    try {
        effect = entry(vst2HostCallback);
    } catch (...) {
        effect = nullptr;
    }
    if (effect == nullptr) {
        m_library.close();
        throw plugin_error("Loading VST2 plugin from entryPoint failed.");
    }
    if (effect->magic != kEffectMagic) {
        m_library.close();
        throw plugin_error("VST2 plugin could not be identified.");
    }
    m_effect = effect;
    m_effect->resvd1 = reinterpret_cast<std::intptr_t>(this);
    dispatch(effOpen);

    if (m_vendor.empty()) {
        PluginTextBuffer buffer;
        dispatch(effGetVendorString, 0, 0, buffer.data());
        m_vendor = buffer.text(kVendorNameBytes);
    }
    if (m_name.empty()) {
        PluginTextBuffer buffer;
        dispatch(effGetEffectName, 0, 0, buffer.data());
        m_name = buffer.text(kEffectNameBytes);
    }
    negotiateODS(descriptor.vendor);
}

void VST2Plugin::negotiateODS(const std::string& descriptorVendor) {
    m_isODSPlugin = beginsWithMakerName(descriptorVendor) || beginsWithMakerName(m_vendor);
    const bool answered = dispatch(effCanDo, 0, 0, const_cast<char*>("ODSCallbacks")) == 1;
    if (!answered && !m_isODSPlugin) {
        m_isODSActive = false;
        return;
    }
    m_isODSActive = true; // so that the negotiation below goes out
    bool accepted = false;
    ODSQueryRecord record;
    if (dispatch(effVendorSpecific, odsIndex(kODSQuery, kODSNegotiation), 0, &record) == 1 &&
        record.pointer == kODSNegotiatedVersion) {
        const bool wantsSend = record.flag != 0;
        record.pointer = 1;
        accepted = dispatch(effVendorSpecific, odsIndex(kODSRequest, kODSNegotiation), 0, &record) == 1;
        if (accepted && wantsSend) {
            record.pointer = 1;
            dispatch(effVendorSpecific, odsIndex(kODSSend, kODSNegotiation), 8, &record);
        }
    }
    m_isODSActive = (answered && accepted) || m_isODSPlugin;
    m_supportsOVSound = checkOVSoundSupport();
}

PluginProcessing* VST2Plugin::processing() {
    return m_processing.get();
}

PluginParameters* VST2Plugin::parameters() {
    return m_parameters.get();
}

PluginPresets* VST2Plugin::presets() {
    return m_presets.get();
}

EditorBase* VST2Plugin::editor() {
    return m_editor.get();
}

PluginSerializer* VST2Plugin::serializer() {
    return m_serializer.get();
}

bool VST2Plugin::isInstrument() const {
    return m_effect != nullptr && (m_effect->flags & effFlagsIsSynth) != 0;
}

std::int32_t VST2Plugin::getUniqueId() const {
    return m_effect != nullptr ? m_effect->uniqueID : 0;
}

std::intptr_t VST2Plugin::vstVersion() const {
    return dispatch(effGetVstVersion);
}

bool VST2Plugin::hasProgramChunks() const {
    return m_effect != nullptr && (m_effect->flags & effFlagsProgramChunks) != 0;
}

std::intptr_t VST2Plugin::dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* pointer,
                                   float option) const {
    return safeDispatch(m_effect, opcode, index, value, pointer, option);
}

bool VST2Plugin::odsQuery(std::uint16_t code, void** pointer, bool* flag) {
    if (!m_isODSActive) {
        return false;
    }
    ODSQueryRecord record;
    if (dispatch(effVendorSpecific, odsIndex(kODSQuery, code), 0, &record) != 1) {
        return false;
    }
    if (pointer != nullptr)
        *pointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(record.pointer));
    if (flag != nullptr)
        *flag = record.flag != 0;
    return true;
}

bool VST2Plugin::odsRequest(std::uint16_t code, void* record, std::size_t) {
    return m_isODSActive && dispatch(effVendorSpecific, odsIndex(kODSRequest, code), 0, record) == 1;
}

bool VST2Plugin::odsSend(std::uint16_t code, void* record, std::int64_t value) {
    return m_isODSActive &&
           dispatch(effVendorSpecific, odsIndex(kODSSend, code), static_cast<std::intptr_t>(value), record) == 1;
}

} // namespace OV::HOSTING
