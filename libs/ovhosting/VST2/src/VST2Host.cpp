// The host side that every VST2 effect calls: the host callback and the process-wide values it answers from.

#include "OV/GP/Init.h"
#include "OV/HOSTING/EditorBaseUIA.h"
#include "OV/HOSTING/VST2/VST2Parts.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "VST2HostValues.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string_view>

namespace OV::HOSTING {

using namespace VST2;

namespace {

// The host's values, read by the callback on whatever thread an effect calls it from.
struct HostValues {
    std::atomic<std::int32_t> currentShellId{0};
    std::atomic<std::int32_t> vendorVersion{0};
    std::atomic<std::int32_t> language{-1};
    std::mutex textLock;
    std::array<char, kVendorStringBytes> productText{};
    std::mutex hookLock;
    VST2VendorHook vendorSpecificHook = [](std::uint16_t, void*, std::int64_t) { return true; };
    VST2VendorHook vendorRequestHook;
};

HostValues& hostValues() {
    static HostValues values;
    return values;
}

// Copies at most 63 bytes and a zero: the interface's text buffers are 64 bytes.
std::intptr_t copyHostText(std::string_view text, void* pointer) {
    if (pointer == nullptr) {
        return 0;
    }
    const std::size_t bytes = std::min(text.size(), kVendorStringBytes - 1);
    std::memcpy(pointer, text.data(), bytes);
    static_cast<char*>(pointer)[bytes] = '\0';
    return 1;
}

std::intptr_t languageAnswer() {
    HostValues& values = hostValues();
    std::int32_t answer = values.language.load(std::memory_order_acquire);
    if (answer != -1) {
        return answer;
    }
    const char* locale = OV::GP::currentLocaleName();
    switch (locale != nullptr ? locale[0] : '\0') {
    case 'D':
        answer = 2;
        break;
    case 'E':
        answer = 1;
        break;
    case 'F':
        answer = 3;
        break;
    case 'I':
        answer = 4;
        break;
    case 'J':
        answer = 6;
        break;
    case 'S':
        answer = 5;
        break;
    default:
        answer = 0;
        break;
    }
    std::int32_t unset = -1;
    values.language.compare_exchange_strong(unset, answer, std::memory_order_acq_rel);
    return values.language.load(std::memory_order_acquire);
}

bool canDo(const char* text) {
    if (text == nullptr) {
        return false;
    }
    static constexpr std::array<std::string_view, 6> kAnswered = {
        "sendVstTimeInfo", "sendVstEvents", "sendVstMidiEvent", "shellCategory", "supplyIdle", "sizeWindow"};
    const std::string_view asked(text);
    if (std::find(kAnswered.begin(), kAnswered.end(), asked) != kAnswered.end()) {
        return true;
    }
    if (asked == "OVZVPIVendorSpecificCallbacks") {
        std::lock_guard lock(hostValues().hookLock);
        return static_cast<bool>(hostValues().vendorSpecificHook);
    }
    return false;
}

std::intptr_t vendorSpecific(VST2Plugin* plugin, std::int32_t index, std::intptr_t value, void* pointer) {
    HostValues& values = hostValues();
    const auto prefix = static_cast<std::uint32_t>(index) >> 16;
    const auto code = static_cast<std::uint16_t>(index & 0xFFFF);
    if (index == odsIndex(kODSRequest, 0x32) && value == 16) {
        std::lock_guard lock(values.hookLock);
        return values.vendorRequestHook && values.vendorRequestHook(code, pointer, value) ? 1 : 0;
    }
    if (prefix != kODSFromPlugin) {
        return 0;
    }
    {
        std::lock_guard lock(values.hookLock);
        if (!values.vendorSpecificHook) {
            return 0;
        }
        values.vendorSpecificHook(code, pointer, value);
    }
    if (plugin != nullptr) {
        EditorBaseUIA::dispatchODSRequest(plugin->editor(), code, value, pointer);
    }
    return 1;
}

// The answers that need no plug-in.
std::intptr_t answerForAnyEffect(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* pointer,
                                 VST2Plugin* plugin) {
    HostValues& values = hostValues();
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterCurrentId:
        return values.currentShellId.load(std::memory_order_relaxed);
    case audioMasterWantMidi:
    case audioMasterGetParameterQuantization:
    case audioMasterWillReplaceOrAccumulate:
        return 1;
    case audioMasterGetNumAutomatableParameters:
        return 32767;
    case audioMasterGetCurrentProcessLevel:
        return 2;
    case audioMasterGetVendorString:
        return copyHostText("Orvanta", pointer);
    case audioMasterGetProductString: {
        std::lock_guard lock(values.textLock);
        return copyHostText(values.productText.data(), pointer);
    }
    case audioMasterGetVendorVersion:
        return values.vendorVersion.load(std::memory_order_relaxed);
    case audioMasterVendorSpecific:
        return vendorSpecific(plugin, index, value, pointer);
    case audioMasterCanDo:
        return canDo(static_cast<const char*>(pointer)) ? 1 : 0;
    case audioMasterGetLanguage:
        return languageAnswer();
    default:
        return 0;
    }
}

std::intptr_t answerForPlugin(VST2Plugin& plugin, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                              void* pointer, float option, bool& answered) {
    answered = true;
    VST2Processing* processing = plugin.vst2Processing();
    PluginParameters* parameters = plugin.parameters();
    switch (opcode) {
    case audioMasterAutomate:
        if (ParameterListener* listener = parameters->listener())
            listener->valueChanged(index, std::clamp(option, 0.0f, 1.0f));
        return 0;
    case audioMasterIdle:
        if (plugin.vstVersion() < 2400) {
            plugin.dispatch(effIdle);
            plugin.dispatch(effEditIdle);
        }
        return 1;
    case audioMasterGetTime:
        return processing != nullptr ? reinterpret_cast<std::intptr_t>(processing->timeInfo()) : 0;
    case audioMasterProcessEvents:
        if (processing == nullptr || pointer == nullptr)
            return 0;
        try {
            processing->queueOutputEvents(static_cast<const VstEvents*>(pointer));
        } catch (const std::exception&) {
            return 0; // out of memory: the events are dropped, the effect goes on
        }
        return 1;
    case audioMasterSizeWindow:
        if (EditorBase* editor = plugin.editor())
            editor->setSize({index, static_cast<std::int32_t>(value)}, UIA::kRectClient);
        return 1;
    case audioMasterGetSampleRate:
        return processing != nullptr ? std::intptr_t(processing->sampleRate()) : 0;
    case audioMasterGetBlockSize:
        return processing != nullptr ? std::intptr_t(processing->blockSize()) : 0;
    case audioMasterGetProductString:
        return copyHostText(plugin.hostIdentity().productText, pointer);
    case audioMasterGetVendorVersion:
        return plugin.hostIdentity().vendorVersion;
    case audioMasterUpdateDisplay:
        parameters->requestDisplayUpdate();
        return 1;
    case audioMasterBeginEdit:
        if (ParameterListener* listener = parameters->listener())
            listener->beginEdit(index);
        return 0;
    case audioMasterEndEdit:
        if (ParameterListener* listener = parameters->listener())
            listener->endEdit(index);
        return 0;
    default:
        answered = false;
        return 0;
    }
}

} // namespace

void setHostValuesForCreation(std::int32_t shellId, const HostIdentity& host) {
    HostValues& values = hostValues();
    values.currentShellId.store(shellId, std::memory_order_relaxed);
    values.vendorVersion.store(host.vendorVersion, std::memory_order_relaxed);
    std::lock_guard lock(values.textLock);
    values.productText.fill('\0');
    std::memcpy(values.productText.data(), host.productText.data(),
                std::min(host.productText.size(), values.productText.size() - 1));
}

std::intptr_t vst2HostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                               void* pointer, float option) {
    auto* plugin = effect != nullptr ? reinterpret_cast<VST2Plugin*>(effect->resvd1) : nullptr;
    if (plugin != nullptr) {
        bool answered = false;
        const std::intptr_t answer = answerForPlugin(*plugin, opcode, index, value, pointer, option, answered);
        if (answered) {
            return answer;
        }
    }
    return answerForAnyEffect(opcode, index, value, pointer, plugin);
}

void setVendorSpecificHook(VST2VendorHook hook) {
    std::lock_guard lock(hostValues().hookLock);
    hostValues().vendorSpecificHook = std::move(hook);
}

void setVendorRequestHook(VST2VendorHook hook) {
    std::lock_guard lock(hostValues().hookLock);
    hostValues().vendorRequestHook = std::move(hook);
}

std::int32_t currentShellId() {
    return hostValues().currentShellId.load(std::memory_order_relaxed);
}

} // namespace OV::HOSTING
