#include "SpindraDirixZ2/SpindraDirixZ2ControllerPreferencePanel.h"

#include "OV/QHL2/Controller.h"

#include <algorithm>
#include <memory>

namespace OV {

SpindraDirixZ2ControllerPreferencePanel::SpindraDirixZ2ControllerPreferencePanel(SpindraDirixZ2Controller* controller,
                                                                                 InstanceModel* model)
    : MixerPreferencePanel(controller, model) {
    using Group = SpindraDirixZ2Controller::eCalibrationGroup;
    addLabelRow("CalibrationHeaderKnobs", "Knobs");
    addCalibrationRow("All", Group::kPotGroup0);
    addLabelRow("CalibrationHeaderFaders", "Faders");
    addCalibrationRow("Vertical Faders", Group::kPotGroup1);
    addCalibrationRow("Crossfader", Group::kPotGroup2);
    addLabelRow("LEDs", "LEDs");
    addBrightnessRows(
        [this](int position) {
            if (m_model != nullptr)
                m_model->setOnStateBrightness(static_cast<std::uint32_t>(std::max(position, 0)));
        },
        [this](int position) {
            if (m_model != nullptr)
                m_model->setOffStateBrightness(static_cast<std::uint32_t>(std::max(position, 0)));
        });
    updateRows();
}

void SpindraDirixZ2ControllerPreferencePanel::updateRows() {
    MixerPreferenceRows::updateRows(*this, [this](std::uint32_t code) {
        std::uint32_t value = 0;
        if (const std::shared_ptr<QHL2::Controller> proxy = m_model->getControllerShared())
            if (!proxy->getValueU(code, value))
                value = 0;
        return value;
    });
}

} // namespace OV
