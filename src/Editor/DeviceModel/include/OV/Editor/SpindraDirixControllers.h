#pragma once

// The editor controllers of the DJ controllers: the eight single-unit families, and the D2, F1, X1 and X1 MK2 with
// one controller per unit and master and instance classes of their own.

#include "OV/Editor/FamilyControllers.h"
#include "OV/Editor/SpindraDirixModels.h"

namespace OV {

// The device pictures, made by the widget framework.
class SpindraDirixS2Widget;
class SpindraDirixS2MK2Widget;
class SpindraDirixS4Widget;
class SpindraDirixS4MK2Widget;
class SpindraDirixS5Widget;
class SpindraDirixS8Widget;
class SpindraDirixZ1Widget;
class SpindraDirixZ2Widget;
class SpindraDirixD2Widget;
class SpindraDirixF1Widget;
class SpindraDirixX1Widget;
class SpindraDirixX1MK2Widget;

class SpindraDirixS2Controller final
    : public SingleUnitController<SpindraDirixS2ModelBase, QHL2::Spindra::DirixS2MK1::Subscription,
                                  SpindraDirixS2Widget> {};
class SpindraDirixS2MK2Controller final
    : public SingleUnitController<SpindraDirixS2MK2ModelBase, QHL2::Spindra::DirixS2MK2::Subscription,
                                  SpindraDirixS2MK2Widget> {};
class SpindraDirixS4Controller final
    : public SingleUnitController<SpindraDirixS4ModelBase, QHL2::Spindra::DirixS4MK1::Subscription,
                                  SpindraDirixS4Widget> {};
class SpindraDirixS4MK2Controller final
    : public SingleUnitController<SpindraDirixS4MK2ModelBase, QHL2::Spindra::DirixS4MK2::Subscription,
                                  SpindraDirixS4MK2Widget> {};
class SpindraDirixS5Controller final
    : public SingleUnitController<SpindraDirixS5ModelBase, QHL2::Spindra::DirixS5::Subscription, SpindraDirixS5Widget> {
};
class SpindraDirixS8Controller final
    : public SingleUnitController<SpindraDirixS8ModelBase, QHL2::Spindra::DirixS8::Subscription, SpindraDirixS8Widget> {
};
class SpindraDirixZ1Controller final
    : public SingleUnitController<SpindraDirixZ1ModelBase, QHL2::Spindra::DirixZ1::Subscription, SpindraDirixZ1Widget> {
};
class SpindraDirixZ2Controller final
    : public SingleUnitController<SpindraDirixZ2ModelBase, QHL2::Spindra::DirixZ2::Subscription, SpindraDirixZ2Widget> {
};

class SpindraDirixD2InstanceModel final : public MultiUnitInstanceModel<SpindraDirixD2ModelBase> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;
};
class SpindraDirixD2MasterModel final
    : public MultiUnitMasterModel<SpindraDirixD2MasterModel, SpindraDirixD2ModelBase, SpindraDirixD2InstanceModel,
                                  QHL2::Spindra::DirixD2::Subscription> {};
class SpindraDirixD2Controller final
    : public MultiUnitController<SpindraDirixD2MasterModel, SpindraDirixD2InstanceModel, SpindraDirixD2Widget> {
public:
    using MultiUnitController::MultiUnitController;
};

class SpindraDirixF1InstanceModel final : public MultiUnitInstanceModel<SpindraDirixF1ModelBase> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;
};
class SpindraDirixF1Model final
    : public MultiUnitMasterModel<SpindraDirixF1Model, SpindraDirixF1ModelBase, SpindraDirixF1InstanceModel,
                                  QHL2::Spindra::DirixF1::Subscription> {};
class SpindraDirixF1Controller final
    : public MultiUnitController<SpindraDirixF1Model, SpindraDirixF1InstanceModel, SpindraDirixF1Widget> {
public:
    using MultiUnitController::MultiUnitController;
};

class SpindraDirixX1InstanceModel final : public MultiUnitInstanceModel<SpindraDirixX1ModelBase> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;
};
class SpindraDirixX1Model final
    : public MultiUnitMasterModel<SpindraDirixX1Model, SpindraDirixX1ModelBase, SpindraDirixX1InstanceModel,
                                  QHL2::Spindra::DirixX1MK1::Subscription> {};
class SpindraDirixX1Controller final
    : public MultiUnitController<SpindraDirixX1Model, SpindraDirixX1InstanceModel, SpindraDirixX1Widget> {
public:
    using MultiUnitController::MultiUnitController;
};

class SpindraDirixX1MK2InstanceModel final : public MultiUnitInstanceModel<SpindraDirixX1MK2Model> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;
};
class SpindraDirixX1MK2MasterModel final
    : public MultiUnitMasterModel<SpindraDirixX1MK2MasterModel, SpindraDirixX1MK2Model, SpindraDirixX1MK2InstanceModel,
                                  QHL2::Spindra::DirixX1MK2::Subscription> {};
class SpindraDirixX1MK2Controller final
    : public MultiUnitController<SpindraDirixX1MK2MasterModel, SpindraDirixX1MK2InstanceModel,
                                 SpindraDirixX1MK2Widget> {
public:
    using MultiUnitController::MultiUnitController;
};

OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS2ModelBase, QHL2::Spindra::DirixS2MK1::Subscription,
                                SpindraDirixS2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS2MK2ModelBase, QHL2::Spindra::DirixS2MK2::Subscription,
                                SpindraDirixS2MK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS4ModelBase, QHL2::Spindra::DirixS4MK1::Subscription,
                                SpindraDirixS4Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS4MK2ModelBase, QHL2::Spindra::DirixS4MK2::Subscription,
                                SpindraDirixS4MK2Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS5ModelBase, QHL2::Spindra::DirixS5::Subscription,
                                SpindraDirixS5Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixS8ModelBase, QHL2::Spindra::DirixS8::Subscription,
                                SpindraDirixS8Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixZ1ModelBase, QHL2::Spindra::DirixZ1::Subscription,
                                SpindraDirixZ1Widget);
OV_SINGLE_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixZ2ModelBase, QHL2::Spindra::DirixZ2::Subscription,
                                SpindraDirixZ2Widget);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixD2ModelBase, QHL2::Spindra::DirixD2::Subscription,
                               SpindraDirixD2Widget, SpindraDirixD2MasterModel, SpindraDirixD2InstanceModel);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixF1ModelBase, QHL2::Spindra::DirixF1::Subscription,
                               SpindraDirixF1Widget, SpindraDirixF1Model, SpindraDirixF1InstanceModel);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixX1ModelBase, QHL2::Spindra::DirixX1MK1::Subscription,
                               SpindraDirixX1Widget, SpindraDirixX1Model, SpindraDirixX1InstanceModel);
OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, SpindraDirixX1MK2Model, QHL2::Spindra::DirixX1MK2::Subscription,
                               SpindraDirixX1MK2Widget, SpindraDirixX1MK2MasterModel, SpindraDirixX1MK2InstanceModel);

} // namespace OV
