// The inspector's LED and knob queries and the summaries of the selection that the assignment panel shows. They
// read the selection copies; the LED children, which belong to the template, are read through the map handler
// under its reader lock.

#include "OV/Editor/Model.h"

#include "SelectionRules.h"

#include "OV/QHL2/MapHandler.h"

#include <optional>
#include <span>

namespace OV {

using SelectionRules::isKnobOrPedal;
using SelectionRules::validAction;

namespace {

using QHL2::Assignment;

// What the queries read of an assignment's LED children.
struct LedChildren {
    size_t count = 0;
    bool firstIsColourLed = false; // an LED of the colour unit with colours by index
    int32_t firstColorMode = 0;
};

LedChildren readLedChildren(const QHL2::MapHandler& handler, const Assignment& a) {
    LedChildren facts;
    if (a.id.empty())
        return facts;
    handler.readLedChildren(a.id, [&](std::span<const Assignment* const> children) {
        facts.count = children.size();
        if (children.empty() || children.front() == nullptr)
            return;
        const Assignment& first = *children.front();
        facts.firstIsColourLed = first.kind == QHL2::KindLed && first.led.displayType == 0 && first.led.colorType == 1;
        facts.firstColorMode = first.led.colorMode;
    });
    return facts;
}

} // namespace

SelectionState<int32_t> Model::getSelectedLedModeState(uint8_t action) const {
    SelectionState<int32_t> result;
    if (!validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        const int32_t mode = isKnobOrPedal(a) && a.knob.ledPattern == 3 ? 2 : (a.isLedOnIfDown() ? 1 : 0);
        if (!result.accumulate(mode))
            break;
    }
    return result;
}

SelectionState<int32_t> Model::getSelectedLedTypeState(uint8_t action) const {
    SelectionState<int32_t> result;
    if (!validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        int32_t type = 0;
        if (readLedChildren(getMapHandler(), a).firstIsColourLed)
            type = 2;
        else if (a.kind == QHL2::KindKnob && (a.controlFlags & QHL2::FlagKnobLed) != 0)
            type = 1;
        else if (!a.canShowLedFeedback())
            return {};
        if (!result.accumulate(type))
            break;
    }
    return result;
}

SelectionState<int32_t> Model::getSelectedLedColorModeState(uint8_t action) const {
    SelectionState<int32_t> result;
    if (!validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList()) {
        const LedChildren children = readLedChildren(getMapHandler(), entry.actions[action]);
        // Without LED children there is no colour mode: read as the first one, 0.
        const int32_t mode = children.count == 0 || children.firstColorMode >= 4 ? 0 : children.firstColorMode;
        if (!result.accumulate(mode))
            break;
    }
    return result;
}

SelectionState<bool> Model::getSelectedLedEditableState(uint8_t action) const {
    SelectionState<bool> result;
    result.accumulate(getSelectedLedTypeState(action).state == SelectionState<int32_t>::kOne);
    if (!validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        if (!a.enabled && !result.accumulate(false))
            break;
        if (action == 1 && a.kind == QHL2::KindPadPressure && entry.actions[0].enabled && !result.accumulate(false))
            break;
        if (action == 0 && isKnobOrPedal(a) && a.controllerMode != QHL2::IMidiAssignment::ControllerAbsolute &&
            !result.accumulate(false))
            break;
        if (!result.accumulate(a.canShowLedFeedback()))
            break;
    }
    return result;
}

SelectionState<bool> Model::getSelectedLedDrivenState(uint8_t action) const {
    SelectionState<bool> result = getSelectedLedEditableState(action);
    if (!result.value || result.mixed() || !validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        // A pressure pad whose trigger is off drives the LED through its trigger's settings.
        const bool throughTrigger = action == 1 && a.kind == QHL2::KindPadPressure && !entry.actions[0].enabled;
        if (!(throughTrigger ? entry.actions[0] : a).drivesLed()) {
            result.state = SelectionState<bool>::kMixed;
            break;
        }
    }
    return result;
}

SelectionState<bool> Model::getSelectedKnobLedState(uint8_t action) const {
    SelectionState<bool> result;
    if (!validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        if (!isKnobOrPedal(a))
            return {};
        const bool plainLeds = (a.controlFlags & (QHL2::FlagLedRing2 | QHL2::FlagLedRing3)) == 0;
        if (!result.accumulate(a.canShowLedFeedback() && plainLeds))
            break;
    }
    return result;
}

SelectionState<int32_t> Model::getSelectedFamilyColorState() const {
    return {0, SelectionState<int32_t>::kOne};
}

bool Model::canEditSelectedKnobDisplay(uint8_t action) const {
    if (!validAction(action))
        return true;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        if (a.kind != QHL2::KindKnob || a.knob.knobType != 0 || (a.controlFlags & QHL2::FlagKnobLed) != 0 ||
            a.knob.vertical != 0 || excludedKnobNames.count(a.id) != 0)
            return false;
    }
    return true;
}

// --- summaries ---

bool Model::getSelectionPageName(std::string& name, std::string& pageOwnName) const {
    std::optional<std::string> shared;
    for (const SelectionEntry& entry : currentList()) {
        uint32_t pageSet = 0;
        uint32_t page = 0;
        if (!getMapHandler().findAssignmentPage(entry.actions[0].id, pageOwnName, pageSet, page))
            continue;
        std::string text = getPageName(pageSet, page);
        if (!shared)
            shared = std::move(text);
        else if (*shared != text)
            return false;
    }
    name = shared.value_or(std::string());
    return !name.empty();
}

SelectionState<int32_t> Model::getSelectedBehaviorState(uint8_t action) const {
    SelectionState<int32_t> result;
    if (!validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList())
        if (!result.accumulate(entry.actions[action].behavior()))
            break;
    return result;
}

const SelectionList& Model::handlerSectionList() const {
    static const SelectionList none;
    const uint32_t section = getMapHandler().getCurrentSection();
    return section < currentSelection.size() ? currentSelection[section] : none;
}

int32_t Model::getFirstSelectedControlKind(uint8_t action) const {
    const SelectionList& list = handlerSectionList();
    if (list.empty() || !validAction(action))
        return QHL2::KindUnset;
    return list.front().actions[action].kind;
}

bool Model::allSelectedHaveLedChildren(uint8_t action) const {
    if (!isPageSetEnabled(1) || !validAction(action))
        return false;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        const bool buttonLike = a.kind == QHL2::KindButton || a.kind == QHL2::KindFootswitch || a.isPad();
        if (!buttonLike || readLedChildren(getMapHandler(), a).count == 0)
            return false;
    }
    return true;
}

bool Model::allSelectedHaveSpecialAction() const {
    for (const SelectionEntry& entry : handlerSectionList())
        if (entry.actions[1].kind == QHL2::KindUnset)
            return false;
    return true;
}

bool Model::allSelectedHaveExtraAction() const {
    for (const SelectionEntry& entry : handlerSectionList())
        if (entry.actions[2].kind == QHL2::KindUnset)
            return false;
    return true;
}

} // namespace OV
