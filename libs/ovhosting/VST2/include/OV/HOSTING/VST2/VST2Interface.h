/*
 * Describes the binary contract between host and effect. The host calls the entry point with its
 * callback and gets back an AEffect, whose function pointers it uses from then on; general
 * requests go through the dispatcher with an EffectOpcode. The effect calls the host the other
 * way, through the callback with an AudioMasterOpcode, and passes its own AEffect, where resvd1
 * leads back to the host's object. Time, events, parameter properties and the editor's rectangle
 * travel as pointers to the records below.
 */
#pragma once

// Our declarations of the VST2 plug-in interface as the hosted effects use it on x86-64 Linux: the effect record,
// the dispatcher and host-callback opcodes the library speaks, the time, event and parameter-property records.
// Only what the host calls or answers is named; every layout is pinned by a static_assert, since the effects are
// built elsewhere against the same published layout.

#include <cstddef>
#include <cstdint>

namespace OV::HOSTING::VST2 {

struct AEffect;

using AudioMasterCallback = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                              std::intptr_t value, void* pointer, float option);
using AEffectDispatcherProc = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                                std::intptr_t value, void* pointer, float option);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, std::int32_t frames);
using AEffectSetParameterProc = void (*)(AEffect* effect, std::int32_t index, float value);
using AEffectGetParameterProc = float (*)(AEffect* effect, std::int32_t index);
// The entry point, "VSTPluginMain" or "main".
using VSTPluginEntry = AEffect* (*)(AudioMasterCallback host);

// The first character lands in the highest byte, so the value does not depend on the machine's
// byte order. The step through uint8_t keeps a negative char from spreading its sign bits over the
// other characters, and the unsigned shift avoids overflow of a signed value.
constexpr std::int32_t fourCharacters(char a, char b, char c, char d) {
    return static_cast<std::int32_t>(std::uint32_t(std::uint8_t(a)) << 24 | std::uint32_t(std::uint8_t(b)) << 16 |
                                     std::uint32_t(std::uint8_t(c)) << 8 | std::uint32_t(std::uint8_t(d)));
}

// Works out as 0x56737450. An effect carries it in AEffect::magic.
inline constexpr std::int32_t kEffectMagic = fourCharacters('V', 's', 't', 'P');

// The effect allocates and fills this record and the host works on it in place, so order, types
// and sizes of the fields must stay as they are, including fields the host has no use for.
struct AEffect {
    std::int32_t magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process; // accumulating process of old effects; not used
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::intptr_t resvd1; // the host's: our plug-in object
    std::intptr_t resvd2;
    // Latency in sample frames.
    std::int32_t initialDelay;
    // This field and the next two keep their place for the layout: without them uniqueID would
    // move away from offset 112.
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object; // the effect's
    void* user;
    std::int32_t uniqueID;
    std::int32_t version;
    // Overwrites the output buffers, where the old process adds to them.
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record up: it starts at offset 136, and 136 + 56 gives the 192 bytes checked
    // below.
    char future[56];
};
static_assert(sizeof(AEffect) == 192);
// magic takes 4 bytes and 4 bytes of padding follow, because the pointer needs 8-byte alignment.
// The same happens between flags at 56 and resvd1 at 64.
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);

// AEffect::flags
inline constexpr std::int32_t effFlagsHasEditor = 0x1;
// The bits combine: 0x111 is a synth with an editor that can replace its outputs.
inline constexpr std::int32_t effFlagsCanReplacing = 0x10;
// The effect saves and restores its state as an opaque block, through effGetChunk and effSetChunk.
inline constexpr std::int32_t effFlagsProgramChunks = 0x20;
inline constexpr std::int32_t effFlagsIsSynth = 0x100;

// Dispatcher opcodes.
enum EffectOpcode : std::int32_t {
    // The numbers are part of the interface and must not be renumbered; gaps such as 9 or 16 to 18
    // are opcodes not named here.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    // The rate travels in the dispatcher's float option, while effSetBlockSize uses value.
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    // A value of 1 switches processing on, 0 switches it off.
    effMainsChanged = 12,
    // The pointer argument is the address of an ERect pointer, which the effect sets to a
    // rectangle of its own.
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    // Returns the size in bytes and sets the passed pointer to memory the effect owns. Index 0
    // asks for the whole bank, 1 for the current program.
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effGetProgramNameIndexed = 29,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effIdle = 53,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    // Called repeatedly: the answer is the next plug-in's unique ID, with its name written to the
    // buffer, and 0 ends the list.
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
};

// Host-callback opcodes.
enum AudioMasterOpcode : std::int32_t {
    // These numbers are separate from the dispatcher's: 15 is audioMasterSizeWindow here but
    // effEditClose there.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    // A shell asks this to learn which of its plug-ins it should create.
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterGetNumAutomatableParameters = 11,
    audioMasterGetParameterQuantization = 12,
    // The width comes in index and the height in value.
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterWillReplaceOrAccumulate = 22,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// effGetPlugCategory answer of a shell file.
inline constexpr std::intptr_t kPlugCategShell = 10;

// Text buffer sizes the interface fixes.
inline constexpr std::size_t kVendorStringBytes = 64; // audioMasterGetVendorString, audioMasterGetProductString

// The flags say which of the optional fields hold valid data. Positions named ppq count quarter
// notes: at 120 beats a minute and 44100 Hz, samplePos 88200 is 2 seconds in, so ppqPos is 4.
struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t smpteOffset;
    std::int32_t smpteFrameRate;
    std::int32_t samplesToNextClock;
    std::int32_t flags;
};
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, flags) == 84);

// VstTimeInfo::flags
inline constexpr std::int32_t kVstTransportChanged = 1;
inline constexpr std::int32_t kVstTransportPlaying = 2;
inline constexpr std::int32_t kVstTransportCycleActive = 4;
// This bit and those after it mark fields as valid, while the three above describe the transport.
// 0x602 means playing, with ppqPos and tempo filled in.
inline constexpr std::int32_t kVstPpqPosValid = 0x200;
inline constexpr std::int32_t kVstTempoValid = 0x400;
inline constexpr std::int32_t kVstCyclePosValid = 0x1000;
inline constexpr std::int32_t kVstTimeSigValid = 0x2000;

inline constexpr std::int32_t kVstMidiType = 1;

// Any event: its type tells the real record.
struct VstEvent {
    std::int32_t type;
    std::int32_t byteSize;
    // Offset in frames from the start of the block being processed.
    std::int32_t deltaFrames;
    std::int32_t flags;
    char data[16];
};
static_assert(sizeof(VstEvent) == 32);

// Shares its first four fields and its size with VstEvent, so it is passed as a VstEvent pointer
// and read as this type once type is kVstMidiType.
struct VstMidiEvent {
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, midiData) == 24);

// An event block as effProcessEvents and audioMasterProcessEvents pass it: a count, a reserved word, then the
// event pointers (as many as the count says; the interface declares two).
template <std::size_t Capacity> struct VstEventBlock {
    // Must not exceed the number of valid pointers in events.
    std::int32_t numEvents;
    std::intptr_t reserved;
    // The block holds pointers only, so the events must stay alive while it is in use. Capacity
    // changes just the length of this array; a larger block begins with the same layout as
    // VstEvents.
    VstEvent* events[Capacity];
};
using VstEvents = VstEventBlock<2>;
static_assert(offsetof(VstEvents, events) == 16);

// The fields fall on their offsets without padding, so a changed array length shifts all that
// follows it.
struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[64];
    std::int32_t flags;
    std::int32_t minInteger;
    std::int32_t maxInteger;
    std::int32_t stepInteger;
    std::int32_t largeStepInteger;
    char shortLabel[8];
    std::int16_t displayIndex;
    std::int16_t category;
    std::int16_t numParametersInCategory;
    std::int16_t reserved; // integration-standard plug-ins mark parameters here
    char categoryLabel[24];
    char future[16];
};
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, reserved) == 110);

// VstParameterProperties::flags
inline constexpr std::int32_t kVstParameterIsSwitch = 1;
// minInteger and maxInteger have a meaning only with this bit set.
inline constexpr std::int32_t kVstParameterUsesIntegerMinMax = 2;

// Top comes before left, unlike the usual left-first order. The values 0, 0, 480, 640 mean 640
// wide and 480 high.
struct ERect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};
static_assert(sizeof(ERect) == 8);

} // namespace OV::HOSTING::VST2
