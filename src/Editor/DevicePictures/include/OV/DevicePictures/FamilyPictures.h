#pragma once

// The device pictures and preference panels of every family that has its own: one register function per family
// (families/<Family>/), called in the families' table order. The editor and ovpicture fill their table once at start.

#include "OV/Editor/DevicePictureMakers.h"

namespace OV {

void registerFamilyPictures(DevicePictureMakers& makers);

} // namespace OV
