/*
 * Builds the inspector's editors for one action of the selected assignments, choosing them by
 * control kind, message type and current settings. The panel methods read the selection from the
 * model as states that are either uniform or mixed, create matching edits, and add them to
 * m_parameters or, for LED settings, to the visual panel. Initial values are in place before a
 * valueChanged handler is connected, so building a panel does not write to the model through those
 * handlers. The handlers hold plain pointers to the model or the panel, which must therefore
 * outlive the widgets. Which editors appear is decided while building, so a changed type or
 * behaviour needs the panels built again.
 */
#include "AssignmentSubPanels.h"

#include "OV/Assignery/Inspector/ColorValueEdit.h"
#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/Assignery/Inspector/ValueEdits.h"
#include "OV/QWL/Dragger.h"
#include "OV/QWL/DraggerableValueEdit.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

#include <algorithm>
#include <array>

namespace OV {

using Inspector::isMcuType;
using Inspector::isNumberedType;
using Inspector::isTransportType;
using Inspector::isWideType;
using Inspector::makeBar;
using Inspector::scanSelected;
using Inspector::Sizing;
using Inspector::toTriState;
using QHL2::Assignment;

namespace {

// Half of the 16384 values in the 14-bit range, so the stored value 8192 is displayed as 0.
constexpr int32_t kPitchbendCentre = 8192;
constexpr int32_t kWideCount = 16384;

// Holds when the selection agrees on one value; that value may still be 0 or false, so callers
// test it separately.
bool isUniform(const TriState& state) {
    return state.state == TriState::kOne;
}
// A mixed selection counts as false here, just like one that agrees on false.
template <class T> bool isUniformTrue(const SelectionState<T>& state) {
    return state.state == SelectionState<T>::kOne && state.value;
}

// A field of the 14-bit range 0..16383 that shows -8192..8191.
void showAsPitchbend(QWL::DraggerableValueEdit& field) {
    QWL::Dragger& dragger = field.getDragger();
    // Read first and put back last, so that changing the range and the step count in between
    // cannot lose it.
    const int32_t value = dragger.getValue();
    // Only the displayed number is shifted: 0 reads -8192, 8192 reads 0 and 16383 reads 8191. The
    // model keeps receiving the unshifted integer.
    dragger.setFloatRange(-static_cast<float>(kPitchbendCentre), static_cast<float>(kPitchbendCentre - 1), 1.0f, false);
    dragger.setValueFormat("%.0f");
    field.setDragBehaviour(true);
    field.setStepCount(kWideCount, 1);
    dragger.setValue(value, false);
}

// Takes an inclusive last value, while setRange() wants a count: 20 to 1000 becomes first 20 and
// count 981.
std::shared_ptr<OneValueEdit> makeOneValue(const std::string& title, const std::string& unit, int32_t first,
                                           int32_t last, const TriState& value, bool noteNames = false) {
    auto edit = std::make_shared<OneValueEdit>(title, unit, noteNames);
    edit->setRange(first, last - first + 1, false);
    edit->setValue(value, false);
    return edit;
}

// A uniform value outside 0 to kLastColour is not passed on, so the edit keeps its initial look. A
// mixed state goes through whatever its value, since the flag marks it as mixed.
void showColour(ColorValueEdit& edit, const TriState& state) {
    if (state.mixed() || (state.value >= 0 && state.value <= ColorValueEdit::kLastColour))
        edit.setCurrentColor(state.value, state.mixed());
}

} // namespace

// May be null, so callers check it. It is a single entry, used to decide the layout, whereas
// scanSelected() covers the whole selection to fill in the values.
const Assignment* AssignmentSubPanels::currentEntry(uint8_t action) const {
    return m_model.getCurrentSelectedAssignment(action);
}

QWL::Bar& AssignmentSubPanels::visualPanel() const {
    return m_panel.getVisualPanel();
}

void AssignmentSubPanels::addOneValue(QWL::Bar& target, const std::shared_ptr<OneValueEdit>& edit,
                                      const std::string& id) {
    target.addChild(edit, id);
}

// --- shared builders ---

std::shared_ptr<OneValueEdit> AssignmentSubPanels::parameterIdEdit(int32_t type) {
    const TriState number = toTriState(m_model.getSelectedNumberState(m_action));
    Model* model = &m_model;
    const uint8_t action = m_action;
    // Types outside the Mcu group edit the stored number directly; for notes and poly pressure the
    // same 0 to 127 is shown as note names.
    if (!isMcuType(type)) {
        const bool note = type == QHL2::MsgNote || type == QHL2::MsgPolyPressure;
        auto edit = makeOneValue(note ? "Note" : "Number", std::string(), 0, 127, number, note);
        // Clamped before the cast, because a narrowing to uint8_t would wrap: 256 would be stored
        // as 0.
        edit->valueChanged.connect(
            [model, action](int v) { model->setSelectedNumber(static_cast<uint8_t>(std::clamp(v, 0, 255)), action); });
        return edit;
    }
    int32_t first = 0;
    int32_t last = 127;
    // Stored number minus shown number. A VPot shown as 1 to 8 is stored as 16 to 23, a channel
    // shown as 1 to 8 is stored as 0 to 7, and buttons are stored as shown.
    int32_t shift = 0;
    if (type == QHL2::MsgMcuButton) {
        last = 103;
    } else if (type == QHL2::MsgMcuVPot) {
        first = 1;
        last = 8;
        shift = 15;
    } else if (type == QHL2::MsgMcuChannel) {
        first = 1;
        last = 8;
        shift = -1;
    }
    // The shift is subtracted for display and added back in the handler, so both must use the same
    // one: a stored VPot number 18 shows as 3, and entering 3 writes 18 again.
    auto edit = makeOneValue("Parameter ID", std::string(), first, last, {number.value - shift, number.state});
    edit->valueChanged.connect([model, action, shift](int v) {
        model->setSelectedNumber(static_cast<uint8_t>(std::clamp(v + shift, 0, 255)), action);
    });
    return edit;
}

// The variant picks the captions and also the behaviour: 1 asks for distinct ends, 3 shows note
// names, and 4 edits the decrement and increment instead of the minimum and maximum.
void AssignmentSubPanels::rangeEdit(int32_t type, QWL::Bar& target, int variant) {
    struct Variant {
        const char* title;
        const char* first;
        const char* second;
    };
    // Indexed by the variant, so the order of the rows must match the numbers that callers pass.
    static constexpr std::array<Variant, 5> kVariants{{{"Value", "Off", "On"},
                                                       {"Range", "From", "To"},
                                                       {"Velocity", "Min", "Max"},
                                                       {"Note", "CCW", "CW"},
                                                       {"CC Value", "CCW", "CW"}}};
    const Variant& v = kVariants[static_cast<std::size_t>(std::clamp(variant, 0, 4))];
    auto edit = std::make_shared<RangeEdit>(v.title, v.first, v.second, std::string(),
                                            variant == 1 ? RangeEditValueValidator::kDistinct : 0u, variant == 3);
    const bool wide = isWideType(type);
    // The second argument is a count, giving 0 to 16383 for wide types and 0 to 127 for the
    // others.
    edit->setRange(0, wide ? kWideCount : 128, false);
    if (type == QHL2::MsgPitchBend) {
        showAsPitchbend(edit->getFirstEdit());
        showAsPitchbend(edit->getSecondEdit());
    }
    // This one flag steers both the reading below and the handlers, so the values are written back
    // to the fields they came from.
    const bool steps = variant == 4;
    const TriState first =
        scanSelected(m_model, m_action, [steps](const Assignment& a) { return steps ? a.decrement : a.minValue; });
    const TriState second =
        scanSelected(m_model, m_action, [steps](const Assignment& a) { return steps ? a.increment : a.maxValue; });
    edit->setValues(first, second, false);
    Model* model = &m_model;
    const uint8_t action = m_action;
    edit->firstValueChanged.connect([model, action, steps](int value) {
        if (steps)
            model->setSelectedDecrement(value, action);
        else
            model->setSelectedMinimum(value, action);
    });
    edit->secondValueChanged.connect([model, action, steps](int value) {
        if (steps)
            model->setSelectedIncrement(value, action);
        else
            model->setSelectedMaximum(value, action);
    });
    target.addChild(edit, "RangeEdit");
}

// Adds the step size, the ticks of a wheel in mode 1, and the wrap switch, in that order. It
// fetches the entry itself, so callers need not add the ticks.
void AssignmentSubPanels::stepAndWrap(QWL::Bar& target, int32_t type) {
    const bool wide = isWideType(type);
    const TriState increment = scanSelected(m_model, m_action, [](const Assignment& a) { return a.increment; });
    auto step = std::make_shared<OneValueEdit>("Step", std::string(), false);
    // A step of zero would never move the value, so the edit leaves it out.
    step->setAllowZero(false);
    // First value and count again: -128 with 256 values ends at 127, and the wide range runs from
    // -16384 to 16383.
    step->setRange(wide ? -kWideCount : -128, wide ? 2 * kWideCount : 256, false);
    step->setValue(increment, false);
    Model* model = &m_model;
    const uint8_t action = m_action;
    step->valueChanged.connect([model, action](int v) { model->setSelectedIncrement(v, action); });
    addOneValue(target, step, "StepEdit");
    const Assignment* entry = currentEntry(m_action);
    if (entry != nullptr && entry->kind == QHL2::KindWheel && entry->wheel.wheelMode == 1)
        ticksEdit(target);

    auto bar = makeBar(QWL::kDirectionLeftToRight, Sizing::Breadth);
    auto label = std::make_shared<QWL::Label>();
    label->initLabel("Wrap", "LeftColumn");
    bar->addChild(label, "WrapLabel");
    auto wrap = std::make_shared<QWL::Switcher>();
    wrap->initSwitcher(std::string(), 0, 3, nullptr);
    // The bool becomes 0 or 1 so that the scan can report it as a TriState.
    const TriState state = scanSelected(m_model, m_action, [](const Assignment& a) { return a.wrap ? 1 : 0; });
    // Position 2 stands for a mixed selection; 0 and 1 are wrap off and on.
    wrap->setIndex(state.mixed() ? 2 : (state.value != 0 ? 1 : 0), false);
    MidiAssignmentPanel* panel = &m_panel;
    // The handler gets a plain pointer because a shared_ptr stored in the switcher's own signal
    // would form a cycle and keep it alive forever.
    QWL::Switcher* switcher = wrap.get();
    wrap->valueChanged.connect(
        [panel, switcher, action](int index) { panel->onWrapChanged(*switcher, index, action); });
    bar->addChild(wrap, "WrapSwitch");
    target.addChild(bar, "WarpBar");
}

// Reads and writes the wheel's tick count, limited to 20 to 1000.
void AssignmentSubPanels::ticksEdit(QWL::Bar& target) {
    auto edit = makeOneValue("Ticks", std::string(), 20, 1000,
                             scanSelected(m_model, m_action, [](const Assignment& a) { return a.wheel.ticks; }));
    Model* model = &m_model;
    const uint8_t action = m_action;
    edit->valueChanged.connect([model, action](int v) { model->setSelectedTicks(v, action); });
    addOneValue(target, edit, "StepEdit");
}

// Adds nothing when the model does not support a colour value for the action, so panels can call
// it without a check of their own.
void AssignmentSubPanels::colorValueEditor(QWL::Bar& target) {
    if (!m_model.supportsColorValue(m_action))
        return;
    auto edit = std::make_shared<ColorValueEdit>("Color Value");
    Model* model = &m_model;
    edit->setColorChosenHandler([model](int32_t index) { model->setSelectedColorValue(index); });
    showColour(*edit, m_model.getSelectedColorValueState());
    target.addChild(edit, "ButtonColorMenu");
}

// Adds up to two editors to the visual panel, each on its own condition, so either can appear
// without the other.
void AssignmentSubPanels::ledModeAndStyle(int32_t ledKind, const TriState& ledMode, bool hybrid, bool withStyle,
                                          const TriState& style, bool styleBit, bool familyFlag) {
    Model* model = &m_model;
    const uint8_t action = m_action;
    // Tests whether the selection agrees, not what it agrees on: a uniform false also shows the
    // mode control.
    if (m_model.getSelectedLedDrivenState(m_action).state == SelectionState<bool>::kOne) {
        auto control = std::make_shared<ButtonLEDControl>(ledMode, hybrid);
        control->valueChanged.connect([model, action](LEDControlType t) { model->setSelectedLedMode(t, action); });
        visualPanel().addChild(control, "ButtonLEDMode");
    }
    // The style needs one known mode for the whole selection, so a mixed mode hides it, as does
    // the hybrid mode.
    if (withStyle && !ledMode.mixed() && ledMode.value != LEDControlHybrid) {
        auto edit = std::make_shared<ButtonLEDStyle>(style, ledKind, styleBit, familyFlag);
        edit->valueChanged.connect(
            [model, action](LEDStyleType s, bool bit) { model->setSelectedLedStyle(s, action, bit); });
        visualPanel().addChild(edit, "ButtonLEDStyle");
    }
}

// The usual route to the LED editors for buttons and pads. It does nothing unless the visual panel
// applies to the action, and adds the colour editors for LED type 2.
void AssignmentSubPanels::ledPanels(bool withStyle) {
    if (!m_panel.visualPanelApplies(m_model, m_action))
        return;
    const TriState kind = m_model.getSelectedLedTypeState(m_action);
    const TriState mode = m_model.getSelectedLedModeState(m_action);
    bool bit = false;
    const TriState style = m_model.getSelectedLedPatternState(bit);
    ledModeAndStyle(kind.value, mode, false, withStyle, style, bit, false);
    if (kind.value == 2)
        colorEditors(mode, true);
}

// The mode edit is optional because the knob panel wants the colours without it.
void AssignmentSubPanels::colorEditors(const TriState& ledMode, bool withModeEdit) {
    const TriState mode = m_model.getSelectedLedColorModeState(m_action);
    Model* model = &m_model;
    const uint8_t action = m_action;
    if (withModeEdit) {
        auto edit = std::make_shared<ColorModeEdit>(mode, m_model.getMapUpdateMode(), ledMode.value != 1);
        edit->valueChanged.connect(
            [model, action](QHL2::ILEDProperties::eLEDColorMode m) { model->setSelectedLedColorMode(m, action); });
        visualPanel().addChild(edit, "ButtonTypeEdit");
    }
    // The number of colour edits depends on one agreed mode, so a mixed mode, or one above 1, ends
    // here.
    if (!isUniform(mode) || mode.value > 1)
        return;
    // The inner handler copies the model pointer and the setter, since the parameters of this
    // lambda are gone by the time a colour is chosen.
    const auto addColour = [&](const char* title, const TriState& value, void (Model::*setter)(int32_t)) {
        auto edit = std::make_shared<ColorValueEdit>(title);
        edit->setColorChosenHandler([model, setter](int32_t index) { (model->*setter)(index); });
        showColour(*edit, value);
        visualPanel().addChild(edit, "ButtonColorMenu");
    };
    // Mode 0 has a single colour, kept in the same field that mode 1 uses for its "on" colour.
    if (mode.value == 0) {
        addColour("Color Value", m_model.getSelectedColorOnIndexState(), &Model::setSelectedColorOnIndex);
    } else {
        addColour("Color On", m_model.getSelectedColorOnIndexState(), &Model::setSelectedColorOnIndex);
        addColour("Color Off", m_model.getSelectedColorOffIndexState(), &Model::setSelectedColorOffIndex);
    }
}

// Callers check first that the touch state is not mixed, because it is reduced to one bool here.
void AssignmentSubPanels::reactionEdit(const TriState& touch) {
    auto edit = std::make_shared<ButtonReactionEdit>(touch.value != 0);
    edit->setValue(m_model.getSelectedReactionState(m_action));
    Model* model = &m_model;
    const uint8_t action = m_action;
    edit->valueChanged.connect(
        [model, action](QHL2::IButtonAssignment::eButtonReaction r) { model->setSelectedReaction(r, action); });
    m_parameters.addChild(edit, "ButtonReactionEdit");
}

// Chooses the value editors by behaviour. For example, a note on a button set to toggle gets the
// behaviour edit, one value from 0 to 127 stored as the maximum, the reaction edit if the touch
// state is uniform, and then the LED editors. Pads never get the reaction edit.
void AssignmentSubPanels::buttonBehaviorPanel(int32_t type, bool pad) {
    const TriState behavior = m_model.getSelectedBehaviorState(m_action);
    const TriState touch = toTriState(m_model.getSelectedLinkedButtonState(m_action));
    // Transport types have no behaviour or value to edit, so the reaction is all they can offer,
    // and the LED editors are skipped as well.
    if (isTransportType(type)) {
        if (!pad && !touch.mixed())
            reactionEdit(touch);
        return;
    }
    Model* model = &m_model;
    const uint8_t action = m_action;
    auto typeEdit = std::make_shared<ButtonTypeEdit>(type, behavior);
    typeEdit->valueChanged.connect(
        [model, action](QHL2::IButtonAssignment::eButtonBehavior b) { model->setSelectedBehavior(b, action); });
    m_parameters.addChild(typeEdit, "ButtonTypeEdit");
    // The remaining editors depend on one behaviour; with a mixed one only the behaviour edit is
    // shown, so the user can unify it.
    if (behavior.mixed())
        return;
    const TriState maximum = scanSelected(m_model, m_action, [](const Assignment& a) { return a.maxValue; });
    // A single value is kept in the maximum, the same field as the upper end of a range. Pitch
    // bend gets its signed display after the value has been loaded.
    const auto valueEdit = [&](bool wide) {
        auto edit = makeOneValue("Value", std::string(), 0, wide ? kWideCount - 1 : 127, maximum);
        if (type == QHL2::MsgPitchBend)
            showAsPitchbend(edit->getEdit());
        edit->valueChanged.connect([model, action](int v) { model->setSelectedMaximum(v, action); });
        addOneValue(m_parameters, edit, "ValueEdit");
    };
    switch (behavior.value) {
    case QHL2::IButtonAssignment::BehaviorToggle:
    case QHL2::IButtonAssignment::BehaviorGate:
        // A note on a pad gets a minimum and maximum velocity, a note on a button a single one,
        // and other types an off and an on value.
        if (type == QHL2::MsgNote && pad)
            rangeEdit(type, m_parameters, 2);
        else if (type == QHL2::MsgNote)
            valueEdit(false);
        else
            rangeEdit(type, m_parameters, 0);
        // Toggle and gate share their value editors, but gate gets no reaction edit.
        if (!pad && behavior.value == QHL2::IButtonAssignment::BehaviorToggle && !touch.mixed())
            reactionEdit(touch);
        break;
    case QHL2::IButtonAssignment::BehaviorTrigger:
        valueEdit(isWideType(type));
        if (!pad && !touch.mixed() && type != QHL2::MsgSongPosition)
            reactionEdit(touch);
        break;
    case QHL2::IButtonAssignment::BehaviorIncrement:
        rangeEdit(type, m_parameters, 1);
        stepAndWrap(m_parameters, type);
        if (!pad && !touch.mixed())
            reactionEdit(touch);
        break;
    default:
        break;
    }
    ledPanels(false);
}

// --- the panels by kind ---

void AssignmentSubPanels::buttonPanel(int32_t type) {
    // Mcu types have a parameter ID but no behaviour, so their LED editors are added here; for
    // other types buttonBehaviorPanel() adds them.
    if (isNumberedType(type) || isMcuType(type)) {
        addOneValue(m_parameters, parameterIdEdit(type), "Edit");
        if (isMcuType(type))
            ledPanels(false);
        else
            buttonBehaviorPanel(type, false);
    } else {
        buttonBehaviorPanel(type, false);
    }
    colorValueEditor(m_parameters);
}

// Differs from buttonPanel() in that an Mcu type ends after its ID and no colour value is offered.
void AssignmentSubPanels::padTriggerPanel(int32_t type) {
    if (isNumberedType(type) || isMcuType(type)) {
        addOneValue(m_parameters, parameterIdEdit(type), "Edit");
        if (isMcuType(type))
            return;
    }
    buttonBehaviorPanel(type, true);
}

// A note sent by pressure needs a fixed value and the thresholds that switch it; other types map
// the pressure to a range.
void AssignmentSubPanels::padPressurePanel(int32_t type) {
    if (isNumberedType(type))
        addOneValue(m_parameters, parameterIdEdit(type), "Edit");
    Model* model = &m_model;
    const uint8_t action = m_action;
    if (type == QHL2::MsgNote) {
        auto value = makeOneValue("Value", std::string(), 0, 127,
                                  scanSelected(m_model, m_action, [](const Assignment& a) { return a.maxValue; }));
        value->valueChanged.connect([model, action](int v) { model->setSelectedMaximum(v, action); });
        addOneValue(m_parameters, value, "ValueEdit");
        auto threshold = std::make_shared<RangeEdit>("Threshold", "Off", "On", "%", 0u, false);
        // 101 values, so that both 0 and 100 percent can be set.
        threshold->setRange(0, 101, false);
        threshold->setValues(m_model.getSelectedPressureOffThresholdState(m_action),
                             m_model.getSelectedPressureOnThresholdState(m_action), false);
        threshold->firstValueChanged.connect(
            [model, action](int v) { model->setSelectedPressureOffThreshold(v, action); });
        threshold->secondValueChanged.connect(
            [model, action](int v) { model->setSelectedPressureOnThreshold(v, action); });
        m_parameters.addChild(threshold, "ThresholdEdit");
    } else {
        rangeEdit(type, m_parameters, 1);
    }
    // Action 0 is the pad's main entry here. The LED editors appear on the panel of action 1 only
    // while that main entry exists and is disabled.
    const Assignment* main = currentEntry(0);
    if (m_action == 1 && main != nullptr && !main->enabled)
        ledPanels(false);
}

void AssignmentSubPanels::displayEdits(int32_t type) {
    Model* model = &m_model;
    const uint8_t action = m_action;
    // Kept as a TriState because the bipolar edit below depends on the selection agreeing on it.
    const TriState vertical = scanSelected(m_model, m_action, [](const Assignment& a) { return a.knob.vertical; });
    const bool direction = m_model.supportsDisplayDirection(m_action);
    if (direction) {
        auto edit = std::make_shared<KnobDisplayDirectionEdit>();
        edit->setValue(vertical);
        edit->valueChanged.connect(
            [model, action](QHL2::IKnobAssignment::eKnobDisplayDirection d) { model->setSelectedVertical(d, action); });
        m_parameters.addChild(edit, "DirectionEdit");
    }
    // If a direction can be chosen, the bipolar edit needs it to be uniformly 0; a mixed direction
    // hides it. Without a direction choice that test is skipped.
    if (type != QHL2::MsgProgramChange && type != QHL2::MsgPitchBend && m_model.canEditSelectedKnobDisplay(m_action) &&
        (!direction || (isUniform(vertical) && vertical.value == 0))) {
        auto edit = std::make_shared<KnobBipolarDisplayEdit>();
        // The caption is shown only when there is no direction edit above it.
        edit->getCaption().setVisible(!direction);
        edit->setValue(scanSelected(m_model, m_action, [](const Assignment& a) { return a.knob.bipolar; }));
        edit->valueChanged.connect(
            [model, action](QHL2::IKnobAssignment::eKnobBipolarDisplay b) { model->setSelectedBipolar(b, action); });
        m_parameters.addChild(edit, "BipolarEdit");
    }
    colorValueEditor(m_parameters);
}

// The branches run from special to general and each one returns: LED rings first, then Mcu types,
// then knobs of type 0, and last a plain range with display options. A new case must go before the
// more general one that would catch it.
void AssignmentSubPanels::knobAndPedalPanel(int32_t type) {
    const Assignment* entry = currentEntry(m_action);
    if (type == QHL2::MsgMcuMaster || entry == nullptr)
        return;
    // LED type and mode are read from action 0 even when another action is edited, while the style
    // condition below uses the edited one.
    const bool ledStyleSettable = m_model.getSelectedLedTypeState(0).state == TriState::kOne;
    bool bit = false;
    const TriState style = m_model.getSelectedLedPatternState(bit);
    const TriState mainMode = m_model.getSelectedLedModeState(0);
    const bool styleApplies = isUniformTrue(m_model.getSelectedKnobLedState(m_action));
    if ((entry->controlFlags & (QHL2::FlagLedRing | QHL2::FlagLedRing2 | QHL2::FlagLedRing3)) != 0 &&
        ledStyleSettable) {
        addOneValue(m_parameters, parameterIdEdit(type), "Edit");
        ledModeAndStyle(m_model.getSelectedLedTypeState(0).value, mainMode, false, styleApplies, style, bit, false);
        return;
    }
    if (isMcuType(type)) {
        addOneValue(m_parameters, parameterIdEdit(type), "Edit");
        return;
    }
    // encoderPanel() supplies the parameters; the code after it adds only LED editors.
    if (entry->kind == QHL2::KindKnob && entry->knob.knobType == 0) {
        encoderPanel(type);
        const TriState mainKind = m_model.getSelectedLedTypeState(0);
        // LED editors belong to the main action, and need one controller mode and one LED type
        // across the selection.
        if (m_action != 0 || (entry->controlFlags & QHL2::FlagKnobLed) == 0 ||
            m_model.getSelectedControllerModeState(0).mixed() || !isUniform(mainKind))
            return;
        // LED type 2 offers the hybrid mode and the colours; a mixed mode leaves the colours out.
        // Type 1 has neither.
        if (mainKind.value == 2) {
            ledModeAndStyle(2, mainMode, true, styleApplies, style, bit, false);
            if (!mainMode.mixed())
                colorEditors(mainMode, false);
        } else if (mainKind.value == 1) {
            ledModeAndStyle(1, mainMode, false, styleApplies, style, bit, m_model.kind == 21);
        }
        return;
    }
    if (type == QHL2::MsgPolyPressure || type == QHL2::MsgControlChange)
        addOneValue(m_parameters, parameterIdEdit(type), "Edit");
    rangeEdit(type, m_parameters, 1);
    displayEdits(type);
}

// Ends early in several places: notes show just their two turn directions, relative control
// changes a step instead of a range, and other controls a range with resolution or step.
void AssignmentSubPanels::encoderPanel(int32_t type) {
    const Assignment* entry = currentEntry(m_action);
    if (type == QHL2::MsgMcuWheel || entry == nullptr)
        return;
    Model* model = &m_model;
    const uint8_t action = m_action;
    if (type == QHL2::MsgPolyPressure || type == QHL2::MsgControlChange)
        addOneValue(m_parameters, parameterIdEdit(type), "Edit");
    if (type == QHL2::MsgControlChange) {
        auto bar = makeBar(QWL::kDirectionLeftToRight, Sizing::Breadth);
        auto label = std::make_shared<QWL::Label>();
        label->initLabel("Mode", "LeftColumn");
        bar->addChild(label, "KnobModeLabel");
        auto menu = std::make_shared<QWL::ButtonMenu>();
        static constexpr std::array<const char*, 3> kModes{"Absolute", "Relative", "Relative (Offset)"};
        // The menu reads and sets the mode of action 0, whichever action the panel is built for.
        const TriState mode = m_model.getSelectedControllerModeState(0);
        // Mixed modes show the mixed text, and a number outside 0 to 2 shows no text, which also
        // keeps the index within the table.
        menu->initTextPanel(
            mode.mixed() ? std::string(kMixedText)
                         : (mode.value >= 0 && mode.value < 3 ? kModes[static_cast<std::size_t>(mode.value)] : ""),
            "AssignMenuStyle");
        MidiAssignmentPanel* panel = &m_panel;
        // The item captures m by value; the loop variable no longer exists when the item is
        // chosen.
        for (int32_t m = 0; m < 3; ++m)
            menu->getMenu()->addItem(kModes[static_cast<std::size_t>(m)],
                                     [panel, m] { panel->onControllerModeChosen(m, 0); });
        bar->addChild(menu, "ControllerModeMenu");
        bar->setFlexChild(menu.get());
        m_parameters.addChild(bar, "ControllerModePanel");
    }
    if (type == QHL2::MsgNote) {
        rangeEdit(type, m_parameters, 3);
        return;
    }
    const bool endlessKnob = entry->kind == QHL2::KindKnob;
    const bool ticks = entry->kind == QHL2::KindWheel && entry->wheel.wheelMode == 1;
    const TriState mode = m_model.getSelectedControllerModeState(m_action);
    // A relative mode sends steps, not positions, so no range is added. A mixed mode falls through
    // to the range editors below.
    if (type == QHL2::MsgControlChange && isUniform(mode) && mode.value != QHL2::IMidiAssignment::ControllerAbsolute) {
        auto step = std::make_shared<OneValueEdit>("Step", std::string(), false);
        step->setAllowZero(false);
        // 64 values starting at -32, so the largest step is 31.
        step->setRange(-32, 64, false);
        step->setValue(scanSelected(m_model, m_action, [](const Assignment& a) { return a.increment; }), false);
        step->valueChanged.connect([model, action](int v) { model->setSelectedIncrement(v, action); });
        addOneValue(m_parameters, step, "StepEdit");
        if (endlessKnob) {
            // In relative mode the resolution is a number of steps held in knob.steps; the
            // absolute case further down uses degrees held in knob.range.
            if (m_model.canEditSelectedResolution(m_action)) {
                auto resolution =
                    makeOneValue("Resolution", std::string(), 20, 100,
                                 scanSelected(m_model, m_action, [](const Assignment& a) { return a.knob.steps; }));
                resolution->valueChanged.connect([model, action](int v) { model->setSelectedSteps(v, action); });
                addOneValue(m_parameters, resolution, "Edit");
            }
            colorValueEditor(m_parameters);
        } else if (ticks) {
            ticksEdit(m_parameters);
        }
        return;
    }
    // Controls other than knobs move a value by steps, so they get step and wrap. stepAndWrap()
    // adds the ticks for a wheel in mode 1 by itself, which is why they are not added here.
    if (!endlessKnob) {
        rangeEdit(type, m_parameters, 1);
        stepAndWrap(m_parameters, type);
        if (m_model.supportsDisplayDirection(m_action)) {
            auto edit = std::make_shared<KnobDisplayDirectionEdit>();
            edit->setValue(scanSelected(m_model, m_action, [](const Assignment& a) { return a.knob.vertical; }));
            edit->valueChanged.connect([model, action](QHL2::IKnobAssignment::eKnobDisplayDirection d) {
                model->setSelectedVertical(d, action);
            });
            m_parameters.addChild(edit, "DirectionEdit");
        }
        colorValueEditor(m_parameters);
        return;
    }
    // Pitch bend on a knob with the FlagKnobLed bit set goes without a range; the resolution and
    // display editors still follow.
    if (!(type == QHL2::MsgPitchBend && (entry->controlFlags & QHL2::FlagKnobLed) != 0))
        rangeEdit(type, m_parameters, 1);
    if (m_model.canEditSelectedResolution(m_action)) {
        auto degrees = makeOneValue("Resolution", "Degrees", 30, 3600,
                                    scanSelected(m_model, m_action, [](const Assignment& a) { return a.knob.range; }));
        degrees->valueChanged.connect([model, action](int v) { model->setSelectedRange(v, action); });
        addOneValue(m_parameters, degrees, "Edit");
    }
    displayEdits(type);
}

} // namespace OV
