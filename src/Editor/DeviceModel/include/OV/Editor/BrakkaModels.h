#pragma once

// The family classes of the groove boxes: the Brakka controllers, Quills, Studio and Rove.
//
// Each family class binds the family template to its proxy and map-handler classes and states the family's
// facts: family index, display name, product id (from the proxy's profile), device sections and units at once.
// The family's control links and groups come with its device editor (the Brakka Controller's and the MK2's are here,
// with their knob and pad pages, GrooveBoxPages.h); until then a family links nothing. The families with pads select
// "Pad1" when their selection would otherwise end empty.

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/GrooveBoxDeviceValues.h"
#include "OV/Editor/GrooveBoxPages.h"
#include "OV/Editor/IModelWithControllerAndMap.h"
#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/Models/Brakka.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OV {

class BrakkaModelBase
    : public GrooveBoxPages::PageSets<
          IModelWithControllerAndMap<Model, QHL2::BrakkaMK1::Controller, QHL2::BrakkaMK1::MapHandler, 1>> {
public:
    static constexpr uint32_t kFamilyIndex = 4;
    static constexpr std::string_view kDisplayName = "Brakka Controller";
    static constexpr std::string_view kDefaultControl = ControlNames::Brakka::Pad1;
    // The device properties of the unit's preferences: pad sensitivity (0 to 1), the screens' brightness (0 to 127,
    // set and read on screen 0) and the left and right screen's contrast (0 to 1).
    static constexpr uint32_t kPadSensitivityCode = GrooveBoxDeviceValues::kPadSensitivityCode;
    static constexpr uint32_t kBrightnessCode = GrooveBoxDeviceValues::kBrightnessCode;
    static constexpr uint32_t kLeftContrastCode = GrooveBoxDeviceValues::kLeftContrastCode;
    static constexpr uint32_t kRightContrastCode = GrooveBoxDeviceValues::kRightContrastCode;
    // The device brightness of 100 percent.
    static constexpr float kBrightnessPerPercent = 1.27f;

    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override { return registerLinkedControls(); }
    // Links each pad to its pressure, enters the master knobs ("Volume", "Swing", "Tempo", which have no editable
    // knob display) as template-property keys, adds the seven control groups and selects "Pad1".
    bool registerLinkedControls();

    // Knob pages (page set 0) and pad pages (page set 1, at most eight, switched on by the template): GrooveBoxPages.
    // Page set 1 only: stores the switch in the current template; switching the pad pages on replaces a selection
    // that holds a group button ("A" to "H", which then select pad pages) by "Pad1". Then pageSetEnabledChanged.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;

    // The rows of the preference panel: each sends the value to the unit (through the proxy, copied under the model
    // mutex and called after it), then reports it to the map handler as if the unit had reported it. The brightness
    // goes to screen 0 as percent x 1.27, cut to a whole number; a contrast of screen 0 is reported as 'DisC', of
    // any other screen as 'DisD'. A screen the unit does not have is not set.
    void setPadSensitivity(float fraction);
    void setDisplayBrightness(int percent);
    void setDisplayContrast(float fraction, int screen);
};

class BrakkaMK2ModelBase
    : public GrooveBoxPages::PageSets<
          IModelWithControllerAndMap<Model, QHL2::BrakkaMK2::Controller, QHL2::BrakkaMK2::MapHandler, 1>> {
public:
    static constexpr uint32_t kFamilyIndex = 5;
    static constexpr std::string_view kDisplayName = "Brakka Controller MK2";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaMK2::Pad1;
    // The device properties of the unit's preferences: pad sensitivity (0 to 1), the screens' brightness (0 to
    // 100, unscaled, set and read on screen 0) and the left and right screen's contrast (0 to 1).
    static constexpr uint32_t kPadSensitivityCode = GrooveBoxDeviceValues::kPadSensitivityCode;
    static constexpr uint32_t kBrightnessCode = GrooveBoxDeviceValues::kBrightnessCode;
    static constexpr uint32_t kLeftContrastCode = GrooveBoxDeviceValues::kLeftContrastCode;
    static constexpr uint32_t kRightContrastCode = GrooveBoxDeviceValues::kRightContrastCode;

    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaMK2ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override { return registerLinkedControls(); }
    // Links the dial to its push and each pad to its pressure, and adds the seven control groups: pads, group
    // buttons, knobs, screen buttons, pad-mode buttons, transport, and the buttons beside the screens.
    bool registerLinkedControls();

    // Knob pages (page set 0) and pad pages (page set 1, at most eight, switched on by the template): GrooveBoxPages.
    // Page set 1 only: stores the switch in the current template; switching the pad pages on replaces a selection
    // that holds a group button ("GroupA" to "GroupH", which then select pad pages) by "Pad1". Then
    // pageSetEnabledChanged.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;

    // The colour index of the current pad-group page; setting it is an edit of the template (assignment change).
    void setCurrentGroupColor(uint32_t colour) override;
    uint32_t getCurrentGroupColor() const override;

    // The rows of the preference panel: each sends the value to the unit, then reports it to the map handler as if
    // the unit had reported it (GrooveBoxDeviceValues.h). The brightness goes to screen 0 as it is (0 to 100).
    void setPadSensitivity(float fraction);
    void setDisplayBrightness(int value);
    void setDisplayContrast(float fraction, int screen);
};

// The MK3 and the Plus share one map handler class and every family operation but their product, name and links
// (BrakkaMK3Models.cpp). Both have knob pages (page set 0) and pad pages (page set 1, at most eight), each switched
// on by the template; knob columns with a primary and a secondary colour each and an MCU mode per knob page; and one
// pedal input that the unit's pedal mode ('PdlM') makes a continuous pedal (1 on the tip, 2 on the ring) or a tip and
// ring switch (3).
template <class C, class M>
class BrakkaMK3ModelBase : public GrooveBoxPages::PageSets<IModelWithControllerAndMap<Model, C, M, 1>> {
public:
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaMK3::Pad1;
    // The device properties of the unit's preferences: pad sensitivity (0 to 1), the LEDs' brightness (0 to 100),
    // the screens' brightness (0 to 100, on screen 0) and the pedal mode (1 to 3).
    static constexpr uint32_t kPadSensitivityCode = GrooveBoxDeviceValues::kPadSensitivityCode;
    static constexpr uint32_t kLedBrightnessCode = 0x4C454431; // 'LED1'
    static constexpr uint32_t kBrightnessCode = GrooveBoxDeviceValues::kBrightnessCode;
    static constexpr uint32_t kPedalModeCode = 0x50646C4D; // 'PdlM'
    static constexpr uint32_t kPedalSwitchMode = 3;
    // The pedal input's controls, by their control number (the control id without its class bits).
    static constexpr uint32_t kTipSwitchNumber = 22;
    static constexpr uint32_t kRingSwitchNumber = 23;
    static constexpr uint32_t kContinuousPedalNumber = 0;
    static constexpr uint32_t kTipSwitchId = 0x10000016;
    static constexpr uint32_t kRingSwitchId = 0x10000017;
    static constexpr uint32_t kContinuousPedalId = 0x30000000;
    // The codes of the pedal calibration ('psO'): pedal down, pedal up, calibration done, calibration cancelled.
    static constexpr uint32_t kCalibrationPedalDown = 1;
    static constexpr uint32_t kCalibrationPedalUp = 3;
    static constexpr uint32_t kCalibrationDone = 21;
    static constexpr uint32_t kCalibrationCancelled = 22;

    void selectDefaultControl() override { this->selectControl(std::string(kDefaultControl)); }

    // The pedal's actions follow the unit's pedal mode: the tip and ring switches are offered in switch mode (3)
    // only, the continuous pedal in any other mode. Every other action, and every action while the unit is not
    // connected or does not answer the pedal-mode query, is offered.
    bool isActionAvailable(uint8_t action) const override;
    // The text that tells how to reach a pedal action the pedal mode hides; false for any other control.
    bool getActionHint(uint8_t action, std::string& hint) const override;
    // "Tip", "Ring" and "Cont." for the pedal's controls, else the generic names.
    std::string getActionName(uint8_t action) const override;

    // Every page set as the template switches it (sets 0 and 1; any other is off).
    bool isPageSetEnabled(uint32_t pageSet) const override;
    // Stores the switch of any page set in the template; switching the pad pages on replaces a selection that holds
    // a group button by "Pad1". Then pageSetEnabledChanged.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;
    bool canDeletePage(int32_t) const override { return true; }

    // The colour of the selected knob columns: the secondary colour when a button, footswitch or pad of a column is
    // among the selected controls, else the primary one; each column once, in ascending order. Then an edit.
    void setSelectedColorValue(int32_t colour) override;
    // The colour of the selected columns (primary for a knob's turn, else secondary), one or mixed; a stored colour
    // of 19 or more is read through the colour control table (0 when it holds none).
    SelectionState<int32_t> getSelectedColorValueState() const override;
    // Whether every selected control belongs to a knob column and may carry a column colour.
    bool supportsColorValue(uint8_t action) const override;
    bool supportsDisplayDirection(uint8_t action) const override;
    // The generic rule, and a knob of a column keeps its display only while the template's knob mode is on and the
    // knob sends absolute values.
    bool canEditSelectedKnobDisplay(uint8_t action) const override;
    // The MCU mode of the current knob page.
    bool getPageMcuMode() const override;
    void setPageMcuMode(bool on) override;
    // The colour index of the current pad-group page; setting it is an edit of the template (assignment change).
    void setCurrentGroupColor(uint32_t colour) override;
    uint32_t getCurrentGroupColor() const override;

    // Links the knobs to their touch sensors, the encoder to its push and touch, the touch strip to its touch, the
    // pads to their pressures and the tip switch to the ring switch and the continuous pedal; adds the nine control
    // groups; hands the map handler the any-touch callback.
    bool registerLinkedControls();
    bool initLinkedControls() override { return registerLinkedControls(); }

    // The rows of the preference panel: each sends the value to the unit, then reports it to the map handler as if
    // the unit had reported it. The LED and screen brightness go to the unit as the slider's position (0 to 100).
    void setPadSensitivity(float fraction);
    void setLedBrightness(int position);
    void setDisplayBrightness(int position);
    void setPedalMode(uint32_t mode);
    // Sends one step code of the pedal calibration; dropped while the unit is not connected.
    void sendPedalCalibration(uint32_t code);
    // The pedal calibration's dialogue: two modal boxes ask for the pedal all the way down, then up; each OK sends
    // its step's code (1, then 3 and 21), Cancel in either sends 22 and ends. Blocks the UI thread meanwhile.
    void runPedalCalibration();

    // The unit's pedal mode, when the connected unit answers.
    std::optional<uint32_t> readPedalMode() const;

protected:
    explicit BrakkaMK3ModelBase(uint32_t familyIndex)
        : GrooveBoxPages::PageSets<IModelWithControllerAndMap<Model, C, M, 1>>(familyIndex, 0) {}
    // "Ideas" on the Plus, "Arranger" on the Standard: the third member of control group 7.
    virtual std::string_view arrangerControl() const = 0;
};

class BrakkaMK3StandardModelBase
    : public BrakkaMK3ModelBase<QHL2::BrakkaMK3::Controller, QHL2::BrakkaMK3::MapHandlerStandard> {
public:
    static constexpr uint32_t kFamilyIndex = 6;
    static constexpr std::string_view kDisplayName = "Brakka Controller MK3";
    // A single-unit family: the unit is ignored.
    explicit BrakkaMK3StandardModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }

protected:
    std::string_view arrangerControl() const override { return ControlNames::BrakkaMK3::Arranger; }
};

class BrakkaMK3PlusModelBase
    : public BrakkaMK3ModelBase<QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus> {
public:
    static constexpr uint32_t kFamilyIndex = 10;
    static constexpr std::string_view kDisplayName = "Brakka Plus";
    // A single-unit family: the unit is ignored.
    explicit BrakkaMK3PlusModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }

protected:
    std::string_view arrangerControl() const override { return ControlNames::BrakkaMK3::Ideas; }
};

// The three small groove boxes (BrakkaQuillModels.cpp): knob pages (page set 0) and pad pages (page set 1), the pad
// pages switched on by the template. While the pad pages are on, the MK1's and MK2's pictures show the current pad
// page on the upper pads ("Pad9" to "Pad16"), so switching them on replaces a selection that holds one of those pads
// by "Pad1".
class BrakkaQuillModelBase
    : public GrooveBoxPages::PageSets<
          IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK1::Controller, QHL2::BrakkaQuillMK1::MapHandler, 1>> {
public:
    static constexpr uint32_t kFamilyIndex = 7;
    static constexpr std::string_view kDisplayName = "Brakka Quill";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaQuill::Pad1;
    // The device properties of the unit's preferences: pad sensitivity (0 to 1), the screen's brightness (0 to 100,
    // as the slider shows it) and its contrast (0 to 1).
    static constexpr uint32_t kPadSensitivityCode = GrooveBoxDeviceValues::kPadSensitivityCode;
    static constexpr uint32_t kBrightnessCode = GrooveBoxDeviceValues::kBrightnessCode;
    static constexpr uint32_t kContrastCode = GrooveBoxDeviceValues::kLeftContrastCode;

    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaQuillModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override { return registerLinkedControls(); }
    // Links the dial to its push and each pad to its pressure, and adds the six control groups.
    bool registerLinkedControls();

    // Page set 1 only: stores the switch in the current template; switching the pad pages on replaces a selection
    // that holds one of "Pad9" to "Pad16" by "Pad1". Then pageSetEnabledChanged. Nothing for another page set.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;

    // The MK1 keeps no group colour: setting one only tells the listeners of an assignment change; it reads 0.
    void setCurrentGroupColor(uint32_t colour) override;
    uint32_t getCurrentGroupColor() const override { return 0; }

    // The rows of the preference panel: each sends the value to the unit, then reports it to the map handler as if
    // the unit had reported it (GrooveBoxDeviceValues.h). The brightness goes to the screen as it is (0 to 100).
    void setPadSensitivity(float fraction);
    void setDisplayBrightness(int value);
    void setDisplayContrast(float fraction, int display);
};

class BrakkaQuillMK2ModelBase
    : public GrooveBoxPages::PageSets<
          IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK2::Controller, QHL2::BrakkaQuillMK2::MapHandler, 1>> {
public:
    static constexpr uint32_t kFamilyIndex = 8;
    static constexpr std::string_view kDisplayName = "Brakka Quill MK2";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaQuillMK2::Pad1;
    static constexpr uint32_t kPadSensitivityCode = GrooveBoxDeviceValues::kPadSensitivityCode;
    static constexpr uint32_t kBrightnessCode = GrooveBoxDeviceValues::kBrightnessCode;
    static constexpr uint32_t kContrastCode = GrooveBoxDeviceValues::kLeftContrastCode;

    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaQuillMK2ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override { return registerLinkedControls(); }
    // As the MK1's, with "Control" and "Main" as group 2.
    bool registerLinkedControls();

    // As the MK1's.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;

    // The colour index of the current pad page; setting it is an edit of the template (assignment change).
    void setCurrentGroupColor(uint32_t colour) override;
    uint32_t getCurrentGroupColor() const override;

    // As the MK1's.
    void setPadSensitivity(float fraction);
    void setDisplayBrightness(int value);
    void setDisplayContrast(float fraction, int display);
};

// The MK3 has no knob pages (at most 0) and up to sixteen pad pages, the only pages that can be deleted; its
// navigation encoder reports touches.
class BrakkaQuillMK3ModelBase
    : public GrooveBoxPages::PageSets<
          IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK3::Controller, QHL2::BrakkaQuillMK3::MapHandler, 1>> {
public:
    static constexpr uint32_t kFamilyIndex = 9;
    static constexpr std::string_view kDisplayName = "Brakka Quill MK3";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaQuillMK3::Pad1;
    static constexpr int64_t kMaxPadPages = 16;
    // The device properties of the unit's preferences: pad sensitivity (0 to 1) and the LEDs' brightness (the
    // slider's position, 0 to 100).
    static constexpr uint32_t kPadSensitivityCode = GrooveBoxDeviceValues::kPadSensitivityCode;
    static constexpr uint32_t kLedBrightnessCode = 0x4C454431; // 'LED1'

    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaQuillMK3ModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override { return registerLinkedControls(); }
    // Hands the map handler the any-touch callback, links the navigation encoder to its push and touch, the touch
    // strip to its touch and each pad to its pressure, and adds the eight control groups (the pads first).
    bool registerLinkedControls();

    // As the MK1's.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;
    // 16 pad pages, no knob pages.
    int64_t getMaxPageCount(uint32_t pageSet) const override {
        return pageSet == GrooveBoxPages::kPadPageSet ? kMaxPadPages : 0;
    }
    bool canDeletePage(int32_t pageSet) const override { return pageSet == int32_t(GrooveBoxPages::kPadPageSet); }

    // The colour index of the current pad page; setting it is an edit of the template (assignment change).
    void setCurrentGroupColor(uint32_t colour) override;
    uint32_t getCurrentGroupColor() const override;

    // The rows of the preference panel, as the MK1's: the LED brightness goes to the unit as the slider's position.
    void setPadSensitivity(float fraction);
    void setLedBrightness(int position);
};

// The Brakka Studio: four page sets (knob pages, pad pages, I/O and level pages, jog-wheel pages) switched by the
// template, knob columns with two colours each, two footswitch inputs with tip and ring (BrakkaStudioModels.cpp).
class BrakkaStudioModelBase
    : public IModelWithControllerAndMap<Model, QHL2::BrakkaStudio::Controller, QHL2::BrakkaStudio::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 11;
    static constexpr std::string_view kDisplayName = "Brakka Studio";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaStudio::Button1;
    static constexpr uint32_t kPageSetCount = 4;
    // The device properties of the unit's preferences: pad sensitivity (0 to 1), the knob caps' touch sensitivity
    // (0 to 8) and the screens' brightness (1 to 100, on screen 0).
    static constexpr uint32_t kPadSensitivityCode = GrooveBoxDeviceValues::kPadSensitivityCode;
    static constexpr uint32_t kTouchSensitivityCode = 0x4554536E; // 'ETSn'
    static constexpr uint32_t kBrightnessCode = GrooveBoxDeviceValues::kBrightnessCode;
    // The footswitch contacts, by their control number (the control id without its class bits).
    static constexpr uint32_t kFootswitch2Tip = 57;
    static constexpr uint32_t kFootswitch1Ring = 59;
    static constexpr uint32_t kFootswitch1Tip = 60;
    static constexpr uint32_t kFootswitch2Ring = 61;
    // The knob whose MCU state the knob query leaves out.
    static constexpr uint32_t kKnobMcuExcludedId = 0x200003EA;

    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    // A single-unit family: the unit is ignored.
    explicit BrakkaStudioModelBase(uint32_t unit = 0);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    bool initLinkedControls() override { return registerLinkedControls(); }
    // Links each knob to its cap's touch sensor, each pad's hit to its pressure, the jog wheel's turn to its push
    // and each footswitch's tip to its ring; adds the seven control groups; hands the map handler the any-touch
    // callback.
    bool registerLinkedControls();

    // "Tip" and "Ring" for the footswitch contacts, for every action; else the generic names.
    std::string getActionName(uint8_t action) const override;

    // "Knob Page", "Pad Page", "I/O and Level Page", "Jog Wheel Page"; "Page" for any other page set.
    std::string getPageSetName(uint32_t pageSet) const override;
    std::string getPageName(uint32_t pageSet, uint32_t index) const override;
    bool isPageSetVisible(uint32_t pageSet) const override { return pageSet < kPageSetCount; }
    // Every page set as the template switches it.
    bool isPageSetEnabled(uint32_t pageSet) const override;
    // Stores the switch in the template and tells pageSetEnabledChanged; the selection stays as it is.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;
    uint32_t getPageSetCount() const override { return kPageSetCount; }
    // Unlimited knob pages, eight pad and I/O pages, six jog-wheel pages.
    int64_t getMaxPageCount(uint32_t pageSet) const override;

    // The knob columns' colours and display gates, as the Brakka MK3's (GrooveBoxColumnRules.h).
    void setSelectedColorValue(int32_t colour) override;
    SelectionState<int32_t> getSelectedColorValueState() const override;
    bool supportsColorValue(uint8_t action) const override;
    bool supportsDisplayDirection(uint8_t action) const override;
    bool canEditSelectedKnobDisplay(uint8_t action) const override;
    // The MCU mode of the current knob page.
    bool getPageMcuMode() const override;
    void setPageMcuMode(bool on) override;
    // The colour of the current pad-group page; setting it is an assignment change.
    void setCurrentGroupColor(uint32_t colour) override;
    uint32_t getCurrentGroupColor() const override;

    // Whether the selected controls' action is an MCU or transport assignment (none, one, mixed). A disabled
    // action, and action 1 as a pad pressure while the pad's hit is enabled, vote false; the footswitch contacts
    // always vote false.
    SelectionState<bool> getSelectedMcuTransportState(uint8_t action) const;
    // Whether the selected knobs' and pedals' action is an MCU or transport assignment without LED flags 0x80 and
    // 0x04, leaving out the knob 0x200003EA; none once a control of another kind is selected.
    SelectionState<bool> getSelectedKnobMcuState(uint8_t action) const;

    // The knob columns' colours of the current knob page (column 0 to 7; 0 for others or without a template).
    void setKnobColumnColor(uint32_t column, int32_t colour);
    int32_t getKnobColumnColor(uint32_t column) const;
    void setKnobColumnColorB(uint32_t column, int32_t colour);
    int32_t getKnobColumnColorB(uint32_t column) const;

    // The rows of the preference panel: each sends the value to the unit, then reports it to the map handler as if
    // the unit had reported it. The brightness fraction becomes 1 to 100: 0 gives 1, 0.5 gives 50, 1 gives 100.
    void setPadSensitivity(float fraction);
    void setTouchSensitivity(uint32_t level);
    void setDisplayBrightness(float fraction);
    // The brightness of a fraction 0 to 1 as the unit takes it.
    static uint32_t brightnessOfFraction(float fraction);
};

// The Brakka Rove: up to four units, each bound to the unit number it reports; three page sets (matrix pages, I/O and
// level pages, touch-strip pages) switched by the template; the unit number and the LED brightness as device
// properties (BrakkaRoveModels.cpp).
class BrakkaRoveModelBase
    : public IModelWithControllerAndMap<Model, QHL2::BrakkaRove::Controller, QHL2::BrakkaRove::MapHandler, 1> {
public:
    static constexpr uint32_t kFamilyIndex = 12;
    static constexpr std::string_view kDisplayName = "Brakka Rove";
    static constexpr std::string_view kDefaultControl = ControlNames::BrakkaRove::BtnArrange;
    static constexpr uint32_t kMaxUnitCount = 4;
    static constexpr uint32_t kPageSetCount = 3;
    // The device properties: the unit number (one byte, 'Cg#' and 'Cs#'), the LEDs' brightness while off and on
    // (device values).
    static constexpr uint32_t kUnitNumberCode = 0x496E4944;       // 'InID'
    static constexpr uint32_t kLedOffBrightnessCode = 0x4C454430; // 'LED0'
    static constexpr uint32_t kLedOnBrightnessCode = 0x4C454431;  // 'LED1'

    // The unit is handed to the map handler.
    explicit BrakkaRoveModelBase(uint32_t unit);

    std::string getDisplayName() const override { return std::string(kDisplayName); }
    void selectDefaultControl() override { selectControl(std::string(kDefaultControl)); }
    bool initLinkedControls() override { return registerLinkedControls(); }
    // Links the browse encoder to its push and touch, each touch strip to its touch sensor and the footswitch's tip
    // to its ring.
    bool registerLinkedControls();
    uint32_t getMaxUnitCount() const override { return kMaxUnitCount; }
    uint32_t getSectionCount() const override { return 1; }

    // "Matrix Page", "I/O and Level Page", "Touch Strip Page"; "Page" for any other page set.
    std::string getPageSetName(uint32_t pageSet) const override;
    // The page-set name and the 1-based page number ("Matrix Page 1"); touch-strip pages take a letter from "A".
    std::string getPageName(uint32_t pageSet, uint32_t index) const override;
    bool isPageSetVisible(uint32_t pageSet) const override { return pageSet < kPageSetCount; }
    bool isPageSetEnabled(uint32_t pageSet) const override;
    // Stores the switch in the template and tells pageSetEnabledChanged; the selection stays as it is.
    void setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t extra) override;
    uint32_t getPageSetCount() const override { return kPageSetCount; }
    // Eight matrix pages, four I/O and level pages, eight touch-strip pages; unlimited for any other page set.
    int64_t getMaxPageCount(uint32_t pageSet) const override;
    bool isPageCountEditable() const override { return true; }
    bool canDeletePage(int32_t) const override { return true; }
    bool getMapUpdateMode() const override { return false; }

    // 'InID' (0 when the unit does not answer), 'LED0', 'LED1'; any other code is refused (false, nothing written).
    bool hasDeviceProperty(uint32_t code) const override;
    bool getDeviceProperty(PropertyRecord& property) override;
    void setDeviceProperty(const PropertyRecord& property) override;
};

extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK1::Controller, QHL2::BrakkaMK1::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK2::Controller, QHL2::BrakkaMK2::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaMK3::Controller,
                                                 QHL2::BrakkaMK3::MapHandlerStandard, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus,
                                                 1>;
extern template class BrakkaMK3ModelBase<QHL2::BrakkaMK3::Controller, QHL2::BrakkaMK3::MapHandlerStandard>;
extern template class BrakkaMK3ModelBase<QHL2::BrakkaPlus::Controller, QHL2::BrakkaMK3::MapHandlerPlus>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK1::Controller,
                                                 QHL2::BrakkaQuillMK1::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK2::Controller,
                                                 QHL2::BrakkaQuillMK2::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaQuillMK3::Controller,
                                                 QHL2::BrakkaQuillMK3::MapHandler, 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaStudio::Controller, QHL2::BrakkaStudio::MapHandler,
                                                 1>;
extern template class IModelWithControllerAndMap<Model, QHL2::BrakkaRove::Controller, QHL2::BrakkaRove::MapHandler, 1>;

} // namespace OV
