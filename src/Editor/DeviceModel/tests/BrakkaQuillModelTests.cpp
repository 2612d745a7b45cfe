// The three small groove boxes' models side by side: their sections, page sets and names, links and groups, page
// limits, the pad pages switched by the template with the selection they leave, the group colour (kept by the MK2
// and MK3 only), the MK3's touch callback, and the preference rows' device values.

#include "GrooveBoxTestSupport.h"
#include "SelectionTestSupport.h"
#include "UnitTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Models/Brakka.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <utility>
#include <vector>

using namespace OV;
using namespace OV::EditorTesting;
namespace Codes = OV::QHL2::Codes;

namespace {

using Ids = std::vector<std::string>;

// Numbers run from 1 to count inclusive without leading zeros, so a count of 16 gives Pad1 to
// Pad16; a count of 0 gives an empty list.
Ids numbered(const std::string& stem, int count) {
    Ids names;
    for (int n = 1; n <= count; ++n)
        names.push_back(stem + std::to_string(n));
    return names;
}

// What each family states, as the tests expect it.
struct QuillMK1 {
    using ModelType = BrakkaQuillModelBase;
    static constexpr const char* kName = "Brakka Quill";
    static constexpr int64_t kMaxKnobPages = IPagesSupport::kUnlimitedPages;
    static constexpr int64_t kMaxPadPages = 8;
    static constexpr bool kKeepsGroupColour = false;
    static std::map<std::string, Ids> links() {
        // The dial with its push and sixteen pads with their pressure, seventeen links in all.
        std::map<std::string, Ids> links{{"Dial", {"Push"}}};
        for (int n = 1; n <= 16; ++n)
            links["Pad" + std::to_string(n)] = {"Pressure" + std::to_string(n)};
        return links;
    }
    static std::vector<Ids> groups() {
        // The order counts, both of the groups and of the names in each, since the test compares
        // the nested lists as they are.
        return {{"F1", "F2", "F3"},
                {"Main", "Enter"},
                {"Browse", "Sampling", "Group", "Repeat"},
                {"Restart", "Prev", "Next", "Grid", "Play", "Rec", "Erase"},
                {"Scene", "Pattern", "Pad Mode", "Navigate", "Duplicate", "Select", "Solo", "Mute"},
                numbered("Pad", 16)};
    }
};

// Inherits the page limits and links of the MK1 and states again only what differs. The members
// are static, so the redeclared names hide the inherited ones at compile time: TypeParam::groups()
// on this type calls the version below, while TypeParam::links() is still the MK1's.
struct QuillMK2 : QuillMK1 {
    using ModelType = BrakkaQuillMK2ModelBase;
    static constexpr const char* kName = "Brakka Quill MK2";
    static constexpr bool kKeepsGroupColour = true;
    static std::vector<Ids> groups() {
        std::vector<Ids> groups = QuillMK1::groups();
        // Only the second group differs: Control comes before Main and there is no Enter.
        groups[1] = {"Control", "Main"};
        return groups;
    }
};

struct QuillMK3 {
    using ModelType = BrakkaQuillMK3ModelBase;
    static constexpr const char* kName = "Brakka Quill MK3";
    // The deletion test further down also uses this 0 to recognise the MK3, so another limit here
    // would change what it expects.
    static constexpr int64_t kMaxKnobPages = 0;
    static constexpr int64_t kMaxPadPages = 16;
    static constexpr bool kKeepsGroupColour = true;
    static std::map<std::string, Ids> links() {
        std::map<std::string, Ids> links{{"Navigation", {"Navigation Push", "Navigation Touch"}},
                                         {"Touchstrip", {"TouchstripCap"}}};
        for (int n = 1; n <= 16; ++n)
            links["Pad" + std::to_string(n)] = {"Pressure" + std::to_string(n)};
        return links;
    }
    static std::vector<Ids> groups() {
        return {numbered("Pad", 16),
                {"Brakka", "Star", "Browser"},
                {"Volume", "Swing", "Tempo", "Plugin", "Sampling"},
                {"Pitch", "Mod", "Perform", "Notes"},
                {"Group", "Auto", "Lock", "NoteRep"},
                {"Restart", "Erase", "Tap", "Follow", "Play", "Rec", "Stop"},
                {"FixedVel", "PadMode", "Keyboard", "Chords", "Step"},
                {"Scene", "Pattern", "Events", "Variation", "Duplicate", "Select", "Solo", "Mute"}};
    }
};

template <class Family> class BrakkaQuillModel : public ::testing::Test {
protected:
    BrakkaQuillModel() { EXPECT_TRUE(model.initLinkedControls()); }

    // The order of ids matters: the first is clicked, which drops the old selection, and the
    // others are toggled on after it. ids has to hold at least one name for front(). A failed
    // assertion leaves this helper, not the calling test.
    void select(const Ids& ids) {
        model.selectControl(ids.front());
        for (size_t i = 1; i < ids.size(); ++i)
            model.selectControlMode(ids[i], AssignmentSelectionMode::Toggle);
        ASSERT_EQ(selectedIds(model), ids);
    }

    typename Family::ModelType model;
};

using Families = ::testing::Types<QuillMK1, QuillMK2, QuillMK3>;
TYPED_TEST_SUITE(BrakkaQuillModel, Families);

TYPED_TEST(BrakkaQuillModel, StatesItsSectionPageSetsLinksAndGroupsInOrder) {
    // The fixture is a template, so its members are reached through this; a bare model would not
    // be found in the dependent base class.
    auto& model = this->model;
    EXPECT_EQ(model.getDisplayName(), TypeParam::kName);
    EXPECT_EQ(model.getSectionCount(), 1u);
    EXPECT_EQ(model.getPageSetCount(), 2u);
    EXPECT_TRUE(model.isPageSetVisible(0));
    EXPECT_TRUE(model.isPageSetVisible(1));
    EXPECT_EQ(model.getPageSetName(0), "Knob Page");
    EXPECT_EQ(model.getPageSetName(1), "Pad Page");
    EXPECT_EQ(model.getPageSetKindName(1), "Group");
    EXPECT_EQ(model.getPageSetKindName(0), "Page");
    EXPECT_EQ(model.getPageName(1, 0), "Pad Page A");
    EXPECT_EQ(model.getPageName(0, 2), "Knob Page 3");
    EXPECT_EQ(model.getMaxPageCount(0), TypeParam::kMaxKnobPages);
    EXPECT_EQ(model.getMaxPageCount(1), TypeParam::kMaxPadPages);
    EXPECT_TRUE(model.isPageSetEnabled(0));

    // Copied into a std::map so that the comparison with the expected links does not depend on the
    // container the model uses.
    std::map<std::string, Ids> links;
    for (const auto& [group, members] : model.linkedControls)
        links[group] = members;
    EXPECT_EQ(links, TypeParam::links());
    EXPECT_EQ(model.controlGroups, TypeParam::groups());
    ASSERT_TRUE(model.initLinkedControls()) << "registering again";
    // Six groups for the MK1 and MK2 and eight for the MK3 must remain after the second call.
    EXPECT_EQ(model.controlGroups.size(), TypeParam::groups().size());
    EXPECT_EQ(model.linkedControls.size(), TypeParam::links().size());

    model.selectDefaultControl();
    EXPECT_EQ(selectedIds(model), Ids{"Pad1"});
}

TYPED_TEST(BrakkaQuillModel, PadPagesSwitchedOnReplaceASelectedUpperPadByPad1AndOffNeverChangeTheSelection) {
    auto& model = this->model;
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
    // Pad3 stands for the lower pads and Pad12 for the upper ones: with the pad pages on, Pad12
    // gives way to Pad1 and takes Pad3 down with it, while Pad3 alone stays. Switching off keeps
    // even two upper pads. The cases share one model, so the last two find the switch off and must
    // leave it so.
    const Case cases[] = {
        {"an upper pad first", {"Pad12", "Pad3"}, 1, true, {"Pad1"}},
        {"a lower pad alone", {"Pad3"}, 1, true, {"Pad3"}},
        {"switched off", {"Pad16", "Pad9"}, 1, false, {"Pad16", "Pad9"}},
        {"the knob pages", {"Pad12"}, 0, true, {"Pad12"}},
        {"no such page set", {"Pad12"}, 2, true, {"Pad12"}},
    };
    for (const Case& c : cases) {
        this->select(c.selection);
        const bool padPagesBefore = model.isPageSetEnabled(1);
        emitted.clear();
        model.setPageSetEnabled(c.pageSet, c.enabled, 0);
        EXPECT_EQ(selectedIds(model), c.after) << c.name;
        if (c.pageSet == 1) {
            EXPECT_EQ(model.isPageSetEnabled(1), c.enabled) << c.name;
            EXPECT_EQ(emitted, (std::vector<std::pair<uint32_t, bool>>{{1, c.enabled}})) << c.name;
        } else {
            EXPECT_EQ(model.isPageSetEnabled(1), padPagesBefore) << c.name << ": the map handler was not asked";
            EXPECT_TRUE(emitted.empty()) << c.name;
        }
    }
}

// The MK1 and MK2 keep the framework's answer; the MK3 lets only pad pages go.
TYPED_TEST(BrakkaQuillModel, OnlyTheMK3LimitsWhichPagesCanBeDeleted) {
    const bool mk3 = TypeParam::kMaxKnobPages == 0;
    // For the MK3 the answers for sets 0, 1 and 2 are no, yes, no; for the others no, yes, yes.
    // The families part at set 2, which is not one of the two page sets.
    for (const int32_t pageSet : {0, 1, 2})
        EXPECT_EQ(this->model.canDeletePage(pageSet), mk3 ? pageSet == 1 : pageSet > 0) << pageSet;
}

TYPED_TEST(BrakkaQuillModel, TheGroupColourIsKeptByTheMK2AndMK3AndEverySettingIsAnAssignmentChange) {
    auto& model = this->model;
    RecordingListener listener;
    model.setEventListener(&listener);
    model.setCurrentGroupColor(7);
    // The MK1 drops the colour and reads back 0, yet the call still counts as an edit: one
    // assignment change is expected from all three.
    EXPECT_EQ(model.getCurrentGroupColor(), TypeParam::kKeepsGroupColour ? 7u : 0u);
    const auto events = listener.events();
    // Other kinds of event are allowed; exactly one has to be an assignment change.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& event) { return event->type == AssignmentChangeEvent::kType; }),
              1);
    // listener is a local and is destroyed before the fixture's model, so the model must not keep
    // the pointer.
    model.setEventListener(nullptr);
}

TEST(BrakkaQuillMK3Model, ATouchReportedByTheMapHandlerPostsAnAnyTouchEvent) {
    BrakkaQuillMK3ModelBase model;
    ASSERT_TRUE(model.initLinkedControls());
    RecordingListener listener;
    model.setEventListener(&listener);
    // The handler is called directly, without a unit: the model has to turn its notice into one
    // event for the listener.
    model.getMapHandler().notifyAnyTouchChanged(true);
    const auto events = listener.events();
    ASSERT_EQ(events.size(), 1u);
    // The type is asserted before the static_cast, which checks nothing at run time.
    ASSERT_EQ(events[0]->type, AnyCapacitiveTouchChangeEvent::kType);
    EXPECT_TRUE(static_cast<const AnyCapacitiveTouchChangeEvent&>(*events[0]).touched);
    model.setEventListener(nullptr);
}

// The preference rows' values reach the unit through the proxy and the editor through the map handler.
class BrakkaQuillDeviceValues
    : public GrooveBoxDeviceValuesTest<BrakkaQuillModelBase, QHL2::BrakkaQuillMK1::Controller> {};

TEST_F(BrakkaQuillDeviceValues, BrightnessGoesToTheScreenAsItIsAndContrastAndSensitivityAsFloats) {
    model.setDisplayBrightness(100);
    // A negative brightness is raised to 0 before it becomes an unsigned word; unclamped, -3 would
    // arrive as 4294967293.
    model.setDisplayBrightness(-3);
    model.setDisplayContrast(0.25f, 0);
    model.setPadSensitivity(0.73f);
    EXPECT_EQ(settings(Codes::SetDisplayBrightness), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 100}, {0, 0}}));
    EXPECT_EQ(settings(Codes::SetDisplayContrast),
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, std::bit_cast<uint32_t>(0.25f)}}));
    EXPECT_EQ(server.countOf(Codes::SetValueF), 1u);
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_EQ(reported[0].key, BrakkaQuillModelBase::kBrightnessCode);
    EXPECT_EQ(reported[0].value, 100u);
    // reported has one entry per call, the clamped one included, so the contrast is entry 2 and
    // the sensitivity entry 3.
    EXPECT_EQ(reported[2].key, BrakkaQuillModelBase::kContrastCode);
    EXPECT_EQ(reported[3].key, BrakkaQuillModelBase::kPadSensitivityCode);
    EXPECT_EQ(reported[3].floatValue(), 0.73f);
}

class BrakkaQuillMK3DeviceValues
    : public GrooveBoxDeviceValuesTest<BrakkaQuillMK3ModelBase, QHL2::BrakkaQuillMK3::Controller> {};

TEST_F(BrakkaQuillMK3DeviceValues, TheLedBrightnessGoesToTheUnitAsTheSlidersPosition) {
    model.setLedBrightness(1);
    model.setLedBrightness(50);
    // The first of each pair is the setting's code, not a screen as in the brightness messages;
    // the values pass unscaled, 1 as 1 and 50 as 50.
    EXPECT_EQ(settings(Codes::SetValueU),
              (std::vector<std::pair<uint32_t, uint32_t>>{{BrakkaQuillMK3ModelBase::kLedBrightnessCode, 1},
                                                          {BrakkaQuillMK3ModelBase::kLedBrightnessCode, 50}}));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].key, BrakkaQuillMK3ModelBase::kLedBrightnessCode);
    EXPECT_EQ(reported[0].value, 1u);
}

} // namespace
