// The inspector over the selection on real templates: tri-state queries, the setters' limits, the one-write commit,
// the LED-child setters and queries that reach the template's LED assignments, and the selection summaries.

#include "SelectionTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/SpindraDirixModels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <span>

using namespace OV;
using namespace OV::EditorTesting;

namespace {

using QHL2::Assignment;
using Ids = std::vector<std::string>;

// A map handler that counts its reports of edited assignments (change kind 5).
template <class Handler> class CountingChanges : public Handler {
public:
    using Handler::Handler;
    // Adds one to the count for a ChangeValues report and passes every change on to the base
    // handler, so the model under test still receives what it would without the counter.
    void onMapChanged(const QHL2::MapChange& change) override {
        if (change.changeKind == QHL2::ChangeValues)
            ++editReports;
        Handler::onMapChanged(change);
    }
    // Atomic, so the count holds whichever thread reports the change. Tests set it back to 0
    // before the step they measure.
    std::atomic<int> editReports{0};
};

using CountingMK2 = TestFamilyModel<CountingChanges<QHL2::BrakkaMK2::MapHandler>, QHL2::BrakkaMK2::Controller>;

// The Brakka MK2 with its pad page set enabled, as the groove-box editors make it.
class MK2WithPadPages : public BrakkaMK2ModelBase {
public:
    // Ignores the index, so page set 1, which holds the pads, counts as enabled too. The page-name
    // and LED-children summaries depend on that.
    bool isPageSetEnabled(uint32_t) const override { return true; }
};

// A selection of these controls in this order, whatever their kinds.
void selectAll(Model& model, const Ids& ids) {
    // Appends entries directly to the current section's list instead of going through
    // selectControl, so controls of different kinds can stand together. The order of the ids
    // becomes the entry index, and tests rely on it because a mixed query reports the first
    // entry's value.
    model.clearSelection();
    SelectionList& list = model.currentSelection.at(model.getCurrentSection());
    for (const std::string& id : ids) {
        Assignment found;
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with a
        // shorter selection.
        ASSERT_TRUE(model.getAssignment(id, found)) << id;
        model.appendEntry(found, list);
    }
}

// Reads the template through the model, unlike getSelectedAssignment, which gives the selection's
// own copy. Comparing the two shows whether a setter wrote both. An unknown id records a failure
// and returns a default Assignment.
Assignment stored(const Model& model, const std::string& id) {
    Assignment copy;
    EXPECT_TRUE(model.getAssignment(id, copy)) << id;
    return copy;
}

// The template's LED children of a control, copied.
std::vector<Assignment> ledChildrenOf(const Model& model, const std::string& id) {
    // The children are copied inside the callback, so the result doesn't depend on the pointers
    // once readLedChildren has returned.
    std::vector<Assignment> children;
    model.getMapHandler().readLedChildren(id, [&](std::span<const Assignment* const> found) {
        for (const Assignment* child : found)
            children.push_back(*child);
    });
    return children;
}

// State 0 means there is no value to show, 1 means one common value and 2 means mixed, with the
// first entry's value kept. T is deduced from both the state and the value, so callers cast
// literals to the exact type, as in uint8_t(0) for a channel.
template <class T> void expectState(const SelectionState<T>& state, T value, uint8_t expected, const char* what) {
    EXPECT_EQ(state.value, value) << what;
    EXPECT_EQ(state.state, expected) << what;
}

// Counts every assignment event since the listener was attached. Nothing resets it, so the
// expected numbers within a test are running totals.
size_t assignmentEvents(const RecordingListener& listener) {
    size_t count = 0;
    for (const auto& event : listener.events())
        count += event->type == AssignmentChangeEvent::kType ? 1 : 0;
    return count;
}

TEST(InspectorCommit, OneEntryWritesAloneMoreInOneBatchEachCommitPostsOneEvent) {
    CountingMK2 model;
    RecordingListener listener;
    model.setEventListener(&listener);
    auto& handler = model.getMapHandler();

    selectAll(model, {"Button1"});
    model.setSelectedChannel(4, 0);
    EXPECT_EQ(stored(model, "Button1").midiChannel, 4);
    EXPECT_EQ(handler.editReports.load(), 1);
    EXPECT_EQ(assignmentEvents(listener), 1u);

    selectAll(model, {"Button1", "Button2", "Button3", "Button4"});
    // Only the handler's count restarts here. The listener goes on from 1, which is why the next
    // event total is 2.
    handler.editReports = 0;
    model.setSelectedChannel(9, 0);
    for (const char* id : {"Button1", "Button2", "Button3", "Button4"})
        EXPECT_EQ(stored(model, id).midiChannel, 9) << id;
    EXPECT_EQ(handler.editReports.load(), 1) << "one batch under one writer lock";
    EXPECT_EQ(assignmentEvents(listener), 2u);

    // An enable that changes nothing commits nothing and emits nothing.
    SignalLog log(model);
    handler.editReports = 0;
    // Passes the value Button1 already has. All four buttons must share that value for the call to
    // be a true no-op, since one differing entry would be a change to commit.
    model.setSelectedActionEnabled(stored(model, "Button1").enabled, 0, true);
    EXPECT_EQ(handler.editReports.load(), 0);
    EXPECT_EQ(assignmentEvents(listener), 2u);
    EXPECT_TRUE(log.names().empty());
    // Now the value differs, so one commit follows and the event total rises to 3. Button3 is
    // checked because it is neither the first nor the last entry.
    model.setSelectedActionEnabled(false, 0, true);
    EXPECT_FALSE(stored(model, "Button3").enabled);
    EXPECT_EQ(log.names(), Ids{"content 1"});

    // An empty selection: the commit writes nothing and still tells the application; enabling does nothing at all.
    model.clearSelection();
    handler.editReports = 0;
    model.setSelectedChannel(3, 0);
    EXPECT_EQ(handler.editReports.load(), 0);
    // The total is 4: two channel commits, the disabling, and this commit on an empty selection,
    // which posts its event although no report reached the handler.
    EXPECT_EQ(assignmentEvents(listener), 4u);
    model.setSelectedActionEnabled(true, 0, true);
    EXPECT_EQ(assignmentEvents(listener), 4u);
    // The listener is declared after the model and so is destroyed first. Detaching it keeps the
    // model from holding a pointer to a dead object while it is torn down.
    model.setEventListener(nullptr);
}

TEST(InspectorSetters, LimitValuesAsTheirMessageTypeCarries) {
    BrakkaMK2ModelBase model;
    // One row is one setter call and the value it should leave behind. The read function runs
    // twice, on the template's assignment and on the selection's copy, so it must work from the
    // Assignment alone.
    struct Case {
        const char* name;
        const char* control;
        int32_t messageType; // 0: the template's
        std::function<void(Model&)> set;
        std::function<int32_t(const Assignment&)> read;
        int32_t expected;
    };
    const auto min = [](const Assignment& a) { return a.minValue; };
    const auto max = [](const Assignment& a) { return a.maxValue; };
    const auto inc = [](const Assignment& a) { return a.increment; };
    const auto def = [](const Assignment& a) { return a.defaultValue; };
    // Ordinary values are limited to 7 bits (0 to 127) and pitch bend to 14 bits (0 to 16383), so
    // bipolar centres are 64 and 8192. Channels count from 0, so 20 becomes 15. Knob range is kept
    // within 30 to 3600. LED style 2 with the second row adds bit 2: 2 + 4 = 6. Pressure is stored
    // as a fraction and compared in thousandths, with 0.5 added against float error: 25 % is 0.25,
    // giving 250.
    const std::vector<Case> cases = {
        {"minimum below 0", "Knob1", 0, [](Model& m) { m.setSelectedMinimum(-5, 0); }, min, 0},
        {"maximum above 127", "Knob1", 0, [](Model& m) { m.setSelectedMaximum(300, 0); }, max, 127},
        {"maximum above 16383 on pitch bend", "Knob1", QHL2::MsgPitchBend,
         [](Model& m) { m.setSelectedMaximum(20000, 0); }, max, 16383},
        {"increment on pitch bend", "Knob1", QHL2::MsgPitchBend, [](Model& m) { m.setSelectedIncrement(200, 0); }, inc,
         200},
        {"increment on a note", "Button1", QHL2::MsgNote, [](Model& m) { m.setSelectedIncrement(200, 0); }, inc, 127},
        {"decrement on a note", "Button1", QHL2::MsgNote, [](Model& m) { m.setSelectedIncrement(-200, 0); }, inc, -127},
        {"decrement is not limited", "Button1", 0, [](Model& m) { m.setSelectedDecrement(-900, 0); },
         [](const Assignment& a) { return a.decrement; }, -900},
        {"channel 20", "Button1", 0, [](Model& m) { m.setSelectedChannel(20, 0); },
         [](const Assignment& a) { return int32_t(a.midiChannel); }, 15},
        {"range 10", "Knob1", 0, [](Model& m) { m.setSelectedRange(10, 0); },
         [](const Assignment& a) { return a.knob.range; }, 30},
        {"range 5000", "Knob1", 0, [](Model& m) { m.setSelectedRange(5000, 0); },
         [](const Assignment& a) { return a.knob.range; }, 3600},
        {"bipolar 0..127", "Knob1", 0, [](Model& m) { m.setSelectedBipolar(1, 0); }, def, 64},
        {"bipolar on pitch bend", "Knob1", QHL2::MsgPitchBend, [](Model& m) { m.setSelectedBipolar(1, 0); }, def, 8192},
        {"unipolar", "Knob1", QHL2::MsgPitchBend, [](Model& m) { m.setSelectedBipolar(0, 0); }, def, 0},
        {"LED style 2 with the second row", "Knob1", 0, [](Model& m) { m.setSelectedLedStyle(2, 0, true); },
         [](const Assignment& a) { return int32_t(a.knob.ledPattern); }, 6},
        {"LED style 3 changes nothing", "Knob1", 0, [](Model& m) { m.setSelectedLedStyle(3, 0, true); },
         [](const Assignment& a) { return int32_t(a.knob.ledPattern); }, 0},
        {"number 200", "Button1", 0, [](Model& m) { m.setSelectedNumber(200, 0); },
         [](const Assignment& a) { return int32_t(a.midiNumber); }, 127},
        {"pressure 25 %", "Pressure1", 0, [](Model& m) { m.setSelectedPressureOnThreshold(25, 0); },
         [](const Assignment& a) { return int32_t(a.pad.noteOnPressure * 1000.0f + 0.5f); }, 250},
        {"pressure above 100 %", "Pressure1", 0, [](Model& m) { m.setSelectedPressureOffThreshold(250, 0); },
         [](const Assignment& a) { return int32_t(a.pad.noteOffPressure * 1000.0f + 0.5f); }, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model per row keeps one row's message type or limits from affecting the next.
        BrakkaMK2ModelBase fresh;
        fresh.selectControl(c.control);
        ASSERT_EQ(fresh.getSelectionCount(), 1u);
        // The type must be set before the setter under test, because the limits depend on it. The
        // minimum then goes to 0, so the pitch bend rows start from a known lower end.
        if (c.messageType != 0) {
            fresh.setSelectedMessageType(c.messageType, 0);
            fresh.setSelectedMinimum(0, 0);
        }
        c.set(fresh);
        const Assignment after = stored(fresh, c.control);
        EXPECT_EQ(c.read(after), c.expected);
        EXPECT_EQ(c.read(*fresh.getSelectedAssignment(0, 0)), c.expected) << "the copy shows what was written";
        // Holds for every row, not just those that move a limit: whatever the setter did,
        // lastValue must lie between the assignment's low and high ends.
        EXPECT_GE(after.lastValue, after.lowValue()) << "the value stays inside the range";
        EXPECT_LE(after.lastValue, after.highValue());
    }
}

TEST(InspectorQueries, ScanTheSelectionIntoOneValueOrMixed) {
    BrakkaMK2ModelBase model;
    expectState(model.getSelectedMessageTypeState(0), 0, 0, "empty");
    expectState(model.getSelectedNameState(), std::string(), 0, "empty name");
    // With no entry to object, the resolution query answers true, while the state queries report 0
    // for nothing to show.
    EXPECT_TRUE(model.canEditSelectedResolution(0));

    // Pad1 comes first, so the mixed results below carry its note type and its gate behaviour.
    selectAll(model, {"Pad1", "Button1"});
    expectState(model.getSelectedMessageTypeState(0), int32_t(QHL2::MsgNote), 2, "note, then controller");
    expectState(model.getSelectedChannelState(0), uint8_t(0), 1, "one channel");
    expectState(model.getSelectedBehaviorState(0), int32_t(QHL2::IButtonAssignment::BehaviorGate), 2, "behaviour");
    expectState(model.getSelectedMessageTypeState(5), 0, 0, "no such action");

    selectAll(model, {"Pressure1", "Pressure2"});
    // Changes the selection's copies directly, with no commit. The queries below see the new
    // values because they read the copies, not the template.
    model.getSelectedAssignment(0, 0)->pad.noteOnPressure = 0.257f;
    model.getSelectedAssignment(1, 0)->pad.noteOnPressure = 0.257f;
    // The percentage is cut off, not rounded: 0.257 gives 25.7 and reads as 25.
    expectState(model.getSelectedPressureOnThresholdState(0), 25, 1, "0.257");
    model.getSelectedAssignment(1, 0)->pad.noteOnPressure = 1.5f;
    expectState(model.getSelectedPressureOnThresholdState(0), 25, 2, "then above 1.0");
    // Both copies now hold 1.5, which is capped at 100 %, so the entries agree again.
    model.getSelectedAssignment(0, 0)->pad.noteOnPressure = 1.5f;
    expectState(model.getSelectedPressureOnThresholdState(0), 100, 1, "above 1.0");

    selectAll(model, {"Knob1", "Knob2"});
    model.getSelectedAssignment(0, 0)->knob.ledPattern = 3;
    bool bit2 = false;
    expectState(model.getSelectedLedPatternState(bit2), 1, 2, "3 reads as 1");
    // Pattern 5 is bits 0 and 2. The next call is made for its output parameter, which reports bit
    // 2 apart from the pattern value.
    model.getSelectedAssignment(1, 0)->knob.ledPattern = 5;
    model.getSelectedLedPatternState(bit2);
    EXPECT_TRUE(bit2) << "bit 2 of the last entry scanned";
    expectState(model.getSelectedLedModeState(0), 2, 2, "ledPattern 3 and 5");
    selectAll(model, {"Knob1", "Button1"});
    // The button discards what Knob1 had already contributed, so the result looks the same as for
    // an empty selection.
    expectState(model.getSelectedLedPatternState(bit2), 0, 0, "a button ends the scan");
}

TEST(InspectorQueries, ResolutionAndKnobDisplayFollowFlagsAndExcludedNames) {
    SpindraDirixS8ModelBase s8;
    s8.selectControl("EndKnob1Left");
    EXPECT_TRUE(s8.canEditSelectedResolution(0));
    EXPECT_TRUE(s8.canEditSelectedKnobDisplay(0));
    // The vertical flag, set on the copy, is enough to block the knob display query.
    s8.getSelectedAssignment(0, 0)->knob.vertical = 1;
    EXPECT_FALSE(s8.canEditSelectedKnobDisplay(0));
    s8.excludedControlNames.insert("EndKnob1Left");
    EXPECT_FALSE(s8.canEditSelectedResolution(0));
    s8.selectControl("TstTouchstripLeft"); // a knob with a position LED (bit 3)
    EXPECT_FALSE(s8.canEditSelectedResolution(0));
    EXPECT_FALSE(s8.canEditSelectedKnobDisplay(0));
    s8.selectControl("BtnPlayButtonLeft");
    EXPECT_FALSE(s8.canEditSelectedKnobDisplay(0)) << "not a knob";
    s8.clearSelection();
    EXPECT_TRUE(s8.canEditSelectedKnobDisplay(0));

    s8.addLinkedControl("EndKnob2Left", "CapKnob2Left");
    s8.selectControl("EndKnob2Left");
    expectState(s8.getSelectedLinkedButtonState(1), true, 1, "a knob's touch button");
    expectState(s8.getSelectedLinkedButtonState(0), false, 1, "the knob itself");

    BrakkaModelBase mk1;
    ASSERT_TRUE(mk1.initLinkedControls());
    mk1.selectControl("Volume");
    // Makes sure Volume is a knob, so that the false below can't come from the "not a knob" rule.
    ASSERT_EQ(mk1.getSelectedAssignment(0, 0)->kind, QHL2::KindKnob);
    EXPECT_FALSE(mk1.canEditSelectedKnobDisplay(0)) << "an excluded knob";
    mk1.selectControl("Swing");
    mk1.selectControlMode("Volume", AssignmentSelectionMode::Toggle);
    EXPECT_FALSE(mk1.canEditSelectedKnobDisplay(0));
}

TEST(InspectorLeds, SettersReachTheTemplatesLedChildren) {
    BrakkaMK2ModelBase model;
    // Beyond the count itself, this makes the later front() calls on Pad1's children valid, since
    // front() on an empty vector is undefined.
    ASSERT_EQ(ledChildrenOf(model, "Pad1").size(), 3u);
    selectAll(model, {"Pad1", "Pad2"});
    EXPECT_TRUE(model.getSelectedAssignment(0, 0)->ledChildren.empty()) << "copies hold no LED children";

    // The limit applies to the pad and its LED children alike: 200 is stored as 127 in both. Pad2
    // is checked as the second entry, to show that the write goes past the first.
    model.setSelectedNumber(200, 0);
    for (const Assignment& child : ledChildrenOf(model, "Pad2"))
        EXPECT_EQ(child.midiNumber, 127) << child.id;
    EXPECT_EQ(stored(model, "Pad2").midiNumber, 127);

    model.setSelectedColorOnIndex(5);
    model.setSelectedColorOffIndex(9);
    EXPECT_EQ(ledChildrenOf(model, "Pad1").front().led.colorOnIndex, 5);
    EXPECT_EQ(ledChildrenOf(model, "Pad2").front().led.colorOffIndex, 9);
    expectState(model.getSelectedColorOnIndexState(), 5, 1, "colour on");

    model.setSelectedLedColorMode(QHL2::ILEDProperties::ColorFromChildren, 0);
    for (const Assignment& child : ledChildrenOf(model, "Pad1"))
        EXPECT_EQ(child.led.colorMode, QHL2::ILEDProperties::ColorFromChildren) << child.id;
    expectState(model.getSelectedLedColorModeState(0), 2, 1, "from children");

    // A toggle behaviour takes the LED back from the children.
    model.setSelectedBehavior(QHL2::IButtonAssignment::BehaviorToggle, 0);
    // Changing the behaviour also rewrites the children's colour mode and clears onIfDown, so a
    // colour mode that should last has to be set after the behaviour.
    EXPECT_EQ(ledChildrenOf(model, "Pad1").front().led.colorMode, QHL2::ILEDProperties::ColorOnIndexDimmed);
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->button.onIfDown, 0);
    EXPECT_EQ(stored(model, "Pad1").behavior(), QHL2::IButtonAssignment::BehaviorToggle);

    model.setSelectedLedColorMode(QHL2::ILEDProperties::ColorFromHostValue, 0);
    // The LED mode overrides the colour mode set just before it, and sets onIfDown to 1 in the
    // template.
    model.setSelectedLedMode(1, 0);
    for (const Assignment& child : ledChildrenOf(model, "Pad2"))
        EXPECT_EQ(child.led.colorMode, QHL2::ILEDProperties::ColorOnIndexDimmed) << child.id;
    EXPECT_EQ(stored(model, "Pad2").button.onIfDown, 1);

    // Button1 has no LED children: skipped by the colour-index query, read as colour mode 0.
    selectAll(model, {"Pad1", "Button1"});
    expectState(model.getSelectedColorOnIndexState(), 5, 1, "skips Button1");
    model.setSelectedLedColorMode(3, 0);
    expectState(model.getSelectedLedColorModeState(0), 3, 2, "Button1 counts as 0");
}

TEST(InspectorLeds, LedTypeEditableDrivenAndKnobQueries) {
    BrakkaMK2ModelBase model;
    expectState(model.getSelectedLedModeState(0), 0, 0, "empty 63");
    expectState(model.getSelectedLedTypeState(0), 0, 0, "empty 64");
    expectState(model.getSelectedLedColorModeState(0), 0, 0, "empty 65");
    // Not every query reports state 0 on an empty selection: this one gives a definite false, and
    // the family colour a definite 0.
    expectState(model.getSelectedLedEditableState(0), false, 1, "empty 66");
    expectState(model.getSelectedKnobLedState(0), false, 0, "empty 68");
    expectState(model.getSelectedFamilyColorState(), 0, 1, "70");

    model.selectControl("Pad1"); // a gate pad with colour LEDs
    expectState(model.getSelectedLedTypeState(0), 2, 1, "colour LED");
    expectState(model.getSelectedMainLedTypeState(), 2, 1, "action 0 form");
    expectState(model.getSelectedLedEditableState(0), true, 1, "editable");
    expectState(model.getSelectedLedDrivenState(0), true, 1, "a gate drives its LED");
    model.setSelectedBehavior(QHL2::IButtonAssignment::BehaviorToggle, 0);
    // One selected pad can still read as mixed, because a single entry may contribute more than
    // one value to the scan.
    expectState(model.getSelectedLedDrivenState(0), true, 2, "a toggle does not");
    model.setSelectedActionEnabled(false, 0, false);
    expectState(model.getSelectedLedEditableState(0), true, 2, "disabled: the first contribution stays");

    selectAll(model, {"Button1", "Button2"});
    expectState(model.getSelectedLedTypeState(0), 0, 1, "plain LEDs");
    // Only the second copy changes. The value was 0 already, so it is the state falling from 1 to
    // 0 that shows the scan was abandoned.
    model.getSelectedAssignment(1, 0)->messageType = QHL2::MsgMcuButton;
    expectState(model.getSelectedLedTypeState(0), 0, 0, "an MCU button ends the scan");

    selectAll(model, {"Knob1", "Button1"});
    expectState(model.getSelectedKnobLedState(0), false, 0, "a button ends the scan");
    model.selectControl("Knob1");
    model.getSelectedAssignment(0, 0)->controlFlags = QHL2::FlagLedRing;
    expectState(model.getSelectedKnobLedState(0), true, 1, "a ring");
    // The flags are replaced as a whole. The third-kind flag overrules the ring flag, yet the
    // answer remains a definite one with state 1.
    model.getSelectedAssignment(0, 0)->controlFlags = QHL2::FlagLedRing | QHL2::FlagLedRing3;
    expectState(model.getSelectedKnobLedState(0), false, 1, "a ring of the third kind");
}

TEST(SelectionSummaries, PageNameBehaviourKindAndLedChildren) {
    MK2WithPadPages model;
    // The marker text tells two failures apart: an empty selection clears the name, while entries
    // on different pages leave it as it was.
    std::string name = "unchanged";
    std::string own;
    EXPECT_FALSE(model.getSelectionPageName(name, own));
    EXPECT_EQ(name, "");
    EXPECT_EQ(model.getFirstSelectedControlKind(0), QHL2::KindUnset);
    EXPECT_TRUE(model.allSelectedHaveLedChildren(0)) << "empty, with page set 1 enabled";

    // Page indexes count from 0, so index 1 yields "Knob Page 2". Browse lies on no page and
    // doesn't break the agreement between the two buttons.
    model.selectPage(0, 1);
    selectAll(model, {"Button1", "Button2", "Browse"}); // Browse lies on no page
    name = "unchanged";
    EXPECT_TRUE(model.getSelectionPageName(name, own));
    EXPECT_EQ(name, "Knob Page 2");
    model.setPageName(0, 1, "Drums");
    EXPECT_TRUE(model.getSelectionPageName(name, own));
    EXPECT_EQ(own, "Drums") << "the page's own name";
    EXPECT_EQ(name, "Knob Page 2") << "the page set's numbering";

    model.selectPage(1, 2);
    // Confirms that the page change took effect. Otherwise the mismatch expected below would rest
    // on a different page than the one named.
    ASSERT_EQ(model.getSelectedPageIndex(1), 2u);
    selectAll(model, {"Button1", "Pad1"});
    name = "unchanged";
    EXPECT_FALSE(model.getSelectionPageName(name, own)) << "page 2 of page set 0, page 3 of page set 1";
    EXPECT_EQ(name, "unchanged");

    EXPECT_EQ(model.getFirstSelectedControlKind(0), QHL2::KindButton);
    EXPECT_EQ(model.getFirstSelectedControlKind(1), QHL2::KindUnset);
    EXPECT_FALSE(model.allSelectedHaveLedChildren(0)) << "Button1 has no LED children";
    selectAll(model, {"Pad1", "Pad2"});
    EXPECT_TRUE(model.allSelectedHaveLedChildren(0));
    expectState(model.getSelectedBehaviorState(0), int32_t(QHL2::IButtonAssignment::BehaviorGate), 1, "gates");

    // The counterpart to the override above: Pad1 has LED children, but with page set 1 switched
    // off the query still answers false.
    BrakkaMK2ModelBase plain;
    plain.setPageSetEnabled(1, false, 0);
    plain.selectControl("Pad1");
    EXPECT_FALSE(plain.allSelectedHaveLedChildren(0)) << "page set 1 not enabled";
}

} // namespace
