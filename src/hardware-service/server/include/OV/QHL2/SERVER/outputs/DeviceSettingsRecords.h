#pragma once

// Small device records that travel beside the LEDs: the LED levels a device keeps for itself (report 0xF3), the
// mixer mode byte of the Z2 (feature report 0xF1) and the 32-byte settings record of the driver-device models
// (vendor command 15) that carries the pedal flags.

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/SERVER/conditioning/PedalInput.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace OV::QHL2::SERVER::Outputs {

// --- LED levels kept by the device ---

enum class LEDLevelForm : uint8_t {
    ScaledFull,    // D2: computeLevelsScaled(1.0), output report with lit and unlit levels
    ScaledReduced, // S5, S8: computeLevelsScaled(0.64), the same report
    StandardMixer, // Z2: computeLevels, feature report with the lit level only
};

struct LEDLevelReport {
    bool feature = false;
    uint8_t lit = 0;   // device level of 100 %
    uint8_t unlit = 0; // device level of 0 % (not sent on the Z2)
    // The report: id 0xF3, then the lit level and, except on the Z2, the unlit level.
    std::array<uint8_t, 3> bytes{};
    size_t size = 0;
};
inline constexpr uint8_t kLEDLevelReportId = 0xF3;
LEDLevelReport buildLEDLevelReport(const Interfaces::LEDsV1& store, LEDLevelForm form);

// --- Z2 mixer mode ---

struct MixerModeInputs {
    bool focusClient = false;     // a focus client is set
    bool applicationMode = false; // the device mode is 'APP '
    uint8_t modeBits = 0;         // bits 0-2: what 'ULA ', 'ULB ' and 'ULCD' report
    bool cueA = false;
    bool cueB = false;
};
inline constexpr uint8_t kMixerModeReportId = 0xF1;
inline constexpr uint32_t kCueALED = 128;
inline constexpr uint32_t kCueBLED = 129;
// 0x90 with the three mode bits while an application holds the focus, else 0x90.
uint8_t mixerModeByte(const MixerModeInputs& inputs);
// Outside application focus, the two cue LEDs follow the cue states (full or off).
void applyCueLEDs(Interfaces::LEDsV1& store, const MixerModeInputs& inputs);
// Feature report 0xF1: the mode byte, then the state byte.
std::array<uint8_t, 3> mixerModeReport(uint8_t modeByte, uint8_t stateByte);

// --- device settings of the driver-device models ---

// The pedal flags are those the pedals' inputs decode with ('pst'/'pgt' the tip flag, 'psS'/'pgS' the switch mode).
using DeviceSettingsRecord = std::array<uint8_t, 32>;
// Byte 0 = 2, byte 1 the pedals whose tip flag is clear, byte 2 the pedals in switch mode (bit i = pedal i).
// False, nothing to send, without pedals.
bool buildDeviceSettings(std::span<const PedalInput> pedals, DeviceSettingsRecord& record);
// The Zeffa form: the eight knob touch sensitivities (0 sent as 1) in bytes 0-7, then 2 and the two masks in
// bytes 8-10. Always true.
bool buildZeffaDeviceSettings(std::span<const uint8_t, 8> touchSensitivities, std::span<const PedalInput> pedals,
                              DeviceSettingsRecord& record);

} // namespace OV::QHL2::SERVER::Outputs
