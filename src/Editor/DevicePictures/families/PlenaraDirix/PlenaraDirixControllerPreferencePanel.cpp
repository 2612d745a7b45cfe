#include "PlenaraDirix/PlenaraDirixControllerPreferencePanel.h"

#include "OV/QWL/Label.h"
#include "OV/QWL/Switcher.h"

#include <string>
#include <vector>

namespace OV {

namespace {

using K = PlenaraDirixModelBase;

} // namespace

PlenaraDirixControllerPreferencePanel::PlenaraDirixControllerPreferencePanel(PlenaraDirixController* controller,
                                                                             PlenaraDirixInstanceModel* model)
    : PreferencePanelWithModelAndController(model, controller) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    addLabelRow("LEDs", "LEDs");
    addBrightnessRows(writesProperty(K::kOnBrightness), writesProperty(K::kOffBrightness));
    addLabelRow("Pedals", "Expression Pedal");
    // The two pedals' calibration (the expression pedal's input, then the footswitch jack as a continuous pedal)
    // comes with the calibration dialogs; until then their buttons start nothing.
    addCalibrationRow("Recalibrate", std::string(), nullptr);
    expressionInvertSwitch = addMidiModeSwitchRow(K::kExpressionInvert, "Invert Range", writesProperty(K::kExpressionInvert));
    expressionSwapSwitch = addMidiModeSwitchRow(K::kExpressionSwap, "Swap Tip/Ring", writesProperty(K::kExpressionSwap));
    sustainHeader = addLabelRow("Pedals", "Sustain Pedal");
    sustainModeMenu = addSensitivityRow(K::kPedalMode, "Pedal Mode", "SustainPedalMode", {"Switch", "Continuous"},
                                        [this](unsigned index) { onSustainPedalModeChanged(int(index)); });
    sustainRecalibrateRow = addCalibrationRow("Recalibrate", std::string(), nullptr);
    sustainInvertSwitch = addMidiModeSwitchRow(K::kSustainInvert, "Invert Range", writesProperty(K::kSustainInvert));
    sustainSwapSwitch = addMidiModeSwitchRow(K::kSustainSwap, "Swap Tip/Ring", writesProperty(K::kSustainSwap));
    addLabelRow("Status", "Status");
    addDeviceNameRow(*controller, [controller](int unit) {
        if (unit >= 0)
            controller->changeUnit(std::uint32_t(unit));
    });
    updateRows();
}

PreferencePanel::IndexCallback PlenaraDirixControllerPreferencePanel::writesProperty(std::uint32_t code) {
    return [this, code](int value) {
        if (m_model != nullptr && value >= 0)
            m_model->setIntDeviceProperty(code, std::uint32_t(value));
    };
}

void PlenaraDirixControllerPreferencePanel::updateRows() {
    const bool active = m_model != nullptr && m_model->isConnected() && m_model->isFocused();
    for (const std::shared_ptr<QWL::Widget>& row : rowWidgets())
        row->setEnabled(active);
}

void PlenaraDirixControllerPreferencePanel::onSustainPedalModeChanged(int index) {
    if (m_model == nullptr || index < 0)
        return;
    m_model->setIntDeviceProperty(K::kPedalMode, std::uint32_t(index));
    PropertyRecord mode = PropertyRecord::ofUnsigned(K::kPedalMode, 0);
    const bool continuous = hasSustainModeOption && m_model->getDeviceProperty(mode) && mode.value != 0;
    for (const std::shared_ptr<QWL::Widget>& row : {sustainRecalibrateRow, sustainInvertSwitch, sustainSwapSwitch})
        row->setActive(continuous);
}

} // namespace OV
