#pragma once

// The knob-column rules of the groove boxes whose knob pages give each of their eight columns a primary and a
// secondary colour (Brakka MK3 and Plus, Studio): which selected controls take a column colour, which colour they
// show, and when a column knob's display direction and bipolar display may be edited. A knob's turn takes its
// column's primary colour; a button, footswitch or pad of a column its secondary colour. UI thread.

#include "OV/Editor/GrooveBoxModelOperations.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/Selection.h"
#include "OV/QHL2/Assignment.h"

#include <cstdint>
#include <set>

namespace OV::GrooveBoxColumnRules {

// The current section's selected entries (an empty list when the section has none).
const SelectionList& shownSelection(const Model& model);
// A knob's turn: kind knob with its turn settings (the second kind word 0).
bool isKnobTurn(const QHL2::Assignment& a);
// The other controls a column may hold: buttons, footswitches and both pad kinds.
bool isColumnSwitch(const QHL2::Assignment& a);
// A stored colour of 19 or more is a colour group's control id: its table position, else 0.
int32_t menuColour(int32_t stored);

// Every selected control (action) takes a column colour; true for an empty selection.
bool isColumnColorEditable(const Model& model, uint8_t action);
// Every selected control (action) is a column knob's absolute turn that sends no program change or pitch bend and
// is no template property, and the template's knob mode is on; false for an empty selection.
bool isDirectionEditable(const Model& model, uint8_t action, bool knobModeOn);
// No selected column control (action) while the knob mode is off, nor one that sends relative values.
bool isBipolarEditable(const Model& model, uint8_t action, bool knobModeOn);

// Sets the colour of the selected controls' columns (action 0), each column once in ascending order: the
// secondary colours once a column switch is among them, else the primary ones. Then an edit of the assignments.
template <class Handler> void setSelectedColumnColor(Model& model, Handler& handler, int32_t colour) {
    std::set<uint32_t> columns;
    bool anySwitch = false;
    for (const SelectionEntry& entry : shownSelection(model)) {
        const QHL2::Assignment& a = entry.actions[0];
        uint32_t column = 0;
        if ((isKnobTurn(a) || isColumnSwitch(a)) && GrooveBoxModelOperations::getKnobColumn(a, column)) {
            columns.insert(column);
            anySwitch = anySwitch || isColumnSwitch(a);
        }
    }
    for (const uint32_t column : columns) {
        if (anySwitch)
            handler.setKnobColumnColorB(column, colour);
        else
            handler.setKnobColumnColor(column, colour);
    }
    model.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
}

// The colour the selected controls (action 0) show, one or mixed; the reading ends at a control of no column.
template <class Handler> SelectionState<int32_t> getSelectedColumnColor(const Model& model, const Handler& handler) {
    SelectionState<int32_t> state;
    for (const SelectionEntry& entry : shownSelection(model)) {
        const QHL2::Assignment& a = entry.actions[0];
        uint32_t column = 0;
        if (!GrooveBoxModelOperations::getKnobColumn(a, column))
            break;
        const int32_t stored = isKnobTurn(a) ? handler.getKnobColumnColor(column) : handler.getKnobColumnColorB(column);
        if (!state.accumulate(menuColour(stored)))
            break;
    }
    return state;
}

} // namespace OV::GrooveBoxColumnRules
