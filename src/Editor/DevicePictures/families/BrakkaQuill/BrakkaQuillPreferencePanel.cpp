/*
 * Builds the preference sliders and keeps them in step with the unit in both directions. A
 * slider's callback writes through the model. The unit's values come back all together through
 * updateRows, or singly through refreshProperty as a code and 32 raw bits. Both first ask for the
 * focused proxy, and without one no slider is moved. The constructors add their rows before they
 * call updateRows, which addresses the rows by code.
 */
#include "BrakkaQuillPreferencePanel.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Interfaces.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace OV {

namespace {

// What the unit's screen shows before it answers: the proxy's defaults.
constexpr float kUnansweredContrast = 0.5f;
constexpr std::uint32_t kLastPosition = 100;

// The row that calls back with the slider's position / 100, and the one with the position itself.
template <class FamilyModel> void addSensitivityRows(PreferencePanel& panel, FamilyModel* model) {
    panel.addLabelRow("Pads", "Pads");
    // The callback keeps the bare model pointer, so the model must outlive the last slider
    // movement. With a null model the slider moves but sets nothing.
    panel.addFractionSliderRow(FamilyModel::kPadSensitivityCode, "Sensitivity", "PadSensitivity",
                               [model](float fraction) {
                                   if (model != nullptr)
                                       model->setPadSensitivity(fraction);
                               });
}

float padSensitivityOf(QHL2::Controller& proxy) {
    float sensitivity = 0.0f;
    // The reset makes a failed read count as 0, whatever the call left in the variable.
    if (!proxy.getValueF(GrooveBoxDeviceValues::kPadSensitivityCode, sensitivity))
        sensitivity = 0.0f;
    return sensitivity;
}

} // namespace

template <class ModelBase, class Controller>
BrakkaQuillScreenPreferencePanel<ModelBase, Controller>::BrakkaQuillScreenPreferencePanel(ModelBase* model,
                                                                                          Controller* controller)
    : PreferencePanelWithModelAndController<ModelBase, Controller>(model, controller) {
    // The base class depends on the template parameters, so its members are found only through
    // this->.
    this->initBar(QWL::kDirectionTopToBottom, nullptr);
    addSensitivityRows(*this, model);
    this->addLabelRow("Display", "Display");
    this->addSliderRow(ModelBase::kBrightnessCode, "Brightness", "Brightness", [model](int position) {
        if (model != nullptr)
            model->setDisplayBrightness(position);
    });
    this->addFractionSliderRow(ModelBase::kContrastCode, "Contrast", "Contrast", [model](float fraction) {
        if (model != nullptr)
            model->setDisplayContrast(fraction, 0);
    });
    // Called from a constructor, this runs this class's own updateRows and not an override further
    // down.
    updateRows();
}

template <class ModelBase, class Controller>
void BrakkaQuillScreenPreferencePanel<ModelBase, Controller>::updateRows() {
    const std::shared_ptr<QHL2::Controller> proxy = PreferencePanel::focusedProxyOf(this->m_model);
    if (proxy != nullptr) {
        this->setSliderPosition(ModelBase::kPadSensitivityCode, padSensitivityOf(*proxy));
        std::int32_t brightness = 0;
        float contrast = kUnansweredContrast;
        // A unit that offers no display interface leaves the defaults standing: brightness 0 and
        // contrast 0.5.
        if (QHL2::Interfaces::LCDDisplay* screen = proxy->getLCDDisplay()) {
            brightness = std::bit_cast<std::int32_t>(screen->getBrightness(0));
            contrast = screen->getContrast(0);
        }
        // Brightness is handed over as the position itself, contrast as a fraction, where 0.5
        // belongs to position 50. Swapping the two setters would misplace both sliders.
        this->setSliderRowValue(ModelBase::kBrightnessCode, brightness);
        this->setSliderPosition(ModelBase::kContrastCode, contrast);
    }
    this->enableRows(proxy != nullptr);
}

template <class ModelBase, class Controller>
void BrakkaQuillScreenPreferencePanel<ModelBase, Controller>::refreshProperty(std::uint32_t value, std::uint32_t code) {
    if (PreferencePanel::focusedProxyOf(this->m_model) == nullptr)
        return;
    switch (code) {
    case ModelBase::kBrightnessCode:
        // Read as signed before the slider keeps it to 0 to 100: -5 shows as 0, not as the last position.
        this->setSliderRowValue(code, std::bit_cast<std::int32_t>(value));
        break;
    case ModelBase::kContrastCode:
    case ModelBase::kPadSensitivityCode:
        // The bits are the float's own pattern: 0x3F000000 is 0.5. A numeric conversion would give
        // 1056964608 instead.
        this->setSliderPosition(code, std::bit_cast<float>(value));
        break;
    default:
        break;
    }
}

// The member definitions stand in this source file, and the header declares both instantiations
// extern. A further model needs its line in both places, or its panel does not link.
template class BrakkaQuillScreenPreferencePanel<BrakkaQuillModelBase, BrakkaQuillController>;
template class BrakkaQuillScreenPreferencePanel<BrakkaQuillMK2ModelBase, BrakkaQuillMK2Controller>;

void BrakkaQuillMK2PreferencePanel::onPreferencesClosed() {
    requestSettingsStore(StoreCondition::UnitFocused);
}

// ---- Brakka Quill MK3 ----

BrakkaQuillMK3PreferencePanel::BrakkaQuillMK3PreferencePanel(BrakkaQuillMK3ModelBase* model,
                                                             BrakkaQuillMK3Controller* controller)
    : PreferencePanelWithModelAndController(model, controller) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    addSensitivityRows(*this, model);
    addLabelRow("LEDs", "LEDs");
    addSliderRow(BrakkaQuillMK3ModelBase::kLedBrightnessCode, "Brightness", "Brightness", [model](int position) {
        if (model != nullptr)
            model->setLedBrightness(position);
    });
    updateRows();
}

// The limit is applied while the value is still unsigned, so 250 shows as 100, and so does
// 0xFFFFFFFB, which the screen panel's brightness row would read as -5 and show as 0. After the
// limit the cast to signed cannot turn negative.
void BrakkaQuillMK3PreferencePanel::showLedBrightness(std::uint32_t value) {
    // The row writes the slider's position, so the unit's value is shown as the position itself.
    setSliderRowValue(BrakkaQuillMK3ModelBase::kLedBrightnessCode,
                      static_cast<std::int32_t>(std::min(value, kLastPosition)));
}

void BrakkaQuillMK3PreferencePanel::updateRows() {
    const std::shared_ptr<QHL2::Controller> proxy = focusedProxyOf(m_model);
    if (proxy != nullptr) {
        setSliderPosition(BrakkaQuillMK3ModelBase::kPadSensitivityCode, padSensitivityOf(*proxy));
        std::uint32_t leds = 0;
        if (!proxy->getValueU(BrakkaQuillMK3ModelBase::kLedBrightnessCode, leds))
            leds = 0;
        showLedBrightness(leds);
    }
    enableRows(proxy != nullptr);
}

void BrakkaQuillMK3PreferencePanel::refreshProperty(std::uint32_t value, std::uint32_t code) {
    if (focusedProxyOf(m_model) == nullptr)
        return;
    switch (code) {
    case BrakkaQuillMK3ModelBase::kLedBrightnessCode:
        showLedBrightness(value);
        break;
    case BrakkaQuillMK3ModelBase::kPadSensitivityCode:
        setSliderPosition(code, std::bit_cast<float>(value));
        break;
    default:
        break;
    }
}

void BrakkaQuillMK3PreferencePanel::onPreferencesClosed() {
    requestSettingsStore(StoreCondition::UnitFocused);
}

} // namespace OV
