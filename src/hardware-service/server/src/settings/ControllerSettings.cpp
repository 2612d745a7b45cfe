/*
 * Maps each model's controller settings to named machine-wide registry values and converts between
 * the stored numbers and the values used in memory. A profile lists which settings a model has,
 * under which prefix, and what to assume when one is absent. loadSettings fills a SettingValues
 * from a profile, the apply and capture helpers move values to and from the LED store and start
 * mode, and saveSettings writes back those that are set. An empty optional means "not known"
 * throughout: it is neither applied nor saved.
 */
#include "settings/ControllerSettings.h"

#include "OV/GP/Registry.h"
#include "catalogue/ModelCatalogue.h"
#include "core/ServerTrace.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace OV::QHL2::SERVER::Settings {

namespace {

using K = SettingKind;

// Each entry gives the kind, the name in the registry and the value used when nothing is stored.
// With std::nullopt the setting stays empty and the device keeps what it has. The names are looked
// up exactly as spelled, so changing one loses the values users already have stored.
constexpr SettingEntry kBrakkaMK1[] = {{K::Contrast1, "Display 1 Contrast", std::nullopt},
                                       {K::Contrast2, "Display 2 Contrast", std::nullopt},
                                       {K::Backlight, "Backlight", 92},
                                       {K::PadSensitivity, "Pad Sensitivity", std::nullopt}};
constexpr SettingEntry kGrooveLevels[] = {{K::LEDOn, "LEDLevel On", 100}, {K::LEDOff, "LEDLevel Off", 20}};
constexpr SettingEntry kQuillMK1[] = {{K::Contrast1, "Display Contrast", std::nullopt},
                                      {K::Backlight, "Backlight", std::nullopt},
                                      {K::PadSensitivity, "Pad Sensitivity", std::nullopt},
                                      {K::LEDOn, "LEDLevel On", 100},
                                      {K::LEDOff, "LEDLevel Off", 20}};
constexpr SettingEntry kStudio[] = {{K::FootSwitch1, "FootSwitch1Mode", 0}, {K::FootSwitch2, "FootSwitch2Mode", 0}};
constexpr SettingEntry kStartOnly[] = {{K::StartMode, "StartInMidiMode", std::nullopt}};
constexpr SettingEntry kStartAndLevels[] = {
    {K::StartMode, "StartInMidiMode", std::nullopt}, {K::LEDOn, "LEDLevel On", 100}, {K::LEDOff, "LEDLevel Off", 0}};
constexpr SettingEntry kS4[] = {{K::StartMode, "StartInMidiMode", std::nullopt},
                                {K::LEDOn, "LEDLevel On", 100},
                                {K::LEDOff, "LEDLevel Off", 0},
                                {K::FootSwitchWord, "FootSwitchMode", 0}};
constexpr SettingEntry kZeffa[] = {{K::Contrast1, "Display Contrast", std::nullopt},
                                   {K::Backlight, "Backlight", std::nullopt},
                                   {K::TouchSensitivity, "TouchSensivity 1", std::nullopt}};
constexpr SettingEntry kAudioInterface[] = {{K::DirectMonitor, "DirectMonitor", 3}};

// The fields are the class name, the prefix, an older prefix tried on reading, and the entries;
// the last two are the pedal prefix and whether pedals also have the Tip and Switch flags. A "{}"
// in a prefix is replaced by the unit number, which keeps several units of one model apart.
constexpr ModelSettingsProfile kProfiles[] = {
    {"BrakkaMK1", "Brakka Controller", nullptr, kBrakkaMK1},
    {"BrakkaMK2", "Brakka Controller MK2", nullptr, kGrooveLevels},
    {"BrakkaQuillMK1", "Brakka Quill", nullptr, kQuillMK1},
    {"BrakkaQuillMK2", "Brakka Quill MK2", nullptr, kGrooveLevels},
    {"BrakkaStudio", "Brakka Studio", nullptr, kStudio},
    {"SpindraDirixD2", "Spindra Dirix D2", nullptr, kStartOnly},
    {"SpindraDirixF1", "Spindra Dirix F1-{}", "4417-{}", kStartAndLevels},
    {"SpindraDirixS2MK1", "Spindra Dirix S2", nullptr, kStartAndLevels},
    {"SpindraDirixS2MK2", "Spindra Dirix S2 MK2", nullptr, kStartAndLevels},
    {"SpindraDirixS2MK3", "Spindra Dirix S2 MK3", nullptr, kStartOnly},
    {"SpindraDirixS3", "Spindra Dirix S3", nullptr, kStartOnly},
    {"SpindraDirixS4MK1", "Spindra Dirix S4", nullptr, kS4},
    {"SpindraDirixS4MK2", "Spindra Dirix S4 MK2", nullptr, kS4},
    {"SpindraDirixS4MK3", "Spindra Dirix V4 AD3", nullptr, kStartOnly},
    {"SpindraDirixS5", "Spindra Dirix S5", nullptr, kStartOnly},
    {"SpindraDirixS8", "Spindra Dirix S8", nullptr, kStartOnly},
    {"SpindraDirixX1MK1", "Spindra Dirix X1-{}", nullptr, kStartAndLevels},
    {"SpindraDirixX1MK2", "Spindra Dirix X1 MK2-{}", "4417-{}", kStartAndLevels},
    {"SpindraDirixX1MK3", "Spindra Dirix X1 MK3", nullptr, kStartOnly},
    {"SpindraDirixZ1", "Spindra Dirix Z1", nullptr, kStartAndLevels},
    {"SpindraDirixZ2", "Spindra Dirix Z2", nullptr, kStartOnly},
    {"TolvoControl3", "Tolvo Dirix 3", nullptr, kStartOnly, "Tolvo Dirix 3", true},
    {"TolvoControl2", "Tolvo Dirix 2", nullptr, {}, "Tolvo Dirix 2", true},
    {"Zeffa1Dirix", "Zeffa 1 Controller", nullptr, kZeffa, "Zeffa 1 Controller", false},
    {"Zeffa2Dirix", "Zeffa 2 Controller", nullptr, kZeffa, "Zeffa 2 Controller", false},
    {"AudioDirix1", "", nullptr, kAudioInterface},
};

// Only the first "{}" is replaced, and text without one is returned as it is. Unit 3 turns
// "Spindra Dirix F1-{}" into "Spindra Dirix F1-3".
std::string withUnit(std::string_view text, uint8_t unit) {
    std::string out(text);
    const auto at = out.find("{}");
    if (at != std::string::npos)
        out.replace(at, 2, std::to_string(unsigned(unit)));
    return out;
}

} // namespace

std::span<const ModelSettingsProfile> settingsProfiles() {
    return kProfiles;
}

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid and must not be freed; null means the model has no profile.
const ModelSettingsProfile* findSettingsProfile(std::string_view className) {
    for (const auto& profile : kProfiles) {
        if (profile.className == className)
            return &profile;
    }
    return nullptr;
}

// An empty prefix gives the bare name without a leading space, as for "DirectMonitor". Otherwise
// one space joins them, as in "Spindra Dirix F1-3 LEDLevel On".
std::string settingName(std::string_view prefix, std::string_view name, uint8_t unit) {
    if (prefix.empty())
        return std::string(name);
    return withUnit(prefix, unit) + " " + std::string(name);
}

// Pedals count from 0, so the first one reads "Tolvo Dirix 3 Pedal 0 Low".
std::string pedalSettingName(std::string_view prefix, uint32_t pedal, std::string_view field) {
    return std::string(prefix) + " Pedal " + std::to_string(pedal) + " " + std::string(field);
}

// Empty when the registry gives no value, which keeps a stored 0 apart from a missing one.
std::optional<int32_t> readInt(const std::string& name) {
    int32_t value = 0;
    if (!GP::registryGetInt(name.c_str(), 0, value, GP::kRegistryScopeMachine))
        return std::nullopt;
    return value;
}

std::optional<float> readFloat(const std::string& name) {
    float value = 0.0f;
    if (!GP::registryGetFloat(name.c_str(), 0.0f, value, GP::kRegistryScopeMachine))
        return std::nullopt;
    return value;
}

namespace {

// A machine setting that could not be stored: the controller goes on with it in memory, and the log says why.
bool storedOrLogged(GP::Status stored) {
    if (!stored)
        serverLogPrint(kTraceError, "%s: a controller setting could not be stored: %s\n", "Settings",
                       stored.error().message().c_str());
    return stored.has_value();
}

} // namespace

bool writeIntIfChanged(const std::string& name, int32_t value) {
    // A missing value is an empty optional, which equals no integer, so even 0 is written the
    // first time.
    if (readInt(name) == value)
        return true;
    return storedOrLogged(GP::registryStoreInt(name.c_str(), value, GP::kRegistryScopeMachine));
}

bool writeFloatIfChanged(const std::string& name, float value) {
    const auto stored = readFloat(name);
    // Comparing bits instead of numbers lets a stored NaN match itself, which would otherwise be
    // rewritten at every save, and treats 0.0 and -0.0 as different.
    if (stored && std::bit_cast<uint32_t>(*stored) == std::bit_cast<uint32_t>(value))
        return true;
    return storedOrLogged(GP::registryStoreFloat(name.c_str(), value, GP::kRegistryScopeMachine));
}

// Levels are percentages, so a stored 130 becomes 100 and -5 becomes 0. An empty value leaves the
// store's level alone.
void applyLEDLevels(const SettingValues& values, Interfaces::LEDsV1& leds) {
    if (const auto on = values[SettingKind::LEDOn])
        leds.setOnLevel(uint32_t(std::clamp(*on, 0, 100)));
    if (const auto off = values[SettingKind::LEDOff])
        leds.setDimLevel(uint32_t(std::clamp(*off, 0, 100)));
}

// Both levels are captured for any model; saveSettings later writes just those that the profile
// lists.
void captureLEDLevels(const Interfaces::LEDsV1& leds, SettingValues& values) {
    values[SettingKind::LEDOn] = int32_t(leds.onLevel());
    values[SettingKind::LEDOff] = int32_t(leds.dimLevel());
}

std::optional<uint32_t> startModeOf(const SettingValues& values) {
    const auto stored = values[SettingKind::StartMode];
    if (!stored)
        return std::nullopt;
    // Any nonzero number means MIDI mode, while captureStartMode writes back only 0 or 1.
    return *stored != 0 ? kModeMIDI : kModeApp;
}

void captureStartMode(uint32_t startMode, SettingValues& values) {
    values[SettingKind::StartMode] = startMode == kModeMIDI ? 1 : 0;
}

// Spreads the steps 0 to 63 over 0 to 1000: step 32 gives 507.94, stored as 508, and step 63 gives
// 1000. Higher steps count as 63.
int32_t zeffaContrastSetting(uint32_t contrastStep) {
    return int32_t(std::lround(double(std::min<uint32_t>(contrastStep, 63)) * 15.873016));
}

int32_t toThousandths(float fraction) {
    // Rounding a NaN to an integer has no defined result, so it is stored as 0.
    if (std::isnan(fraction))
        return 0;
    return int32_t(std::lround(double(fraction) * 1000.0));
}

float fromThousandths(int32_t thousandths) {
    return float(thousandths) * 0.001f;
}

// Looks under the current prefix first, then under the older one, and last takes the entry's
// absent value. Pedal values have neither fallback and stay empty when not stored.
SettingValues loadSettings(const ModelSettingsProfile& profile, uint8_t unit, uint32_t pedalCount) {
    SettingValues values;
    for (const auto& entry : profile.entries) {
        auto value = readInt(settingName(profile.prefix, entry.name, unit));
        if (!value && profile.legacyPrefix)
            value = readInt(settingName(profile.legacyPrefix, entry.name, unit));
        if (!value)
            value = entry.absent;
        // Keeps bits 0, 1 and 7 and clears the others, so a stored 0x87 is loaded as 0x83. The
        // absent value 3 passes unchanged.
        if (value && entry.kind == SettingKind::DirectMonitor)
            *value &= 0x83;
        values[entry.kind] = value;
    }
    if (profile.pedalPrefix) {
        values.pedals.resize(pedalCount);
        for (uint32_t i = 0; i < pedalCount; ++i) {
            auto& pedal = values.pedals[i];
            pedal.low = readFloat(pedalSettingName(profile.pedalPrefix, i, "Low"));
            pedal.high = readFloat(pedalSettingName(profile.pedalPrefix, i, "High"));
            if (profile.pedalFlags) {
                if (const auto tip = readInt(pedalSettingName(profile.pedalPrefix, i, "Tip")))
                    pedal.tip = *tip != 0;
                if (const auto sw = readInt(pedalSettingName(profile.pedalPrefix, i, "Switch")))
                    pedal.switchMode = *sw != 0;
            }
        }
    }
    return values;
}

// Writes under the current prefix alone, so a value that was found under the older prefix is
// carried over at the first save. A failed write is logged and the remaining values are still
// written.
void saveSettings(const ModelSettingsProfile& profile, uint8_t unit, const SettingValues& values) {
    for (const auto& entry : profile.entries) {
        if (const auto& value = values[entry.kind])
            writeIntIfChanged(settingName(profile.prefix, entry.name, unit), *value);
    }
    if (!profile.pedalPrefix)
        return;
    for (uint32_t i = 0; i < values.pedals.size(); ++i) {
        const auto& pedal = values.pedals[i];
        if (pedal.low)
            writeFloatIfChanged(pedalSettingName(profile.pedalPrefix, i, "Low"), *pedal.low);
        if (pedal.high)
            writeFloatIfChanged(pedalSettingName(profile.pedalPrefix, i, "High"), *pedal.high);
        if (profile.pedalFlags && pedal.tip)
            writeIntIfChanged(pedalSettingName(profile.pedalPrefix, i, "Tip"), *pedal.tip ? 1 : 0);
        if (profile.pedalFlags && pedal.switchMode)
            writeIntIfChanged(pedalSettingName(profile.pedalPrefix, i, "Switch"), *pedal.switchMode ? 1 : 0);
    }
}

} // namespace OV::QHL2::SERVER::Settings
