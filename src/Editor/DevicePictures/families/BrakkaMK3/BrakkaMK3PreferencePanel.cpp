#include "BrakkaMK3PreferencePanel.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QWL/Menu.h"

#include <bit>
#include <memory>

namespace OV {

template <class Controller>
BrakkaMK3PreferencePanel<Controller>::BrakkaMK3PreferencePanel(ModelBase* model, Controller* controller)
    : PreferencePanelWithModelAndController<ModelBase, Controller>(model, controller) {
    this->initBar(QWL::kDirectionTopToBottom, nullptr);
    this->addLabelRow("Pads", "Pads");
    this->addFractionSliderRow(ModelBase::kPadSensitivityCode, "Sensitivity", "PadSensitivity", [this](float fraction) {
        if (this->m_model != nullptr)
            this->m_model->setPadSensitivity(fraction);
    });
    this->addLabelRow("LEDs", "LEDs");
    this->addSliderRow(ModelBase::kLedBrightnessCode, "Brightness", "Brightness", [this](int position) {
        if (this->m_model != nullptr)
            this->m_model->setLedBrightness(position);
    });
    this->addLabelRow("Display", "Display");
    this->addSliderRow(ModelBase::kBrightnessCode, "Brightness", "Brightness", [this](int position) {
        if (this->m_model != nullptr)
            this->m_model->setDisplayBrightness(position);
    });
    this->addLabelRow("Pedals", "Pedal");
    this->addSensitivityRow(ModelBase::kPedalModeCode, "Pedal Mode", "SustainPedalMode",
                            {kPedalChoices.begin(), kPedalChoices.end()},
                            [this](unsigned choice) { onPedalModeChosen(choice); });
    m_calibrationRow = this->addCalibrationRow("Recalibrate", std::string(), [this] { onRecalibrate(); });
    updateRows();
}

template <class Controller> void BrakkaMK3PreferencePanel<Controller>::updateRows() {
    const bool present = this->isUnitPresent();
    const std::shared_ptr<QHL2::Controller> proxy =
        this->m_model != nullptr ? this->m_model->getControllerShared() : nullptr;
    if (present && proxy != nullptr) {
        // A query the unit does not answer leaves the value as preset.
        float sensitivity = 0.0f;
        static_cast<void>(proxy->getValueF(ModelBase::kPadSensitivityCode, sensitivity));
        this->setSliderPosition(ModelBase::kPadSensitivityCode, sensitivity);
        if (QHL2::Interfaces::LCDDisplay* screens = proxy->getLCDDisplay();
            screens != nullptr && screens->getDisplayCount() > 0)
            this->setPercentSliderRowValue(ModelBase::kBrightnessCode, screens->getBrightness(0));
        std::uint32_t leds = 0;
        static_cast<void>(proxy->getValueU(ModelBase::kLedBrightnessCode, leds));
        this->setPercentSliderRowValue(ModelBase::kLedBrightnessCode, leds);
        std::uint32_t pedalMode = 0;
        static_cast<void>(proxy->getValueU(ModelBase::kPedalModeCode, pedalMode));
        setPedalModeRowValue(pedalMode);
    }
    this->enableRows(present);
}

template <class Controller>
void BrakkaMK3PreferencePanel<Controller>::refreshProperty(std::uint32_t value, std::uint32_t code) {
    if (!this->isUnitPresent())
        return;
    switch (code) {
    case ModelBase::kBrightnessCode:
    case ModelBase::kLedBrightnessCode:
        this->setPercentSliderRowValue(code, value);
        break;
    case ModelBase::kPadSensitivityCode:
        this->setSliderPosition(code, std::bit_cast<float>(value));
        break;
    case ModelBase::kPedalModeCode:
        setPedalModeRowValue(value);
        break;
    default:
        break;
    }
}

template <class Controller> void BrakkaMK3PreferencePanel<Controller>::onPreferencesClosed() {
    this->requestSettingsStore();
}

template <class Controller> void BrakkaMK3PreferencePanel<Controller>::setPedalModeRowValue(std::uint32_t mode) {
    if (auto* menu = dynamic_cast<QWL::ButtonMenu*>(this->rowWidget(ModelBase::kPedalModeCode).get());
        menu != nullptr && mode >= 1 && mode <= kPedalChoices.size())
        menu->setText(kPedalChoices[mode - 1]);
    if (m_calibrationRow != nullptr)
        m_calibrationRow->setActive(mode != ModelBase::kPedalSwitchMode);
}

template <class Controller> void BrakkaMK3PreferencePanel<Controller>::onPedalModeChosen(unsigned choice) {
    if (this->m_model != nullptr)
        this->m_model->setPedalMode(choice + 1);
}

template <class Controller> void BrakkaMK3PreferencePanel<Controller>::onRecalibrate() {
    if (this->m_controller != nullptr)
        this->m_controller->calibratePedal();
}

template class BrakkaMK3PreferencePanel<BrakkaMK3StandardController>;
template class BrakkaMK3PreferencePanel<BrakkaMK3PlusController>;

} // namespace OV
