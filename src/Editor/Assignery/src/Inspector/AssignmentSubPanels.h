#pragma once

// The builders that fill one action tab of the assignment panel: the parameter widgets by control kind and message
// type, the LED widgets of the visual panel, the touch-strip panel and the key-zone panel. Each reads the selection
// through the model's tri-state getters and binds each edit's signal to one model setter with the action; the
// builders keep no state of their own. UI thread only.

#include "InspectorBuilders.h"

#include "OV/Assignery/Inspector/ChoiceEdits.h"
#include "OV/Editor/Model.h"
#include "OV/QWL/Bar.h"

#include <memory>
#include <string>

namespace OV {

class IKeyZoneEditing;
class MidiAssignmentPanel;
class OneValueEdit;

namespace Inspector {

template <class T> TriState toTriState(const SelectionState<T>& state) {
    return {static_cast<int32_t>(state.value), state.state};
}

// A field of the action of every selected entry of the current section, as a tri-state.
template <class Read> TriState scanSelected(const Model& model, uint8_t action, Read read) {
    TriState result;
    const uint32_t section = model.getCurrentSection();
    if (action > 2 || section >= model.currentSelection.size())
        return result;
    for (const SelectionEntry& entry : model.currentSelection[section])
        if (!result.accumulate(static_cast<int32_t>(read(entry.actions[action]))))
            break;
    return result;
}

} // namespace Inspector

class AssignmentSubPanels {
public:
    AssignmentSubPanels(MidiAssignmentPanel& panel, Model& model, uint8_t action, QWL::Bar& parameters)
        : m_panel(panel), m_model(model), m_action(action), m_parameters(parameters) {}

    // The panels by control kind.
    void buttonPanel(int32_t type);
    void padTriggerPanel(int32_t type);
    void padPressurePanel(int32_t type);
    void knobAndPedalPanel(int32_t type);
    void encoderPanel(int32_t type);
    void touchstripPanel(int32_t type, QWL::Bar& touchstripBar);
    // The key-zone panel into the key-zone tab.
    static void keyZonePanel(IKeyZoneEditing& zones, QWL::Bar& tab);

    // The shared builders.
    std::shared_ptr<OneValueEdit> parameterIdEdit(int32_t type);
    void rangeEdit(int32_t type, QWL::Bar& target, int variant);
    void stepAndWrap(QWL::Bar& target, int32_t type);
    void ticksEdit(QWL::Bar& target);
    void colorValueEditor(QWL::Bar& target);
    void ledPanels(bool withStyle);
    void colorEditors(const TriState& ledMode, bool withModeEdit);
    void buttonBehaviorPanel(int32_t type, bool pad);

private:
    // The LED mode and style widgets (without the visual-panel rule) for the LED kind.
    void ledModeAndStyle(int32_t ledKind, const TriState& ledMode, bool hybrid, bool withStyle, const TriState& style,
                         bool styleBit, bool familyFlag);
    void reactionEdit(const TriState& touch);
    // The direction and bipolar edits and the colour value editor of an absolute knob or pedal.
    void displayEdits(int32_t type);
    const QHL2::Assignment* currentEntry(uint8_t action) const;
    void addOneValue(QWL::Bar& target, const std::shared_ptr<OneValueEdit>& edit, const std::string& id);
    QWL::Bar& visualPanel() const;

    MidiAssignmentPanel& m_panel;
    Model& m_model;
    uint8_t m_action;
    QWL::Bar& m_parameters;
};

} // namespace OV
