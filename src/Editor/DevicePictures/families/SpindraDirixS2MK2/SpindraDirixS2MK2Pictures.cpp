#include "SpindraDirixS2MK2/SpindraDirixS2MK2Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS2MK2/SpindraDirixS2MK2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

namespace OV {

void registerSpindraDirixS2MK2Pictures(DevicePictureMakers& makers) {
    addModelPictureMaker<SpindraDirixS2MK2Widget>(makers, SpindraDirixS2MK2ModelBase::kDisplayName);
}

} // namespace OV
