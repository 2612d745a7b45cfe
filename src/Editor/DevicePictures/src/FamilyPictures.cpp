#include "OV/DevicePictures/FamilyPictures.h"

namespace OV {

void registerFamilyPictures(DevicePictureMakers& makers) {
    // Each family's folder adds its maker here, in the families' table order.
    (void)makers;
}

} // namespace OV
