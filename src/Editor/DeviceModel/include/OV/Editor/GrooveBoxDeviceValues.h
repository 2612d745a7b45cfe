#pragma once

// The device values that the groove boxes' preference panels set: pad sensitivity, the screens' brightness and the
// left and right screen's contrast. Each setter sends the value to the unit through the model's proxy (copied under
// the model mutex, called after it; sent only while its connection is up) and then reports it to the map handler as
// if the unit had reported it, so that the editor's listeners see it either way. UI thread.

#include <cstdint>

namespace OV {
class Model;
}

namespace OV::GrooveBoxDeviceValues {

inline constexpr uint32_t kPadSensitivityCode = 0x50616453; // 'PadS'
inline constexpr uint32_t kBrightnessCode = 0x44697342;     // 'DisB'
inline constexpr uint32_t kLeftContrastCode = 0x44697343;   // 'DisC'
inline constexpr uint32_t kRightContrastCode = 0x44697344;  // 'DisD'

// An unsigned device property as it is.
void setUnsignedValue(Model& model, uint32_t code, uint32_t value);
// 'PadS' as a float value.
void setPadSensitivity(Model& model, float fraction);
// The brightness of screen 0 as the device takes it, reported as 'DisB'; not set on a unit without screens.
void setScreenBrightness(Model& model, uint32_t value);
// The contrast of the screen, reported as 'DisC' for screen 0 and 'DisD' for any other; a screen the unit does not
// have is not set.
void setScreenContrast(Model& model, float fraction, int screen);

} // namespace OV::GrooveBoxDeviceValues
