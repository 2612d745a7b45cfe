#pragma once

// What the preference panels of the section families (Spindra Dirix S2 MK2, S4 MK2, S5 and S8) share: their rows,
// built top to bottom by the builders below, and how the rows are filled from the unit.
//
// The rows read and write the unit's device properties through the instance model, which calls the proxy it holds
// at the call. They are filled and enabled only while the model is connected and its proxy holds the editor's focus;
// a value that cannot be read shows as 0. Two kinds of panel fill them:
// - Leds (the S2 MK2 and S4 MK2): the LED brightness rows show the device values 0 to 100 as they are;
// - DisplayAndLeds (the S5 and S8): the display brightness row shows the unit's screen brightness 1 to 100 as a
//   percentage, the LED brightness rows use the dimmed scale ('LED1' 50 to 100, 'LED0' 25 to 50), and closing the
//   preferences makes the unit store its settings.
// UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace OV {

class Model;

namespace SectionPreferenceRows {

enum class Kind : std::uint8_t { Leds, DisplayAndLeds };

// One "Recalibrate" row: its label and the calibration group it starts.
struct CalibrationRow {
    const char* label;
    std::uint32_t group;
};

// The "Knobs" header and its rows, then the "Faders" header and its rows; a click runs the calibration of the row's
// group through the panel's controller.
void addCalibrationRows(PreferencePanel& panel, std::initializer_list<CalibrationRow> knobRows,
                        std::initializer_list<CalibrationRow> faderRows);
// One header (id "Calibration") and its one "Recalibrate" row without a label, which runs the calibration of group
// 0 through the panel's controller: the families with a single calibration (the X1s).
void addSingleCalibrationRows(PreferencePanel& panel, const char* header);
// The "Display" header and its "Brightness" slider, whose moves set the display brightness (see
// setDisplayBrightnessFromSlider).
void addDisplayRows(PreferencePanel& panel);
// The "LEDs" header and the on-state and off-state sliders, whose moves set 'LED1' and 'LED0' on the kind's scale.
void addLedRows(PreferencePanel& panel, Kind kind);
// The "Status" header and "Start in MIDI Mode", whose change sets 'StMM'.
void addStatusRows(PreferencePanel& panel);
// The same with the unit's "Device Name" menu between them (a family of several units), whose choice moves the
// device to that unit through the panel's controller; without a controller, no menu.
void addUnitStatusRows(PreferencePanel& panel);

// Fills the value rows from the unit and enables every row, or disables them all while the unit does not hold the
// editor's focus. DisplayAndLeds reads 'DisB' first; then both read 'LED1', 'LED0' and 'StMM' (the switch is on
// for a value other than 0).
void updateRows(PreferencePanel& panel, Kind kind);
// Shows one device value the unit reported in its row, while the unit holds the editor's focus: 'LED1', 'LED0' and
// 'StMM', and for DisplayAndLeds 'DisB'; any other code changes nothing.
void refreshProperty(PreferencePanel& panel, Kind kind, std::uint32_t value, std::uint32_t code);

// The dimmed scale's setters: a position p of 0 to 100 (clamped) writes 'LED0' = 25 + 25 p / 100 or 'LED1' = 50 +
// 50 p / 100, cut to whole numbers, as integer device properties of the model.
void setLedBrightnessFromSlider(Model& model, bool offState, int position);
// A slider fraction f (clamped to 0 to 1) gives the brightness 1 + 99 f, cut: sent to screen 0 of the proxy the
// model holds ('dsB'), then reported to the model's map handler as 'DisB'.
void setDisplayBrightnessFromSlider(Model& model, float fraction);

} // namespace SectionPreferenceRows

// A section family's panel over its controller's instance model. The family's constructor builds its rows and then
// calls updateRows once.
template <class Controller, SectionPreferenceRows::Kind kKind>
class SectionPreferencePanel
    : public PreferencePanelWithModelAndController<typename Controller::InstanceType, Controller> {
public:
    using InstanceModel = typename Controller::InstanceType;

    void updateRows() override { SectionPreferenceRows::updateRows(*this, kKind); }
    void refreshProperty(std::uint32_t value, std::uint32_t code) override {
        SectionPreferenceRows::refreshProperty(*this, kKind, value, code);
    }
    void onPreferencesClosed() override {
        if constexpr (kKind == SectionPreferenceRows::Kind::DisplayAndLeds)
            this->requestSettingsStore(PreferencePanel::StoreCondition::UnitFocused);
    }

protected:
    SectionPreferencePanel(Controller* controller, InstanceModel* model)
        : PreferencePanelWithModelAndController<InstanceModel, Controller>(model, controller) {
        this->initBar(QWL::kDirectionTopToBottom, nullptr);
    }
};

} // namespace OV
