/*
 * Decides from the current selection which column settings can be edited, and turns stored colours
 * into menu positions. The three editable checks take the list from shownSelection() and look at
 * the assignment of one action in each entry; one unsuitable entry is enough to refuse. They
 * differ for an empty selection: the direction check says no, the other two say yes. Nothing here
 * changes the model.
 */
#include "OV/Editor/GrooveBoxColumnRules.h"

#include "OV/Editor/GrooveBoxModelOperations.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/ControlTables.h"

namespace OV::GrooveBoxColumnRules {

namespace {

using QHL2::Assignment;

// A stored column colour of this or more is an id of the colour group's control table, not a menu position.
constexpr int32_t kFirstTableColour = 19;
constexpr uint32_t kColourControlGroup = 5;
constexpr uint8_t kActions = 3;

bool hasKnobColumn(const Assignment& a) {
    uint32_t column = 0;
    return GrooveBoxModelOperations::getKnobColumn(a, column);
}

} // namespace

// Returns a reference into the model, or to one shared empty list when the section is out of
// range, so callers need no null check.
const SelectionList& shownSelection(const Model& model) {
    static const SelectionList none;
    const uint32_t section = model.getCurrentSection();
    return section < model.currentSelection.size() ? model.currentSelection[section] : none;
}

bool isKnobTurn(const Assignment& a) {
    return a.kind == QHL2::KindKnob && a.knob.knobType == 0;
}

bool isColumnSwitch(const Assignment& a) {
    return a.kind == QHL2::KindButton || a.kind == QHL2::KindFootswitch || a.kind == QHL2::KindPadTrigger ||
           a.kind == QHL2::KindPadPressure;
}

// Values below 19, negative ones included, come back unchanged: 18 stays 18. From 19 on the value
// is looked up as an id, and one that isn't in the table gives position 0.
int32_t menuColour(int32_t stored) {
    if (stored < kFirstTableColour)
        return stored;
    uint32_t position = 0;
    return QHL2::findControlTableIndex(kColourControlGroup, uint32_t(stored), position) ? int32_t(position) : 0;
}

bool isColumnColorEditable(const Model& model, uint8_t action) {
    if (action >= kActions)
        return false;
    for (const SelectionEntry& entry : shownSelection(model)) {
        const Assignment& a = entry.actions[action];
        if (!(isKnobTurn(a) || isColumnSwitch(a)) || !hasKnobColumn(a))
            return false;
    }
    return true;
}

bool isDirectionEditable(const Model& model, uint8_t action, bool knobModeOn) {
    const SelectionList& selection = shownSelection(model);
    if (selection.empty() || action >= kActions || !knobModeOn)
        return false;
    for (const SelectionEntry& entry : selection) {
        const Assignment& a = entry.actions[action];
        const int32_t type = a.messageType;
        if (!isKnobTurn(a) || !hasKnobColumn(a) || type == QHL2::MsgProgramChange || type == QHL2::MsgPitchBend ||
            model.excludedKnobNames.count(a.id) != 0 || a.controllerMode != 0)
            return false;
    }
    return true;
}

// An action outside 0 to 2 gives true here, unlike in the other two checks. Entries without a knob
// column are ignored.
bool isBipolarEditable(const Model& model, uint8_t action, bool knobModeOn) {
    if (action >= kActions)
        return true;
    for (const SelectionEntry& entry : shownSelection(model)) {
        const Assignment& a = entry.actions[action];
        if (hasKnobColumn(a) && (!knobModeOn || a.controllerMode != 0))
            return false;
    }
    return true;
}

} // namespace OV::GrooveBoxColumnRules
