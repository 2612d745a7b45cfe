#include "SpindraDirixS2/SpindraDirixS2Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS2/SpindraDirixS2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

namespace OV {

void registerSpindraDirixS2Pictures(DevicePictureMakers& makers) {
    addModelPictureMaker<SpindraDirixS2Widget>(makers, SpindraDirixS2ModelBase::kDisplayName);
}

} // namespace OV
