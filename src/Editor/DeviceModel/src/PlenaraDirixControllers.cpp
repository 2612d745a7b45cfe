// The templates of the editor controllers of the first keyboard generation, built once here.

#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/Editor/MultiControllerModelsImpl.h"
#include "OV/GP/MessageBox.h"

#include <string_view>

namespace OV {

namespace {

constexpr std::string_view kPedalDown = "Please move the pedal all the way down, then click \"OK\".";
constexpr std::string_view kPedalUp = "Please move the pedal all the way up, then click \"OK\".";

bool confirmed(std::string_view text) {
    return GP::showMessageBox(text.data(), text.size(), GP::kMessageBoxButtonsOkCancel, GP::kMessageBoxNoDefault, 0,
                              nullptr) == GP::kMessageBoxResultOk;
}

} // namespace

void PlenaraDirixController::calibratePedal(uint32_t pedal) const {
    if (!confirmed(kPedalDown)) {
        instance->abortPedalCalibration(pedal);
        return;
    }
    instance->sendPedalCalibration(pedal, PlenaraDirixModelBase::kCalibrateLowest);
    if (!confirmed(kPedalUp)) {
        instance->abortPedalCalibration(pedal);
        return;
    }
    instance->sendPedalCalibration(pedal, PlenaraDirixModelBase::kCalibrateHighest);
    instance->sendPedalCalibration(pedal, PlenaraDirixModelBase::kCalibrateStore);
}

OV_MULTI_UNIT_FAMILY_TEMPLATES(, PlenaraDirixModelBase, QHL2::Plenara::DirixMK1::Subscription, PlenaraDirixWidget,
                               PlenaraDirixMasterModel, PlenaraDirixInstanceModel);

} // namespace OV
