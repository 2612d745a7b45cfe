#pragma once

// The editor controllers of the first keyboard generation: one per unit, with master and instance classes of the
// family's own.

#include "OV/Editor/FamilyControllers.h"
#include "OV/Editor/PlenaraDirixModels.h"

namespace OV {

// The device picture, made by the widget framework.
class PlenaraDirixWidget;

class PlenaraDirixInstanceModel final : public MultiUnitInstanceModel<PlenaraDirixModelBase> {
public:
    using MultiUnitInstanceModel::MultiUnitInstanceModel;

    // The pedal's calibration ends without storing.
    void abortPedalCalibration(uint32_t pedal) const { sendPedalCalibration(pedal, kCalibrateAbort); }
};
class PlenaraDirixMasterModel final
    : public MultiUnitMasterModel<PlenaraDirixMasterModel, PlenaraDirixModelBase, PlenaraDirixInstanceModel,
                                  QHL2::Plenara::DirixMK1::Subscription> {};
// The header action ("Submit Changes") stays hidden for the keyboard; its two siblings answer and push the unit's
// template change, as the model's worker does.
class PlenaraDirixController final
    : public MultiUnitController<PlenaraDirixMasterModel, PlenaraDirixInstanceModel, PlenaraDirixWidget> {
public:
    using MultiUnitController::MultiUnitController;

    bool isHeaderActionEnabled() const override { return instance != nullptr && instance->hasPendingDeviceUpdate(); }
    void runHeaderAction() override { familyInstance()->pushDeviceUpdate(); }

    // Calibrates the pedal (0 the expression pedal, 1 the footswitch jack as a continuous pedal) with two boxes:
    // the pedal all the way down, then all the way up; OK sends the lowest position, then the highest and the
    // store; Cancel in either box aborts.
    void calibratePedal(uint32_t pedal) const;
};

OV_MULTI_UNIT_FAMILY_TEMPLATES(extern, PlenaraDirixModelBase, QHL2::Plenara::DirixMK1::Subscription, PlenaraDirixWidget,
                               PlenaraDirixMasterModel, PlenaraDirixInstanceModel);

} // namespace OV
