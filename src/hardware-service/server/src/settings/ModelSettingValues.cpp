/*
 * Moves setting values between a SettingValues and the live parts of a controller: its screens,
 * pads, encoders and pedals. Applying skips each value that is empty, and capturing reads back
 * what the profile lists, so the two directions can be used around a load and a save. Targets that
 * a model lacks are null or empty and are passed over. Pads are reached under the input lock where
 * there is one, and encoders and pedals through withInput.
 */
#include "settings/ModelSettingValues.h"

#include "clients/PadControlImplementation.h"
#include "input/InputState.h"

#include <algorithm>
#include <cmath>

namespace OV::QHL2::SERVER::Settings {

namespace {

// Matches the highest step that zeffaContrastSetting accepts, so the two must change together.
constexpr uint32_t kContrastSteps = 63;

bool profileHas(const ModelSettingsProfile& profile, SettingKind kind) {
    return std::any_of(profile.entries.begin(), profile.entries.end(),
                       [kind](const SettingEntry& entry) { return entry.kind == kind; });
}

// The callers pass lambdas that refer to their own locals, so underInputLock has to run f before
// it returns. Without a lock function f runs directly.
void underLock(const ModelValueTargets& targets, const std::function<void()>& f) {
    if (targets.underInputLock)
        targets.underInputLock(f);
    else
        f();
}

void applyInputValues(const SettingValues& values, InputState& input) {
    // The one stored touch byte goes to every encoder.
    if (const auto& touch = values[SettingKind::TouchSensitivity]) {
        // Clamping comes before the narrowing to a byte: 300 becomes 255, where a plain cast would
        // give 44.
        for (auto& erp : input.dualByteERPs())
            erp.setTouchByte(uint8_t(std::clamp(*touch, 0, 255)));
    }
    auto& pedals = input.pedals();
    // Stops at the shorter list, so stored values for pedals that the controller lacks are
    // ignored.
    for (size_t i = 0; i < values.pedals.size() && i < pedals.size(); ++i) {
        const PedalSetting& stored = values.pedals[i];
        if (stored.low || stored.high) {
            double minimum = 0.0, maximum = 0.0;
            // A missing end is filled from the current calibration. With 0.1 to 0.8 in use and
            // only a high of 0.9 stored, the result is 0.1 to 0.9.
            pedals[i].getCalibration(minimum, maximum);
            pedals[i].setCalibration(stored.low.value_or(float(minimum)), stored.high.value_or(float(maximum)));
        }
        if (stored.tip)
            pedals[i].setTipFlag(*stored.tip);
        if (stored.switchMode)
            pedals[i].setSwitchMode(*stored.switchMode);
    }
}

void captureInputValues(const ModelSettingsProfile& profile, InputState& input, SettingValues& values) {
    const auto& erps = input.dualByteERPs();
    // The first encoder speaks for all, since applying gives them the same byte.
    if (profileHas(profile, SettingKind::TouchSensitivity) && !erps.empty())
        values[SettingKind::TouchSensitivity] = erps.front().touchByte();
    if (profile.pedalPrefix == nullptr)
        return;
    // The list is rebuilt from the pedals present, so its indexes are again those used in the
    // registry names. The flags stay empty for models without them and are then not saved.
    values.pedals.clear();
    for (const PedalInput& pedal : input.pedals()) {
        double minimum = 0.0, maximum = 0.0;
        pedal.getCalibration(minimum, maximum);
        PedalSetting setting{float(minimum), float(maximum), std::nullopt, std::nullopt};
        if (profile.pedalFlags) {
            setting.tip = pedal.tipFlag();
            setting.switchMode = pedal.isSwitchMode();
        }
        values.pedals.push_back(setting);
    }
}

} // namespace

void applyModelValues(const SettingValues& values, const ModelValueTargets& targets) {
    if (Interfaces::LCDDisplay* const screens = targets.screens) {
        const SettingKind contrasts[] = {SettingKind::Contrast1, SettingKind::Contrast2};
        for (uint32_t screen = 0; screen < 2 && screen < screens->getDisplayCount(); ++screen) {
            if (const auto& contrast = values[contrasts[screen]])
                screens->setContrast(screen, std::clamp(fromThousandths(*contrast), 0.0f, 1.0f));
        }
        // There is one backlight value, set through display 0. A negative number is raised to 0
        // before the cast, which would otherwise wrap it to a huge unsigned value.
        if (const auto& backlight = values[SettingKind::Backlight])
            screens->setBrightness(0, uint32_t(std::max(*backlight, 0)));
    }
    if (targets.pads != nullptr) {
        if (const auto& sensitivity = values[SettingKind::PadSensitivity]) {
            // The range check precedes the narrowing to 16 bits, so 70000 becomes 1000 and not
            // 4464.
            const uint16_t value = uint16_t(std::clamp(*sensitivity, 0, 1000));
            underLock(targets, [&] { targets.pads->applyPadSensitivity(value); });
        }
    }
    if (targets.withInput)
        targets.withInput([&](InputState& input) { applyInputValues(values, input); });
}

void captureModelValues(const ModelSettingsProfile& profile, const ModelValueTargets& targets, SettingValues& values) {
    if (Interfaces::LCDDisplay* const screens = targets.screens) {
        const SettingKind contrasts[] = {SettingKind::Contrast1, SettingKind::Contrast2};
        for (uint32_t screen = 0; screen < 2 && screen < screens->getDisplayCount(); ++screen) {
            if (!profileHas(profile, contrasts[screen]))
                continue;
            const float contrast = screens->getContrast(screen);
            // With contrastAsSteps the value is first rounded to one of the 63 steps: a contrast
            // of 0.5 gives 31.5, then step 32, then 508. Otherwise 0.5 is stored as 500.
            values[contrasts[screen]] =
                targets.contrastAsSteps
                    ? zeffaContrastSetting(uint32_t(std::lround(std::clamp(contrast, 0.0f, 1.0f) * kContrastSteps)))
                    : toThousandths(contrast);
        }
        if (profileHas(profile, SettingKind::Backlight))
            values[SettingKind::Backlight] = int32_t(screens->getBrightness(0));
    }
    if (targets.pads != nullptr && profileHas(profile, SettingKind::PadSensitivity)) {
        uint32_t sensitivity = 0;
        underLock(targets, [&] { sensitivity = targets.pads->getPadSensitivity(); });
        values[SettingKind::PadSensitivity] = int32_t(sensitivity);
    }
    if (targets.withInput)
        targets.withInput([&](InputState& input) { captureInputValues(profile, input, values); });
}

} // namespace OV::QHL2::SERVER::Settings
