// The inspector over the selection: tri-state queries of single assignment fields, the setters that change one
// action of every selected copy, and the commit that writes the copies back into the map handler in one step.
// LED children are the template's: setters that change them do it through the map handler under its writer lock.

#include "OV/Editor/Model.h"

#include "SelectionRules.h"

#include "OV/QHL2/MapHandler.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace OV {

using SelectionRules::isKnobOrPedal;
using SelectionRules::validAction;

namespace {

using QHL2::Assignment;
using Scope = SelectionContentUpdateScope;

// The scope given to editSelected picks the content signal sent after the commit: Assignments
// here, for setters that change plain values of an assignment.
constexpr std::optional<Scope> kValue = Scope::Assignments;
// Used where the change can alter which other settings apply, such as message type, behaviour or
// LED mode.
constexpr std::optional<Scope> kBehaviour = Scope::Templates;
// No content signal at all. The commit still calls notifyAssignmentChange, so a silent setter is
// not unnoticed by everybody.
constexpr std::optional<Scope> kSilent = std::nullopt;

// A value limited to what the assignment's message type carries (0..127, or 0..16383 for the 14-bit types).
int32_t limitToMessage(int32_t value, const Assignment& a) {
    // The limit follows the message type the copy has now, so a type change has to come before the
    // limiting. With a 7-bit type 200 becomes 127 and -5 becomes 0; with a 14-bit type 200 stays
    // 200.
    return std::clamp(value, 0, QHL2::isFourteenBitType(a.messageType) ? 16383 : 127);
}

// A pressure setting as a whole percentage, truncated and limited to 0..100.
int32_t pressurePercent(float pressure) {
    // Truncation means a setting just under a whole percentage reads as the lower one: 0.999 gives
    // 99.9 and so 99, while 0.5 gives 50.
    const float percent = std::trunc(pressure * 100.0f);
    // Written as a negated comparison because every ordered comparison with NaN is false; a plain
    // "percent < 0" would let NaN through to the cast below.
    if (!(percent >= 0.0f)) // also NaN
        return 0;
    // The upper limit is tested on the float, before the cast, because converting a float that
    // does not fit into int32_t is undefined behaviour.
    return percent >= 100.0f ? 100 : static_cast<int32_t>(percent);
}

float pressureSetting(int32_t percent) {
    return std::clamp(static_cast<float>(percent) * 0.01f, 0.0f, 1.0f);
}

// The first LED child when it is an LED of the colour unit with colours by index whose colour comes from the
// children or the host (the colour modes that a behaviour or LED mode of its own overrides).
bool isColourLedFromChildrenOrHost(std::span<const Assignment* const> children) {
    // A list can be empty or hold null pointers, so both are ruled out before the front child is
    // read. The later children play no part in the answer.
    if (children.empty() || children.front() == nullptr)
        return false;
    const Assignment& first = *children.front();
    return first.kind == QHL2::KindLed && first.led.displayType == 0 && first.led.colorType == 1 &&
           (first.led.colorMode == QHL2::ILEDProperties::ColorFromChildren ||
            first.led.colorMode == QHL2::ILEDProperties::ColorFromHostValue);
}

} // namespace

// --- the commit and the setter frame ---

void Model::commitSelectedAssignments(uint8_t action) {
    // Writes the given action of every selected copy to the map handler. The copies must already
    // hold their new values, since whole assignments are handed over, not single fields.
    const SelectionList& list = currentSelection[selectionSection()];
    if (validAction(action)) {
        if (list.size() == 1) {
            getMapHandler().setAssignment(list.front().actions[action], false);
        } else if (list.size() > 1) {
            // The batch is a member that is resized and then overwritten element by element, so
            // nothing of an earlier commit remains in it and its storage can be reused.
            m_commitBatch.resize(list.size());
            for (size_t i = 0; i < list.size(); ++i)
                m_commitBatch[i] = list[i].actions[action];
            // Several assignments go over in one call instead of one setAssignment per entry,
            // which makes the change a single step for the handler.
            getMapHandler().setAssignments(m_commitBatch);
        }
    }
    // Sent in every case, also when the action is invalid or the selection is empty and nothing
    // was written.
    notifyAssignmentChange();
}

// The frame of nearly all setters: it runs the change on each selected copy, commits the copies,
// then sends the content signal if a scope is given. The change receives the whole entry as well
// as the edited action, because some changes need another action of the same control, as
// setSelectedBehavior needs the id of action 0.
template <class Change>
void Model::editSelected(uint8_t action, std::optional<SelectionContentUpdateScope> scope, Change&& change) {
    // The check protects the index into entry.actions. An invalid action skips the changes, but
    // the notification of the commit and the content signal below still go out.
    if (validAction(action))
        for (SelectionEntry& entry : currentSelection[selectionSection()])
            change(entry, entry.actions[action]);
    commitSelectedAssignments(action);
    // Comes after the commit, so that whoever reads the map handler on this signal finds the new
    // values there.
    if (scope)
        selectionContentUpdated(*scope);
}

// --- queries ---

namespace {

// Folds one field of every selected entry into a tri-state. The reader may return a wider type
// than T; the cast brings it to T before the values are compared, as with the 1 or 0 of the
// enabled query.
template <class T, class Read> SelectionState<T> scan(const SelectionList& list, uint8_t action, Read read) {
    SelectionState<T> result;
    // An invalid action gives the untouched default state, the same answer as an empty selection,
    // and entry.actions is not indexed.
    if (!validAction(action))
        return result;
    // The walk ends at the first entry for which accumulate returns false, so a large mixed
    // selection need not be read to its end.
    for (const SelectionEntry& entry : list)
        if (!result.accumulate(static_cast<T>(read(entry.actions[action]))))
            break;
    return result;
}

} // namespace

// Reads action 0, the one setSelectedAssignmentName writes. The name comes from getName and not
// from the name field that the setter fills.
SelectionState<std::string> Model::getSelectedNameState() const {
    return scan<std::string>(currentList(), 0, [](const Assignment& a) {
        std::string name;
        a.getName(name);
        return name;
    });
}

SelectionState<int32_t> Model::getSelectedMessageTypeState(uint8_t action) const {
    return scan<int32_t>(currentList(), action, [](const Assignment& a) { return a.messageType.value(); });
}

SelectionState<uint8_t> Model::getSelectedNumberState(uint8_t action) const {
    return scan<uint8_t>(currentList(), action, [](const Assignment& a) { return a.midiNumber.value(); });
}

SelectionState<uint8_t> Model::getSelectedChannelState(uint8_t action) const {
    return scan<uint8_t>(currentList(), action, [](const Assignment& a) { return a.midiChannel.value(); });
}

SelectionState<int32_t> Model::getSelectedControllerModeState(uint8_t action) const {
    return scan<int32_t>(currentList(), action, [](const Assignment& a) { return a.controllerMode; });
}

SelectionState<int32_t> Model::getSelectedReactionState(uint8_t action) const {
    return scan<int32_t>(currentList(), action, [](const Assignment& a) { return a.button.reaction; });
}

SelectionState<uint8_t> Model::getSelectedEnabledState(uint8_t action) const {
    return scan<uint8_t>(currentList(), action, [](const Assignment& a) { return a.enabled ? 1 : 0; });
}

SelectionState<int32_t> Model::getSelectedPressureOnThresholdState(uint8_t action) const {
    return scan<int32_t>(currentList(), action,
                         [](const Assignment& a) { return pressurePercent(a.pad.noteOnPressure); });
}

SelectionState<int32_t> Model::getSelectedPressureOffThresholdState(uint8_t action) const {
    return scan<int32_t>(currentList(), action,
                         [](const Assignment& a) { return pressurePercent(a.pad.noteOffPressure); });
}

// Reads the first LED child of action 0, which is the child the two colour index setters change.
// Entries without a first child are passed over, so they do not make the result mixed.
SelectionState<int32_t> Model::colorIndexState(bool on) const {
    SelectionState<int32_t> result;
    // Storage for the reading when no LedChildrenReadingScope is open; the loop may then run over
    // this very vector, so it has to outlive the loop.
    std::vector<LedChildrenFacts> unscoped;
    for (const LedChildrenFacts& children : selectedLedChildren(0, unscoped))
        if (children.hasFirst && !result.accumulate(on ? children.firstColorOnIndex : children.firstColorOffIndex))
            break;
    return result;
}

SelectionState<int32_t> Model::getSelectedColorOnIndexState() const {
    return colorIndexState(true);
}

SelectionState<int32_t> Model::getSelectedColorOffIndexState() const {
    return colorIndexState(false);
}

// The style of the LED ring, for knobs and pedals; a single entry of another kind empties the
// whole answer. The caller must initialise bit2, because it is not written when the selection is
// empty or its first entry is of another kind.
SelectionState<int32_t> Model::getSelectedLedPatternState(bool& bit2) const {
    SelectionState<int32_t> result;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[0];
        if (!isKnobOrPedal(a))
            return {};
        // Overwritten by each visited entry, so it ends up holding the flag of the last one read
        // and says nothing about whether the entries agree on it.
        bit2 = (a.knob.ledPattern & 4u) != 0;
        // Pattern 3 is what setSelectedLedMode stores for mode 2, not a style that
        // setSelectedLedStyle can produce, and it reads as style 1. Other patterns pass unchanged
        // with their flag bit: 5 stays 5 and sets bit2.
        const int32_t pattern = a.knob.ledPattern == 3 ? 1 : a.knob.ledPattern;
        if (!result.accumulate(pattern))
            break;
    }
    return result;
}

SelectionState<bool> Model::getSelectedLinkedButtonState(uint8_t action) const {
    SelectionState<bool> result;
    if (!validAction(action))
        return result;
    for (const SelectionEntry& entry : currentList()) {
        const Assignment& a = entry.actions[action];
        const int32_t mainKind = entry.actions[0].kind;
        const bool buttonLike = a.kind == QHL2::KindButton || a.kind == QHL2::KindFootswitch;
        // A button counts as linked when it is a further action of a knob, or action 2 of a wheel.
        // A button on action 1 of a wheel therefore gives false.
        const bool linkedButton =
            buttonLike && ((action != 0 && mainKind == QHL2::KindKnob) || (action == 2 && mainKind == QHL2::KindWheel));
        if (!result.accumulate(linkedButton))
            break;
    }
    return result;
}

// One knob with the FlagKnobLed control flag, or one control whose id is excluded, blocks the edit
// for the whole selection. An invalid action and an empty selection give true.
bool Model::canEditSelectedResolution(uint8_t action) const {
    if (!validAction(action))
        return true;
    return std::none_of(currentList().begin(), currentList().end(), [&](const SelectionEntry& entry) {
        const Assignment& a = entry.actions[action];
        return (a.kind == QHL2::KindKnob && (a.controlFlags & QHL2::FlagKnobLed) != 0) ||
               excludedControlNames.count(a.id) != 0;
    });
}

// --- setters ---

void Model::setSelectedAssignmentName(const std::string& name) {
    editSelected(0, kValue, [&](SelectionEntry&, Assignment& a) { a.name = name; });
}

void Model::setSelectedMessageType(int32_t type, uint8_t action) {
    editSelected(action, kBehaviour, [&](SelectionEntry&, Assignment& a) { a.setMessageType(type); });
}

void Model::setSelectedNumber(uint8_t number, uint8_t action) {
    // The commit hands the resulting number on to the template's LED children (Assignment::assignSettingsFrom),
    // each limited by its own MCU range.
    editSelected(action, kValue, [&](SelectionEntry&, Assignment& a) { a.setMcuNumberRecursive(number); });
}

void Model::setSelectedChannel(uint8_t channel, uint8_t action) {
    editSelected(action, kValue, [&](SelectionEntry&, Assignment& a) { a.setMidiChannel(channel); });
}

void Model::setSelectedControllerMode(int32_t mode, uint8_t action) {
    editSelected(action, kBehaviour, [&](SelectionEntry&, Assignment& a) {
        a.setControllerMode(mode);
        // Tests the mode the assignment holds after the setter, not the argument. A relative mode
        // on a control with LED feedback switches the LED to on-if-down.
        if (a.controllerMode != QHL2::IMidiAssignment::ControllerAbsolute && a.canShowLedFeedback())
            a.setOnIfDown(true, false);
    });
}

void Model::setSelectedMinimum(int32_t value, uint8_t action) {
    editSelected(action, kValue, [&](SelectionEntry&, Assignment& a) {
        // The limit is stored first because clampToRange on the next line has to work with the new
        // range.
        a.minValue = limitToMessage(value, a);
        // Pulls the current value into the changed range. If the minimum goes from 0 to 40 while
        // the last value is 10, the value becomes 40.
        a.setValue(a.clampToRange(a.lastValue), true);
    });
}

void Model::setSelectedMaximum(int32_t value, uint8_t action) {
    editSelected(action, kValue, [&](SelectionEntry&, Assignment& a) {
        a.maxValue = limitToMessage(value, a);
        a.setValue(a.clampToRange(a.lastValue), true);
    });
}

void Model::setSelectedIncrement(int32_t value, uint8_t action) {
    editSelected(action, kValue, [&](SelectionEntry&, Assignment& a) {
        // These two types alone get the wide limit here, which is a separate test from the
        // isFourteenBitType used by limitToMessage.
        const bool wide = a.messageType == QHL2::MsgPitchBend || a.messageType == QHL2::MsgSongPosition;
        const int32_t limit = wide ? 16383 : 127;
        // An increment may be negative, so the limit is symmetric: for a 7-bit type -200 becomes
        // -127.
        a.increment = std::clamp(value, -limit, limit);
    });
}

void Model::setSelectedDecrement(int32_t value, uint8_t action) {
    editSelected(action, kValue, [&](SelectionEntry&, Assignment& a) { a.decrement = value; });
}

void Model::setSelectedBipolar(uint8_t flag, uint8_t action) {
    editSelected(action, kValue, [&](SelectionEntry&, Assignment& a) {
        a.knob.bipolar = flag;
        // The middle rounds up, which gives the usual MIDI centres: 0..127 yields 0 + 128 / 2 = 64
        // and 0..16383 yields 8192. The 64-bit arithmetic keeps the difference of two extreme
        // limits from overflowing.
        const int64_t middle = a.minValue + (int64_t(a.maxValue) - a.minValue + 1) / 2;
        // The default value follows the flag: the middle for 1, the minimum for every other flag
        // value.
        a.defaultValue = limitToMessage(flag == 1 ? static_cast<int32_t>(middle) : a.minValue, a);
    });
}

void Model::setSelectedVertical(uint8_t flag, uint8_t action) {
    editSelected(action, kBehaviour, [&](SelectionEntry&, Assignment& a) { a.knob.vertical = flag; });
}

void Model::setSelectedRange(int32_t degrees, uint8_t action) {
    // Knob and touchstrip keep their range in separate fields, and the kind of each entry picks
    // the one to write, so a mixed selection is handled entry by entry. Degrees are limited to
    // 30..3600, so 10 becomes 30.
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) {
        (a.kind == QHL2::KindTouchstrip ? a.touchstrip.range : a.knob.range) = std::clamp(degrees, 30, 3600);
    });
}

void Model::setSelectedSteps(int32_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) {
        // Here the touchstrip field is steps; setSelectedTouchstripSteps writes the different
        // field stripSteps.
        if (a.kind == QHL2::KindTouchstrip)
            a.touchstrip.steps = value;
        else
            a.knob.steps = value;
    });
}

void Model::setSelectedTicks(int32_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.wheel.ticks = value; });
}

void Model::setSelectedWrap(bool flag, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.wrap = flag; });
}

void Model::setSelectedReaction(int32_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.button.reaction = value; });
}

// Changes the behaviour, restarts the value from the default and then adapts the LED. The order
// matters: the value is set only once the new behaviour is in place.
void Model::setSelectedBehavior(int32_t value, uint8_t action) {
    editSelected(action, kBehaviour, [&](SelectionEntry& entry, Assignment& a) {
        a.setBehavior(value, false);
        a.setValue(a.clampToRange(a.defaultValue), true);
        // With a host value present, the last external value is applied again under the new
        // behaviour; otherwise the remembered one is cleared so that it cannot be taken up later.
        if (a.hasHostValue())
            a.applyIncomingValue(a.lastExtValue);
        else
            a.lastExtValue = 0;
        const bool plain =
            value == QHL2::IButtonAssignment::BehaviorToggle || value == QHL2::IButtonAssignment::BehaviorIncrement;
        // The LED children are looked up under the id of action 0, whichever action is being
        // edited. The colour mode is written straight into the template, while the on-if-down
        // setting goes into the selection copy and reaches the template with the commit.
        getMapHandler().editLedChildren(entry.actions[0].id, [&](std::span<Assignment* const> children) {
            if (!isColourLedFromChildrenOrHost(std::span<const Assignment* const>(children.data(), children.size())))
                return;
            // Toggle and increment take the first child off the colours from children or host and
            // clear on-if-down. For the other behaviours an on-if-down that is already set is set
            // again, and one that is off stays off.
            if (plain) {
                children.front()->led.colorMode = QHL2::ILEDProperties::ColorOnIndexDimmed;
                a.setOnIfDown(false, false);
            } else if (a.isLedOnIfDown()) {
                a.setOnIfDown(true, false);
            }
        });
    });
}

// The modes match those reported by getSelectedLedModeState: 0 is neither setting, 1 is
// on-if-down, and 2 is pattern 3 on a knob or pedal.
void Model::setSelectedLedMode(int32_t mode, uint8_t action) {
    editSelected(action, kBehaviour, [&](SelectionEntry&, Assignment& a) {
        if (mode == 2 && isKnobOrPedal(a))
            a.knob.ledPattern = 3;
        // Mode 2 switches on-if-down on as well; the query still reports 2 because it tests the
        // pattern first.
        a.setOnIfDown(mode != 0, false);
        if (mode == 1)
            getMapHandler().editLedChildren(a.id, [](std::span<Assignment* const> children) {
                if (!isColourLedFromChildrenOrHost(
                        std::span<const Assignment* const>(children.data(), children.size())))
                    return;
                // The test looks at the first child, but the new colour mode goes to all of them,
                // unlike setSelectedBehavior, which changes the first child alone.
                for (Assignment* child : children)
                    if (child != nullptr)
                        child->led.colorMode = QHL2::ILEDProperties::ColorOnIndexDimmed;
            });
        // Leaving mode 2 removes its pattern, or the query would go on reporting 2. Other patterns
        // are ring styles and are kept: going to mode 0 with pattern 5 leaves 5.
        if (mode != 2 && isKnobOrPedal(a) && a.knob.ledPattern == 3)
            a.knob.ledPattern = 0;
    });
}

void Model::setSelectedLedStyle(int32_t style, uint8_t action, bool flag) {
    editSelected(action, kValue, [&](SelectionEntry&, Assignment& a) {
        // The flag is stored as bit 4 on top of the style, so style 2 with the flag gives 6. The
        // results are 0..2 and 4..6, which leaves pattern 3 to LED mode 2. Another style changes
        // nothing, though the commit still runs.
        if (style >= 0 && style <= 2)
            a.knob.ledPattern = static_cast<uint16_t>((flag ? 4 : 0) + style);
    });
}

void Model::setSelectedLedColorMode(int32_t mode, uint8_t action) {
    editSelected(action, kBehaviour, [&](SelectionEntry&, Assignment& a) {
        // The change is made in the template's children, so the copies committed afterwards are
        // unchanged; the commit is still what sends the notification.
        getMapHandler().editLedChildren(a.id, [mode](std::span<Assignment* const> children) {
            for (Assignment* child : children)
                if (child != nullptr)
                    child->led.colorMode = mode;
        });
    });
}

void Model::setSelectedColorOnIndex(int32_t index) {
    editSelected(0, kValue, [&](SelectionEntry&, Assignment& a) {
        getMapHandler().editLedChildren(a.id, [index](std::span<Assignment* const> children) {
            // Only the first child is written, the one from which colorIndexState reads the index
            // back.
            if (!children.empty() && children.front() != nullptr)
                children.front()->led.colorOnIndex = index;
        });
    });
}

void Model::setSelectedColorOffIndex(int32_t index) {
    editSelected(0, kValue, [&](SelectionEntry&, Assignment& a) {
        getMapHandler().editLedChildren(a.id, [index](std::span<Assignment* const> children) {
            if (!children.empty() && children.front() != nullptr)
                children.front()->led.colorOffIndex = index;
        });
    });
}

void Model::setSelectedPressureOnThreshold(int32_t percent, uint8_t action) {
    editSelected(action, kValue,
                 [&](SelectionEntry&, Assignment& a) { a.pad.noteOnPressure = pressureSetting(percent); });
}

void Model::setSelectedPressureOffThreshold(int32_t percent, uint8_t action) {
    editSelected(action, kValue,
                 [&](SelectionEntry&, Assignment& a) { a.pad.noteOffPressure = pressureSetting(percent); });
}

void Model::setSelectedTouchstripMode(uint16_t value, uint8_t action) {
    // The mode sends the Templates signal; the touchstrip setters below are silent.
    editSelected(action, kBehaviour, [&](SelectionEntry&, Assignment& a) { a.touchstrip.mode = value; });
}

void Model::setSelectedTouchstripWalls(uint16_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.touchstrip.walls = value; });
}

void Model::setSelectedTouchstripGravity(uint16_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.touchstrip.gravity = value; });
}

void Model::setSelectedTouchstripFriction(uint16_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.touchstrip.friction = value; });
}

void Model::setSelectedTouchstripSpringStrength(uint16_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.touchstrip.springStrength = value; });
}

void Model::setSelectedTouchstripLedMode(uint16_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.touchstrip.ledMode = value; });
}

void Model::setSelectedTouchstripSteps(uint16_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.touchstrip.stripSteps = value; });
}

void Model::setSelectedTouchstripDisplay(uint8_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.touchstrip.display = value; });
}

void Model::setSelectedTouchstripRelative(uint8_t value, uint8_t action) {
    editSelected(action, kSilent, [&](SelectionEntry&, Assignment& a) { a.touchstrip.relative = value; });
}

void Model::setSelectedActionEnabled(bool flag, uint8_t action, bool notify) {
    SelectionList& list = currentSelection[selectionSection()];
    // Unlike the setters built on editSelected, this one returns without a commit or notification
    // when there is nothing to change.
    if (list.empty() || !validAction(action))
        return;
    bool changed = false;
    for (SelectionEntry& entry : list) {
        // The comparison must come before the assignment, or it would see the new flag. The loop
        // does not stop at the first difference, since every entry has to receive the flag.
        changed = changed || entry.actions[action].enabled != flag;
        entry.actions[action].enabled = flag;
    }
    if (!changed)
        return;
    commitSelectedAssignments(action);
    // The parameter governs this content signal only; the commit above has already called
    // notifyAssignmentChange.
    if (notify)
        selectionContentUpdated(Scope::Templates);
}

} // namespace OV
