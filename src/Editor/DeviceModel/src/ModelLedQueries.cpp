// The inspector's LED and knob queries and the summaries of the selection that the assignment panel shows. They
// read the selection copies; the LED children, which belong to the template, are read through the map handler
// under its reader lock.

#include "OV/Editor/Model.h"

#include "SelectionRules.h"

#include "OV/QHL2/MapHandler.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace OV {

using SelectionRules::isKnobOrPedal;
using SelectionRules::validAction;

namespace {

using QHL2::Assignment;

using LedChildren = Model::LedChildrenFacts;

// The id of the action of every selected entry, in the selection's order. A list of references rather than a view
// over the selection: clang 14 with this standard library (the fuzz build's compiler) cannot compile the views.
std::vector<std::reference_wrapper<const std::string>> actionIds(const SelectionList& list, uint8_t action) {
    // The references point into the selection list, so the list must stay alive and unchanged for
    // as long as the result is used.
    std::vector<std::reference_wrapper<const std::string>> ids;
    ids.reserve(list.size());
    for (const SelectionEntry& entry : list)
        ids.emplace_back(entry.actions[action].id);
    return ids;
}

// The LED children of the action of every selected entry, in the selection's order, read in one pass under one
// reader lock: a query over a large selection takes the lock once, not once per entry.
std::vector<LedChildren> readLedChildrenOfSelection(const QHL2::MapHandler& handler, const SelectionList& list,
                                                    uint8_t action) {
    // One element per selected entry, in the same positions. Entries for which the callback stores
    // nothing keep the default facts, so callers can index the result like the selection.
    std::vector<LedChildren> facts(list.size());
    const auto ids = actionIds(list, action);
    handler.readLedChildrenOfEach(ids, [&](std::size_t index, std::span<const Assignment* const> children) {
        // An assignment without an id cannot name any children, so whatever is reported for it is
        // ignored.
        if (list[index].actions[action].id.empty())
            return;
        LedChildren& entry = facts[index];
        // The count is stored before the test of the first child, so a list whose first pointer is
        // null still counts as having children, while hasFirst stays unset.
        entry.count = children.size();
        if (children.empty() || children.front() == nullptr)
            return;
        const Assignment& first = *children.front();
        // Plain values are copied out instead of keeping the pointers, because the children belong
        // to the template and are read here under the handler's lock.
        entry.firstIsColourLed = first.kind == QHL2::KindLed && first.led.displayType == 0 && first.led.colorType == 1;
        entry.firstColorMode = first.led.colorMode;
        entry.hasFirst = true;
        entry.firstColorOnIndex = first.led.colorOnIndex;
        entry.firstColorOffIndex = first.led.colorOffIndex;
    });
    return facts;
}

} // namespace

// While a scope is open, the LED children of each action are read once and shared by the queries.
// The selection and the LED children should stay as they are during that time, as a kept reading
// is not compared with the template.
Model::LedChildrenReadingScope::LedChildrenReadingScope(const Model& model)
    : m_model(model), m_outermost(!model.m_ledReadingScoped) {
    // A nested scope leaves the flag and the readings alone, here and in the destructor, so the
    // end of an inner scope does not drop what the outer one still uses.
    if (!m_outermost)
        return;
    m_model.m_ledReadingScoped = true;
    for (auto& reading : m_model.m_ledChildrenReadings)
        reading.reset();
}

Model::LedChildrenReadingScope::~LedChildrenReadingScope() {
    if (!m_outermost)
        return;
    // The readings go together with the flag, so none of them survives into a later scope.
    m_model.m_ledReadingScoped = false;
    for (auto& reading : m_model.m_ledChildrenReadings)
        reading.reset();
}

// Returns either the kept reading or the caller's vector, filled afresh. The reference can thus
// refer to unscoped, which must live as long as the result is used. The action indexes the kept
// readings unchecked: callers test it with validAction first or pass 0.
const std::vector<Model::LedChildrenFacts>& Model::selectedLedChildren(uint8_t action,
                                                                       std::vector<LedChildrenFacts>& unscoped) const {
    const SelectionList& list = currentList();
    if (!m_ledReadingScoped)
        return unscoped = readLedChildrenOfSelection(getMapHandler(), list, action);
    std::optional<std::vector<LedChildrenFacts>>& reading = m_ledChildrenReadings[action];
    // A reading of another length is replaced, because callers walk the selection and the facts
    // with the same index.
    if (!reading || reading->size() != list.size())
        reading = readLedChildrenOfSelection(getMapHandler(), list, action);
    return *reading;
}

SelectionState<int32_t> Model::getSelectedLedModeState(uint8_t action) const {
    SelectionState<int32_t> result;
    if (!validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        // Pattern 3 is tested first because setSelectedLedMode sets on-if-down for mode 2 too; the
        // other way round, mode 2 would read as 1.
        const int32_t mode = isKnobOrPedal(a) && a.knob.ledPattern == 3 ? 2 : (a.isLedOnIfDown() ? 1 : 0);
        if (!result.accumulate(mode))
            break;
    }
    return result;
}

// Type 2 is a colour LED as first child, 1 a knob with the FlagKnobLed control flag, 0 any other
// control with LED feedback. One entry without LED feedback that is neither 2 nor 1 empties the
// answer for the whole selection.
SelectionState<int32_t> Model::getSelectedLedTypeState(uint8_t action) const {
    SelectionState<int32_t> result;
    if (!validAction(action))
        return result;
    const SelectionList& list = currentList();
    std::vector<LedChildren> unscoped;
    const std::vector<LedChildren>& leds = selectedLedChildren(action, unscoped);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Assignment& a = list[i].actions[action];
        int32_t type = 0;
        // The child is tested before the knob flag, so a knob that has both reads as 2.
        if (leds[i].firstIsColourLed)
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
    std::vector<LedChildren> unscoped;
    for (const LedChildren& children : selectedLedChildren(action, unscoped)) {
        // Without LED children there is no colour mode: read as the first one, 0.
        const int32_t mode = children.count == 0 || children.firstColorMode >= 4 ? 0 : children.firstColorMode;
        if (!result.accumulate(mode))
            break;
    }
    return result;
}

SelectionState<bool> Model::getSelectedLedEditableState(uint8_t action) const {
    SelectionState<bool> result;
    // The first value says whether all entries share one LED type. Each reason against editing
    // below adds a false, so a uniform true remains only when the types agree and no entry
    // objects.
    result.accumulate(getSelectedLedTypeState(action).state == SelectionState<int32_t>::kOne);
    if (!validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        if (!a.enabled && !result.accumulate(false))
            break;
        // Pad pressure on action 1 counts as not editable while the trigger, action 0, is enabled;
        // getSelectedLedDrivenState relies on the same relation.
        if (action == 1 && a.kind == QHL2::KindPadPressure && entry.actions[0].enabled && !result.accumulate(false))
            break;
        // On the main action of a knob or pedal, the LED settings need the absolute controller
        // mode.
        if (action == 0 && isKnobOrPedal(a) && a.controllerMode != QHL2::IMidiAssignment::ControllerAbsolute &&
            !result.accumulate(false))
            break;
        if (!result.accumulate(a.canShowLedFeedback()))
            break;
    }
    return result;
}

// Refines the editable state: anything but a uniform true is passed on as it is. If some entry
// does not drive its LED, the state becomes mixed while the value stays true, so the two parts
// have to be read together.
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

// Answers for knobs and pedals only; one entry of another kind resets the result to the default
// state. True needs LED feedback and neither of the FlagLedRing2 and FlagLedRing3 flags.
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
    // Independent of the selection: one shared value, 0, even when nothing is selected.
    return {0, SelectionState<int32_t>::kOne};
}

// Every entry must be a knob of type 0 without FlagKnobLed, not vertical and not excluded by id.
// An empty selection and an invalid action give true.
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
    // Where each selected entry lies, read in one pass under one reader lock; the names are made afterwards, outside
    // the lock, once for each page that differs from the one before.
    struct Found {
        // Stays false for an id that the handler does not report on any page; such entries are
        // left out of the comparison below.
        bool onPage = false;
        uint32_t pageSet = 0;
        uint32_t page = 0;
        std::string ownName;
    };
    const SelectionList& list = currentList();
    std::vector<Found> places(list.size());
    const auto ids = actionIds(list, 0);
    getMapHandler().findAssignmentPagesOfEach(
        ids, [&](std::size_t index, uint32_t pageSet, uint32_t page, const std::string& ownName) {
            places[index] = {true, pageSet, page, ownName};
        });
    std::optional<std::string> shared;
    const Found* named = nullptr;
    for (const Found& place : places) {
        if (!place.onPage)
            continue;
        // The last own name found wins, and it is written even if the function later returns false
        // because the page names differ.
        if (!place.ownName.empty())
            pageOwnName = place.ownName;
        // Only the page named last is remembered: entries on pages 1, 1, 2, 1 build three names,
        // not two. That costs time but does not change the result.
        if (named != nullptr && named->pageSet == place.pageSet && named->page == place.page)
            continue;
        std::string text = getPageName(place.pageSet, place.page);
        named = &place;
        // The texts are compared, not the positions, so two different pages with the same name
        // count as one. At the first different name the function returns false and leaves name
        // untouched.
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

// Takes the section straight from the map handler. The empty list is static because the function
// returns a reference, which would dangle with a local one.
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
    // The kinds are checked before the LED children are read, so a selection with an unsuitable
    // control does not cost a reading. For an empty selection the final test is true.
    if (!isPageSetEnabled(1) || !validAction(action))
        return false;
    const SelectionList& list = currentList();
    for (const SelectionEntry& entry : list) {
        const Assignment& a = entry.actions[action];
        if (a.kind != QHL2::KindButton && a.kind != QHL2::KindFootswitch && !a.isPad())
            return false;
    }
    std::vector<LedChildren> unscoped;
    const std::vector<LedChildren>& leds = selectedLedChildren(action, unscoped);
    return std::all_of(leds.begin(), leds.end(), [](const LedChildren& children) { return children.count != 0; });
}

// The special action is action 1 and the extra action below is action 2. Both tests are true for
// an empty selection.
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
