/*
 * Pairs the picture's maker with that of the preference panel and files both under the model's
 * display name; the panel has to be set before the maker is moved away.
 */
#include "SpindraDirixF1/SpindraDirixF1Pictures.h"

#include "ModelPictureMaker.h"
#include "SpindraDirixF1/SpindraDirixF1PreferencePanel.h"
#include "SpindraDirixF1/SpindraDirixF1Widget.h"

#include "OV/Editor/SpindraDirixModels.h"

#include <string>
#include <utility>

namespace OV {

void registerSpindraDirixF1Pictures(DevicePictureMakers& makers) {
    FamilyPictureMaker maker = modelPictureMaker<SpindraDirixF1Widget>();
    maker.preferencePanel = preferencePanelMaker<SpindraDirixF1PreferencePanel>();
    makers.add(std::string(SpindraDirixF1ModelBase::kDisplayName), std::move(maker));
}

} // namespace OV
