// A VST2 test effect built from our own interface declarations. Its behaviour comes from the control block
// (TestEffectControl.h); it passes its inputs through to its outputs and records what the host asks of it.

#include "OV/TestSupport/TestEffectControl.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

using namespace OV::HOSTING::VST2;
using namespace OV::HOSTING::TestEffect;

namespace {

Control g_control;

void copyText(void* destination, const char* text, std::size_t capacity) {
    if (destination == nullptr)
        return;
    const std::size_t length = ::strnlen(text, capacity - 1);
    std::memcpy(destination, text, length);
    static_cast<char*>(destination)[length] = '\0';
}

Program& currentProgram() {
    return g_control.programs[std::clamp(g_control.currentProgram, 0, kMaxPrograms - 1)];
}

std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void* pointer) {
    if (g_control.vendorCallCount < kMaxVendorCalls)
        g_control.vendorCalls[g_control.vendorCallCount++] = {index, value};
    const auto prefix = static_cast<std::uint32_t>(index) >> 16;
    const auto code = index & 0xFFFF;
    struct Query {
        std::uint64_t pointer;
        std::uint8_t flag;
    };
    struct State {
        std::uint64_t data;
        std::uint64_t size;
    };
    if (prefix == ('O' << 8 | 'v') && code == 0x20) {
        auto* query = static_cast<Query*>(pointer);
        query->pointer = g_control.odsVersion;
        query->flag = g_control.odsFlag;
        return 1;
    }
    if (prefix == ('O' << 8 | 'V') && code == 0x20)
        return g_control.odsAccept ? 1 : 0;
    if (prefix == ('O' << 8 | 'v') && code == 48) {
        auto* query = static_cast<Query*>(pointer);
        query->pointer = g_control.soundPointer;
        query->flag = g_control.soundFlag;
        return 1;
    }
    if (prefix == ('O' << 8 | 'V') && (code == 48 || code == 9)) {
        auto* state = static_cast<State*>(pointer);
        state->data = reinterpret_cast<std::uintptr_t>(g_control.chunk);
        state->size = std::uint64_t(g_control.chunkSize);
        return 1;
    }
    if (prefix == ('o' << 8 | 'v') && (code == 48 || code == 8)) {
        const auto* state = static_cast<const State*>(pointer);
        g_control.loadedChunkSize = std::intptr_t(std::min<std::uint64_t>(state->size, kChunkBytes));
        std::memcpy(g_control.loadedChunk, reinterpret_cast<const void*>(state->data),
                    std::size_t(g_control.loadedChunkSize));
        return 1;
    }
    return prefix == ('o' << 8 | 'v') ? 1 : 0;
}

std::intptr_t dispatcher(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* pointer,
                         float option) {
    if (opcode >= 0 && opcode < 128)
        ++g_control.calls[opcode];
    if (opcode == g_control.throwOnOpcode)
        throw std::runtime_error("test effect throws");
    const bool inRange = index >= 0 && index < std::min(g_control.numParams, kMaxParams);
    switch (opcode) {
    case effClose:
        --g_control.liveEffects;
        delete effect;
        return 0;
    case effSetProgram:
        g_control.currentProgram = static_cast<std::int32_t>(value);
        return 0;
    case effGetProgram:
        return g_control.currentProgram;
    case effSetProgramName:
        copyText(currentProgram().name, static_cast<const char*>(pointer), 25);
        return 0;
    case effGetProgramName:
        copyText(pointer, currentProgram().name, sizeof(Program::name));
        return 0;
    case effGetProgramNameIndexed:
        if (!g_control.namesIndexed || index < 0 || index >= kMaxPrograms)
            return 0;
        copyText(pointer, g_control.programs[index].name, sizeof(Program::name));
        return 1;
    case effGetParamLabel:
        if (inRange)
            copyText(pointer, g_control.parameters[index].unit, 64);
        return 0;
    case effGetParamDisplay:
        if (inRange)
            copyText(pointer, g_control.parameters[index].display, 64);
        return 0;
    case effGetParamName:
        if (!inRange)
            return 0;
        copyText(pointer, g_control.parameters[index].name, 65);
        return g_control.parameters[index].nameAnswer;
    case effGetParameterProperties: {
        if (!inRange)
            return 0;
        const Parameter& parameter = g_control.parameters[index];
        auto* properties = static_cast<VstParameterProperties*>(pointer);
        std::memcpy(properties->label, parameter.label, sizeof properties->label);
        std::memcpy(properties->shortLabel, parameter.shortLabel, sizeof properties->shortLabel);
        properties->flags = parameter.propertyFlags;
        properties->minInteger = parameter.minInteger;
        properties->maxInteger = parameter.maxInteger;
        properties->stepInteger = parameter.stepInteger;
        properties->reserved = parameter.reserved;
        return parameter.propertiesAnswer;
    }
    case effSetSampleRate:
        g_control.sampleRate = option;
        return 0;
    case effSetBlockSize:
        g_control.blockSize = value;
        return 0;
    case effGetChunk:
        *static_cast<void**>(pointer) = g_control.chunkSize > 0 ? g_control.chunk : nullptr;
        return g_control.chunkSize;
    case effSetChunk:
        g_control.loadedChunkSize = value;
        std::memcpy(g_control.loadedChunk, pointer, std::size_t(std::clamp<std::intptr_t>(value, 0, kChunkBytes)));
        return 1;
    case effProcessEvents: {
        const auto* events = static_cast<const VstEvents*>(pointer);
        VstEvent* const* list = events->events;
        ++g_control.eventBlocks;
        g_control.lastEventCount = events->numEvents;
        for (int i = 0; i < std::min(events->numEvents, kMaxLoggedEvents); ++i)
            std::memcpy(&g_control.firstEvents[i], list[i], sizeof(VstMidiEvent));
        return 1;
    }
    case effGetPlugCategory:
        return g_control.plugCategory;
    case effGetEffectName:
        copyText(pointer, g_control.effectName, 64);
        return 1;
    case effGetVendorString:
        copyText(pointer, g_control.vendor, 64);
        return 1;
    case effGetVendorVersion:
        return g_control.vendorVersion;
    case effVendorSpecific:
        return vendorSpecific(index, value, pointer);
    case effCanDo: {
        const std::string_view asked = pointer != nullptr ? static_cast<const char*>(pointer) : "";
        if (asked == "receiveVstMidiEvent")
            return g_control.receiveMidiAnswer;
        if (asked == "ODSCallbacks")
            return g_control.odsCallbacksAnswer;
        return 0;
    }
    case effGetVstVersion:
        return g_control.vstVersion;
    case effEditGetRect:
        if (pointer != nullptr)
            *static_cast<ERect**>(pointer) = g_control.hasEditRect ? &g_control.editRect : nullptr;
        return g_control.hasEditRect ? 1 : 0;
    case effEditOpen:
        g_control.editParent = pointer;
        return 1;
    case effShellGetNextPlugin: {
        static int next = 0;
        if (g_control.calls[effShellGetNextPlugin] == 1)
            next = 0;
        if (next >= std::min(g_control.shellCount, kMaxShellMembers))
            return 0;
        copyText(pointer, g_control.shell[next].name, 64);
        return g_control.shell[next++].id;
    }
    default:
        return 0;
    }
}

float getParameter(AEffect*, std::int32_t index) {
    return index >= 0 && index < kMaxParams ? currentProgram().values[index] : 0.0f;
}

void setParameter(AEffect*, std::int32_t index, float value) {
    if (index >= 0 && index < kMaxParams)
        currentProgram().values[index] = value;
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, std::int32_t frames) {
    ++g_control.processCalls;
    g_control.lastFrames = frames;
    for (std::int32_t channel = 0; channel < effect->numOutputs; ++channel) {
        if (outputs[channel] == nullptr)
            continue;
        const float* in = channel < effect->numInputs ? inputs[channel] : nullptr;
        for (std::int32_t i = 0; i < frames; ++i)
            outputs[channel][i] = in != nullptr ? in[i] : 0.0f;
    }
}

AEffect* createEffect(AudioMasterCallback host) {
    g_control.host = host;
    g_control.currentIdAtEntry = host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
    host(nullptr, audioMasterGetProductString, 0, 0, g_control.productAtEntry, 0.0f);
    if (g_control.entryResult == EntryResult::Null)
        return nullptr;
    auto* effect = new AEffect{};
    effect->magic = g_control.entryResult == EntryResult::BadMagic ? fourCharacters('B', 'a', 'd', '!') : kEffectMagic;
    effect->dispatcher = dispatcher;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    effect->numPrograms = g_control.numPrograms;
    effect->numParams = g_control.numParams;
    effect->numInputs = g_control.numInputs;
    effect->numOutputs = g_control.numOutputs;
    effect->flags = g_control.flags;
    effect->initialDelay = g_control.initialDelay;
    effect->uniqueID = g_control.uniqueID;
    effect->processReplacing = processReplacing;
    g_control.lastEffect = effect;
    ++g_control.liveEffects;
    if (g_control.entryResult == EntryResult::BadMagic) {
        --g_control.liveEffects; // the host drops it unopened, as the interface has no other way
        g_control.lastEffect = nullptr;
        static AEffect rejected;
        rejected = *effect;
        delete effect;
        return &rejected;
    }
    return effect;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) Control* ovTestEffectControl() {
    return &g_control;
}

__attribute__((visibility("default"))) Control* ovTestEffectReset() {
    g_control = Control{};
    g_control.entryResult = EntryResult::Effect;
    g_control.uniqueID = fourCharacters('O', 'v', 'T', 'e');
    g_control.numPrograms = 1;
    g_control.numInputs = 2;
    g_control.numOutputs = 2;
    g_control.flags = effFlagsCanReplacing;
    g_control.vstVersion = 2400;
    g_control.receiveMidiAnswer = 1;
    g_control.throwOnOpcode = -1;
    copyText(g_control.effectName, "Test Effect", sizeof g_control.effectName);
    copyText(g_control.vendor, "Test Vendor", sizeof g_control.vendor);
    return &g_control;
}

#if defined(OV_TEST_ENTRY_VSTPLUGINMAIN)
__attribute__((visibility("default"))) AEffect* VSTPluginMain(AudioMasterCallback host) {
    return createEffect(host);
}
#elif defined(OV_TEST_ENTRY_MAIN)
// Exported under the name "main", as some effects do.
__attribute__((visibility("default"))) AEffect* effectMain(AudioMasterCallback host) __asm__("main");
AEffect* effectMain(AudioMasterCallback host) {
    return createEffect(host);
}
#else
// No entry point: a helper library beside the effects.
__attribute__((visibility("default"))) AEffect* unrelatedHelper(AudioMasterCallback host) {
    return createEffect(host);
}
#endif
}

// The plain effect until a test says otherwise.
[[maybe_unused]] static const bool g_initialised = (ovTestEffectReset(), true);
