/*
 * Builds the shared rows of a preference panel and carries values both ways between those rows and
 * the unit. The builders attach callbacks that hold the panel by reference, and the ones that
 * write a value look up the model when they run. In the other direction updateRows reads all
 * values at once and refreshProperty takes a single reported one; both pass LED values through
 * showLedValue, which chooses the row setter by kind. LED values and the start mode are written as
 * integer device properties, while the display brightness goes straight to the proxy's screen.
 */
#include "SectionPreferencePanel.h"

#include "OV/Editor/EditorController.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MapHandler.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace OV::SectionPreferenceRows {

namespace {

// Each code names both a device property and the row that shows it, so the same constant serves
// reading, writing and display.
constexpr std::uint32_t kOnState = PreferencePanel::kOnBrightnessCode;
constexpr std::uint32_t kOffState = PreferencePanel::kOffBrightnessCode;
constexpr std::uint32_t kStartMode = PreferencePanel::kStartInMidiModeCode;
constexpr std::uint32_t kDisplay = PreferencePanel::kDisplayBrightnessCode;
constexpr std::uint32_t kDisplayScreen = 0;

// The dimmed scale: each value is its lowest plus its span times the position's fraction.
constexpr std::uint32_t kOffStateLowest = 25;
constexpr float kOffStateSpan = 25.0f;
constexpr std::uint32_t kOnStateLowest = 50;
constexpr float kOnStateSpan = 50.0f;
constexpr float kSliderPositions = 100.0f;
// The display brightness: 1 plus 99 times the slider's fraction.
constexpr float kDisplayLowest = 1.0f;
constexpr float kDisplaySpan = 99.0f;

// The model's integer device property of the code; 0 when the model does not handle the code.
std::uint32_t readDeviceValue(Model& model, std::uint32_t code) {
    PropertyRecord property = PropertyRecord::ofUnsigned(code, 0);
    return model.getDeviceProperty(property) ? property.value : 0;
}

// Negative input is raised to 0 first, because -1 would turn into 4294967295 as an unsigned value.
// Without a model the write is dropped.
void writeDeviceValue(PreferencePanel& panel, std::uint32_t code, int value) {
    if (Model* model = panel.getModel())
        model->setIntDeviceProperty(code, std::uint32_t(std::max(value, 0)));
}

void showLedValue(PreferencePanel& panel, Kind kind, std::uint32_t value, bool offState) {
    if (kind == Kind::DisplayAndLeds)
        panel.setBrightnessRowValue(value, offState);
    else
        // Read as a signed value, which the slider clamps to its positions: 150 shows as 100, -5 as 0.
        panel.setSliderRowValue(offState ? kOffState : kOnState, static_cast<std::int32_t>(value));
}

void addCalibrationRow(PreferencePanel& panel, const CalibrationRow& row) {
    // The group is copied because row refers to an element of a temporary list that is gone by the
    // time of a click. The panel is held by reference, so it must outlive the callback.
    panel.addCalibrationRow("Recalibrate", row.label, [&panel, group = row.group] {
        if (IController* controller = panel.getController())
            controller->showCalibrationDialog(group);
    });
}

} // namespace

void addCalibrationRows(PreferencePanel& panel, std::initializer_list<CalibrationRow> knobRows,
                        std::initializer_list<CalibrationRow> faderRows) {
    panel.addLabelRow("Calibration", "Knobs");
    for (const CalibrationRow& row : knobRows)
        addCalibrationRow(panel, row);
    panel.addLabelRow("Calibration", "Faders");
    for (const CalibrationRow& row : faderRows)
        addCalibrationRow(panel, row);
}

void addSingleCalibrationRows(PreferencePanel& panel, const char* header) {
    panel.addLabelRow("Calibration", header);
    addCalibrationRow(panel, {"", 0});
}

void addDisplayRows(PreferencePanel& panel) {
    panel.addLabelRow("Display", "Display");
    panel.addFractionSliderRow(kDisplay, "Brightness", "Brightness", [&panel](float fraction) {
        if (Model* model = panel.getModel())
            setDisplayBrightnessFromSlider(*model, fraction);
    });
}

void addLedRows(PreferencePanel& panel, Kind kind) {
    panel.addLabelRow("LEDs", "LEDs");
    // The outer lambda fixes the LED state and returns the callback for that slider. Position 50
    // is written as 50 for Leds, but for DisplayAndLeds as 75 in the on state and 37 in the off
    // state.
    const auto setter = [&panel, kind](bool offState) {
        return [&panel, kind, offState](int position) {
            if (kind == Kind::Leds) {
                writeDeviceValue(panel, offState ? kOffState : kOnState, position);
            } else if (Model* model = panel.getModel()) {
                setLedBrightnessFromSlider(*model, offState, position);
            }
        };
    };
    panel.addBrightnessRows(setter(false), setter(true));
}

void addStatusRows(PreferencePanel& panel) {
    panel.addLabelRow("Status", "Status");
    panel.addStartInMidiModeRow([&panel](int index) { writeDeviceValue(panel, kStartMode, index); });
}

void addUnitStatusRows(PreferencePanel& panel) {
    panel.addLabelRow("Status", "Status");
    // The callback keeps this controller pointer instead of asking the panel again, so the
    // controller must live as long as the row.
    if (IController* controller = panel.getController())
        panel.addDeviceNameRow(*controller, [controller](int unit) { controller->changeUnit(std::uint32_t(unit)); });
    panel.addStartInMidiModeRow([&panel](int index) { writeDeviceValue(panel, kStartMode, index); });
}

void updateRows(PreferencePanel& panel, Kind kind) {
    Model* model = panel.getModel();
    const bool focused = PreferencePanel::focusedProxyOf(model) != nullptr;
    // A focused proxy implies a model, so the model is dereferenced in this branch alone. Without
    // focus no row value is set here and the rows are just disabled.
    if (focused) {
        if (kind == Kind::DisplayAndLeds)
            panel.setPercentSliderRowValue(kDisplay, readDeviceValue(*model, kDisplay));
        showLedValue(panel, kind, readDeviceValue(*model, kOnState), false);
        showLedValue(panel, kind, readDeviceValue(*model, kOffState), true);
        panel.setSwitcherRowValue(kStartMode, readDeviceValue(*model, kStartMode) != 0 ? 1 : 0);
    }
    panel.enableRows(focused);
}

void refreshProperty(PreferencePanel& panel, Kind kind, std::uint32_t value, std::uint32_t code) {
    if (PreferencePanel::focusedProxyOf(panel.getModel()) == nullptr)
        return;
    switch (code) {
    case kOnState:
    case kOffState:
        showLedValue(panel, kind, value, code == kOffState);
        break;
    case kStartMode:
        panel.setSwitcherRowValue(kStartMode, value != 0 ? 1 : 0);
        break;
    case kDisplay:
        // Same condition as in updateRows: the display row is filled for DisplayAndLeds alone.
        if (kind == Kind::DisplayAndLeds)
            panel.setPercentSliderRowValue(kDisplay, value);
        break;
    default:
        break;
    }
}

void setLedBrightnessFromSlider(Model& model, bool offState, int position) {
    const float fraction = std::clamp(float(position) / kSliderPositions, 0.0f, 1.0f);
    // The cut applies to the product before the lowest value is added: position 33 gives 25 + 8 =
    // 33 in the off state and 50 + 16 = 66 in the on state.
    const std::uint32_t value = offState ? kOffStateLowest + std::uint32_t(kOffStateSpan * fraction)
                                         : kOnStateLowest + std::uint32_t(kOnStateSpan * fraction);
    model.setIntDeviceProperty(offState ? kOffState : kOnState, value);
}

void setDisplayBrightnessFromSlider(Model& model, float fraction) {
    // NaN is caught first because std::clamp would pass it through, and converting NaN to an
    // integer is undefined.
    const float within = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    // The result stays within 1 to 100: fraction 0 gives 1, and 0.5 gives 50.5, cut to 50.
    const auto value = std::uint32_t(kDisplayLowest + kDisplaySpan * within);
    // The shared pointer keeps the proxy alive until the screen call has returned.
    if (const std::shared_ptr<QHL2::Controller> proxy = model.getControllerShared()) {
        // The outcome is not shown: the row shows the unit's value when the panel refreshes.
        if (QHL2::Interfaces::LCDDisplay* screens = proxy->getLCDDisplay())
            static_cast<void>(screens->setBrightness(kDisplayScreen, value));
    }
    // Runs even when there is no proxy or display, so the map handler hears of every move.
    model.getMapHandler().onValueChangedU(kDisplay, value);
}

} // namespace OV::SectionPreferenceRows
