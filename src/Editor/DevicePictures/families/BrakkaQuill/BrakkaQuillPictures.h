#pragma once

// The small groove boxes' makers: the pictures (BrakkaQuillWidget, BrakkaQuillMK2Widget, BrakkaQuillMK3Widget) and
// the preference panels (BrakkaQuillPreferencePanel.h) of the Brakka Quill, Quill MK2 and Quill MK3.

#include "OV/Editor/DevicePictureMakers.h"

namespace OV {

void registerBrakkaQuillPictures(DevicePictureMakers& makers);

} // namespace OV
