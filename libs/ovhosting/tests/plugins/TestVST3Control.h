#pragma once

// The control block of the VST3 test modules: the tests set how the module's classes behave before creating them
// and read what the host asked of them afterwards. Each module file exports "ovTestVST3Reset" (back to the plain
// module, returns the block) and "ovTestVST3Control"; a test that opens the file itself shares the loaded copy with
// the host under test.

#include <cstdint>

namespace OV::HOSTING::TestVST3 {

// The class ids, as their COM-order texts give them (bytes 0-3, 4-5 and 6-7 little-endian).
#define OV_TEST_VST3_ID(last)                                                                                          \
    { 0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 0x4F, 0x56, 0x54, 0x45, 0x53, 0x54, 0x00, last }
inline constexpr std::uint8_t kSplitId[16] = OV_TEST_VST3_ID(1);  // "Audio Module Class", "Fx"
inline constexpr std::uint8_t kSingleId[16] = OV_TEST_VST3_ID(2); // "Audio Module Class", "Instrument|Fx", one object
inline constexpr std::uint8_t kControllerId[16] = OV_TEST_VST3_ID(3);    // "Component Controller Class"
inline constexpr std::uint8_t kCompatibilityId[16] = OV_TEST_VST3_ID(4); // "Plugin Compatibility Class"
inline constexpr std::uint8_t kLowerCaseId[16] = OV_TEST_VST3_ID(5);     // "Audio Module Class", "fx|Md"
inline constexpr std::uint8_t kBrokenId[16] = OV_TEST_VST3_ID(6);        // "Audio Module Class", never created
inline constexpr std::uint8_t kOldId[16] = OV_TEST_VST3_ID(9);           // an older class the split class replaces
#undef OV_TEST_VST3_ID
inline constexpr const char* kSplitIdText = "123456789ABCDEF04F56544553540001";
inline constexpr const char* kOldIdText = "123456789ABCDEF04F56544553540009";

inline constexpr int kMaxBuses = 4;
inline constexpr int kMaxParameters = 8;
inline constexpr int kMaxLogged = 32;
inline constexpr int kStateBytes = 512;

struct Bus {
    std::int32_t channels;
    std::int32_t busType; // 0 main, 1 aux
    std::uint32_t flags;  // 1 default active
};

struct Parameter {
    std::uint32_t id;
    char title[32];
    char units[16];
    std::int32_t flags;
    std::int32_t stepCount;
    double defaultValue;
    std::int32_t unitId;
    double value;
};

struct LoggedEvent {
    std::uint16_t type;
    std::int32_t sampleOffset;
    std::int16_t channel;
    std::int16_t pitch;
    float velocity; // or pressure
    double ppqPosition;
};

struct LoggedChange {
    std::uint32_t id;
    std::int32_t points;
    std::int32_t lastOffset;
    double lastValue;
};

struct Control {
    // ---- how the module behaves (reset() gives the plain module)
    bool initDllFails;
    bool factoryMissing;
    bool componentInitializeFails;
    bool controllerWithoutConnectionPoint;
    bool controllerClassIdFails;
    char factoryVendor[64];
    std::int32_t audioInputCount;
    Bus audioInputs[kMaxBuses];
    std::int32_t audioOutputCount;
    Bus audioOutputs[kMaxBuses];
    std::int32_t parameterCount;
    Parameter parameters[kMaxParameters];
    bool midiMapping; // CC mappedController -> parameter 1, pitch bend -> parameter 2 (every channel)
    std::int32_t mappedController;
    std::int32_t programCount; // 0: no unit information
    bool programListData;
    bool firstProgramFails;
    bool acceptsOnlyNativeChunk; // setState refuses a VST 2 state image
    bool odsInterface;
    bool odsAnswersQuery;
    bool odsQueryFlag;
    bool odsAcceptsRequest;
    bool hasView;
    bool viewMakesWindow; // the attached view makes an X11 child window (off for the headless tests)
    bool viewCanResize;
    std::int32_t viewWidth;
    std::int32_t viewHeight;
    std::int32_t minWidth, minHeight;                   // 0: no minimum
    std::int32_t maxWidth, maxHeight;                   // 0: no maximum
    std::int32_t attachResizeWidth, attachResizeHeight; // 0: the view asks for no size when attached
    std::int32_t outputChangeId;                        // -1: none; else the audio side reports this parameter at 0.75
    std::int32_t latency;
    bool noOpProcess; // process does nothing at all (the benchmark's module)
    std::int32_t setProcessingAnswer;

    // ---- what the host did
    std::int32_t initDllCalls;
    std::int32_t exitDllCalls;
    std::int32_t liveObjects;
    std::int32_t componentTerminateCalls;
    std::int32_t controllerTerminateCalls;
    std::int32_t controllerClassIdCalls;
    std::int32_t compatibilityCreated;
    std::int32_t componentConnected; // connect calls the component got
    std::int32_t controllerConnected;
    std::int32_t messagesToController;
    char lastMessageId[32];
    std::int64_t lastMessageValue;
    std::int32_t processCalls;
    std::int32_t numSamples;
    std::int64_t projectTimeSamples;
    std::uint32_t contextState;
    std::uint64_t inputSilenceFlags;
    std::int32_t eventCount;
    LoggedEvent events[kMaxLogged];
    std::int32_t changeCount;
    LoggedChange changes[kMaxLogged];
    std::int32_t setupCalls;
    std::int32_t maxSamplesPerBlock;
    double setupSampleRate;
    std::int32_t activeCalls;
    std::int32_t arrangementInputs;
    std::uint64_t arrangementInput0;
    std::int32_t setParamCalls;
    std::uint32_t lastSetParamId;
    double lastSetParamValue;
    std::int32_t componentStateSize;
    std::uint8_t componentState[kStateBytes];
    std::int32_t controllerComponentStateSize; // what setComponentState got
    std::uint8_t controllerComponentState[kStateBytes];
    std::int32_t controllerStateSize;
    std::uint8_t controllerState[kStateBytes];
    std::int32_t programDataCalls;
    std::int32_t odsCallCount;
    std::int32_t odsCalls[kMaxLogged]; // the codes
    std::int64_t odsValues[kMaxLogged];
    std::int32_t viewsCreated;
    std::int32_t viewsReleased;
    std::uint64_t attachedParent;
    std::int32_t onSizeCalls;
    std::int32_t lastOnSizeWidth;
    std::int32_t lastOnSizeHeight;
};

// Exported C functions of a module file.
using ResetFunction = Control* (*)();
// Asks the open view's plug frame for a new size (a negative width: no size at all); the frame's answer.
using ResizeFunction = std::int32_t (*)(std::int32_t width, std::int32_t height);
// The controller's component handler gets performEdit(id, value); its answer.
using PerformEditFunction = std::int32_t (*)(std::uint32_t id, double value);
// The controller's component handler gets restartComponent(flags); its answer.
using RestartFunction = std::int32_t (*)(std::int32_t flags);

} // namespace OV::HOSTING::TestVST3
