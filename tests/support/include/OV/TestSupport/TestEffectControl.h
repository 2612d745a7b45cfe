#pragma once

// The control block of the test effects: the tests set how the effect behaves before loading it and read what the
// host asked of it afterwards. Each test effect file exports it as "ovTestEffectControl"; a test that opens the file
// itself shares the loaded copy with the host under test.

#include "OV/HOSTING/VST2/VST2Interface.h"

#include <cstdint>

namespace OV::HOSTING::TestEffect {

inline constexpr int kMaxPrograms = 16;
inline constexpr int kMaxParams = 32;
inline constexpr int kMaxShellMembers = 8;
inline constexpr int kMaxLoggedEvents = 16;
inline constexpr int kMaxVendorCalls = 32;
inline constexpr int kChunkBytes = 256;

enum class EntryResult : std::int32_t { Effect, Null, BadMagic };

struct Parameter {
    char name[65];
    std::intptr_t nameAnswer; // effGetParamName's answer
    char display[64];
    char unit[64];
    std::intptr_t propertiesAnswer;
    char label[64];
    char shortLabel[8];
    std::int32_t propertyFlags;
    std::int32_t minInteger;
    std::int32_t maxInteger;
    std::int32_t stepInteger;
    std::int16_t reserved;
};

struct Program {
    char name[32];
    float values[kMaxParams];
};

struct ShellMember {
    std::int32_t id;
    char name[64];
};

struct VendorCall {
    std::int32_t index;
    std::intptr_t value;
};

struct Control {
    // How the effect behaves; reset() gives a plain stereo effect with one program and no parameters.
    EntryResult entryResult;
    std::int32_t uniqueID;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::int32_t initialDelay;
    std::intptr_t vstVersion;
    std::intptr_t vendorVersion;
    std::intptr_t plugCategory;
    std::intptr_t receiveMidiAnswer;
    std::intptr_t odsCallbacksAnswer;
    bool namesIndexed;          // effGetProgramNameIndexed answers
    std::int32_t throwOnOpcode; // the dispatcher throws for this opcode; -1: never
    char effectName[64];
    char vendor[128];
    Parameter parameters[kMaxParams];
    Program programs[kMaxPrograms];
    ShellMember shell[kMaxShellMembers];
    std::int32_t shellCount;
    // Integration-standard answers: the 'Ov' 0x20 query gives odsVersion and odsFlag; 'OV' 0x20 is accepted when
    // odsAccept; the 'Ov' 48 query gives soundPointer and soundFlag.
    std::uint64_t odsVersion;
    std::uint8_t odsFlag;
    bool odsAccept;
    std::uint64_t soundPointer;
    std::uint8_t soundFlag;
    std::uint8_t chunk[kChunkBytes];
    std::int32_t chunkSize;

    // What the host did.
    VST2::AudioMasterCallback host;
    VST2::AEffect* lastEffect;
    std::int32_t liveEffects;
    std::int32_t calls[128];
    std::intptr_t currentIdAtEntry;
    char productAtEntry[64];
    std::int32_t currentProgram;
    std::int32_t processCalls;
    std::int32_t lastFrames;
    std::int32_t eventBlocks;
    std::int32_t lastEventCount;
    VST2::VstMidiEvent firstEvents[kMaxLoggedEvents];
    VendorCall vendorCalls[kMaxVendorCalls];
    std::int32_t vendorCallCount;
    std::uint8_t loadedChunk[kChunkBytes];
    std::intptr_t loadedChunkSize;
    float sampleRate;
    std::intptr_t blockSize;

    // The editor: effEditGetRect answers editRect when hasEditRect (else a null rectangle pointer); the pointer
    // effEditOpen was given.
    bool hasEditRect;
    VST2::ERect editRect;
    void* editParent;
};

} // namespace OV::HOSTING::TestEffect

extern "C" {
// Resets the control block to the plain effect and returns it.
OV::HOSTING::TestEffect::Control* ovTestEffectReset();
OV::HOSTING::TestEffect::Control* ovTestEffectControl();
}
