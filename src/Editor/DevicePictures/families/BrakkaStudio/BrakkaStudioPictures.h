#pragma once

// The Brakka Studio's maker: its picture (BrakkaStudioWidget) and preference panel
// (BrakkaStudioControllerPreferencePanel).

#include "OV/Editor/DevicePictureMakers.h"

namespace OV {

void registerBrakkaStudioPictures(DevicePictureMakers& makers);

} // namespace OV
