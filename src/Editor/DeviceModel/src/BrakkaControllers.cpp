// The templates of the editor controllers of the groove boxes, built once here.

#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/MultiControllerModelsImpl.h"

namespace OV {

OV_SINGLE_UNIT_FAMILY_TEMPLATES(, BrakkaModelBase, QHL2::BrakkaMK1::Subscription, BrakkaWidget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, BrakkaMK2ModelBase, QHL2::BrakkaMK2::Subscription, BrakkaMK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, BrakkaMK3StandardModelBase, QHL2::BrakkaMK3::Subscription, BrakkaMK3Widget);
// Uses the same widget as the line above, but its own model base and subscription, so a change to
// BrakkaMK3Widget reaches both families.
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, BrakkaMK3PlusModelBase, QHL2::BrakkaPlus::Subscription, BrakkaMK3Widget);

// Does nothing without a family model. Otherwise the call returns only after the user has answered
// the message boxes of runPedalCalibration.
template <class B, class S> void BrakkaMK3Controller<B, S>::calibratePedal() {
    if (B* model = familyModel())
        model->runPedalCalibration();
}

// Sends just the cancel code and shows no message box.
template <class B, class S> void BrakkaMK3Controller<B, S>::cancelPedalCalibration() {
    if (B* model = familyModel())
        model->sendPedalCalibration(B::kCalibrationCancelled);
}

// The two pedal methods are defined in this source file, so these instantiations must follow them;
// another model and subscription pair needs its own line here.
template class BrakkaMK3Controller<BrakkaMK3StandardModelBase, QHL2::BrakkaMK3::Subscription>;
template class BrakkaMK3Controller<BrakkaMK3PlusModelBase, QHL2::BrakkaPlus::Subscription>;

OV_SINGLE_UNIT_FAMILY_TEMPLATES(, BrakkaQuillModelBase, QHL2::BrakkaQuillMK1::Subscription, BrakkaQuillWidget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, BrakkaQuillMK2ModelBase, QHL2::BrakkaQuillMK2::Subscription, BrakkaQuillMK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, BrakkaQuillMK3ModelBase, QHL2::BrakkaQuillMK3::Subscription, BrakkaQuillMK3Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, BrakkaStudioModelBase, QHL2::BrakkaStudio::Subscription, BrakkaStudioWidget);
// The multi-unit macro takes two more types than the others, the master and the instance model.
OV_MULTI_UNIT_FAMILY_TEMPLATES(, BrakkaRoveModelBase, QHL2::BrakkaRove::Subscription, BrakkaRoveWidget,
                               BrakkaRoveMasterModel, BrakkaRoveInstanceModel);

} // namespace OV
