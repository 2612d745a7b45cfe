/*
 * Builds the small byte records a device takes for its LED levels, mixer mode, pedals and touch
 * sensitivities, and sets the two cue LEDs in the store. Nothing is sent here: each builder fills
 * a record or returns bytes for its caller. The mixer mode byte and the cue LEDs test the same
 * condition, so the cue LEDs are written only while the mode byte is the plain 0x90.
 */
#include "outputs/DeviceSettingsRecords.h"

#include "outputs/HIDLEDLayouts.h"

#include <algorithm>
#include <cmath>

namespace OV::QHL2::SERVER::Outputs {

namespace {

uint8_t nearestByte(float value) {
    // Written as a negated comparison so that NaN gives 0 too, as do negative values.
    if (!(value > 0.0f))
        return 0;
    return uint8_t(std::round(std::min(value, 255.0f)));
}

struct Masks {
    uint8_t tipClear = 0;
    uint8_t switchMode = 0;
};

Masks pedalMasks(std::span<const PedalInput> pedals) {
    Masks masks;
    pedalFlagMasks(pedals, masks.tipClear, masks.switchMode);
    return masks;
}

} // namespace

LEDLevelReport buildLEDLevelReport(const Interfaces::LEDsV1& store, LEDLevelForm form) {
    const auto levels = form == LEDLevelForm::StandardMixer ? store.computeLevels()
                        : form == LEDLevelForm::ScaledFull  ? store.computeLevelsScaled(1.0f)
                                                            : store.computeLevelsScaled(0.64f);
    LEDLevelReport report;
    report.feature = form == LEDLevelForm::StandardMixer;
    // Level at 100 percent; base alone is the unlit level. Slope 0.5 and base 3 give 53 and 3.
    report.lit = nearestByte(100.0f * levels.slope + levels.base);
    report.unlit = nearestByte(levels.base);
    report.bytes = {kLEDLevelReportId, report.lit, report.unlit};
    report.size = report.feature ? 2 : 3;
    return report;
}

uint8_t mixerModeByte(const MixerModeInputs& inputs) {
    // Only the low three bits pass: modeBits 0x0D gives 0x95.
    if (inputs.focusClient && inputs.applicationMode)
        return uint8_t(0x90 | (inputs.modeBits & 0x07));
    return 0x90;
}

void applyCueLEDs(Interfaces::LEDsV1& store, const MixerModeInputs& inputs) {
    if (inputs.focusClient && inputs.applicationMode)
        return;
    if (kCueBLED < store.ledCount()) {
        store.setLED(kCueALED, inputs.cueA ? kFullValue : 0);
        store.setLED(kCueBLED, inputs.cueB ? kFullValue : 0);
    }
}

std::array<uint8_t, 3> mixerModeReport(uint8_t modeByte, uint8_t stateByte) {
    return {kMixerModeReportId, modeByte, stateByte};
}

bool buildDeviceSettings(std::span<const PedalInput> pedals, DeviceSettingsRecord& record) {
    // Without pedals the record stays untouched.
    if (pedals.empty())
        return false;
    const auto masks = pedalMasks(pedals);
    record[0] = 2;
    record[1] = masks.tipClear;
    record[2] = masks.switchMode;
    return true;
}

bool buildZeffaDeviceSettings(std::span<const uint8_t, 8> touchSensitivities, std::span<const PedalInput> pedals,
                              DeviceSettingsRecord& record) {
    // A sensitivity of 0 is sent as 1; other values pass unchanged.
    for (size_t i = 0; i < 8; ++i)
        record[i] = touchSensitivities[i] == 0 ? 1 : touchSensitivities[i];
    const auto masks = pedalMasks(pedals);
    record[8] = 2;
    record[9] = masks.tipClear;
    record[10] = masks.switchMode;
    return true;
}

} // namespace OV::QHL2::SERVER::Outputs
