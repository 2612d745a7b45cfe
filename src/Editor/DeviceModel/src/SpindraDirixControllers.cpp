// The templates of the editor controllers of the DJ controllers, built once here.

#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/Editor/MultiControllerModelsImpl.h"

namespace OV {

OV_SINGLE_UNIT_FAMILY_TEMPLATES(, SpindraDirixS2ModelBase, QHL2::Spindra::DirixS2MK1::Subscription,
                                SpindraDirixS2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, SpindraDirixS2MK2ModelBase, QHL2::Spindra::DirixS2MK2::Subscription,
                                SpindraDirixS2MK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, SpindraDirixS4ModelBase, QHL2::Spindra::DirixS4MK1::Subscription,
                                SpindraDirixS4Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, SpindraDirixS4MK2ModelBase, QHL2::Spindra::DirixS4MK2::Subscription,
                                SpindraDirixS4MK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, SpindraDirixS5ModelBase, QHL2::Spindra::DirixS5::Subscription, SpindraDirixS5Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, SpindraDirixS8ModelBase, QHL2::Spindra::DirixS8::Subscription, SpindraDirixS8Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, SpindraDirixZ1ModelBase, QHL2::Spindra::DirixZ1::Subscription, SpindraDirixZ1Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(, SpindraDirixZ2ModelBase, QHL2::Spindra::DirixZ2::Subscription, SpindraDirixZ2Widget);
OV_MULTI_UNIT_FAMILY_TEMPLATES(, SpindraDirixD2ModelBase, QHL2::Spindra::DirixD2::Subscription, SpindraDirixD2Widget,
                               SpindraDirixD2MasterModel, SpindraDirixD2InstanceModel);
OV_MULTI_UNIT_FAMILY_TEMPLATES(, SpindraDirixF1ModelBase, QHL2::Spindra::DirixF1::Subscription, SpindraDirixF1Widget,
                               SpindraDirixF1Model, SpindraDirixF1InstanceModel);
OV_MULTI_UNIT_FAMILY_TEMPLATES(, SpindraDirixX1ModelBase, QHL2::Spindra::DirixX1MK1::Subscription, SpindraDirixX1Widget,
                               SpindraDirixX1Model, SpindraDirixX1InstanceModel);
OV_MULTI_UNIT_FAMILY_TEMPLATES(, SpindraDirixX1MK2Model, QHL2::Spindra::DirixX1MK2::Subscription,
                               SpindraDirixX1MK2Widget, SpindraDirixX1MK2MasterModel, SpindraDirixX1MK2InstanceModel);

} // namespace OV
