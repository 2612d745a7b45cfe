/*
 * Fills, enables and updates the preference rows mixers share, treating a unit as present when
 * focusedProxyOf finds a proxy for the panel's model.
 */
#include "MixerPreferenceRows.h"

#include "OV/QHL2/Controller.h"

#include <utility>

namespace OV::MixerPreferenceRows {

namespace {

constexpr std::uint32_t kOnState = PreferencePanel::kOnBrightnessCode;
constexpr std::uint32_t kOffState = PreferencePanel::kOffBrightnessCode;

bool unitFocused(PreferencePanel& panel) {
    return PreferencePanel::focusedProxyOf(panel.getModel()) != nullptr;
}

} // namespace

void addCalibrationRow(PreferencePanel& panel, const std::string& label, std::function<void()> calibrate) {
    panel.addCalibrationRow("Recalibrate", label, std::move(calibrate));
}

void updateRows(PreferencePanel& panel, const LedReader& read) {
    // Asked once, so that filling and enabling follow the same answer; the reader is not called
    // without a focused unit.
    const bool focused = unitFocused(panel);
    if (focused) {
        panel.setOnStateBrightnessRow(static_cast<std::int32_t>(read(kOnState)));
        panel.setOffStateBrightnessRow(static_cast<std::int32_t>(read(kOffState)));
    }
    panel.enableRows(focused);
}

void refreshProperty(PreferencePanel& panel, std::uint32_t value, std::uint32_t code) {
    // The code is compared first, so a change of another property returns without looking up the
    // proxy.
    if ((code != kOnState && code != kOffState) || !unitFocused(panel))
        return;
    panel.setSliderRowValue(code, static_cast<std::int32_t>(value));
}

} // namespace OV::MixerPreferenceRows
