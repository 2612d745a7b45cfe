#include "catalogue/ModelCatalogue.h"

#include "OV/GP/Registry.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>

namespace OV::QHL2::SERVER {
namespace {

using C = InServiceClient;
using S = SettingRole;
using K = ControllerKind;
using M = MIDIDeviceKind;

// Settings values are read from the machine scope.
constexpr int kMachineScope = 1;
// A default that stands for "whatever the object the setting applies to holds now" (a screen's contrast, an
// encoder's touch sensitivity): the table keeps 0 and the model fills in the object's value.
constexpr int32_t kObjectDefault = 0;

// --- construction settings ---
constexpr ConstructionSetting kAudioDirix1Settings[] = {{"DirectMonitor", 3}};
constexpr ConstructionSetting kTolvo3Settings[] = {{"Tolvo Dirix 3 StartInMidiMode", 1, S::StartMode}};
constexpr ConstructionSetting kZeffa1Settings[] = {{"Zeffa 1 Controller Display Contrast", kObjectDefault},
                                                   {"Zeffa 1 Controller Backlight", 63},
                                                   {"Zeffa 1 Controller TouchSensivity 1", kObjectDefault}};
constexpr ConstructionSetting kZeffa2Settings[] = {{"Zeffa 2 Controller Display Contrast", kObjectDefault},
                                                   {"Zeffa 2 Controller Backlight", 63},
                                                   {"Zeffa 2 Controller TouchSensivity 1", kObjectDefault}};
constexpr ConstructionSetting kBrakkaMK1Settings[] = {{"Brakka Controller Display 1 Contrast", kObjectDefault},
                                                      {"Brakka Controller Display 2 Contrast", kObjectDefault},
                                                      {"Brakka Controller Backlight", 92},
                                                      {"Brakka Controller Pad Sensitivity", 1000}};
constexpr ConstructionSetting kBrakkaMK2Settings[] = {{"Brakka Controller MK2 LEDLevel On", 100},
                                                      {"Brakka Controller MK2 LEDLevel Off", 20}};
constexpr ConstructionSetting kQuillMK1Settings[] = {{"Brakka Quill Display Contrast", 50},
                                                     {"Brakka Quill Backlight", 80},
                                                     {"Brakka Quill Pad Sensitivity", 1000},
                                                     {"Brakka Quill LEDLevel On", 100},
                                                     {"Brakka Quill LEDLevel Off", 20}};
constexpr ConstructionSetting kQuillMK2Settings[] = {{"Brakka Quill MK2 LEDLevel On", 100},
                                                     {"Brakka Quill MK2 LEDLevel Off", 20}};
constexpr ConstructionSetting kStudioSettings[] = {{"Brakka Studio FootSwitch1Mode", 0},
                                                   {"Brakka Studio FootSwitch2Mode", 0}};
constexpr ConstructionSetting kD2Settings[] = {{"Spindra Dirix D2 LockForApp", 0, S::LockForApp},
                                               {"Spindra Dirix D2 StartInMidiMode", 0, S::StartMode}};
constexpr ConstructionSetting kF1Settings[] = {{"Spindra Dirix F1 LockForApp", 0, S::LockForApp, "4417 LockForApp"}};
constexpr ConstructionSetting kS2MK1Settings[] = {{"Spindra Dirix S2 LockForApp", 0, S::LockForApp}};
constexpr ConstructionSetting kS2MK2Settings[] = {{"Spindra Dirix S2 MK2 LockForApp", 0, S::LockForApp}};
constexpr ConstructionSetting kS2MK3Settings[] = {{"Spindra Dirix S2 MK3 LockForApp", 0, S::LockForApp}};
constexpr ConstructionSetting kS3Settings[] = {{"Spindra Dirix S3 LockForApp", 0, S::LockForApp}};
constexpr ConstructionSetting kS4MK1Settings[] = {{"Spindra Dirix S4 StartInMidiMode", 0, S::StartMode},
                                                  {"Spindra Dirix S4 LEDLevel On", 100},
                                                  {"Spindra Dirix S4 LEDLevel Off", 0},
                                                  {"Spindra Dirix S4 FootSwitchMode", 0}};
constexpr ConstructionSetting kS5Settings[] = {{"Spindra Dirix S5 LockForApp", 0, S::LockForApp},
                                               {"Spindra Dirix S5 StartInMidiMode", 0, S::StartMode}};
constexpr ConstructionSetting kS8Settings[] = {{"Spindra Dirix S8 LockForApp", 0, S::LockForApp},
                                               {"Spindra Dirix S8 StartInMidiMode", 0, S::StartMode}};
constexpr ConstructionSetting kX1MK1Settings[] = {{"Spindra Dirix X1 LockForApp", 0, S::LockForApp}};
constexpr ConstructionSetting kX1MK3Settings[] = {{"Spindra Dirix X1 MK3 LockForApp", 0, S::LockForApp}};
constexpr ConstructionSetting kZ1Settings[] = {{"Spindra Dirix Z1 LockForApp", 0, S::LockForApp}};
constexpr ConstructionSetting kZ2Settings[] = {{"Spindra Dirix Z2 LockForApp", 0, S::LockForApp}};

// --- in-service clients ---
constexpr C kMapping[] = {C::Mapping};
constexpr C kSleep[] = {C::SleepMode};
constexpr C kMappingSleep[] = {C::Mapping, C::SleepMode};
constexpr C kMappingModelSleep[] = {C::Mapping, C::ModelSleep};
constexpr C kModelSleep[] = {C::ModelSleep};
constexpr C kMappingInstanceSleep[] = {C::Mapping, C::InstanceMode, C::ModelSleep};
constexpr C kInstanceMappingSleep[] = {C::InstanceMode, C::Mapping, C::ModelSleep};
constexpr C kModelMapping[] = {C::ModelMapping};

// --- transport LEDs ---
constexpr uint32_t kBrakkaMK1Transport[] = {25, 27, 29, 30, 31};
constexpr uint32_t kBrakkaMK2Transport[] = {96, 97, 98, 100, 102};
constexpr uint32_t kQuillMK1Transport[] = {0, 4, 5, 7, 10};
constexpr uint32_t kQuillMK2Transport[] = {14, 15, 16, 18, 20};
constexpr uint32_t kStudioTransport[] = {142, 143, 144, 146, 148};
constexpr uint32_t kRoveTransport[] = {28, 30, 31, 32, 33};
constexpr uint32_t kPlenaraTransport[] = {16, 18, 19, 20};

// --- potentiometers without a centre position ---
constexpr uint32_t kD2NoCentre[] = {0, 1, 2, 3};
constexpr uint32_t kF1NoCentre[] = {4, 5, 6, 7};
constexpr uint32_t kS2MK1NoCentre[] = {5, 13, 19, 20, 21};
constexpr uint32_t kS2MK2NoCentre[] = {0, 1, 2, 5, 7, 8};
constexpr uint32_t kS4MK1NoCentre[] = {0, 1, 2, 3, 6, 9, 10};
constexpr uint32_t kS4MK2NoCentre[] = {0, 1, 2, 24, 25, 26, 27};
constexpr uint32_t kS5NoCentre[] = {0, 1, 2, 3, 4, 5, 6, 8};
constexpr uint32_t kS8NoCentre[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21, 22, 24, 25};
constexpr uint32_t kZ1NoCentre[] = {0, 5, 11, 12, 13};
constexpr uint32_t kZ2NoCentre[] = {0, 2, 4, 5, 8, 15, 20, 21, 22, 23, 24};

// --- dual-byte encoder channels ---
constexpr ChannelPair kAudioDirix1Channels[] = {{0, 1}};
constexpr ChannelPair kZeffaChannels[] = {{7, 5}, {12, 14}, {15, 13}, {0, 2}, {3, 1}, {8, 10}, {11, 9}, {4, 6}};
constexpr ChannelPair kBrakkaMK1Channels[] = {{16, 17}, {10, 11}, {4, 5},   {20, 21}, {14, 15}, {8, 9},
                                              {2, 3},   {18, 19}, {12, 13}, {6, 7},   {0, 1}};

constexpr int32_t kDefaultCap = kLEDMaximumInterfaceDefault;
constexpr int32_t kDeviceCap = kLEDMaximumFromDevice;
constexpr ControlCounts kNoCounts{};

// Keeps the rows below on one line each: the fields a row does not give stay empty.
struct Row {
    const char* className;
    K base;
    const char* name;
    ControlCounts counts;
    uint32_t units;
    int32_t ledMaximum;
    M midi;
    std::span<const ConstructionSetting> settings;
    std::span<const C> clients;
    uint32_t mode;
    std::span<const uint32_t> transport = {};
    std::span<const uint32_t> noCentre = {};
    uint32_t potBase = 0;
    uint32_t jogWheels = 0;
    std::span<const ChannelPair> channels = {};
    uint32_t midiIn = 1;
    uint32_t midiOut = 1;
};

ModelEntry entry(const Row& r) {
    return ModelEntry{r.className,  r.base,      r.name,    r.base == K::Proxy, r.counts,    r.units,
                      r.ledMaximum, r.midi,      r.midiIn,  r.midiOut,          r.settings,  r.clients,
                      r.mode,       r.transport, r.potBase, r.noCentre,         r.jogWheels, r.channels};
}

const std::vector<ModelEntry>& catalogue() {
    static const std::vector<ModelEntry> table = [] {
        const Row rows[] = {
            {"AudioDirix1",
             K::FX2,
             "Audio Dirix 1",
             {4, 4, 0, 1, 0, 0, 0, 0},
             1,
             kDefaultCap,
             M::FX2Port,
             kAudioDirix1Settings,
             kMapping,
             kModeMIDI,
             {},
             {},
             0,
             0,
             kAudioDirix1Channels},
            {"TolvoControl2",
             K::FX2,
             "TolvoDirix2",
             {9, 9, 3, 0, 0, 0, 0, 0},
             1,
             kDefaultCap,
             M::FX2Port,
             {},
             kSleep,
             kModeStart},
            {"TolvoControl3",
             K::FX2,
             "TolvoDirix3",
             {9, 9, 3, 0, 0, 0, 0, 0},
             1,
             kDefaultCap,
             M::FX2Port,
             kTolvo3Settings,
             kMappingSleep,
             kModeStart},
            {"Zeffa1Dirix",
             K::FX2,
             "Zeffa controller",
             {32, 32, 3, 8, 0, 1, 0, 0},
             1,
             kDefaultCap,
             M::FX2Port,
             kZeffa1Settings,
             kInstanceMappingSleep,
             kModeApp,
             {},
             {},
             0,
             0,
             kZeffaChannels},
            {"Zeffa2Dirix",
             K::FX2,
             "Zeffa2 controller",
             {32, 32, 4, 8, 0, 1, 0, 0},
             1,
             kDefaultCap,
             M::FX2Port,
             kZeffa2Settings,
             kInstanceMappingSleep,
             kModeApp,
             {},
             {},
             0,
             0,
             kZeffaChannels},
            {"BrakkaMK1",
             K::FX2,
             "Brakka MK1",
             {58, 42, 0, 11, 0, 0, 16, 0},
             1,
             127,
             M::FX2Port,
             kBrakkaMK1Settings,
             kMappingInstanceSleep,
             kModeApp,
             kBrakkaMK1Transport,
             {},
             0,
             0,
             kBrakkaMK1Channels},
            {"BrakkaMK2",
             K::HIDPads,
             "Brakka Controller MK2",
             {135, 48, 0, 8, 0, 1, 16, 0},
             1,
             127,
             M::OSMIDI,
             kBrakkaMK2Settings,
             kMappingInstanceSleep,
             kModeApp,
             kBrakkaMK2Transport},
            {"BrakkaQuillMK1",
             K::HIDPads,
             "Brakka Quill",
             {60, 32, 0, 0, 0, 1, 16, 0},
             1,
             31,
             M::OSMIDI,
             kQuillMK1Settings,
             kMappingInstanceSleep,
             kModeApp,
             kQuillMK1Transport},
            {"BrakkaQuillMK2",
             K::HIDPads,
             "Brakka Quill MK2",
             {78, 32, 0, 0, 0, 1, 16, 0},
             1,
             127,
             M::OSMIDI,
             kQuillMK2Settings,
             kMappingInstanceSleep,
             kModeApp,
             kQuillMK2Transport},
            {"BrakkaStudio",
             K::HIDPads,
             "Brakka Studio Controller",
             {213, 96, 0, 9, 0, 1, 16, 0},
             1,
             127,
             M::OSMIDI,
             kStudioSettings,
             kInstanceMappingSleep,
             kModeApp,
             kStudioTransport},
            {"BrakkaRove",
             K::Proxy,
             "Brakka Rove",
             kNoCounts,
             4,
             kDeviceCap,
             M::OSMIDI,
             {},
             kMapping,
             kModeApp,
             kRoveTransport},
            {"PlenaraDirixMK1",
             K::Proxy,
             "Plenara Dirix",
             kNoCounts,
             4,
             kDeviceCap,
             M::OSMIDI,
             {},
             kModelMapping,
             kModeMIDI,
             kPlenaraTransport,
             {},
             0,
             0,
             {},
             3,
             3},
            {"SpindraDirixD2",
             K::HID,
             "Spindra Dirix D2",
             {122, 72, 0, 4, 8, 2, 0, 1},
             2,
             127,
             M::OSMIDI,
             kD2Settings,
             kMappingModelSleep,
             kModeStart,
             {},
             kD2NoCentre,
             4},
            {"SpindraDirixF1",
             K::HID,
             "Spindra Dirix F1",
             {80, 32, 0, 0, 8, 1, 0, 0},
             4,
             127,
             M::OSMIDI,
             kF1Settings,
             kMappingSleep,
             kModeStart,
             {},
             kF1NoCentre},
            {"SpindraDirixS2MK1",
             K::HID,
             "Spindra Dirix S2",
             {61, 50, 0, 0, 23, 7, 0, 0},
             1,
             31,
             M::OSMIDI,
             kS2MK1Settings,
             kMappingSleep,
             kModeStart,
             {},
             kS2MK1NoCentre,
             0,
             2},
            {"SpindraDirixS2MK2",
             K::HID,
             "Spindra Dirix S2 MK2",
             {69, 53, 0, 0, 23, 7, 0, 0},
             1,
             127,
             M::OSMIDI,
             kS2MK2Settings,
             kMappingSleep,
             kModeApp,
             {},
             kS2MK2NoCentre,
             0,
             2},
            {"SpindraDirixS2MK3", K::Proxy, "Spindra Dirix S2 MK3", kNoCounts, 1, kDeviceCap, M::VirtualPort,
             kS2MK3Settings, kSleep, kModeApp},
            {"SpindraDirixS3", K::Proxy, "Spindra Dirix S3", kNoCounts, 1, kDeviceCap, M::None, kS3Settings, kSleep,
             kModeApp},
            {"SpindraDirixS4MK1",
             K::FX2,
             "Spindra Dirix S4",
             {192, 96, 0, 0, 40, 14, 0, 0},
             1,
             31,
             M::FX2Port,
             kS4MK1Settings,
             kMappingSleep,
             kModeStart,
             {},
             kS4MK1NoCentre},
            {"SpindraDirixS4MK2",
             K::HID,
             "Spindra Dirix S4 MK2",
             {174, 85, 0, 0, 36, 9, 0, 0},
             1,
             127,
             M::OSMIDI,
             {},
             kMappingSleep,
             kModeApp,
             {},
             kS4MK2NoCentre,
             0,
             2},
            {"SpindraDirixS4MK3",
             K::Proxy,
             "Spindra Dirix V4 AD3",
             kNoCounts,
             1,
             kDeviceCap,
             M::None,
             {},
             kModelSleep,
             kModeApp},
            {"SpindraDirixS5",
             K::HID,
             "Spindra Dirix S5",
             {281, 112, 0, 0, 39, 5, 0, 2},
             1,
             127,
             M::OSMIDI,
             kS5Settings,
             kMappingModelSleep,
             kModeStart,
             {},
             kS5NoCentre},
            {"SpindraDirixS8",
             K::HID,
             "Spindra Dirix S8",
             {309, 176, 0, 8, 46, 5, 0, 2},
             1,
             127,
             M::OSMIDI,
             kS8Settings,
             kMappingModelSleep,
             kModeStart,
             {},
             kS8NoCentre,
             8},
            {"SpindraDirixX1MK1",
             K::FX2,
             "Spindra Dirix X1",
             {32, 40, 0, 0, 8, 4, 0, 0},
             4,
             127,
             M::FX2Port,
             kX1MK1Settings,
             kMappingSleep,
             kModeStart},
            {"SpindraDirixX1MK2",
             K::HID,
             "Spindra Dirix X1 MK2",
             {141, 37, 0, 0, 8, 3, 0, 1},
             4,
             127,
             M::OSMIDI,
             {},
             kMappingSleep,
             kModeStart},
            {"SpindraDirixX1MK3",
             K::Proxy,
             "SPINDRA X1 MK3",
             kNoCounts,
             4,
             kDeviceCap,
             M::None,
             kX1MK3Settings,
             kSleep,
             kModeApp,
             {},
             {},
             0,
             0,
             {},
             0,
             1},
            {"SpindraDirixZ1",
             K::HID,
             "Spindra Dirix Z1",
             {21, 5, 0, 0, 14, 0, 0, 0},
             1,
             127,
             M::OSMIDI,
             kZ1Settings,
             kMapping,
             kModeMIDI,
             {},
             kZ1NoCentre},
            {"SpindraDirixZ2",
             K::HID,
             "Spindra Dirix Z2",
             {134, 48, 0, 0, 26, 3, 0, 0},
             1,
             127,
             M::OSMIDI,
             kZ2Settings,
             kMapping,
             kModeMIDI,
             {},
             kZ2NoCentre},
        };
        std::vector<ModelEntry> out;
        for (const Row& row : rows) {
            out.push_back(entry(row));
        }
        return out;
    }();
    return table;
}

// The driver-device models' additions to the description their base fills.
struct FX2Additions {
    const char* className;
    uint8_t analogInputs;               // 0 keeps the base's count
    uint8_t firstSubscriptionParameter; // 0 keeps the default
    uint8_t pads;
};
constexpr FX2Additions kFX2Additions[] = {
    {"BrakkaMK1", 0, 0, 16},
    {"SpindraDirixS4MK1", 40, 4, 0},
    {"SpindraDirixX1MK1", 8, 3, 0},
};

} // namespace

std::span<const ModelEntry> modelCatalogue() {
    return catalogue();
}

const ModelEntry* findModel(std::string_view className) {
    for (const ModelEntry& model : catalogue()) {
        if (className == model.className) {
            return &model;
        }
    }
    return nullptr;
}

bool isTransportLED(const ModelEntry& model, uint32_t index) {
    return std::find(model.transportLEDs.begin(), model.transportLEDs.end(), index) != model.transportLEDs.end();
}

std::optional<ChannelPair> erpChannels(const ModelEntry& model, uint32_t encoderIndex) {
    if (encoderIndex >= model.erpChannels.size()) {
        return std::nullopt;
    }
    return model.erpChannels[encoderIndex];
}

std::optional<FX2Description> describeFX2Device(const ModelEntry& model) {
    if (model.base != ControllerKind::FX2) {
        return std::nullopt;
    }
    FX2Description description;
    description.encoders = static_cast<uint8_t>(model.counts.encoders);
    description.analogInputs = static_cast<uint8_t>(model.counts.pedals);
    description.buttons = static_cast<uint8_t>(model.counts.buttons);
    description.midiInputs = static_cast<uint8_t>(model.midiInputPorts);
    description.midiOutputs = static_cast<uint8_t>(model.midiOutputPorts);
    for (const FX2Additions& additions : kFX2Additions) {
        if (std::string_view(additions.className) != model.className) {
            continue;
        }
        if (additions.analogInputs != 0) {
            description.analogInputs = additions.analogInputs;
        }
        if (additions.firstSubscriptionParameter != 0) {
            description.firstSubscriptionParameter = additions.firstSubscriptionParameter;
        }
        description.pads = additions.pads;
    }
    return description;
}

std::optional<int32_t> ConstructionState::value(std::string_view key) const {
    for (const auto& [name, stored] : values) {
        if (name == key) {
            return stored;
        }
    }
    return std::nullopt;
}

ConstructionState readConstructionSettings(const ModelEntry& model) {
    ConstructionState state;
    for (const ConstructionSetting& setting : model.settings) {
        int32_t value = setting.defaultValue;
        bool present = GP::registryGetInt(setting.key, setting.defaultValue, value, kMachineScope);
        if (!present && setting.fallbackKey != nullptr) {
            present = GP::registryGetInt(setting.fallbackKey, setting.defaultValue, value, kMachineScope);
        }
        if (std::string_view(setting.key) == "DirectMonitor") {
            value &= 0x83; // only the monitor bits are kept
        }
        state.values.emplace_back(setting.key, value);
        switch (setting.role) {
        case SettingRole::StartMode:
            if (present) {
                state.startMode = value != 0 ? kModeMIDI : kModeApp;
            }
            break;
        case SettingRole::LockForApp:
            lockForAppFlag(model).store(value != 0);
            break;
        case SettingRole::Plain:
            break;
        }
    }
    return state;
}

std::atomic<bool>& lockForAppFlag(const ModelEntry& model) {
    // One flag per model class, made when first asked for and kept for the life of the process; a row that is not
    // in the catalogue shares one flag that no model reads.
    static const auto flags = [] {
        auto made = std::make_unique<std::atomic<bool>[]>(catalogue().size() + 1);
        for (size_t i = 0; i <= catalogue().size(); ++i) {
            made[i].store(false);
        }
        return made;
    }();
    const auto& table = catalogue();
    // The models hold their catalogue row: its place in the table is its flag's (asked for with each button
    // event). A copy of a row is looked up by its class name.
    const std::less<const ModelEntry*> before; // a total order also for a row outside the table
    if (!before(&model, table.data()) && before(&model, table.data() + table.size())) {
        return flags[size_t(&model - table.data())];
    }
    for (size_t i = 0; i < table.size(); ++i) {
        if (std::string_view(table[i].className) == model.className) {
            return flags[i];
        }
    }
    return flags[table.size()];
}

uint32_t screenMessageSize(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
    return width * height * bytesPerPixel * 16 + 68;
}

} // namespace OV::QHL2::SERVER
