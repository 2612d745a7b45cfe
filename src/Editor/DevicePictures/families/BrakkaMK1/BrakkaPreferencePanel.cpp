/*
 * Shows the unit's pad sensitivity, brightness and screen contrasts as slider rows. updateRows
 * reads them all from the unit, while refreshProperty takes a single changed value by its code;
 * both set brightness through setBrightnessRowValue, which turns device units into percent.
 */
#include "BrakkaPreferencePanel.h"

#include "OV/DevicePictures/GrooveBoxPreferenceRows.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/Models/ModelController.h"
#include "OV/QWL/BrightSlider.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace OV {

namespace {

constexpr std::uint32_t kMaxDeviceBrightness = 127;
// 1 / 1.27 in single precision, so that 127 comes back as 100.
constexpr float kPercentPerBrightness = 0.78740156f;
// What a screen that does not answer reads as.
constexpr float kUnansweredContrast = 0.5f;

} // namespace

BrakkaPreferencePanel::BrakkaPreferencePanel(BrakkaModelBase* model, BrakkaController* controller)
    : PreferencePanelWithModelAndController(model, controller) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    addPadAndScreenRows(*this, model);
    // Runs after the rows are added, since it fills and enables existing rows.
    updateRows();
}

void BrakkaPreferencePanel::updateRows() {
    const bool present = isUnitPresent();
    if (present) {
        const std::shared_ptr<QHL2::Controller> proxy = m_model->getControllerShared();
        // A null proxy makes the cast null too, so the sensitivity row keeps its position.
        if (auto* unit = dynamic_cast<QHL2::ModelController*>(proxy.get()))
            setSliderPosition(BrakkaModelBase::kPadSensitivityCode, unit->getPadSensitivity());
        QHL2::Interfaces::LCDDisplay* screens = proxy != nullptr ? proxy->getLCDDisplay() : nullptr;
        const std::uint32_t screenCount = screens != nullptr ? screens->getDisplayCount() : 0;
        setBrightnessRowValue(screenCount > 0 ? screens->getBrightness(0) : 0);
        setSliderPosition(BrakkaModelBase::kLeftContrastCode,
                          screenCount > 0 ? screens->getContrast(0) : kUnansweredContrast);
        // With one screen, the left row shows its contrast and this one 0.5.
        setSliderPosition(BrakkaModelBase::kRightContrastCode,
                          screenCount > 1 ? screens->getContrast(1) : kUnansweredContrast);
    }
    // Without a unit the rows keep their last positions and are only disabled.
    for (const std::shared_ptr<QWL::Widget>& row : rowWidgets())
        row->setEnabled(present);
}

void BrakkaPreferencePanel::refreshProperty(std::uint32_t value, std::uint32_t code) {
    if (!isUnitPresent())
        return;
    switch (code) {
    case BrakkaModelBase::kBrightnessCode:
        setBrightnessRowValue(value);
        break;
    case BrakkaModelBase::kLeftContrastCode:
    case BrakkaModelBase::kRightContrastCode:
    case BrakkaModelBase::kPadSensitivityCode:
        // These values arrive as the bits of a float: 0x3F000000 gives 0.5. Brightness above is a
        // plain integer.
        setSliderPosition(code, std::bit_cast<float>(value));
        break;
    default:
        break;
    }
}

void BrakkaPreferencePanel::setBrightnessRowValue(std::uint32_t value) {
    auto* slider = dynamic_cast<QWL::BrightSlider*>(rowWidget(BrakkaModelBase::kBrightnessCode).get());
    if (slider == nullptr)
        return;
    // Clamped first, then cut to a whole percent below: 64 gives 50.39, shown as 50, and 200
    // counts as 127, shown as 100.
    const float percent = float(std::min(value, kMaxDeviceBrightness)) * kPercentPerBrightness;
    slider->setPosition(static_cast<std::int32_t>(percent), false);
}

} // namespace OV
