#include "OV/DevicePictures/FamilyPictures.h"

#include "SpindraDirixS2/SpindraDirixS2Pictures.h"

namespace OV {

void registerFamilyPictures(DevicePictureMakers& makers) {
    // Each family's folder adds its maker here, in the families' table order.
    registerSpindraDirixS2Pictures(makers);
}

} // namespace OV
