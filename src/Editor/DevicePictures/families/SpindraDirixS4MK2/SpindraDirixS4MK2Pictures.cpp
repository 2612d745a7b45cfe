#include "SpindraDirixS4MK2/SpindraDirixS4MK2Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS4MK2/SpindraDirixS4MK2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

namespace OV {

void registerSpindraDirixS4MK2Pictures(DevicePictureMakers& makers) {
    addModelPictureMaker<SpindraDirixS4MK2Widget>(makers, SpindraDirixS4MK2ModelBase::kDisplayName);
}

} // namespace OV
