/*
 * Keeps the sliders in step with the unit in two ways: updateRows reads the values in one go, and
 * refreshProperty takes single reported ones. Both skip the values while the unit is absent, and
 * both treat brightness as a whole number but contrast and sensitivity as floats.
 */
#include "BrakkaMK2PreferencePanel.h"

#include "OV/DevicePictures/GrooveBoxPreferenceRows.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Interfaces.h"

#include <bit>
#include <memory>

namespace OV {

BrakkaMK2PreferencePanel::BrakkaMK2PreferencePanel(BrakkaMK2ModelBase* model, BrakkaMK2Controller* controller)
    : PreferencePanelWithModelAndController(model, controller) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    addPadAndScreenRows(*this, model);
    // Must follow the adding of the rows, which it fills and enables.
    updateRows();
}

void BrakkaMK2PreferencePanel::updateRows() {
    const bool present = isUnitPresent();
    if (present) {
        // Held for the whole read, so the display interface taken from it stays usable.
        const std::shared_ptr<QHL2::Controller> proxy = m_model->getControllerShared();
        // A query the unit does not answer leaves the value as preset.
        float sensitivity = 0.0f;
        if (proxy != nullptr)
            static_cast<void>(proxy->getValueF(BrakkaMK2ModelBase::kPadSensitivityCode, sensitivity));
        setSliderPosition(BrakkaMK2ModelBase::kPadSensitivityCode, sensitivity);
        if (QHL2::Interfaces::LCDDisplay* screens = proxy != nullptr ? proxy->getLCDDisplay() : nullptr) {
            const std::uint32_t screenCount = screens->getDisplayCount();
            // With one screen, brightness and left contrast are read and the right slider stays
            // where it was.
            if (screenCount > 0) {
                setSliderRowValue(BrakkaMK2ModelBase::kBrightnessCode,
                                  std::bit_cast<std::int32_t>(screens->getBrightness(0)));
                setSliderPosition(BrakkaMK2ModelBase::kLeftContrastCode, screens->getContrast(0));
            }
            if (screenCount > 1)
                setSliderPosition(BrakkaMK2ModelBase::kRightContrastCode, screens->getContrast(1));
        }
    }
    for (const std::shared_ptr<QWL::Widget>& row : rowWidgets())
        row->setEnabled(present);
}

void BrakkaMK2PreferencePanel::refreshProperty(std::uint32_t value, std::uint32_t code) {
    if (!isUnitPresent())
        return;
    switch (code) {
    case BrakkaMK2ModelBase::kBrightnessCode:
        // Read as signed before the slider keeps it to 0 to 100: -5 shows as 0, not as the last position.
        setSliderRowValue(code, std::bit_cast<std::int32_t>(value));
        break;
    case BrakkaMK2ModelBase::kLeftContrastCode:
    case BrakkaMK2ModelBase::kRightContrastCode:
    case BrakkaMK2ModelBase::kPadSensitivityCode:
        // The code carries the float's bits: 0x3F000000 means 0.5, where a numeric conversion
        // would give 1056964608.
        setSliderPosition(code, std::bit_cast<float>(value));
        break;
    default:
        break;
    }
}

void BrakkaMK2PreferencePanel::onPreferencesClosed() {
    requestSettingsStore();
}

} // namespace OV
