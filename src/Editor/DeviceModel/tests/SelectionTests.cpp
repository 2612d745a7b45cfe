// The selection on real family templates: single, click, list and device-touch selection, linked controls and
// action names, and the rebuild by control name.

#include "SelectionTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/Editor/SpindraDirixModels.h"

#include <gtest/gtest.h>

#include <memory>

using namespace OV;
using namespace OV::EditorTesting;

namespace {

using Ids = std::vector<std::string>;

// Tests use these ids where the device side speaks (touches and button events) and the names where
// the editor side selects, so an id and the name beside it must denote the same control.
constexpr uint32_t kPlay = 0x1000002c;       // BtnPlayButtonLeft, deck A of the S8
constexpr uint32_t kKnob1 = 0x20000000;      // EndKnob1Left
constexpr uint32_t kCapKnob1 = 0x10000031;   // CapKnob1Left, the touch sensor of EndKnob1Left
constexpr uint32_t kTouchstrip = 0x80000000; // TstTouchstripLeft

// Gives each test a fresh S8 model with two control groups, the rows along which an Extend click
// can fill in the controls between two others. Controls outside both groups, such as
// BtnBackButtonLeft, serve as the cases without a group.
class S8Selection : public ::testing::Test {
protected:
    S8Selection() {
        std::vector<std::string> pads;
        for (int i = 1; i <= 8; ++i)
            pads.push_back("BtnPad" + std::to_string(i) + "Left");
        model.addControlGroup(std::move(pads));
        // A row that mixes kinds: Extend adds only the kind of the first selected control.
        model.addControlGroup({"BtnPlayButtonLeft", "EndKnob1Left", "BtnCueButtonLeft", "BtnSyncButtonLeft"});
    }

    SpindraDirixS8ModelBase model;
    // Declared after the model because it connects to the model's signals on construction; it is
    // also destroyed first, while the model still exists.
    SignalLog log{model};
};

TEST_F(S8Selection, ASingleSelectionEmitsOnceUntilItIsCleared) {
    model.selectControl("BtnPlayButtonLeft");
    EXPECT_EQ(selectedIds(model), Ids{"BtnPlayButtonLeft"});
    // The array is indexed by section and holds the position of the current entry in that
    // section's selection; -1 stands for none.
    EXPECT_EQ(model.currentEntryIndex[0], 0);
    EXPECT_EQ(model.lastSelectedControl, "BtnPlayButtonLeft");
    model.selectControl("BtnPlayButtonLeft");
    EXPECT_EQ(log.count("selection"), 1u) << "the same control twice";

    // The second call clears a selection that is already empty and still emits, so the count goes
    // from 1 to 3.
    model.clearSelection();
    model.clearSelection();
    EXPECT_EQ(log.count("selection"), 3u) << "clearing always emits";
    // Clearing also ends the suppression of repeats: the same control counts as a change again.
    model.selectControl("BtnPlayButtonLeft");
    EXPECT_EQ(log.count("selection"), 4u);

    log.clear();
    // A name without an assignment empties the selection and resets the current entry, yet emits
    // nothing, so a listener on the signal does not hear of this change.
    model.selectControl("NoSuchControl");
    EXPECT_TRUE(selectedIds(model).empty());
    EXPECT_EQ(model.currentEntryIndex[0], -1);
    EXPECT_TRUE(log.names().empty());
}

TEST_F(S8Selection, ClicksReplaceExtendAlongTheGroupAndToggle) {
    using Mode = AssignmentSelectionMode;
    // One click on a prepared selection. The order of the ids in "after" matters, because the
    // vectors are compared element by element.
    struct Case {
        const char* name;
        Ids before; // selected in this order (Replace, then Toggle)
        const char* clicked;
        Mode mode;
        Ids after;
        bool emits;
    };
    // In the tie case pads 2 and 6 are both two steps from pad 4, so the run starts at pad 2, the
    // first selected; pad 4 is appended first, then pad 3. With pads 1 and 6 selected and pad 8
    // clicked, the distances are 7 and 2, so the run starts at pad 6 and appends 8, then 7.
    // Entries already selected keep their places.
    const std::vector<Case> cases = {
        {"replace", {"BtnPad1Left", "BtnPad2Left"}, "BtnPad5Left", Mode::Replace, {"BtnPad5Left"}, true},
        {"extend from the nearest, the first on a tie, clicked control first",
         {"BtnPad2Left", "BtnPad6Left"},
         "BtnPad4Left",
         Mode::Extend,
         {"BtnPad2Left", "BtnPad6Left", "BtnPad4Left", "BtnPad3Left"},
         true},
        {"extend from the nearer one",
         {"BtnPad1Left", "BtnPad6Left"},
         "BtnPad8Left",
         Mode::Extend,
         Ids{"BtnPad1Left", "BtnPad6Left", "BtnPad8Left", "BtnPad7Left"},
         true},
        {"extend onto a selected control",
         {"BtnPad2Left", "BtnPad6Left"},
         "BtnPad6Left",
         Mode::Extend,
         Ids{"BtnPad2Left", "BtnPad6Left"},
         false},
        {"extend skips other kinds",
         {"BtnPlayButtonLeft"},
         "BtnSyncButtonLeft",
         Mode::Extend,
         Ids{"BtnPlayButtonLeft", "BtnSyncButtonLeft", "BtnCueButtonLeft"},
         true},
        {"extend without a group toggles",
         {"BtnPad1Left"},
         "BtnBackButtonLeft",
         Mode::Extend,
         Ids{"BtnPad1Left", "BtnBackButtonLeft"},
         true},
        {"extend without a selected control in the group toggles",
         {"BtnBackButtonLeft"},
         "BtnPad3Left",
         Mode::Extend,
         Ids{"BtnBackButtonLeft", "BtnPad3Left"},
         true},
        {"extend on an empty selection selects", {}, "BtnPad3Left", Mode::Extend, Ids{"BtnPad3Left"}, true},
        {"toggle adds", {"BtnPad1Left"}, "BtnPad3Left", Mode::Toggle, Ids{"BtnPad1Left", "BtnPad3Left"}, true},
        {"toggle removes",
         {"BtnPad1Left", "BtnPad3Left", "BtnPad4Left"},
         "BtnPad3Left",
         Mode::Toggle,
         Ids{"BtnPad1Left", "BtnPad4Left"},
         true},
        {"toggle keeps the only entry", {"BtnPad1Left"}, "BtnPad1Left", Mode::Toggle, Ids{"BtnPad1Left"}, false},
        {"toggle ignores another kind", {"BtnPad1Left"}, "EndKnob1Left", Mode::Toggle, Ids{"BtnPad1Left"}, false},
        {"toggle ignores a control without assignment",
         {"BtnPad1Left"},
         "Nothing",
         Mode::Toggle,
         Ids{"BtnPad1Left"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is shared by the cases, so the previous selection has to go; a case with an
        // empty "before" relies on this alone.
        model.clearSelection();
        // Replace starts the selection and Toggle adds to it; a second Replace would drop the
        // first control.
        for (size_t i = 0; i < c.before.size(); ++i)
            model.selectControlMode(c.before[i], i == 0 ? Mode::Replace : Mode::Toggle);
        // Stops on a row that cannot be built, for instance one that mixes kinds, since Toggle
        // ignores a control of another kind.
        ASSERT_EQ(selectedIds(model), c.before);
        const int64_t entryBefore = model.currentEntryIndex[0];
        // The preparation emits signals too, so the log is emptied just before the click under
        // test.
        log.clear();
        model.selectControlMode(c.clicked, c.mode);
        EXPECT_EQ(selectedIds(model), c.after);
        EXPECT_EQ(log.count("selection"), c.emits ? 1u : 0u);
        // Replace and a click on an empty selection act as a single selection and may move the
        // current entry, so those rows are left out of this check.
        if (c.mode != Mode::Replace && !c.before.empty()) {
            EXPECT_EQ(model.currentEntryIndex[0], entryBefore) << "only a single selection moves the current entry";
        }
    }
}

TEST_F(S8Selection, AListSelectsItsBiggestGroupOfOneKindTheSmallerKindOnTies) {
    // Gives the current entry and the last selected control known values, so that the checks below
    // can show that a list selection leaves both as they were.
    model.selectControl("BtnBackButtonLeft");
    const int64_t entry = model.currentEntryIndex[0];
    log.clear();
    // The unknown name is dropped before the kinds are counted, leaving two buttons against two
    // knobs.
    EXPECT_TRUE(
        model.selectControls({"BtnPlayButtonLeft", "EndKnob1Left", "Missing", "BtnCueButtonLeft", "EndKnob2Left"}));
    EXPECT_EQ(selectedIds(model), (Ids{"EndKnob1Left", "EndKnob2Left"})) << "two knobs (kind 0) beat two buttons (2)";
    EXPECT_EQ(log.count("selection"), 1u);
    EXPECT_EQ(model.currentEntryIndex[0], entry);
    EXPECT_EQ(model.lastSelectedControl, "BtnBackButtonLeft");

    // Without the second knob there is no tie: two buttons outnumber one knob, although the knob
    // has the smaller kind.
    EXPECT_TRUE(model.selectControls({"BtnPlayButtonLeft", "EndKnob1Left", "BtnCueButtonLeft"}));
    EXPECT_EQ(selectedIds(model), (Ids{"BtnPlayButtonLeft", "BtnCueButtonLeft"}));
    // When no name is known the call returns false and keeps the old selection, unlike
    // selectControl(), which empties it for an unknown name.
    EXPECT_FALSE(model.selectControls({"Missing", "AlsoMissing"}));
    EXPECT_EQ(selectedIds(model), (Ids{"BtnPlayButtonLeft", "BtnCueButtonLeft"}));

    Ids box{"EncLoopKnobLeft", "BtnPlayButtonLeft", "Missing", "BtnCueButtonLeft"};
    // Applies the same choice of kind to a plain list, in place: one encoder loses to two buttons,
    // and the unknown name goes as well.
    model.filterByDominantKind(box);
    EXPECT_EQ(box, (Ids{"BtnPlayButtonLeft", "BtnCueButtonLeft"}));
    Ids tie{"BtnPlayButtonLeft", "EndKnob1Left", "BtnCueButtonLeft", "EndKnob2Left"};
    model.filterByDominantKind(tie);
    EXPECT_EQ(tie, (Ids{"EndKnob1Left", "EndKnob2Left"})) << "the smaller kind on a tie, in the given order";
    Ids none{"Missing"};
    model.filterByDominantKind(none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(selectedIds(model), (Ids{"BtnPlayButtonLeft", "BtnCueButtonLeft"})) << "filtering selects nothing";
}

TEST_F(S8Selection, AControlListSelectsEveryNamedControlOnceInControlOrderAndSignalsOnlyChanges) {
    // Control ids: Play 0x1000002c, Cue 0x1000002d, Sync 0x1000002e, Knob1 0x20000000.
    Ids names{"EndKnob1Left", "BtnSyncButtonLeft", "Missing", "BtnPlayButtonLeft", "BtnSyncButtonLeft"};
    // The argument is both input and output. The five names lose "Missing" and the second Sync,
    // and the rest are ordered by id: 0x1000002c, 0x1000002e, 0x20000000. Unlike selectControls(),
    // kinds may mix here.
    model.selectControlList(names);
    const Ids expected{"BtnPlayButtonLeft", "BtnSyncButtonLeft", "EndKnob1Left"};
    EXPECT_EQ(selectedIds(model), expected) << "every kind, each once, unknown names dropped";
    EXPECT_EQ(names, expected) << "the list is rewritten as the resulting selection";
    EXPECT_EQ(log.count("selection"), 1u);

    // The order given by the caller does not count as a difference, because the comparison is made
    // on the result in control order.
    Ids again{"BtnSyncButtonLeft", "EndKnob1Left", "BtnPlayButtonLeft"};
    model.selectControlList(again);
    EXPECT_EQ(again, expected);
    EXPECT_EQ(log.count("selection"), 1u) << "the same selection signals nothing";

    Ids cue{"BtnCueButtonLeft"};
    model.selectControlList(cue);
    EXPECT_EQ(selectedIds(model), (Ids{"BtnCueButtonLeft"}));
    EXPECT_EQ(log.count("selection"), 2u);

    // Empty input is a real request here, so it changes the selection and signals, which brings
    // the count to 3.
    Ids nothing;
    model.selectControlList(nothing);
    EXPECT_TRUE(selectedIds(model).empty()) << "an empty list clears the selection";
    EXPECT_EQ(log.count("selection"), 3u);
}

TEST_F(S8Selection, LinkedControlsFillActionsOneAndTwo) {
    // Links have to be registered before the selection, since the linked assignments are looked up
    // when the main control is selected.
    model.addLinkedControl("EndKnob1Left", "CapKnob1Left");
    model.addLinkedControl("EncLoopKnobLeft", "BtnLoopKnobLeft", "CapLoopKnobLeft");
    model.addLinkedControl("EndKnob2Left", "CapKnob2Left", "BtnPlayButtonLeft");
    // A second call for the same main control appends to its list instead of replacing it, so
    // EndKnob2Left now has three linked controls.
    model.addLinkedControl("EndKnob2Left", "BtnCueButtonLeft");

    model.selectControl("EndKnob1Left");
    EXPECT_EQ(model.getCurrentSelectedAssignment(1)->id, "CapKnob1Left");
    // A missing action still yields a pointer, to an assignment with unset kind and empty id.
    // Callers must test the kind, as a null check alone does not tell them the action is absent.
    EXPECT_EQ(model.getCurrentSelectedAssignment(2)->kind, QHL2::KindUnset);
    EXPECT_TRUE(model.getCurrentSelectedAssignment(2)->id.empty());
    // "Special" refers to action 1 and "extra" to action 2: this knob has one linked control, so
    // the first holds and the second does not.
    EXPECT_TRUE(model.allSelectedHaveSpecialAction());
    EXPECT_FALSE(model.allSelectedHaveExtraAction());

    model.selectControl("EncLoopKnobLeft");
    EXPECT_EQ(model.getCurrentSelectedAssignment(1)->id, "BtnLoopKnobLeft");
    EXPECT_EQ(model.getCurrentSelectedAssignment(2)->id, "CapLoopKnobLeft");
    EXPECT_TRUE(model.allSelectedHaveExtraAction());

    model.selectControl("EndKnob2Left");
    EXPECT_EQ(model.getCurrentSelectedAssignment(1)->kind, QHL2::KindUnset) << "three links: none is used";
    EXPECT_EQ(model.getCurrentSelectedAssignment(2)->kind, QHL2::KindUnset);

    // The marker text shows whether the output argument was written: a successful lookup stores
    // the main control's id, a failed one returns 0 and leaves the string alone.
    std::string main = "unchanged";
    EXPECT_EQ(model.findLinkedGroup("CapLoopKnobLeft", main), 2);
    EXPECT_EQ(main, "EncLoopKnobLeft");
    main = "unchanged";
    EXPECT_EQ(model.findLinkedGroup("EndKnob1Left", main), 0) << "a main control is not in its own list";
    EXPECT_EQ(main, "unchanged");

    std::vector<QHL2::Assignment> linked;
    // The play button is linked to EndKnob2Left but has no links of its own, and the lookup goes
    // from main control to linked ones, not back.
    EXPECT_FALSE(model.getLinkedAssignments("BtnPlayButtonLeft", linked));
    EXPECT_TRUE(model.getLinkedAssignments("EncLoopKnobLeft", linked));
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_TRUE(linked[0].ledChildren.empty());

    model.clearSelection();
    // True for lack of a counterexample: no selected entry lacks the action. Callers that need a
    // selected control must check for one separately.
    EXPECT_TRUE(model.allSelectedHaveSpecialAction()) << "an empty selection";
    EXPECT_TRUE(model.allSelectedHaveExtraAction());
}

TEST(SelectionActionNames, NameWhatEachActionOfTheCurrentEntryDoes) {
    // The models live outside the table because its rows hold references to them. The links are
    // registered here because the names of actions 1 and 2 come from the linked controls.
    SpindraDirixS8ModelBase s8;
    s8.addLinkedControl("EndKnob1Left", "CapKnob1Left");
    s8.addLinkedControl("EncLoopKnobLeft", "BtnLoopKnobLeft", "CapLoopKnobLeft");
    PlenaraDirixModelBase keyboard(0);
    keyboard.addLinkedControl("FSwTip", "FSwRing");
    BrakkaMK2ModelBase mk2;
    mk2.addLinkedControl("Pad1", "Pressure1");

    struct Case {
        Model& model;
        const char* control;
        // Indexed by action number; an empty string means that the control has no such action.
        std::array<const char*, 3> names;
    };
    // The loop encoder shows all three sources: its own turn, the push of the linked button and
    // the touch of the linked cap. The fader has no link, so its actions 1 and 2 stay unnamed.
    const std::vector<Case> cases = {
        {s8, "EndKnob1Left", {"Turn", "Touch", ""}},
        {s8, "FadFader1Left", {"Slide", "", ""}},
        {s8, "TstTouchstripLeft", {"Position", "", ""}},
        {s8, "BtnPlayButtonLeft", {"Push", "", ""}},
        {s8, "EncLoopKnobLeft", {"Turn", "Push", "Touch"}},
        {keyboard, "FSwTip", {"Tip", "Ring", ""}},
        {mk2, "Pad1", {"Hit", "Press", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // getActionName() describes the current entry, which this single selection sets.
        c.model.selectControl(c.control);
        for (uint8_t action = 0; action < 3; ++action)
            EXPECT_EQ(c.model.getActionName(action), c.names[action]) << "action " << int(action);
    }

    // The loop left the loop encoder as the current entry of the S8, so the knob is selected again
    // before its flags are changed.
    s8.selectControl("EndKnob1Left");
    // The write goes through the pointer into the selected entry, so the name follows the flags of
    // the selection's copy: the same knob changes from "Turn" to "Position".
    s8.getCurrentSelectedAssignment(0)->controlFlags = QHL2::FlagKnobLed | QHL2::FlagCentre; // 0x18
    EXPECT_EQ(s8.getActionName(0), "Position");
    // Actions run from 0 to 2; a number past them gives an empty name.
    EXPECT_EQ(s8.getActionName(3), "");
    s8.clearSelection();
    EXPECT_EQ(s8.getActionName(0), "") << "no current entry";
}

TEST_F(S8Selection, DeviceTouchesOfContinuousControlsWaitForTheUiTick) {
    struct Case {
        uint32_t controlId;
        bool deferred;
    };
    // The first four ids are held back and the button is not, so the list ends with the button to
    // show that it leaves no pending id behind.
    for (const Case& c : {Case{kKnob1, true}, Case{0x60000001, true}, Case{0x70000000, true}, Case{kTouchstrip, true},
                          Case{kPlay, false}}) {
        SCOPED_TRACE(c.controlId);
        model.clearSelection();
        // Both the selection and the remembered control are reset, so that no case starts from
        // what an earlier one selected.
        model.lastSelectedControl.clear();
        model.selectByControlId(c.controlId);
        // 0 means that nothing is pending; a deferred touch stores its raw id here and leaves the
        // selection empty until the tick.
        EXPECT_EQ(model.pendingControlId, c.deferred ? c.controlId : 0u);
        EXPECT_EQ(selectedIds(model).empty(), c.deferred);
    }

    model.clearSelection();
    model.selectByControlId(kKnob1);
    model.selectByControlId(kPlay); // a button touched before the tick: selected at once, the knob forgotten
    EXPECT_EQ(selectedIds(model), Ids{"BtnPlayButtonLeft"});
    EXPECT_EQ(model.pendingControlId, 0u);
    // Stands in for the tick. With nothing pending it must leave the button selected; a knob id
    // left behind would replace it here.
    model.applyPendingControlSelection();
    EXPECT_EQ(selectedIds(model), Ids{"BtnPlayButtonLeft"});

    model.selectByControlId(kKnob1);
    // There is one pending slot, not a queue, so the touchstrip's id overwrites the knob's.
    model.selectByControlId(kTouchstrip); // the last touch of the tick wins
    // Applying the touch also consumes it: the slot returns to 0, so a later tick does not select
    // the control again.
    model.applyPendingControlSelection();
    EXPECT_EQ(selectedIds(model), Ids{"TstTouchstripLeft"});
    EXPECT_EQ(model.pendingControlId, 0u);
    EXPECT_EQ(model.currentEntryIndex[0], 0);
}

TEST_F(S8Selection, ATouchedLinkedControlSelectsItsMainControl) {
    // Without this link the touch sensor would have no main control to lead to. With it, the cap's
    // id selects the knob and the cap becomes action 1.
    model.addLinkedControl("EndKnob1Left", "CapKnob1Left");
    model.selectByControlId(kCapKnob1);
    EXPECT_EQ(selectedIds(model), Ids{"EndKnob1Left"});
    EXPECT_EQ(model.getActionName(1), "Touch");

    // The touch sets the current entry to the raw control id first; an unknown control leaves it there.
    model.selectTouchedControl(0x10000fff);
    // The index is then far past the end of the selection, so code that reads the current entry
    // has to check the range; the null pointer and the empty name below depend on that.
    EXPECT_EQ(model.currentEntryIndex[0], 0x10000fff);
    EXPECT_EQ(model.getCurrentSelectedAssignment(0), nullptr);
    EXPECT_EQ(model.getActionName(0), "");

    model.clearSelection();
    // The ignored id is kept per section; a touch with that id is dropped before it selects
    // anything.
    model.ignoredTouchId[0] = kPlay;
    model.selectTouchedControl(kPlay);
    EXPECT_TRUE(selectedIds(model).empty());
}

TEST_F(S8Selection, ASelectionChangeLetsTheDeviceReportTheSameControlAgain) {
    int reports = 0;
    model.getMapHandler().setControlTouchedCallback([&](uint32_t, bool, bool) { ++reports; });
    // The messages go straight into the map handler, as if the device had sent them, so the count
    // covers the handler's own filter for repeats.
    model.getMapHandler().onButtonEvents(buttonPress(kPlay));
    model.getMapHandler().onButtonEvents(buttonPress(kPlay));
    EXPECT_EQ(reports, 1) << "the handler reports a control once";
    // Selecting a different control from the editor makes the handler forget the last one it
    // reported. Without that, a user could not return to Play by pressing it again.
    model.selectControl("BtnCueButtonLeft");
    model.getMapHandler().onButtonEvents(buttonPress(kPlay));
    EXPECT_EQ(reports, 2);
}

TEST_F(S8Selection, ARebuildKeepsTheControlsThatStillHaveAnAssignment) {
    // The entry is written straight into the selection with an id the template lacks, which stands
    // for a control that lost its assignment through a page change.
    SelectionEntry gone;
    gone.actions[0].id = "GoneControl";
    model.currentSelection[0] = {gone};
    log.clear();
    model.onPageChanged(0);
    EXPECT_TRUE(selectedIds(model).empty());
    EXPECT_EQ(log.names(), Ids{"current page 0 device"}) << "a rebuild that loses every control emits no selection";
    // The selection is saved before the rebuild drops entries, so the lost control can still be
    // found by name.
    ASSERT_EQ(model.previousSelection[0].size(), 1u);
    EXPECT_EQ(model.previousSelection[0][0].actions[0].id, "GoneControl");

    log.clear();
    // The section is empty by now. Saving it again would overwrite the remembered control with
    // nothing, so the save is skipped.
    model.onPageChanged(0);
    EXPECT_EQ(model.previousSelection[0].size(), 1u) << "an empty section keeps what was saved";

    // Just the id is filled in. The control id found after the rebuild can therefore come from the
    // template alone, which proves that entries are fetched anew by name.
    SelectionEntry play;
    play.actions[0].id = "BtnPlayButtonLeft";
    model.currentSelection[0] = {gone, play};
    log.clear();
    model.restoreSelection();
    EXPECT_EQ(selectedIds(model), Ids{"BtnPlayButtonLeft"});
    // The entry was placed without a selection call, so no current entry was ever set, and the
    // rebuild does not choose one.
    EXPECT_EQ(model.getCurrentSelectedAssignment(0), nullptr) << "the rebuild leaves the current entry";
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->controlId, kPlay) << "the fresh copy";
    // The selection is rebuilt and announced before the template signal, so a listener on the
    // latter already sees the new entries.
    EXPECT_EQ(log.names(), (Ids{"selection", "template device"}));

    log.clear();
    // Page sets count from 0, so 1 is out of range and is ignored without a signal.
    model.onPageChanged(1);
    EXPECT_TRUE(log.names().empty()) << "the S8 has one page set";
}

TEST(SelectionSections, EachSectionKeepsItsOwnSelectionThroughATemplateChange) {
    SpindraDirixS8ModelBase model;
    model.selectControl("BtnPlayButtonLeft");
    // The section is switched through the map handler and the model follows it. Section 0 keeps
    // its play button while section 2 starts out empty.
    model.getMapHandler().setCurrentSection(2);
    ASSERT_EQ(model.getCurrentSection(), 2u);
    EXPECT_EQ(model.getSelectionCount(), 0u);
    model.selectControl("BtnPlayButtonRight");
    // A control of the template's own store: the map handler finds it from every section.
    model.selectControlInSection(0, "BtnFx1ButtonLeft");
    // Selecting in section 0 leaves the current section's entries alone; the effect is seen
    // further down, after switching back.
    EXPECT_EQ(selectedIds(model), Ids{"BtnPlayButtonRight"});

    model.restoreSelection();
    EXPECT_EQ(selectedIds(model), Ids{"BtnPlayButtonRight"});
    // Fx1 has replaced the play button selected here at the start, and it survived the rebuild
    // made while section 2 was current.
    model.getMapHandler().setCurrentSection(0);
    EXPECT_EQ(selectedIds(model), Ids{"BtnFx1ButtonLeft"});
    // The valid sections are 0 to 2. An index past them must not enlarge the container, which the
    // size check confirms.
    model.selectControlInSection(7, "BtnCueButtonLeft"); // no such section: nothing
    EXPECT_EQ(model.currentSelection.size(), 3u);
}

TEST(SelectionEditing, RenameRemoveRefreshAndTheSelectionName) {
    BrakkaMK2ModelBase model;
    SignalLog log(model);
    model.selectControlMode("Button1", AssignmentSelectionMode::Replace);
    model.selectControlMode("Button2", AssignmentSelectionMode::Toggle);

    // State 2 marks several selected controls, with the first one's name as the value; 1 marks a
    // single control and 0 an empty selection.
    SelectionState<std::string> name = model.getSelectionName();
    EXPECT_EQ(name.state, 2);
    EXPECT_EQ(name.value, "Button1");

    log.clear();
    // The new name is written to the template, so a fresh lookup by control id returns it, and
    // listeners get a content signal instead of a selection signal.
    model.renameAssignment("Button2", "Solo");
    QHL2::Assignment stored;
    ASSERT_TRUE(model.getAssignment("Button2", stored));
    EXPECT_EQ(stored.name, "Solo");
    EXPECT_EQ(log.names(), Ids{"content 0"});

    // Points into the selection, which holds copies of the template's assignments. The changed
    // value stays in the copy until the refresh overwrites it with the stored 0.
    QHL2::Assignment* copy = model.getSelectedAssignment(0, 0);
    copy->lastValue = 99;
    EXPECT_TRUE(model.refreshSelectedAssignment(*copy));
    EXPECT_EQ(copy->lastValue, 0);
    // A refresh looks the assignment up by id, so an id the template lacks makes it fail.
    QHL2::Assignment stranger;
    stranger.id = "Nowhere";
    EXPECT_FALSE(model.refreshSelectedAssignment(stranger));

    log.clear();
    EXPECT_TRUE(model.removeFromSelection("Button1"));
    // The control is no longer selected, so the repeat returns false and adds no signal.
    EXPECT_FALSE(model.removeFromSelection("Button1"));
    EXPECT_EQ(selectedIds(model), Ids{"Button2"});
    name = model.getSelectionName();
    EXPECT_EQ(name.state, 1);
    // The expected value is built from the control id, although the assignment is now called
    // "Solo": the selection's name follows the control and not the assignment's name.
    std::string stripped = "Button2";
    model.getMapHandler().stripControlNamePrefix(stripped);
    EXPECT_EQ(name.value, stripped);

    EXPECT_TRUE(model.removeFromSelection("Button2"));
    EXPECT_EQ(selectedIds(model), Ids{"Pad1"}) << "an emptied selection selects the family's default control";
    // Three removals leave two signals: the failed one adds none, and falling back to Pad1 does
    // not signal on top of the removal that caused it.
    EXPECT_EQ(log.names(), (Ids{"selection", "selection"}));

    // A section or action out of range gives a null pointer: 5 is past the sections, and 3 is past
    // actions 0 to 2.
    EXPECT_EQ(model.getSelectedAssignment(5, 0), nullptr);
    EXPECT_EQ(model.getSelectedAssignment(0, 3), nullptr);
    model.clearSelection();
    EXPECT_EQ(model.getSelectionName().state, 0);
}

} // namespace
