#pragma once

// The keyboard family's maker: its picture (PlenaraDirixWidget) and preference panel
// (PlenaraDirixControllerPreferencePanel), shared by the four units.

#include "OV/Editor/DevicePictureMakers.h"

namespace OV {

void registerPlenaraDirixPictures(DevicePictureMakers& makers);

} // namespace OV
