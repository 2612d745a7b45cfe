/*
 * Enters the section picture in the makers under the model base's display name, by a single
 * template call.
 */
#include "SpindraDirixS5/SpindraDirixS5Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixS5/SpindraDirixS5Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

namespace OV {

void registerSpindraDirixS5Pictures(DevicePictureMakers& makers) {
    addModelPictureMaker<SpindraDirixS5Widget>(makers, SpindraDirixS5ModelBase::kDisplayName);
}

} // namespace OV
