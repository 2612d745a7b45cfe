#pragma once

// The Brakka Controller's maker: its picture (BrakkaWidget) and preference panel (BrakkaPreferencePanel).

#include "OV/Editor/DevicePictureMakers.h"

namespace OV {

void registerBrakkaMK1Pictures(DevicePictureMakers& makers);

} // namespace OV
