#include "OV/DevicePictures/FamilyPictures.h"

#include "SpindraDirixS2/SpindraDirixS2Pictures.h"
#include "SpindraDirixS4/SpindraDirixS4Pictures.h"

namespace OV {

void registerFamilyPictures(DevicePictureMakers& makers) {
    // Each family's folder adds its maker here, in the families' table order.
    registerSpindraDirixS2Pictures(makers);
    registerSpindraDirixS4Pictures(makers);
}

} // namespace OV
