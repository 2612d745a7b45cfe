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
    : public SingleUnitController<BrakkaModelBase, QHL2::BrakkaMK1::Subscription, BrakkaWidget> {
public:
    using SingleUnitController::SingleUnitController;
};
class BrakkaMK2Controller final
    : public SingleUnitController<BrakkaMK2ModelBase, QHL2::BrakkaMK2::Subscription, BrakkaMK2Widget> {
public:
    using SingleUnitController::SingleUnitController;
};
// The MK3 and Plus controllers: the generic single-unit controller, and the pedal calibration of the unit.
template <class B, class S> class BrakkaMK3Controller : public SingleUnitController<B, S, BrakkaMK3Widget> {
public:
    using ModelBase = B;
    using SingleUnitController<B, S, BrakkaMK3Widget>::SingleUnitController;

    // Asks, in two modal boxes, for the pedal to be moved all the way down and then up; each OK sends the step's
    // code ('psO' 1, then 3 and 21), Cancel in either box sends 22 and ends. Blocks the UI thread meanwhile.
    void calibratePedal();
    void cancelPedalCalibration();

private:
    B* familyModel() { return static_cast<B*>(this->getModel()); }
};

class BrakkaMK3StandardController final
    : public BrakkaMK3Controller<BrakkaMK3StandardModelBase, QHL2::BrakkaMK3::Subscription> {
public:
    using BrakkaMK3Controller::BrakkaMK3Controller;
};
class BrakkaMK3PlusController final
    : public BrakkaMK3Controller<BrakkaMK3PlusModelBase, QHL2::BrakkaPlus::Subscription> {
public:
    using BrakkaMK3Controller::BrakkaMK3Controller;
};
class BrakkaQuillController final
    : public SingleUnitController<BrakkaQuillModelBase, QHL2::BrakkaQuillMK1::Subscription, BrakkaQuillWidget> {
public:
    using SingleUnitController::SingleUnitController;
};
class BrakkaQuillMK2Controller final
    : public SingleUnitController<BrakkaQuillMK2ModelBase, QHL2::BrakkaQuillMK2::Subscription, BrakkaQuillMK2Widget> {
public:
    using SingleUnitController::SingleUnitController;
};
class BrakkaQuillMK3Controller final
    : public SingleUnitController<BrakkaQuillMK3ModelBase, QHL2::BrakkaQuillMK3::Subscription, BrakkaQuillMK3Widget> {
public:
    using SingleUnitController::SingleUnitController;
};
class BrakkaStudioController final
    : public SingleUnitController<BrakkaStudioModelBase, QHL2::BrakkaStudio::Subscription, BrakkaStudioWidget> {
public:
    using SingleUnitController::SingleUnitController;
};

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
extern template class BrakkaMK3Controller<BrakkaMK3StandardModelBase, QHL2::BrakkaMK3::Subscription>;
extern template class BrakkaMK3Controller<BrakkaMK3PlusModelBase, QHL2::BrakkaPlus::Subscription>;
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaQuillModelBase, QHL2::BrakkaQuillMK1::Subscription, BrakkaQuillWidget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaQuillMK2ModelBase, QHL2::BrakkaQuillMK2::Subscription,
                                BrakkaQuillMK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaQuillMK3ModelBase, QHL2::BrakkaQuillMK3::Subscription,
                                BrakkaQuillMK3Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, BrakkaStudioModelBase, QHL2::BrakkaStudio::Subscription, BrakkaStudioWidget);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, BrakkaRoveModelBase, QHL2::BrakkaRove::Subscription, BrakkaRoveWidget,
                               BrakkaRoveMasterModel, BrakkaRoveInstanceModel);

} // namespace OV
