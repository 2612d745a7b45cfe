// The Brakka Controller MK2's model: the dial and pads with their linked controls, touches on the unit, range
// selections along the seven groups, the pad pages switched by the template, the pad group's colour, and the
// preference rows' device values (brightness unscaled) as the unit and the map handler see them.

#include "GrooveBoxTestSupport.h"
#include "SelectionTestSupport.h"
#include "UnitTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <utility>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;
namespace FourCC = OV::QHL2::FourCC;

namespace {

using Ids = std::vector<std::string>;

class BrakkaMK2Model : public ::testing::Test {
protected:
    // EXPECT is used because the ASSERT macros return from the function in a way a constructor
    // does not allow; each test on this fixture starts with the links and groups registered.
    BrakkaMK2Model() { EXPECT_TRUE(model.initLinkedControls()); }

    BrakkaMK2ModelBase model;
};

TEST_F(BrakkaMK2Model, LinksTheDialToItsPushAndEachPadToItsPressure) {
    // Seventeen links: one for the dial and one for each of the sixteen pads.
    EXPECT_EQ(model.linkedControls.size(), 17u);
    EXPECT_EQ(model.linkedControls.at("Dial"), Ids{"Push"});
    EXPECT_EQ(model.linkedControls.at("Pad16"), Ids{"Pressure16"});
    EXPECT_EQ(model.controlGroups.size(), 7u);
    EXPECT_EQ(model.controlGroups[5], (Ids{"Restart", "StepL", "StepR", "Grid", "Play", "Rec", "Erase"}));
    EXPECT_EQ(model.controlGroups[6], (Ids{"Control", "Step", "Browse", "Sampling", "All", "AutoWrite"}));
    // A second registration has to leave the counts alone; appending instead would turn the seven
    // groups into fourteen.
    ASSERT_TRUE(model.initLinkedControls()) << "registering again";
    EXPECT_EQ(model.linkedControls.size(), 17u);
    EXPECT_EQ(model.controlGroups.size(), 7u);

    model.selectControl("Pad5");
    ASSERT_EQ(model.getSelectionCount(), 1u);
    ASSERT_NE(model.getSelectedAssignment(0, 1), nullptr);
    EXPECT_EQ(model.getSelectedAssignment(0, 1)->id, "Pressure5");
    // Both a null pointer and an assignment with an empty id count as no action; the null test
    // comes first so that id is not read through a null pointer.
    const QHL2::Assignment* extra = model.getSelectedAssignment(0, 2);
    EXPECT_TRUE(extra == nullptr || extra->id.empty()) << "a pad has no extra action";
    model.selectControl("Dial");
    ASSERT_NE(model.getSelectedAssignment(0, 1), nullptr);
    EXPECT_EQ(model.getSelectedAssignment(0, 1)->id, "Push");
}

// A touch names a single control by its numeric id, while the selection is kept by key control, so
// the model has to find the key control and the position of the touched one in its links. Action 0
// is the key control itself and 1 its first linked control: Pressure3 gives Pad3 with action 1,
// Pad16 stays Pad16 with action 0.
TEST_F(BrakkaMK2Model, ATouchOnTheUnitSelectsTheKeyControlWithTheTouchedAction) {
    struct Case {
        const char* touched;
        const char* selected;
        uint8_t action;
    };
    for (const Case& c : {Case{"Push", "Dial", 1}, Case{"Pad16", "Pad16", 0}, Case{"Pressure3", "Pad3", 1}}) {
        // Knob1 is none of the expected results, so a touch that changed nothing would fail the
        // check below.
        model.selectControl("Knob1");
        const uint32_t id = controlIdOf(model, c.touched);
        ASSERT_NE(id, 0u) << c.touched;
        model.selectTouchedControl(id);
        EXPECT_EQ(selectedIds(model), Ids{c.selected}) << c.touched;
        EXPECT_EQ(model.currentAction, c.action) << c.touched;
    }
}

TEST_F(BrakkaMK2Model, RangeSelectionsRunAlongTheFamilysGroups) {
    struct Case {
        const char* from;
        const char* to;
        Ids selected;
    };
    const Case cases[] = {
        {"Knob2", "Knob6", {"Knob2", "Knob3", "Knob4", "Knob5", "Knob6"}},
        {"GroupB", "GroupD", {"GroupB", "GroupC", "GroupD"}},
    };
    for (const Case& c : cases) {
        model.clearSelection();
        model.selectControl(c.from);
        model.selectControlMode(c.to, AssignmentSelectionMode::Extend);
        // Both lists are sorted as text before they are compared, so the test fixes which controls
        // join the range, not the order in which they were added.
        Ids ids = selectedIds(model);
        std::sort(ids.begin(), ids.end());
        Ids expected = c.selected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected) << c.from << " to " << c.to;
    }
    // "Button6" lies in another group: nothing in between joins the selection.
    model.clearSelection();
    model.selectControl("Knob2");
    model.selectControlMode("Button6", AssignmentSelectionMode::Extend);
    for (const std::string& id : selectedIds(model))
        EXPECT_TRUE(id == "Knob2" || id == "Button6") << id;
}

TEST_F(BrakkaMK2Model, NamesItsPageSets) {
    EXPECT_EQ(model.getDisplayName(), "Brakka Controller MK2");
    EXPECT_EQ(model.getPageName(1, 2), "Pad Page C");
    EXPECT_EQ(model.getPageName(0, 0), "Knob Page 1");
    EXPECT_EQ(model.getMaxPageCount(1), 8);
    EXPECT_EQ(model.getMaxPageCount(0), IPagesSupport::kUnlimitedPages);
    EXPECT_EQ(model.getPageSetCount(), 2u);
    EXPECT_TRUE(model.isPageSetVisible(1));
    EXPECT_FALSE(model.isPageSetVisible(2));
    EXPECT_TRUE(model.isPageSetEnabled(0));
}

// Switching the pad pages on with a group button selected selects "Pad1": the group buttons then select pages.
TEST_F(BrakkaMK2Model, PadPagesSwitchedOnReplaceASelectedGroupButtonByPad1) {
    std::vector<std::pair<uint32_t, bool>> emitted;
    // The lambda writes to emitted by reference, so the connection is declared after it and
    // destroyed before it.
    const GP::ScopedConnection connection = model.pageSetEnabledChanged.connect(
        [&](uint32_t pageSet, bool enabled) { emitted.emplace_back(pageSet, enabled); });
    struct Case {
        const char* name;
        Ids selection;
        uint32_t pageSet;
        bool enabled;
        Ids after;
    };
    // The cases run in order on one model, and the pad page switch carries over: the first turns
    // it on, the second sets it on again and still expects a signal, the third turns it off, and
    // the last two must leave it off.
    const Case cases[] = {
        {"a group button after another button", {"Control", "GroupC"}, 1, true, {"Pad1"}},
        {"pads only", {"Pad3", "Pad4"}, 1, true, {"Pad3", "Pad4"}},
        {"switched off", {"GroupC"}, 1, false, {"GroupC"}},
        {"the knob pages", {"GroupC"}, 0, true, {"GroupC"}},
        {"no such page set", {"GroupC"}, 2, false, {"GroupC"}},
    };
    for (const Case& c : cases) {
        // The first click replaces what the previous case left, and the toggles then add to it;
        // the assertion below stops the test if the starting selection is not exact.
        model.selectControl(c.selection.front());
        for (size_t i = 1; i < c.selection.size(); ++i)
            model.selectControlMode(c.selection[i], AssignmentSelectionMode::Toggle);
        ASSERT_EQ(selectedIds(model), c.selection) << c.name;
        const bool padPagesBefore = model.isPageSetEnabled(1);
        emitted.clear();
        model.setPageSetEnabled(c.pageSet, c.enabled, 0);
        EXPECT_EQ(selectedIds(model), c.after) << c.name;
        if (c.pageSet == 1) {
            EXPECT_EQ(model.isPageSetEnabled(1), c.enabled) << c.name;
            EXPECT_EQ(emitted, (std::vector<std::pair<uint32_t, bool>>{{1, c.enabled}})) << c.name;
        } else {
            // Set 0 has no switch of its own here and set 2 does not exist, so neither may touch
            // the pad pages' switch or raise the signal.
            EXPECT_EQ(model.isPageSetEnabled(1), padPagesBefore) << c.name;
            EXPECT_TRUE(emitted.empty()) << c.name;
        }
    }
}

TEST_F(BrakkaMK2Model, TheGroupColourOfTheCurrentPadPageIsAnEditOfTheTemplate) {
    RecordingListener listener;
    model.setEventListener(&listener);
    model.setCurrentGroupColor(7);
    EXPECT_EQ(model.getCurrentGroupColor(), 7u);
    EXPECT_EQ(model.getMapHandler().getGroupColorOfCurrentPage(), 7);
    const auto events = listener.events();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& event) { return event->type == AssignmentChangeEvent::kType; }),
              1);
    // The listener is a local and the fixture's model outlives it, so the pointer is taken back
    // before the function ends.
    model.setEventListener(nullptr);
}

// The preference rows' values reach the unit through the proxy and the editor through the map handler.
class BrakkaMK2DeviceValues : public GrooveBoxDeviceValuesTest<BrakkaMK2ModelBase, QHL2::BrakkaMK2::Controller> {};

TEST_F(BrakkaMK2DeviceValues, BrightnessGoesToScreen0Unscaled) {
    model.setDisplayBrightness(100);
    model.setDisplayBrightness(37);
    model.setDisplayBrightness(0);
    // Each pair is the screen and the value sent; 37 arriving as 37 shows that no scale is applied
    // on this model.
    EXPECT_EQ(settings(Codes::SetDisplayBrightness),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, 100}, {0, 37}, {0, 0}}));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[1].key, BrakkaMK2ModelBase::kBrightnessCode);
    EXPECT_EQ(reported[1].value, 37u);
}

TEST_F(BrakkaMK2DeviceValues, TheRightContrastGoesToScreen1AndIsReportedAsDisDAndPadSensitivityAsAFloat) {
    model.setDisplayContrast(0.25f, 1);
    model.setPadSensitivity(0.5f);
    // A contrast travels as the bits of its float in a 32-bit word, so 0.25 is expected as
    // 0x3E800000 rather than as a rounded integer.
    EXPECT_EQ(settings(Codes::SetDisplayContrast),
              (std::vector<std::pair<uint32_t, uint32_t>>{{1, std::bit_cast<uint32_t>(0.25f)}}));
    EXPECT_EQ(server.countOf(Codes::SetValueF), 1u);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].key, BrakkaMK2ModelBase::kRightContrastCode);
    EXPECT_EQ(reported[0].floatValue(), 0.25f);
    EXPECT_EQ(reported[1].key, BrakkaMK2ModelBase::kPadSensitivityCode);
}

} // namespace
