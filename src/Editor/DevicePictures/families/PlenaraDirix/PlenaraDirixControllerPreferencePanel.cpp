/*
 * Shows a keyboard's LED brightness and pedal settings as preference rows and writes the user's
 * changes back through the instance model. The constructor makes all rows, and updateRows then
 * reads the unit and decides which of them apply to its firmware, revision and key count. That
 * decision is kept in three option flags, one of which readsContinuousMode consults later when the
 * pedal mode changes. Changes reported by the unit arrive through refreshProperty and touch just
 * the row concerned.
 */
#include "PlenaraDirix/PlenaraDirixControllerPreferencePanel.h"

#include "OV/QHL2/Controller.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

#include <string>
#include <vector>

namespace OV {

namespace {

using K = PlenaraDirixModelBase;

// What the keyboard's firmware, hardware revision and key count give its pedal rows.
constexpr std::int32_t kInvertFirmware = 68;
// Both limits must be met for the swap option: firmware 71 on revision 2 does not get it, nor does
// firmware 70 on revision 3.
constexpr std::int32_t kSwapFirmware = 71;
constexpr std::int32_t kSwapRevision = 3;
// From this revision on, the key count also decides whether the sustain mode is offered.
constexpr std::int32_t kKeyCountRevision = 4;
constexpr std::uint32_t kLargeKeyboard = 88;

} // namespace

PlenaraDirixControllerPreferencePanel::PlenaraDirixControllerPreferencePanel(PlenaraDirixController* controller,
                                                                             PlenaraDirixInstanceModel* model)
    : PreferencePanelWithModelAndController(model, controller) {
    // The rows appear in the order of the calls below. The controller must not be null, as it is
    // dereferenced for the device name row, and it must outlive the callbacks that capture it as a
    // plain pointer.
    initBar(QWL::kDirectionTopToBottom, nullptr);
    addLabelRow("LEDs", "LEDs");
    addBrightnessRows(writesProperty(K::kOnBrightness), writesProperty(K::kOffBrightness));
    addLabelRow("Pedals", "Expression Pedal");
    // The two pedals' calibration: the expression pedal's input, then the footswitch jack as a continuous pedal.
    addCalibrationRow("Recalibrate", std::string(), [controller] { controller->calibratePedal(0); });
    expressionInvertSwitch =
        addMidiModeSwitchRow(K::kExpressionInvert, "Invert Range", writesProperty(K::kExpressionInvert));
    expressionSwapSwitch =
        addMidiModeSwitchRow(K::kExpressionSwap, "Swap Tip/Ring", writesProperty(K::kExpressionSwap));
    sustainHeader = addLabelRow("Pedals", "Sustain Pedal");
    // The entry's position is the value written to the property: "Switch" is 0 and "Continuous" is
    // 1, which setPedalModeRowValue relies on when it shows a value.
    sustainModeMenu = addSensitivityRow(K::kPedalMode, "Pedal Mode", "SustainPedalMode", {"Switch", "Continuous"},
                                        [this](unsigned index) { onSustainPedalModeChanged(int(index)); });
    sustainRecalibrateRow =
        addCalibrationRow("Recalibrate", std::string(), [controller] { controller->calibratePedal(1); });
    sustainInvertSwitch = addMidiModeSwitchRow(K::kSustainInvert, "Invert Range", writesProperty(K::kSustainInvert));
    sustainSwapSwitch = addMidiModeSwitchRow(K::kSustainSwap, "Swap Tip/Ring", writesProperty(K::kSustainSwap));
    addLabelRow("Status", "Status");
    addDeviceNameRow(*controller, [controller](int unit) {
        // A negative index would turn into a huge unit number when converted to unsigned, so it is
        // dropped.
        if (unit >= 0)
            controller->changeUnit(std::uint32_t(unit));
    });
    // Must come last, because updateRows dereferences the row members assigned above.
    updateRows();
}

// The callback captures this, so it must not run after the panel is gone. Negative values are
// ignored, since -1 would be written as 4294967295.
PreferencePanel::IndexCallback PlenaraDirixControllerPreferencePanel::writesProperty(std::uint32_t code) {
    return [this, code](int value) {
        if (m_model != nullptr && value >= 0)
            m_model->setIntDeviceProperty(code, std::uint32_t(value));
    };
}

bool PlenaraDirixControllerPreferencePanel::isUnitActive() const {
    return m_model != nullptr && m_model->isConnected() && m_model->isFocused();
}

// Gives 0 when the property cannot be read, so a failed read looks the same as a stored 0. The
// model is not checked here; callers must have found the unit active first.
std::uint32_t PlenaraDirixControllerPreferencePanel::readProperty(std::uint32_t code) {
    PropertyRecord property = PropertyRecord::ofUnsigned(code, 0);
    return m_model->getDeviceProperty(property) ? property.value : 0;
}

bool PlenaraDirixControllerPreferencePanel::readsContinuousMode() {
    PropertyRecord mode = PropertyRecord::ofUnsigned(K::kPedalMode, 0);
    // The flag is tested first, so without the sustain option the model is neither queried nor
    // dereferenced.
    return hasSustainModeOption && m_model->getDeviceProperty(mode) && mode.value != 0;
}

void PlenaraDirixControllerPreferencePanel::updateRows() {
    const bool active = isUnitActive();
    // The flags are cleared before every pass, so options of a unit that was there earlier do not
    // linger when this one is inactive or lacks them.
    hasExpressionPedalOptions = false;
    hasPedalSwapOption = false;
    hasSustainModeOption = false;
    if (active) {
        setSliderRowValue(K::kOnBrightness, std::int32_t(readProperty(K::kOnBrightness)));
        setSliderRowValue(K::kOffBrightness, std::int32_t(readProperty(K::kOffBrightness)));
        const std::int32_t firmware = m_model->firmwareVersion.load();
        // Without a controller or with a negative firmware version the three options stay off and
        // the setActive calls below are skipped.
        if (m_model->getControllerShared() != nullptr && firmware >= 0) {
            const std::int32_t revision = m_model->hardwareRevision.load();
            hasExpressionPedalOptions = firmware >= kInvertFirmware;
            if (firmware >= kSwapFirmware && revision >= kSwapRevision) {
                hasPedalSwapOption = true;
                // With firmware 71, revision 3 offers the mode whatever the key count, while
                // revision 4 offers it with 88 keys but not with 61.
                hasSustainModeOption = revision < kKeyCountRevision || m_model->keyCount.load() == kLargeKeyboard;
            }
            // A mode the keyboard cannot read back is not offered.
            PropertyRecord mode = PropertyRecord::ofUnsigned(K::kPedalMode, 0);
            // The query runs only if the mode is still on offer, and its answer in the record is
            // reused below to fill the menu.
            hasSustainModeOption = hasSustainModeOption && m_model->getDeviceProperty(mode);
            if (hasExpressionPedalOptions)
                setSwitcherRowValue(K::kExpressionInvert, readProperty(K::kExpressionInvert) != 0 ? 1 : 0);
            if (hasPedalSwapOption) {
                setSwitcherRowValue(K::kExpressionSwap, readProperty(K::kExpressionSwap) != 0 ? 1 : 0);
                if (hasSustainModeOption)
                    setPedalModeRowValue(mode.value);
                setSwitcherRowValue(K::kSustainInvert, readProperty(K::kSustainInvert) != 0 ? 1 : 0);
                if (hasSustainModeOption)
                    setSwitcherRowValue(K::kSustainSwap, readProperty(K::kSustainSwap) != 0 ? 1 : 0);
            }
            // Depends on hasSustainModeOption, so it has to follow the lines that settle that
            // flag.
            const bool continuous = readsContinuousMode();
            expressionInvertSwitch->setActive(hasExpressionPedalOptions);
            expressionSwapSwitch->setActive(hasPedalSwapOption);
            sustainHeader->setActive(hasSustainModeOption);
            sustainModeMenu->setActive(hasSustainModeOption);
            // Recalibrating, inverting and swapping the sustain pedal are offered just in
            // continuous mode.
            for (const std::shared_ptr<QWL::Widget>& row :
                 {sustainRecalibrateRow, sustainInvertSwitch, sustainSwapSwitch})
                row->setActive(continuous);
        }
    }
    // Runs for an inactive unit too, which is how the rows get disabled; setActive above is a
    // separate state and is not changed here.
    for (const std::shared_ptr<QWL::Widget>& row : rowWidgets())
        row->setEnabled(active);
}

void PlenaraDirixControllerPreferencePanel::refreshProperty(std::uint32_t value, std::uint32_t code) {
    if (!isUnitActive())
        return;
    switch (code) {
    case K::kSustainInvert:
    case K::kSustainSwap:
    case K::kExpressionInvert:
    case K::kExpressionSwap:
        // Any value other than 0 counts as on, the same reading updateRows uses.
        setSwitcherRowValue(code, value != 0 ? 1 : 0);
        break;
    case K::kPedalMode:
        setPedalModeRowValue(value);
        break;
    case K::kOffBrightness:
    case K::kOnBrightness:
        setSliderRowValue(code, std::int32_t(value));
        break;
    default:
        break;
    }
}

void PlenaraDirixControllerPreferencePanel::onPreferencesClosed() {
    if (!isUnitActive())
        return;
    // The shared pointer keeps the controller alive during the call, and a model without a
    // controller sends nothing.
    if (const std::shared_ptr<QHL2::Controller> device = m_model->getControllerShared())
        device->sendDsAt();
}

void PlenaraDirixControllerPreferencePanel::setPedalModeRowValue(std::uint32_t value) {
    // The cast gives null when the row is missing or is not a button menu, and the text is then
    // left alone.
    if (auto* menu = dynamic_cast<QWL::ButtonMenu*>(rowWidget(K::kPedalMode).get()))
        menu->setText(value != 0 ? "Continuous" : "Switch");
}

void PlenaraDirixControllerPreferencePanel::onSustainPedalModeChanged(int index) {
    if (m_model == nullptr || index < 0)
        return;
    m_model->setIntDeviceProperty(K::kPedalMode, std::uint32_t(index));
    // The mode is read back after the write instead of being taken from the index, so the
    // dependent rows follow what the model reports. If "Continuous" is picked but the read fails
    // or still gives 0, they stay inactive.
    const bool continuous = readsContinuousMode();
    for (const std::shared_ptr<QWL::Widget>& row : {sustainRecalibrateRow, sustainInvertSwitch, sustainSwapSwitch})
        row->setActive(continuous);
}

} // namespace OV
