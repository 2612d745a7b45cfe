#pragma once

// The Brakka Controller MK2's maker: its picture (BrakkaMK2Widget) and preference panel (BrakkaMK2PreferencePanel).

#include "OV/Editor/DevicePictureMakers.h"

namespace OV {

void registerBrakkaMK2Pictures(DevicePictureMakers& makers);

} // namespace OV
