/*
 * Enters the section picture in the makers, with the model base's display name as its key.
 */
#include "SpindraDirixS8/SpindraDirixS8Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS8/SpindraDirixS8Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

namespace OV {

void registerSpindraDirixS8Pictures(DevicePictureMakers& makers) {
    addModelPictureMaker<SpindraDirixS8Widget>(makers, SpindraDirixS8ModelBase::kDisplayName);
}

} // namespace OV
