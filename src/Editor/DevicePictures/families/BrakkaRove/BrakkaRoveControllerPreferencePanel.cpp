#include "BrakkaRoveControllerPreferencePanel.h"

namespace OV {

BrakkaRoveControllerPreferencePanel::BrakkaRoveControllerPreferencePanel(BrakkaRoveInstanceModel* model,
                                                                         BrakkaRoveController* controller)
    : PreferencePanelWithModelAndController(model, controller) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    addLabelRow("Status", "Status");
    if (controller != nullptr)
        addDeviceNameRow(*controller, [controller](int unit) {
            if (unit >= 0)
                controller->changeUnit(std::uint32_t(unit));
        });
    updateRows();
}

void BrakkaRoveControllerPreferencePanel::updateRows() {
    enableRows(isUnitPresent());
}

} // namespace OV
