// The selection of a device model: clicks, lists and device touches select controls per device section; the
// selection holds copies of the selected controls' assignments and is rebuilt by control id after every change of
// the template or page under it.

#include "OV/Editor/Model.h"

#include "SelectionRules.h"

#include "OV/QHL2/MapHandler.h"

#include <algorithm>
#include <cstdlib>

namespace OV {

using SelectionRules::validAction;

namespace {

using QHL2::Assignment;

// Control classes that report many events while they move (knobs, pressure pads, jog wheels, touch strips): their
// touches select once per UI tick.
bool isDeferredTouch(uint32_t controlId) {
    switch (controlId & QHL2::ControlClass::Mask) {
    case QHL2::ControlClass::Knob:
    case QHL2::ControlClass::PadPressure:
    case QHL2::ControlClass::Jogwheel:
    case QHL2::ControlClass::Touchstrip:
        return true;
    default:
        return false;
    }
}

const SelectionList kNoSelection;

} // namespace

// --- assignments and links ---

bool IAssignmentSupport::getAssignment(const std::string& id, Assignment& out) const {
    if (!getMapHandler().getAssignmentCopyById(id, out))
        return false;
    out.ledChildren.clear();
    return true;
}

bool IAssignmentSupport::getAssignmentByControlId(uint32_t controlId, Assignment& out) const {
    if (!getMapHandler().getAssignmentCopyByControlId(controlId, out))
        return false;
    out.ledChildren.clear();
    return true;
}

void IAssignmentSupport::addLinkedControl(const std::string& mainControl, const std::string& linkedControl,
                                          const std::string& secondLinkedControl) {
    std::vector<std::string>& links = linkedControls[mainControl];
    links.push_back(linkedControl);
    if (!secondLinkedControl.empty())
        links.push_back(secondLinkedControl);
}

void IAssignmentSupport::clearLinkedControls() {
    linkedControls.clear();
}

bool IAssignmentSupport::getLinkedAssignments(const std::string& mainControl, std::vector<Assignment>& out) const {
    const auto links = linkedControls.find(mainControl);
    if (links == linkedControls.end())
        return false;
    for (const std::string& linked : links->second) {
        Assignment copy;
        if (getAssignment(linked, copy))
            out.push_back(std::move(copy));
    }
    return !out.empty();
}

uint8_t IAssignmentSupport::findLinkedGroup(const std::string& id, std::string& mainControl) const {
    for (const auto& [main, links] : linkedControls) {
        const auto found = std::find(links.begin(), links.end(), id);
        if (found != links.end()) {
            const auto position = static_cast<uint8_t>(found - links.begin() + 1);
            mainControl = main; // id may be mainControl itself: it is not read after this
            return position;
        }
    }
    return 0;
}

// --- sections ---

void Model::setSectionCount(uint32_t count) {
    if (currentSelection.size() < count) {
        currentSelection.resize(count);
        previousSelection.resize(count);
        currentEntryIndex.resize(count, -1);
        ignoredTouchId.resize(count, 0xFFFFFFFFu);
    }
}

uint32_t Model::selectionSection() {
    const uint32_t section = getCurrentSection();
    setSectionCount(section + 1);
    return section;
}

const SelectionList& Model::currentList() const {
    const uint32_t section = getCurrentSection();
    return section < currentSelection.size() ? currentSelection[section] : kNoSelection;
}

const SelectionEntry* Model::currentEntry() const {
    const uint32_t section = getCurrentSection();
    if (section >= currentSelection.size())
        return nullptr;
    const SelectionList& list = currentSelection[section];
    const int64_t index = currentEntryIndex[section];
    return index >= 0 && static_cast<uint64_t>(index) < list.size() ? &list[static_cast<size_t>(index)] : nullptr;
}

void Model::saveSection(uint32_t section) {
    if (section >= currentSelection.size() || currentSelection[section].empty())
        return;
    recycleEntries(previousSelection[section]);
    previousSelection[section].swap(currentSelection[section]);
}

void Model::recycleEntries(SelectionList& list) {
    if (list.empty())
        return;
    if (m_spareEntries.empty()) {
        m_spareEntries.swap(list);
        return;
    }
    for (SelectionEntry& entry : list)
        m_spareEntries.push_back(std::move(entry));
    list.clear();
}

std::vector<SelectionList> Model::takeAllSelections() {
    std::vector<SelectionList> taken(currentSelection.size());
    for (size_t section = 0; section < currentSelection.size(); ++section)
        taken[section].swap(currentSelection[section]);
    return taken;
}

void Model::rebuildEverySection(const std::vector<SelectionList>& taken) {
    for (size_t section = 0; section < taken.size(); ++section)
        reselectByName(taken[section], static_cast<uint32_t>(section));
}

void Model::rebuildAfterTemplateChange(uint32_t section, const std::vector<SelectionList>& others) {
    reselectByName(previousSelection[section], section);
    for (size_t other = 0; other < others.size(); ++other)
        if (other != section)
            reselectByName(others[other], static_cast<uint32_t>(other));
}

void Model::resetTouchedControl() {
    getMapHandler().setLastPressedControl(TOUCH_NONE);
}

// --- entries ---

void Model::appendEntry(const Assignment& assignment, SelectionList& list) const {
    SelectionEntry& entry = list.emplace_back();
    entry.actions[0].copyFrom(assignment);
    entry.actions[0].ledChildren.clear();
    fillLinkedActions(entry);
}

bool Model::appendEntryById(const std::string& id, SelectionList& list) const {
    SelectionEntry& entry = list.emplace_back();
    if (!getAssignment(id, entry.actions[0])) {
        list.pop_back();
        return false;
    }
    fillLinkedActions(entry);
    return true;
}

void Model::fillLinkedActions(SelectionEntry& entry) const {
    if (linkedControls.empty())
        return;
    std::vector<Assignment> linked;
    if (!getLinkedAssignments(entry.actions[0].id, linked) || linked.size() > 2)
        return;
    entry.actions[1] = std::move(linked[0]);
    if (linked.size() == 2)
        entry.actions[2] = std::move(linked[1]);
}

void Model::reselectByName(const SelectionList& saved, uint32_t section) {
    if (section >= currentSelection.size() || &saved == &currentSelection[section])
        return;
    // The list is rebuilt over spare entries: a copy into an entry that held one before reuses its storage.
    SelectionList& list = currentSelection[section];
    recycleEntries(list);
    list.swap(m_spareEntries);
    size_t kept = 0;
    for (const SelectionEntry& entry : saved) {
        if (kept == list.size())
            list.emplace_back();
        if (refillEntry(entry.actions[0].id, list[kept]))
            ++kept;
    }
    for (size_t stale = kept; stale < list.size(); ++stale)
        m_spareEntries.push_back(std::move(list[stale]));
    list.resize(kept);
    if (list.empty())
        return;
    selectionChanged();
    resetTouchedControl();
}

bool Model::refillEntry(const std::string& id, SelectionEntry& entry) const {
    static const Assignment kNoAction;
    if (!getAssignment(id, entry.actions[0]))
        return false;
    entry.actions[1] = kNoAction;
    entry.actions[2] = kNoAction;
    fillLinkedActions(entry);
    return true;
}

// --- selecting ---

void Model::selectSingleControl(const std::string& id, bool resetTouched) {
    const uint32_t section = selectionSection();
    if (id == lastSelectedControl && !currentSelection[section].empty())
        return;
    lastSelectedControl = id;
    selectOnly(section, lastSelectedControl, resetTouched);
}

void Model::selectControlInSection(uint32_t section, const std::string& id) {
    if (section >= currentSelection.size())
        return;
    const std::string wanted = id; // id may be one of the entries about to go
    selectOnly(section, wanted, true);
}

void Model::selectOnly(uint32_t section, const std::string& id, bool resetTouched) {
    currentEntryIndex[section] = -1;
    SelectionList& list = currentSelection[section];
    list.clear();
    appendEntryById(id, list);
    if (list.empty())
        return;
    currentEntryIndex[section] = static_cast<int64_t>(list.size()) - 1;
    selectionChanged();
    if (resetTouched)
        resetTouchedControl();
}

void Model::selectControlMode(const std::string& id, AssignmentSelectionMode mode) {
    const uint32_t section = selectionSection();
    SelectionList& list = currentSelection[section];
    const std::string wanted = id; // id may be one of the entries about to go
    if (mode == AssignmentSelectionMode::Replace) {
        list.clear();
        selectSingleControl(wanted, true);
        return;
    }
    if (mode == AssignmentSelectionMode::Extend && !list.empty() && extendFromNearest(section, wanted))
        return;

    if (list.empty()) {
        selectSingleControl(wanted, true);
        return;
    }
    const auto selected = std::find_if(list.begin(), list.end(),
                                       [&](const SelectionEntry& entry) { return entry.actions[0].id == wanted; });
    if (selected != list.end()) {
        // The only selected control is never removed by a click.
        if (list.size() > 1) {
            list.erase(selected);
            selectionChanged();
            resetTouchedControl();
        }
        return;
    }
    Assignment clicked;
    if (getAssignment(wanted, clicked) && clicked.kind == list.front().actions[0].kind) {
        appendEntry(clicked, list);
        selectionChanged();
        resetTouchedControl();
    }
}

bool Model::extendFromNearest(uint32_t section, const std::string& id) {
    const auto holds = [&](const std::vector<std::string>& group) {
        return std::find(group.begin(), group.end(), id) != group.end();
    };
    const auto group = std::find_if(controlGroups.begin(), controlGroups.end(), holds);
    if (group == controlGroups.end())
        return false;
    const auto clicked = static_cast<uint64_t>(std::find(group->begin(), group->end(), id) - group->begin());
    std::optional<uint64_t> nearest;
    for (const SelectionEntry& entry : currentSelection[section]) {
        const auto at = std::find(group->begin(), group->end(), entry.actions[0].id);
        if (at == group->end())
            continue;
        const auto position = static_cast<uint64_t>(at - group->begin());
        const auto distance = [clicked](uint64_t k) { return k > clicked ? k - clicked : clicked - k; };
        if (!nearest || distance(position) < distance(*nearest))
            nearest = position;
    }
    if (!nearest)
        return false;
    if (extendAlongGroup(*group, *nearest, clicked)) {
        selectionChanged();
        resetTouchedControl();
    }
    return true;
}

bool Model::extendAlongGroup(const std::vector<std::string>& group, uint64_t from, uint64_t to) {
    const uint32_t section = selectionSection();
    SelectionList& list = currentSelection[section];
    if (list.empty() || from >= group.size() || to >= group.size())
        return false;
    const int32_t kind = list.front().actions[0].kind;
    bool added = false;
    for (uint64_t i = to; i != from; i = i < from ? i + 1 : i - 1) {
        Assignment candidate;
        if (getAssignment(group[i], candidate) && candidate.kind == kind) {
            appendEntry(candidate, list);
            added = true;
        }
    }
    return added;
}

SelectionList* Model::groupByKind(const std::vector<std::string>& ids, std::map<int32_t, SelectionList>& byKind) const {
    for (const std::string& id : ids) {
        Assignment found;
        if (getAssignment(id, found))
            appendEntry(found, byKind[found.kind]);
    }
    SelectionList* biggest = nullptr;
    for (auto& [kind, entries] : byKind) // ascending kinds: the smaller kind keeps a tie
        if (biggest == nullptr || entries.size() > biggest->size())
            biggest = &entries;
    return biggest;
}

bool Model::selectControls(const std::vector<std::string>& ids) {
    std::map<int32_t, SelectionList> byKind;
    SelectionList* group = groupByKind(ids, byKind);
    if (group == nullptr)
        return false;
    currentSelection[selectionSection()] = std::move(*group);
    selectionChanged();
    resetTouchedControl();
    return true;
}

void Model::selectControlList(std::vector<std::string>& ids) {
    const uint32_t section = selectionSection();
    SelectionList& list = currentSelection[section];
    const auto sameIds = [&list](const std::vector<std::string>& wanted) {
        return std::equal(list.begin(), list.end(), wanted.begin(), wanted.end(),
                          [](const SelectionEntry& entry, const std::string& id) { return entry.actions[0].id == id; });
    };
    std::vector<std::string> ordered;
    ordered.reserve(ids.size());
    std::vector<std::pair<uint32_t, size_t>> byControl; // (control id, position in ids) of the names with an assignment
    byControl.reserve(ids.size());
    const QHL2::MapHandler& handler = getMapHandler();
    for (size_t i = 0; i < ids.size(); ++i) {
        int32_t kind = 0;
        uint32_t controlId = 0;
        if (handler.getAssignmentControlById(ids[i], kind, controlId))
            byControl.emplace_back(controlId, i);
    }
    std::stable_sort(byControl.begin(), byControl.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [controlId, position] : byControl)
        if (std::find(ordered.begin(), ordered.end(), ids[position]) == ordered.end())
            ordered.push_back(ids[position]);
    if (sameIds(ordered)) {
        ids = std::move(ordered);
        return;
    }
    // Rebuilt over spare entries, as a rebuild by name is: a copy into an entry that held one reuses its storage.
    recycleEntries(list);
    list.swap(m_spareEntries);
    size_t kept = 0;
    for (const std::string& id : ordered) {
        if (kept == list.size())
            list.emplace_back();
        if (refillEntry(id, list[kept]))
            ++kept;
    }
    for (size_t stale = kept; stale < list.size(); ++stale)
        m_spareEntries.push_back(std::move(list[stale]));
    list.resize(kept);
    ids = std::move(ordered);
    selectionChanged();
    resetTouchedControl();
}

void Model::filterByDominantKind(std::vector<std::string>& ids) const {
    // The same choice as groupByKind, from the kinds alone: a selection box asks on every pointer move, and building
    // the entries (with their linked assignments), or even copying each assignment, cost several times the lookups.
    const QHL2::MapHandler& handler = getMapHandler();
    constexpr int32_t kNoAssignment = -1;
    std::vector<int32_t> kinds(ids.size(), kNoAssignment);
    // (kind, count) of the few kinds present.
    std::vector<std::pair<int32_t, size_t>> counts;
    for (size_t i = 0; i < ids.size(); ++i) {
        int32_t kind = 0;
        if (!handler.getAssignmentKindById(ids[i], kind))
            continue;
        kinds[i] = kind;
        const auto known =
            std::find_if(counts.begin(), counts.end(), [&](const auto& count) { return count.first == kind; });
        if (known == counts.end())
            counts.emplace_back(kind, 1);
        else
            ++known->second;
    }
    if (counts.empty()) {
        ids.clear();
        return;
    }
    // The most frequent kind; the smaller kind on a tie.
    const int32_t dominant = std::min_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                 return a.second != b.second ? a.second > b.second : a.first < b.first;
                             })->first;
    size_t kept = 0;
    for (size_t i = 0; i < ids.size(); ++i)
        if (kinds[i] == dominant) {
            if (kept != i)
                ids[kept] = std::move(ids[i]);
            ++kept;
        }
    ids.resize(kept);
}

bool Model::removeFromSelection(const std::string& id) {
    SelectionList& list = currentSelection[selectionSection()];
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const SelectionEntry& entry) { return entry.actions[0].id == id; });
    if (found == list.end())
        return false;
    list.erase(found);
    if (list.empty())
        selectDefaultControl();
    else
        selectionChanged();
    return true;
}

void Model::clearSelection() {
    currentSelection[selectionSection()].clear();
    selectionChanged();
}

// --- device touches and device changes ---

void Model::selectByControlId(uint32_t controlId) {
    pendingControlId = 0;
    if (isDeferredTouch(controlId)) {
        pendingControlId = controlId;
        return;
    }
    if (getMapHandler().hasAssignmentForControl(controlId))
        selectTouchedControl(controlId);
}

void Model::applyPendingControlSelection() {
    const uint32_t pending = std::exchange(pendingControlId, 0);
    if (pending != 0 && getMapHandler().hasAssignmentForControl(pending))
        selectTouchedControl(pending);
}

void Model::selectTouchedControl(uint32_t controlId) {
    const uint32_t section = selectionSection();
    if (controlId == ignoredTouchId[section])
        return;
    currentEntryIndex[section] = controlId; // no entry until the selection below sets it
    std::string name = getMapHandler().getAssignmentIdOfControl(controlId);
    if (name.empty())
        return;
    // A linked control (a knob's touch sensor, a pad's pressure) selects its main control, with the linked control's
    // action current; the main control itself makes action 0 current. Set before the selection signal, so that the
    // inspector opens on that action.
    currentAction = findLinkedGroup(name, name);
    lastSelectedControl.clear();
    selectSingleControl(name, false);
}

void Model::onPageChanged(uint32_t pageSet) {
    if (pageSet >= getMapHandler().getPageCollectionCount())
        return;
    const uint32_t section = selectionSection();
    saveSection(section);
    reselectByName(previousSelection[section], section);
    currentPageChanged(pageSet, true);
}

void Model::restoreSelection() {
    rebuildEverySection(takeAllSelections());
    templateChanged(true);
}

// --- reading the selection ---

void Model::renameAssignment(const std::string& id, const std::string& name) {
    const std::string wanted = id;
    const std::string newName = name;
    for (SelectionEntry& entry : currentSelection[selectionSection()]) {
        Assignment& own = entry.actions[0];
        if (own.id != wanted)
            continue;
        own.name = newName;
        getMapHandler().setAssignment(own, false);
        selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    }
}

SelectionState<std::string> Model::getSelectionName() const {
    SelectionState<std::string> result;
    for (const SelectionEntry& entry : currentList())
        if (!result.accumulate(entry.actions[0].id))
            break;
    if (!result.mixed())
        getMapHandler().stripControlNamePrefix(result.value);
    return result;
}

std::string Model::getActionName(uint8_t action) const {
    const SelectionEntry* entry = currentEntry();
    if (entry == nullptr || !validAction(action))
        return {};
    const Assignment& a = entry->actions[action];
    switch (action) {
    case 0:
        switch (a.kind) {
        case QHL2::KindKnob:
            if (a.controlFlags & QHL2::FlagKnobLed)
                return "Position";
            return (a.controlFlags & QHL2::FlagCentre) ? "Slide" : "Turn";
        case QHL2::KindButton:
            return "Push";
        case QHL2::KindFootswitch:
            return "Tip";
        case QHL2::KindWheel:
            return "Turn";
        case QHL2::KindPadTrigger:
            return "Hit";
        default:
            return {};
        }
    case 1:
        if (a.kind == QHL2::KindButton) {
            // A button linked first under a knob is that knob's touch sensor.
            for (const auto& [main, links] : linkedControls) {
                if (links.empty() || links.front() != a.id)
                    continue;
                Assignment owner;
                if (getAssignment(main, owner) && owner.kind == QHL2::KindKnob)
                    return "Touch";
                return "Push";
            }
            return "Push";
        }
        if (a.kind == QHL2::KindFootswitch)
            return "Ring";
        if (a.kind == QHL2::KindPadPressure)
            return "Press";
        return {};
    default:
        return a.kind == QHL2::KindButton ? "Touch" : std::string();
    }
}

uint64_t Model::getSelectionCount() const {
    return currentList().size();
}

Assignment* Model::getSelectedAssignment(uint32_t n, uint8_t action) {
    SelectionList& list = currentSelection[selectionSection()];
    return n < list.size() && validAction(action) ? &list[n].actions[action] : nullptr;
}

Assignment* Model::getCurrentSelectedAssignment(uint8_t action) {
    const uint32_t section = selectionSection();
    SelectionList& list = currentSelection[section];
    const int64_t index = currentEntryIndex[section];
    if (index < 0 || static_cast<uint64_t>(index) >= list.size() || !validAction(action))
        return nullptr;
    return &list[static_cast<size_t>(index)].actions[action];
}

const Assignment* Model::getCurrentSelectedAssignment(uint8_t action) const {
    const SelectionEntry* entry = currentEntry();
    return entry != nullptr && validAction(action) ? &entry->actions[action] : nullptr;
}

bool Model::refreshSelectedAssignment(Assignment& assignment) const {
    Assignment fresh;
    if (!getAssignment(assignment.id, fresh))
        return false;
    assignment.copyValuesFrom(fresh);
    return true;
}

} // namespace OV
