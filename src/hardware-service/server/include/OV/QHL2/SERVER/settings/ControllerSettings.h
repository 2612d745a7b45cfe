#pragma once

// The preferences a controller model keeps in the machine scope of "Controller Settings": which values each model
// has, their names (the model's prefix, a blank and the setting's name; "{}" in a prefix is the unit number), what
// an absent value means, and reading and writing them. A value is written only when the stored one differs, so a
// load followed by a save leaves the file untouched. Legacy names are read when the model's own name is absent and
// are never written.

#include "OV/QHL2/LEDInterface.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2::SERVER::Settings {

enum class SettingKind : uint8_t {
    StartMode,   // 1 'MIDI', 0 'APP '
    LEDOn,       // percent
    LEDOff,      // percent
    FootSwitch1, // non-zero = on
    FootSwitch2,
    FootSwitchWord, // the device value 'FSMd'
    Contrast1,      // thousandths (or the display's contrast byte)
    Contrast2,
    Backlight,
    PadSensitivity,   // thousandths
    TouchSensitivity, // the threshold of every touch sensor
    DirectMonitor,    // masked with 0x83 when read
    Count
};

struct SettingEntry {
    SettingKind kind;
    const char* name;              // after the prefix and a blank
    std::optional<int32_t> absent; // the value an absent setting takes; none: the model keeps its own
};

struct ModelSettingsProfile {
    std::string_view className;
    const char* prefix;                 // "Spindra Dirix F1-{}"; empty for names without a prefix
    const char* legacyPrefix = nullptr; // read when the model's own value is absent
    std::span<const SettingEntry> entries;
    const char* pedalPrefix = nullptr; // the pedal values' prefix
    bool pedalFlags = false;           // the pedals also keep Tip and Switch
};

// The profile of a model class; null for a model that keeps no settings here.
const ModelSettingsProfile* findSettingsProfile(std::string_view className);
std::span<const ModelSettingsProfile> settingsProfiles();

// prefix + " " + name with "{}" replaced by the unit number in decimal.
std::string settingName(std::string_view prefix, std::string_view name, uint8_t unit);
// The pedal value name: prefix + " Pedal " + pedal index + " " + field.
std::string pedalSettingName(std::string_view prefix, uint32_t pedal, std::string_view field);

struct PedalSetting {
    std::optional<float> low, high;
    std::optional<bool> tip, switchMode;
};

// The values of one model as read or to be written; an empty slot is absent (read) or not written (save).
struct SettingValues {
    std::array<std::optional<int32_t>, size_t(SettingKind::Count)> values{};
    std::vector<PedalSetting> pedals;

    std::optional<int32_t>& operator[](SettingKind kind) { return values[size_t(kind)]; }
    const std::optional<int32_t>& operator[](SettingKind kind) const { return values[size_t(kind)]; }
};

// Reads every value of the profile (pedalCount pedals). An absent value takes the entry's absent value, or stays
// empty. The direct-monitor value is masked with 0x83.
SettingValues loadSettings(const ModelSettingsProfile& profile, uint8_t unit, uint32_t pedalCount = 0);
// Writes every value present in values under the model's own names, each only when the stored value differs.
void saveSettings(const ModelSettingsProfile& profile, uint8_t unit, const SettingValues& values);

// One value in the machine scope; writes only on a change (answers true when nothing needed writing).
std::optional<int32_t> readInt(const std::string& name);
std::optional<float> readFloat(const std::string& name);
bool writeIntIfChanged(const std::string& name, int32_t value);
bool writeFloatIfChanged(const std::string& name, float value);

// The LED levels between the values and a model's LED store: present levels are applied (limited to 100 %), and a
// save takes both levels.
void applyLEDLevels(const SettingValues& values, Interfaces::LEDsV1& leds);
void captureLEDLevels(const Interfaces::LEDsV1& leds, SettingValues& values);
// The start mode a present value asks for: 'MIDI' for non-zero, 'APP ' for 0; and the value a start mode saves as.
std::optional<uint32_t> startModeOf(const SettingValues& values);
void captureStartMode(uint32_t startMode, SettingValues& values);

// The Zeffa's contrast setting: written as its contrast step (0-63) x 15.873016 to the nearest integer, read back
// as that many thousandths of full contrast.
int32_t zeffaContrastSetting(uint32_t contrastStep);

// Thousandths of a fraction 0.0-1.0, to the nearest integer, and back.
int32_t toThousandths(float fraction);
float fromThousandths(int32_t thousandths);

} // namespace OV::QHL2::SERVER::Settings
