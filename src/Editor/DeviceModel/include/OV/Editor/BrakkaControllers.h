#pragma once

// The editor controllers of the groove boxes: the eight single-unit families, and the Rove with one controller per
// unit and master and instance classes of its own.

#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/FamilyControllers.h"

namespace OV {

// The device pictures, made by the widget framework.
class BrakkaWidget;
class BrakkaMK2Widget;
class BrakkaMK3Widget;
class BrakkaQuillWidget;
class BrakkaQuillMK2Widget;
class BrakkaQuillMK3Widget;
class BrakkaStudioWidget;
class BrakkaRoveWidget;

class BrakkaController final
    : public SingleUnitController<BrakkaModelBase, QHL2::BrakkaMK1::Subscription, BrakkaWidget> {};
class BrakkaMK2Controller final
    : public SingleUnitController<BrakkaMK2ModelBase, QHL2::BrakkaMK2::Subscription, BrakkaMK2Widget> {};
class BrakkaMK3StandardController final
    : public SingleUnitController<BrakkaMK3StandardModelBase, QHL2::BrakkaMK3::Subscription, BrakkaMK3Widget> {};
class BrakkaMK3PlusController final
    : public SingleUnitController<BrakkaMK3PlusModelBase, QHL2::BrakkaPlus::Subscription, BrakkaMK3Widget> {};
class BrakkaQuillController final
    : public SingleUnitController<BrakkaQuillModelBase, QHL2::BrakkaQuillMK1::Subscription, BrakkaQuillWidget> {};
class BrakkaQuillMK2Controller final
    : public SingleUnitController<BrakkaQuillMK2ModelBase, QHL2::BrakkaQuillMK2::Subscription, BrakkaQuillMK2Widget> {};
class BrakkaQuillMK3Controller final
    : public SingleUnitController<BrakkaQuillMK3ModelBase, QHL2::BrakkaQuillMK3::Subscription, BrakkaQuillMK3Widget> {};
class BrakkaStudioController final
    : public SingleUnitController<BrakkaStudioModelBase, QHL2::BrakkaStudio::Subscription, BrakkaStudioWidget> {};

class BrakkaRoveInstanceModel final : public MultiUnitInstanceModel<BrakkaRoveModelBase> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;
};
class BrakkaRoveMasterModel final
    : public MultiUnitMasterModel<BrakkaRoveMasterModel, BrakkaRoveModelBase, BrakkaRoveInstanceModel,
                                  QHL2::BrakkaRove::Subscription> {};
class BrakkaRoveController final
    : public MultiUnitController<BrakkaRoveMasterModel, BrakkaRoveInstanceModel, BrakkaRoveWidget> {
public:
    using MultiUnitController::MultiUnitController;
};

OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaModelBase, QHL2::BrakkaMK1::Subscription, BrakkaWidget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaMK2ModelBase, QHL2::BrakkaMK2::Subscription, BrakkaMK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaMK3StandardModelBase, QHL2::BrakkaMK3::Subscription, BrakkaMK3Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaMK3PlusModelBase, QHL2::BrakkaPlus::Subscription, BrakkaMK3Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaQuillModelBase, QHL2::BrakkaQuillMK1::Subscription, BrakkaQuillWidget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaQuillMK2ModelBase, QHL2::BrakkaQuillMK2::Subscription,
                                BrakkaQuillMK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaQuillMK3ModelBase, QHL2::BrakkaQuillMK3::Subscription,
                                BrakkaQuillMK3Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaStudioModelBase, QHL2::BrakkaStudio::Subscription, BrakkaStudioWidget);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, BrakkaRoveModelBase, QHL2::BrakkaRove::Subscription, BrakkaRoveWidget,
                               BrakkaRoveMasterModel, BrakkaRoveInstanceModel);

} // namespace OV
