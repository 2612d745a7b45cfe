#pragma once

// The Brakka Rove's maker: each unit's picture (BrakkaRoveWidget) and preference panel
// (BrakkaRoveControllerPreferencePanel).

#include "OV/Editor/DevicePictureMakers.h"

namespace OV {

void registerBrakkaRovePictures(DevicePictureMakers& makers);

} // namespace OV
