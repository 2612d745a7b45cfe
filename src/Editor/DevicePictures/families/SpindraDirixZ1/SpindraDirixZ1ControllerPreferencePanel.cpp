/*
 * Builds the Z1's preference page from label, calibration and brightness rows, with the sliders
 * writing device properties to the model and updateRows() reading them back.
 */
#include "SpindraDirixZ1/SpindraDirixZ1ControllerPreferencePanel.h"

#include <algorithm>

namespace OV {

SpindraDirixZ1ControllerPreferencePanel::SpindraDirixZ1ControllerPreferencePanel(SpindraDirixZ1Controller* controller,
                                                                                 InstanceModel* model)
    : MixerPreferencePanel(controller, model) {
    using Group = SpindraDirixZ1Controller::eCalibrationGroup;
    // Makes a slider handler for one property code. The code is captured by value because the
    // handler outlives this call.
    const auto write = [this](std::uint32_t code) {
        return [this, code](int position) {
            // Clamping comes before the unsigned cast: a position of -1 is written as 0, not as
            // 4294967295.
            if (m_model != nullptr)
                m_model->setIntDeviceProperty(code, static_cast<std::uint32_t>(std::max(position, 0)));
        };
    };
    addLabelRow("Calibration", "Knobs");
    addCalibrationRow("", Group::kPotGroup0);
    addLabelRow("Calibration", "Faders");
    addCalibrationRow("", Group::kPotGroup1);
    addLabelRow("Calibration", "Crossfader");
    addCalibrationRow("", Group::kPotGroup2);
    addLabelRow("LEDs", "LEDs");
    addBrightnessRows(write(kOnBrightnessCode), write(kOffBrightnessCode));
    updateRows();
}

void SpindraDirixZ1ControllerPreferencePanel::updateRows() {
    MixerPreferenceRows::updateRows(*this, [this](std::uint32_t code) {
        PropertyRecord property = PropertyRecord::ofUnsigned(code, 0);
        // A property the model cannot supply reads as 0.
        return m_model->getDeviceProperty(property) ? property.value : 0u;
    });
}

} // namespace OV
