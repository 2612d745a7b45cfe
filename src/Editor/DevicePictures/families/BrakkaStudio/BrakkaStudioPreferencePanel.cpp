#include "BrakkaStudioPreferencePanel.h"

#include "OV/DevicePictures/SliderWithLabel.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Interfaces.h"

#include <bit>
#include <memory>

namespace OV {

BrakkaStudioControllerPreferencePanel::BrakkaStudioControllerPreferencePanel(BrakkaStudioModelBase* model,
                                                                             BrakkaStudioController* controller)
    : PreferencePanelWithModelAndController(model, controller) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    addLabelRow("Pads", "Pads");
    addFractionSliderRow(BrakkaStudioModelBase::kPadSensitivityCode, "Sensitivity", "PadSensitivity",
                         [this](float fraction) {
                             if (m_model != nullptr)
                                 m_model->setPadSensitivity(fraction);
                         });
    addLabelRow("TouchSensitivity", "Touch Sensitivity");
    addTouchSensitivityRow(
        BrakkaStudioModelBase::kTouchSensitivityCode, "Knobs", 1, kTouchSensitivitySteps,
        [this](unsigned level) {
            if (m_model != nullptr)
                m_model->setTouchSensitivity(level);
        },
        true);
    addLabelRow("Display", "Display");
    addFractionSliderRow(BrakkaStudioModelBase::kBrightnessCode, "Brightness", "Brightness", [this](float fraction) {
        if (m_model != nullptr)
            m_model->setDisplayBrightness(fraction);
    });
    updateRows();
}

void BrakkaStudioControllerPreferencePanel::updateRows() {
    const bool present = isUnitPresent();
    const std::shared_ptr<QHL2::Controller> proxy = m_model != nullptr ? m_model->getControllerShared() : nullptr;
    if (present && dynamic_cast<QHL2::BrakkaStudio::Controller*>(proxy.get()) != nullptr) {
        float sensitivity = 0.0f;
        static_cast<void>(proxy->getValueF(BrakkaStudioModelBase::kPadSensitivityCode, sensitivity));
        setSliderPosition(BrakkaStudioModelBase::kPadSensitivityCode, sensitivity);
        if (std::uint32_t level = 0; proxy->getValueU(BrakkaStudioModelBase::kTouchSensitivityCode, level))
            setTouchSensitivityRowValue(level);
        if (QHL2::Interfaces::LCDDisplay* screens = proxy->getLCDDisplay();
            screens != nullptr && screens->getDisplayCount() > 0)
            setPercentSliderRowValue(BrakkaStudioModelBase::kBrightnessCode, screens->getBrightness(0));
    }
    enableRows(present);
}

void BrakkaStudioControllerPreferencePanel::refreshProperty(std::uint32_t value, std::uint32_t code) {
    if (!isUnitPresent())
        return;
    switch (code) {
    case BrakkaStudioModelBase::kBrightnessCode:
        setPercentSliderRowValue(code, value);
        break;
    case BrakkaStudioModelBase::kTouchSensitivityCode:
        setTouchSensitivityRowValue(value);
        break;
    case BrakkaStudioModelBase::kPadSensitivityCode:
        setSliderPosition(code, std::bit_cast<float>(value));
        break;
    default:
        break;
    }
}

void BrakkaStudioControllerPreferencePanel::onPreferencesClosed() {
    requestSettingsStore();
}

void BrakkaStudioControllerPreferencePanel::onAnyCapacitiveTouch(bool touched) {
    if (auto* slider = dynamic_cast<SliderWithLabel*>(rowWidget(BrakkaStudioModelBase::kTouchSensitivityCode).get()))
        slider->setHighlighted(touched);
}

void BrakkaStudioControllerPreferencePanel::setTouchSensitivityRowValue(std::uint32_t level) {
    if (auto* slider = dynamic_cast<SliderWithLabel*>(rowWidget(BrakkaStudioModelBase::kTouchSensitivityCode).get()))
        slider->setValue(static_cast<std::int32_t>(level));
}

} // namespace OV
