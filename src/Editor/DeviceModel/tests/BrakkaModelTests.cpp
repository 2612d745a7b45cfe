// The Brakka Controller's model: its links, groups and first selection, the knob and pad page sets with the pad
// pages switched by the template, and the preference rows' device values, as the unit and the map handler see them.

#include "GrooveBoxTestSupport.h"
#include "SelectionTestSupport.h"
#include "UnitTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;
namespace FourCC = OV::QHL2::FourCC;

namespace {

using Ids = std::vector<std::string>;

class BrakkaModel : public ::testing::Test {
protected:
    BrakkaModel() { EXPECT_TRUE(model.initLinkedControls()); }

    BrakkaModelBase model;
};

TEST_F(BrakkaModel, SelectsPad1FirstAndAPadWithItsPressure) {
    // Registering the links in the constructor already leaves Pad1 selected; the test has not
    // selected anything at this point.
    EXPECT_EQ(selectedIds(model), Ids{"Pad1"});
    model.selectControl("Pad5");
    ASSERT_EQ(model.getSelectionCount(), 1u);
    ASSERT_NE(model.getSelectedAssignment(0, 1), nullptr);
    EXPECT_EQ(model.getSelectedAssignment(0, 1)->id, "Pressure5");
    // Sixteen links, one per pad: this unit links nothing else.
    EXPECT_EQ(model.linkedControls.size(), 16u);
    EXPECT_EQ(model.excludedKnobNames, (std::set<std::string>{"Swing", "Tempo", "Volume"}));
}

TEST_F(BrakkaModel, RegisteringAgainKeepsOneOfEachLinkAndGroup) {
    ASSERT_TRUE(model.initLinkedControls());
    // The checks follow the second call, so a list that grew by appending would show: fourteen
    // groups, or Pressure16 twice under Pad16.
    EXPECT_EQ(model.controlGroups.size(), 7u);
    EXPECT_EQ(model.linkedControls.at("Pad16"), Ids{"Pressure16"});
    EXPECT_EQ(model.controlGroups[5], (Ids{"Loop", "Prev.", "Next", "Grid", "Play", "Record", "Erase"}));
    EXPECT_EQ(model.controlGroups[2].front(), "Volume");
}

TEST_F(BrakkaModel, RangeSelectionsRunAlongTheFamilysGroups) {
    struct Case {
        const char* from;
        const char* to;
        Ids selected;
    };
    // A range takes what stands between its ends in the group's own order, not in number or name
    // order: Volume to Knob1 passes Tempo and Swing, so those three share a group with the knobs.
    const Case cases[] = {
        {"Knob2", "Knob6", {"Knob2", "Knob3", "Knob4", "Knob5", "Knob6"}},
        {"Volume", "Knob1", {"Volume", "Tempo", "Swing", "Knob1"}},
        {"Scene", "Mute", {"Scene", "Pattern", "Keyboard", "Navigate", "Duplicate", "Select", "Solo", "Mute"}},
    };
    for (const Case& c : cases) {
        // No clearing is needed between cases: selectControl starts a new selection, and Extend
        // then runs from it.
        model.selectControl(c.from);
        model.selectControlMode(c.to, AssignmentSelectionMode::Extend);
        Ids ids = selectedIds(model);
        std::sort(ids.begin(), ids.end());
        Ids expected = c.selected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected) << c.from << " to " << c.to;
    }
}

TEST_F(BrakkaModel, NamesItsPageSets) {
    // Page indices count from 0, so pad pages 0 to 7 run from A to H, which matches the limit of
    // eight. A set without a name of its own falls back to the plain form: index 4 of set 2 is
    // Page 5.
    EXPECT_EQ(model.getPageName(1, 0), "Pad Page A");
    EXPECT_EQ(model.getPageName(1, 7), "Pad Page H");
    EXPECT_EQ(model.getPageName(0, 0), "Knob Page 1");
    EXPECT_EQ(model.getPageName(2, 4), "Page 5");
    EXPECT_EQ(model.getMaxPageCount(0), IPagesSupport::kUnlimitedPages);
    EXPECT_EQ(model.getMaxPageCount(1), 8);
    EXPECT_EQ(model.getPageSetCount(), 2u);
    EXPECT_TRUE(model.isPageSetVisible(1));
    EXPECT_FALSE(model.isPageSetVisible(2));
    EXPECT_TRUE(model.isPageSetEnabled(0));
    // Sets other than the pad pages have no switch and read as enabled, even set 3, which lies
    // beyond the two that exist.
    EXPECT_TRUE(model.isPageSetEnabled(3));
}

// Switching the pad pages on with a group button selected selects "Pad1": the group buttons then select pages.
TEST_F(BrakkaModel, PadPagesSwitchedOnReplaceASelectedGroupButtonByPad1) {
    std::vector<std::pair<uint32_t, bool>> emitted;
    const GP::ScopedConnection connection = model.pageSetEnabledChanged.connect(
        [&](uint32_t pageSet, bool enabled) { emitted.emplace_back(pageSet, enabled); });
    struct Case {
        const char* name;
        Ids selection;
        uint32_t pageSet;
        bool enabled;
        Ids after;
    };
    // The group button is called C on this unit. It need not be the first selected: Control is,
    // and the whole selection still becomes Pad1.
    const Case cases[] = {
        {"a group button after another button", {"Control", "C"}, 1, true, {"Pad1"}},
        {"pads only", {"Pad3", "Pad4"}, 1, true, {"Pad3", "Pad4"}},
        {"switched off", {"C"}, 1, false, {"C"}},
        {"the knob pages", {"C"}, 0, true, {"C"}},
    };
    for (const Case& c : cases) {
        model.selectControl(c.selection.front());
        for (size_t i = 1; i < c.selection.size(); ++i)
            model.selectControlMode(c.selection[i], AssignmentSelectionMode::Toggle);
        ASSERT_EQ(selectedIds(model), c.selection) << c.name;
        // Cleared after the selection is built, so that what is recorded comes from
        // setPageSetEnabled.
        emitted.clear();
        model.setPageSetEnabled(c.pageSet, c.enabled, 0);
        EXPECT_EQ(selectedIds(model), c.after) << c.name;
        if (c.pageSet == 1) {
            EXPECT_EQ(model.isPageSetEnabled(1), c.enabled) << c.name;
            EXPECT_EQ(emitted, (std::vector<std::pair<uint32_t, bool>>{{1, c.enabled}})) << c.name;
        } else {
            EXPECT_TRUE(emitted.empty()) << c.name;
        }
    }
}

// The preference rows' values reach the unit through the proxy and the editor through the map handler.
class BrakkaDeviceValues : public GrooveBoxDeviceValuesTest<BrakkaModelBase, QHL2::BrakkaMK1::Controller> {};

TEST_F(BrakkaDeviceValues, BrightnessInPercentGoesToScreen0ScaledBy127Hundredths) {
    model.setDisplayBrightness(100);
    model.setDisplayBrightness(50);
    model.setDisplayBrightness(0);
    EXPECT_EQ(settings(Codes::SetDisplayBrightness),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 127}, {0, 63}, {0, 0}}));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0].key, BrakkaModelBase::kBrightnessCode);
    EXPECT_EQ(reported[0].value, 127u);
    EXPECT_EQ(reported[1].value, 63u);
}

TEST_F(BrakkaDeviceValues, TheRightContrastGoesToScreen1AndIsReportedAsDisD) {
    // The second argument is the screen, 1 for the right and 0 for the left; it decides both the
    // screen in the message and the key under which the change is reported.
    model.setDisplayContrast(0.25f, 1);
    model.setDisplayContrast(0.75f, 0);
    EXPECT_EQ(settings(Codes::SetDisplayContrast),
              (std::vector<std::pair<uint32_t, uint32_t>>{{1, std::bit_cast<uint32_t>(0.25f)},
                                                          {0, std::bit_cast<uint32_t>(0.75f)}}));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].key, BrakkaModelBase::kRightContrastCode);
    EXPECT_EQ(reported[0].floatValue(), 0.25f);
    EXPECT_EQ(reported[1].key, BrakkaModelBase::kLeftContrastCode);
}

TEST_F(BrakkaDeviceValues, PadSensitivityIsSetAsAFloatValueAndReported) {
    model.setPadSensitivity(0.5f);
    // The other tests on this fixture read the server through settings(); this one counts messages
    // directly and flushes the proxy's requests first, so the count is taken after the message
    // went out.
    ASSERT_TRUE(flushRequests(*model.getController()));
    EXPECT_EQ(server.countOf(Codes::SetValueF), 1u);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].key, BrakkaModelBase::kPadSensitivityCode);
    EXPECT_EQ(reported[0].floatValue(), 0.5f);
}

} // namespace
