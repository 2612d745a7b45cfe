// The Brakka Studio's model: its links and control groups, the four page sets switched by the template without
// touching the selection, the footswitch contacts' names, the MCU queries, and the preference rows' device values.

#include "GrooveBoxTestSupport.h"
#include "SelectionTestSupport.h"
#include "UnitTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Models/Brakka.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;

namespace {

using Ids = std::vector<std::string>;
using StudioModel = BrakkaStudioModelBase;

// Exercises one studio model in memory through its selection, page set and assignment calls, and
// reads the results back from the model, its signal or a listener. Most tests start from a fixture
// whose links are already built, since selecting, extending and naming actions rely on them. Some
// change the selected assignments directly to see how the MCU queries combine them. The last tests
// cover the brightness conversion, and then a model with a proxy, where each setter is compared
// with the message sent and the value reported.
class BrakkaStudioModel : public ::testing::Test {
protected:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    BrakkaStudioModel() { EXPECT_TRUE(model.initLinkedControls()); }

    StudioModel model;
};

TEST_F(BrakkaStudioModel, LinksKnobsPadsJogWheelAndFootswitchesAndExtendsAlongThePads) {
    EXPECT_EQ(model.linkedControls.size(), 27u);
    EXPECT_EQ(model.linkedControls.at("EncoderKnob8"), Ids{"ButtonKnobCap8"});
    EXPECT_EQ(model.linkedControls.at("Pad13_TRIGGER"), Ids{"Pad13_PRESSURE"});
    EXPECT_EQ(model.linkedControls.at("DialJogwheelTurn"), Ids{"ButtonJogwheelPush"});
    EXPECT_EQ(model.linkedControls.at("FSw2"), Ids{"FSw2Ring"});
    // Stops the test here if the count is wrong, since the lines below index into the groups.
    ASSERT_EQ(model.controlGroups.size(), 7u);
    EXPECT_EQ(model.controlGroups[0].front(), "Pad1_TRIGGER");
    EXPECT_EQ(model.controlGroups[5].back(), "ButtonTrnspselect");

    model.selectControl("Pad1_TRIGGER");
    // Extending fills in the pads between the two ends: from Pad1 to Pad4 it adds Pad2 and Pad3.
    // The linked pressure controls are not listed as selected.
    model.selectControlMode("Pad4_TRIGGER", AssignmentSelectionMode::Extend);
    Ids ids = selectedIds(model);
    // Sorted because only the set of pads matters here, not the order in which extending added
    // them.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (Ids{"Pad1_TRIGGER", "Pad2_TRIGGER", "Pad3_TRIGGER", "Pad4_TRIGGER"}));
    // Cleared first, so that Button1 can only come from the default choice and not from the
    // earlier pads.
    model.clearSelection();
    model.selectDefaultControl();
    EXPECT_EQ(selectedIds(model), Ids{"Button1"});
}

TEST_F(BrakkaStudioModel, NamesAndLimitsItsFourPageSets) {
    struct Case {
        uint32_t pageSet;
        const char* name;
        int64_t limit;
    };
    // Only the first row names its type, and the braced rows take theirs from it. Sets 0 and 4
    // both have the limit -1, but only set 0 is visible, so -1 alone does not mean that a set is
    // absent.
    for (const Case& c : {Case{0, "Knob Page", -1},
                          {1, "Pad Page", 8},
                          {2, "I/O and Level Page", 8},
                          {3, "Jog Wheel Page", 6},
                          {4, "Page", -1}}) {
        EXPECT_EQ(model.getPageSetName(c.pageSet), c.name) << c.pageSet;
        EXPECT_EQ(model.getMaxPageCount(c.pageSet), c.limit) << c.pageSet;
        EXPECT_EQ(model.isPageSetVisible(c.pageSet), c.pageSet < 4) << c.pageSet;
    }
    EXPECT_EQ(model.getPageSetCount(), 4u);
    EXPECT_EQ(model.getPageName(1, 2), "Pad Page C");
    EXPECT_EQ(model.getDisplayName(), "Brakka Studio");
}

TEST_F(BrakkaStudioModel, SwitchingAPageSetStoresItAndKeepsASelectionOfGroupButtons) {
    std::vector<std::pair<uint32_t, bool>> emitted;
    // The connection must be held in a variable, as a discarded one would end at once. It is
    // declared after the vector its callback fills, and so is destroyed before it.
    const GP::ScopedConnection connection = model.pageSetEnabledChanged.connect(
        [&](uint32_t pageSet, bool enabled) { emitted.emplace_back(pageSet, enabled); });
    model.selectControl("ButtonGroupA");
    model.selectControlMode("ButtonGroupC", AssignmentSelectionMode::Toggle);
    for (const bool enabled : {true, false}) {
        // Each call changes the state, so each must emit once: first (1, true), then (1, false).
        model.setPageSetEnabled(1, enabled, 0);
        EXPECT_EQ(model.isPageSetEnabled(1), enabled);
        EXPECT_EQ(selectedIds(model), (Ids{"ButtonGroupA", "ButtonGroupC"})) << enabled;
    }
    EXPECT_EQ(emitted, (std::vector<std::pair<uint32_t, bool>>{{1, true}, {1, false}}));
}

// The colour of the current pad-group page is the template's, per page; setting it is an assignment change.
TEST_F(BrakkaStudioModel, TheGroupColourOfThePadPageIsTheTemplates) {
    // The test switches to the pad page with index 1 below, so the set needs at least two pages.
    ASSERT_GT(model.getPageCount(1), 1u);
    RecordingListener listener;
    model.setEventListener(&listener);
    model.setCurrentGroupColor(7);
    EXPECT_EQ(model.getCurrentGroupColor(), 7u);
    // Reads the colour through the map handler as well, to show that it was stored there and not
    // just kept in the model.
    EXPECT_EQ(model.getMapHandler().getGroupColorOfCurrentPage(), 7);
    model.selectPage(1, 1);
    const uint32_t other = model.getCurrentGroupColor();
    EXPECT_NE(other, 7u) << "each pad page keeps its own";
    model.selectPage(1, 0);
    EXPECT_EQ(model.getCurrentGroupColor(), 7u);
    const auto events = listener.events();
    // One colour was set and the page was switched twice, so a count of 1 also shows that
    // switching pages is no assignment change.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& event) { return event->type == AssignmentChangeEvent::kType; }),
              1);
    // The listener is local while the model belongs to the fixture and lives longer, so the
    // pointer is cleared before it would dangle.
    model.setEventListener(nullptr);
}

// A footswitch's tip carries its ring as action 1: each action is named by its own contact.
TEST_F(BrakkaStudioModel, TheFootswitchContactsAreTipAndRingInEveryAction) {
    struct Case {
        const char* control;
        Ids names; // of the actions 0, 1
    };
    // The name follows the contact and not the action's index: Ring is action 1 when FSw1 is
    // selected, but action 0 when FSw1Ring is selected by itself.
    for (const Case& c :
         {Case{"FSw1", {"Tip", "Ring"}}, {"FSw2", {"Tip", "Ring"}}, {"FSw1Ring", {"Ring"}}, {"FSw2Ring", {"Ring"}}}) {
        model.selectControl(c.control);
        // Selecting the tip lists only the tip, although the ring comes with it as action 1.
        ASSERT_EQ(selectedIds(model), Ids{c.control});
        for (uint8_t action = 0; action < c.names.size(); ++action)
            EXPECT_EQ(model.getActionName(action), c.names[action]) << c.control << " action " << int(action);
    }
    model.selectControl("EncoderKnob1");
    EXPECT_EQ(model.getActionName(0), "Turn") << "other controls keep the generic names";
}

TEST_F(BrakkaStudioModel, TheMcuQueriesLeaveOutTheFootswitchesAndTheExcludedKnob) {
    model.selectControl("Button1");
    model.selectControlMode("Button2", AssignmentSelectionMode::Toggle);
    // Both selected buttons get the same enabled MCU assignment, so the first query starts from
    // two votes of true.
    for (uint32_t n = 0; n < 2; ++n) {
        QHL2::Assignment& a = *model.getSelectedAssignment(n, 0);
        a.enabled = true;
        a.messageType = QHL2::MsgMcuButton;
    }
    EXPECT_EQ(model.getSelectedMcuTransportState(0).state, SelectionState<bool>::kOne);
    EXPECT_TRUE(model.getSelectedMcuTransportState(0).value);
    // One of them on the footswitch's tip: its vote is false.
    model.getSelectedAssignment(1, 0)->controlId = 0x1000003C;
    // One vote is now true and the other false, which gives a mixed state instead of a plain
    // false.
    EXPECT_TRUE(model.getSelectedMcuTransportState(0).mixed());
    // The footswitch id is taken back first, so that the next mixed result can only come from the
    // disabled action.
    model.getSelectedAssignment(1, 0)->controlId = 0x10000001;
    model.getSelectedAssignment(1, 0)->enabled = false;
    EXPECT_TRUE(model.getSelectedMcuTransportState(0).mixed()) << "a disabled action votes false";
    EXPECT_EQ(model.getSelectedKnobMcuState(0).state, SelectionState<bool>::kNone) << "buttons take no part";

    model.selectControl("EncoderKnob1");
    QHL2::Assignment& knob = *model.getSelectedAssignment(0, 0);
    knob.messageType = QHL2::MsgMcuVPot;
    // Clears the two flag bits 0x80 and 0x04 and leaves the others as they were.
    knob.controlFlags &= ~0x84u;
    EXPECT_TRUE(model.getSelectedKnobMcuState(0).value);
    // Nothing but the id changes from the true result above, so the exclusion alone turns the
    // answer to false.
    knob.controlId = StudioModel::kKnobMcuExcludedId;
    EXPECT_FALSE(model.getSelectedKnobMcuState(0).value);
}

TEST(BrakkaStudioBrightness, AFractionBecomesOneToAHundred) {
    // The lower end is raised to 1: zero and negative fractions both give 1, while 0.5 gives 50.
    EXPECT_EQ(StudioModel::brightnessOfFraction(0.0f), 1u);
    EXPECT_EQ(StudioModel::brightnessOfFraction(0.5f), 50u);
    EXPECT_EQ(StudioModel::brightnessOfFraction(1.0f), 100u);
    EXPECT_EQ(StudioModel::brightnessOfFraction(-1.0f), 1u) << "never 0";
}

class BrakkaStudioDeviceValues : public GrooveBoxDeviceValuesTest<StudioModel, QHL2::BrakkaStudio::Controller> {};

TEST_F(BrakkaStudioDeviceValues, TheRowsSendTheirValuesToTheUnitAndReportThem) {
    model.setTouchSensitivity(5);
    model.setDisplayBrightness(0.5f);
    model.setDisplayBrightness(0.0f);
    // Touch sensitivity goes out as a general value with its code as the subject. Brightness has a
    // message of its own with subject 0, so it must not appear in this list.
    EXPECT_EQ(settings(Codes::SetValueU),
              (std::vector<std::pair<uint32_t, uint32_t>>{{StudioModel::kTouchSensitivityCode, 5}}));
    // Both brightness calls are sent, in order and already converted: 0.5 as 50 and 0.0 as 1.
    EXPECT_EQ(settings(Codes::SetDisplayBrightness), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 50}, {0, 1}}));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0].key, StudioModel::kTouchSensitivityCode);
    EXPECT_EQ(reported[2].key, StudioModel::kBrightnessCode);
    // The report carries the converted value that was sent, 1, and not the fraction 0.0 that was
    // passed in.
    EXPECT_EQ(reported[2].value, 1u);
}

} // namespace
