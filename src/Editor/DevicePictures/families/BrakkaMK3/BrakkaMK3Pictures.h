#pragma once

// The Brakka Controller MK3's and Brakka Plus's makers: their picture (BrakkaMK3Widget) and preference panel
// (BrakkaMK3PreferencePanel), one maker per variant.

#include "OV/Editor/DevicePictureMakers.h"

namespace OV {

void registerBrakkaMK3Pictures(DevicePictureMakers& makers);

} // namespace OV
