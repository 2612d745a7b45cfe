#pragma once

// A device family's page of the preferences dialog: rows of a caption and a value widget, top to bottom, built by
// the row builders below. Each builder adds its widgets to the panel, connects the value widget to the family's
// callback (called on the UI thread from the widget's signal) and files it in the row map under its device
// property code, so that the family can later show the device's value in it (setSliderRowValue,
// setSwitcherRowValue: no callback). The row widgets list every label and value widget (and some row bars) in
// creation order, for a family that enables or disables the whole panel.
//
// The preferences page calls the virtual operations: updateRows when the panel is shown, refreshProperty for one
// changed device property, onPreferencesClosed once after the dialog closed. UI thread only.

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
class ButtonMenu;
class Label;
class Switcher;
} // namespace OV::QWL

namespace OV::QHL2 {
class Controller;
}

namespace OV {

class IController;
class Model;

class PreferencePanel : public QWL::Bar, public IWidgetCreator {
public:
    using RowMap = std::map<std::uint32_t, std::weak_ptr<QWL::Widget>>;
    using IndexCallback = std::function<void(int)>;

    // The device property codes of the builders that fix theirs.
    static constexpr std::uint32_t kStartInMidiModeCode = 0x53744D4D;   // 'StMM'
    static constexpr std::uint32_t kFootswitchModeCode = 0x46534D64;    // 'FSMd'
    static constexpr std::uint32_t kUnitNumberCode = 0x496E4944;        // 'InID'
    static constexpr std::uint32_t kOnBrightnessCode = 0x4C454431;      // 'LED1'
    static constexpr std::uint32_t kOffBrightnessCode = 0x4C454430;     // 'LED0'
    static constexpr std::uint32_t kDisplayBrightnessCode = 0x44697342; // 'DisB'

    ~PreferencePanel() override;

    // The family reads all its device properties and shows them in the rows.
    virtual void updateRows() = 0;
    // The family refreshes the row of the property's code; nothing here.
    virtual void refreshProperty(std::uint32_t /*value*/, std::uint32_t /*code*/) {}
    virtual void onPreferencesClosed() {}
    virtual void onAnyCapacitiveTouch(bool /*touched*/) {}
    virtual IController* getController() { return nullptr; }
    virtual Model* getModel() { return nullptr; }

    // ---- row builders ----
    std::shared_ptr<QWL::Label> addLabelRow(const std::string& id, const std::string& text);
    std::shared_ptr<QWL::Bar> addCalibrationRow(const std::string& buttonText, const std::string& labelText,
                                                std::function<void()> callback);
    std::shared_ptr<QWL::Switcher> addMidiModeSwitchRow(std::uint32_t code, const std::string& text,
                                                        IndexCallback callback);
    std::shared_ptr<QWL::Switcher> addStartInMidiModeRow(IndexCallback callback);
    // The callback gets the chosen unit index (0-based); the menu is filled each time it opens.
    std::shared_ptr<QWL::Bar> addDeviceNameRow(IController& controller, IndexCallback callback);
    // 0 for "Tip", 1 for "Ring".
    std::shared_ptr<QWL::Bar> addFootswitchRows(IndexCallback callback);
    std::shared_ptr<QWL::Bar> addSensitivityRow(std::uint32_t code, const std::string& captionText,
                                                const std::string& rowId, const std::vector<std::string>& itemTexts,
                                                std::function<void(unsigned)> callback);
    // A slider of positions 0 to 100; the callback gets the position.
    std::shared_ptr<QWL::Bar> addSliderRow(std::uint32_t code, const std::string& captionText, const std::string& rowId,
                                           IndexCallback callback);
    // The same slider; the callback gets position / 100.
    std::shared_ptr<QWL::Bar> addFractionSliderRow(std::uint32_t code, const std::string& captionText,
                                                   const std::string& rowId, std::function<void(float)> callback);
    // The on-state and off-state rows; answers the second.
    std::shared_ptr<QWL::Bar> addBrightnessRows(IndexCallback onStateCallback, IndexCallback offStateCallback);
    // The callback gets the slider position once it rested on it for 200 ms.
    std::shared_ptr<QWL::Bar> addTouchSensitivityRow(std::uint32_t code, const std::string& captionText,
                                                     std::int32_t initialValue, std::int32_t stepCount,
                                                     std::function<void(unsigned)> callback, bool showValue);

    // ---- the row map ----
    // Files the widget under the code, in place of one filed before.
    void registerRow(const std::shared_ptr<QWL::Widget>& widget, std::uint32_t code);
    // The live widget filed under the code, or null.
    std::shared_ptr<QWL::Widget> rowWidget(std::uint32_t code) const;
    // The device-name row shows "<display name> - <unit number>".
    void showUnitTitle();
    // Move the row's slider (or slider with label) or switcher without calling back; nothing for another widget.
    void setSliderRowValue(std::uint32_t code, std::int32_t value);
    void setSwitcherRowValue(std::uint32_t code, std::int32_t index);
    // Moves the code's slider row without calling back to the fraction of its range, to the nearest position (a
    // half upward); a fraction outside 0 to 1 counts as the nearer end, and one that is not a number as 0. Nothing
    // when the row is missing, gone, or not a plain slider.
    void setSliderPosition(std::uint32_t code, float fraction);
    // The brightness sliders filed under 'LED0' and 'LED1', moved without calling back.
    void setOffStateBrightnessRow(std::int32_t value) { setSliderRowValue(kOffBrightnessCode, value); }
    void setOnStateBrightnessRow(std::int32_t value) { setSliderRowValue(kOnBrightnessCode, value); }
    // Moves the code's bright slider without calling back to the position of a percentage 1 to 100 (0 counts as
    // 1): (percentage - 1) of 99 steps across the slider's positions, to the nearest position (a half upward); with
    // 101 positions 1 shows as 0, 50 as 49 and 100 as 100. Nothing when the row is missing, gone, or not a bright
    // slider.
    void setPercentSliderRowValue(std::uint32_t code, std::uint32_t percentage);
    // The 'LED0' (off-state) or 'LED1' (on-state) slider, moved without calling back to the position of a device
    // value on the dimmed scale: off-state 25 to 50 shows as 0 to 100 in steps of 4, on-state 50 to 100 in steps of
    // 2; a value below the scale shows as 0 and one above it as 100.
    void setBrightnessRowValue(std::uint32_t value, bool offState);
    // The footswitch menu shows "Ring" or "Tip"; nothing without the row.
    void showFootswitchMode(bool ring);
    // What the panels of the families with brightness sliders and a start-in-MIDI-mode switch share of
    // refreshProperty, for a connected unit: 'LED0' and 'LED1' move their slider, 'StMM' the switch (on for any
    // value but 0); false (nothing shown) for any other code.
    bool refreshBrightnessOrStartMode(std::uint32_t value, std::uint32_t code);

    // What the device-name menu does as it opens: one item "<display name> - <n>" per unit of the family, enabled
    // exactly for the units that its unit registry reports, each calling back with its unit index; the button shows
    // the current unit. Nothing without a model or a unit registry.
    static void onDeviceNameMenuOpen(QWL::ButtonMenu& menu, IController& controller, const IndexCallback& callback);

    // The model's proxy while the model is connected and the proxy holds the editor's focus (the service's last
    // connection notification said so); null otherwise or without a model. The panels fill and enable their rows
    // only then.
    static std::shared_ptr<QHL2::Controller> focusedProxyOf(const Model* model);
    // Enables or disables every row widget.
    void enableRows(bool enabled);
    // The panel's model is connected and its device proxy's connection is up: the unit is there.
    bool isUnitPresent();
    // When the unit must be there for requestSettingsStore: present, or present and holding the editor's focus.
    enum class StoreCondition : std::uint8_t { UnitPresent, UnitFocused };
    // Sends the unit the bare request 'Ds@' through the model's proxy, which has the hardware service store the
    // unit's changed settings in the unit, when the condition holds; nothing otherwise. The panels of the units
    // that keep their settings so send it once the preferences dialog has closed. The outcome is not shown: the
    // unit keeps the settings it had when the store fails.
    void requestSettingsStore(StoreCondition condition = StoreCondition::UnitPresent);

    const std::vector<std::shared_ptr<QWL::Widget>>& rowWidgets() const { return m_rowWidgets; }
    const RowMap& rowMap() const { return m_rowMap; }

protected:
    PreferencePanel();

private:
    std::shared_ptr<QWL::Label> addCaption(QWL::Widget& parent, const std::string& id, const std::string& text);
    std::shared_ptr<QWL::Bar> addRowBar(const std::string& id, bool breadthFromChildren);
    std::shared_ptr<QWL::ButtonMenu> addChoiceMenu(QWL::Widget& parent, const std::string& id, const std::string& text,
                                                   const char* style);
    // A row rowId of a caption and a 101-position bright slider, both named childId; the caption is the flexible
    // child, so that the slider keeps the width the style sheet gives it at the row's right.
    std::shared_ptr<QWL::Bar> addSliderRowWith(std::uint32_t code, const std::string& captionText,
                                               const std::string& rowId, const std::string& childId,
                                               std::function<void(std::int32_t)> onPosition);

    std::vector<std::shared_ptr<QWL::Widget>> m_rowWidgets;
    RowMap m_rowMap;
};

// A family's panel over its unit's instance model and its controller (neither owned).
template <class InstanceModel, class Controller> class PreferencePanelWithModelAndController : public PreferencePanel {
public:
    using ModelType = InstanceModel;
    using ControllerType = Controller;

    PreferencePanelWithModelAndController(InstanceModel* model, Controller* controller)
        : m_model(model), m_controller(controller) {}

    IController* getController() override { return m_controller; }
    Model* getModel() override { return m_model; }

protected:
    InstanceModel* m_model;
    Controller* m_controller;
};

} // namespace OV
