#pragma once

// The supported controller models and what each one's construction fixes: the controller base it builds on, its
// display name, its control-count record, how many of its units are bound at once, its LED cap, the settings its
// constructor reads, its MIDI device and ports, its in-service clients, the mode applied once they exist, and the
// LEDs a transport client owns. The table is built once and never changes; the per-model lock-for-app flags are
// process-wide.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OV::QHL2::SERVER {

constexpr uint32_t modeCode(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}
inline constexpr uint32_t kModeApp = modeCode('A', 'P', 'P', ' ');
inline constexpr uint32_t kModeMIDI = modeCode('M', 'I', 'D', 'I');
inline constexpr uint32_t kModeInstance = modeCode('I', 'n', 's', 't');
// In the catalogue's "mode applied" column: the model's start mode, as its settings left it.
inline constexpr uint32_t kModeStart = 0;

// The controller base a model builds on.
enum class ControllerKind { FX2, HID, HIDPads, Proxy };

// Where a model's MIDI goes.
enum class MIDIDeviceKind {
    None,        // no MIDI device: every MIDI request reaches no port
    FX2Port,     // the driver device's own MIDI port
    OSMIDI,      // the unit's class-compliant USB MIDI interface, opened while it is present
    VirtualPort, // a virtual MIDI port named after the model
};

// The in-service clients a model creates, in creation order.
enum class InServiceClient {
    Mapping,      // the generic mapping client (or the model's map handler in it)
    InstanceMode, // the instance-selection client with the model's handler
    SleepMode,    // the generic sleep client
    ModelSleep,   // the model's own sleep client
    ModelMapping, // the model's own mapping client
};

// The eight counts a model gives its base, in this order; 0 where the model has none of a kind.
struct ControlCounts {
    uint32_t leds = 0;
    uint32_t buttons = 0;
    uint32_t pedals = 0;   // pedal and analog inputs
    uint32_t encoders = 0; // endless rotary encoders
    uint32_t potentiometers = 0;
    uint32_t stepEncoders = 0;
    uint32_t pads = 0;
    uint32_t touchStrips = 0;
    friend bool operator==(const ControlCounts&, const ControlCounts&) = default;
};

// What a construction setting decides.
enum class SettingRole {
    Plain,      // a value the model keeps (its meaning lies with the model)
    StartMode,  // when present: 'MIDI' for non-zero, 'APP ' for zero
    LockForApp, // the model's process-wide lock-for-app flag (non-zero = locked)
};

struct ConstructionSetting {
    const char* key;
    int32_t defaultValue;
    SettingRole role = SettingRole::Plain;
    const char* fallbackKey = nullptr; // read only when key is missing
};

// The LED cap: a level, or one of the two markers below.
inline constexpr int32_t kLEDMaximumInterfaceDefault = -1; // the LED interface's own default
inline constexpr int32_t kLEDMaximumFromDevice = -2;       // the wrapped device decides

// A raw channel pair of one dual-byte encoder reading.
using ChannelPair = std::pair<uint8_t, uint8_t>;

struct ModelEntry {
    const char* className; // the concrete class (the variants of a shared class have a row each)
    ControllerKind base;
    const char* name;      // display name and prefix of its settings keys
    bool countsFromDevice; // a proxy: the wrapped device supplies counts, LEDs and interfaces
    ControlCounts counts;  // the record given to the base (zero for proxies)
    uint32_t unitLimit;    // units of the model bound at once
    int32_t ledMaximum;    // the LED cap or a marker above
    MIDIDeviceKind midiDevice;
    uint32_t midiInputPorts;
    uint32_t midiOutputPorts;
    std::span<const ConstructionSetting> settings;
    std::span<const InServiceClient> clients;
    uint32_t modeApplied; // a mode code, or kModeStart
    std::span<const uint32_t> transportLEDs;
    uint32_t potentiometerNumberBase; // added to a potentiometer's index in value events
    std::span<const uint32_t> potentiometersWithoutCentre;
    uint32_t jogWheelPositions;               // entries of -999 kept for jog wheels
    std::span<const ChannelPair> erpChannels; // dual-byte encoder channels (driver-device models)
};

// Every supported model, one row per concrete class.
std::span<const ModelEntry> modelCatalogue();
// The row of a class name (exactly as in the catalogue), or null.
const ModelEntry* findModel(std::string_view className);

// Whether an LED index belongs to the transport section that a transport client owns.
bool isTransportLED(const ModelEntry& model, uint32_t index);
// The two raw channels of an encoder's dual-byte reading; nothing for an index past the model's table.
std::optional<ChannelPair> erpChannels(const ModelEntry& model, uint32_t encoderIndex);

// The description a driver-device model gives its device when it is bound.
struct FX2Description {
    uint8_t encoders = 0;
    uint8_t secondSubscriptionParameter = 5;
    uint8_t analogInputs = 0;
    uint8_t firstSubscriptionParameter = 2;
    uint8_t buttons = 0;
    uint8_t pads = 0;
    uint8_t midiInputs = 0;
    uint8_t midiOutputs = 0;
    friend bool operator==(const FX2Description&, const FX2Description&) = default;
};
// Nothing for a model that is not on the driver device.
std::optional<FX2Description> describeFX2Device(const ModelEntry& model);

// What a constructor's settings leave behind.
struct ConstructionState {
    uint32_t startMode = kModeApp;
    uint32_t deviceMode = kModeApp;
    uint32_t savedMode = kModeMIDI;
    std::vector<std::pair<std::string, int32_t>> values; // every setting read (or its default), in table order
    std::optional<int32_t> value(std::string_view key) const;
};
// Reads the model's construction settings from the machine scope of the settings store (a missing value keeps its
// default) and sets the model's lock-for-app flag when it has one.
ConstructionState readConstructionSettings(const ModelEntry& model);

// The model class's process-wide lock-for-app flag (every model has one; only those with the setting set it).
std::atomic<bool>& lockForAppFlag(const ModelEntry& model);

// The largest message a screen's clients send: width x height x bytes per pixel x 16 + 68.
uint32_t screenMessageSize(uint32_t width, uint32_t height, uint32_t bytesPerPixel);

} // namespace OV::QHL2::SERVER
