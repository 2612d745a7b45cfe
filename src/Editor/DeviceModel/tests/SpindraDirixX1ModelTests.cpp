// The Spindra Dirix X1 and X1 MK2 models: the links of their encoders (and the X1 MK2's touch strip) in order, the
// selection of a group control carrying its buttons' assignments, a touched button selecting its encoder, the
// controls without a resolution setting, the default selection, and the X1 MK2's four controllers sharing one
// master.

#include "SelectionTestSupport.h"

#include "OV/Editor/SpindraDirixControllers.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV::X1ModelTesting {
namespace {

using namespace OV::EditorTesting;

using Ids = std::vector<std::string>;

// An action with no assignment gives an empty string, so a test can compare a missing link with ""
// instead of dereferencing a null pointer.
std::string secondActionOf(Model& model, uint8_t action) {
    const QHL2::Assignment* assignment = model.getSelectedAssignment(0, action);
    return assignment == nullptr ? std::string() : assignment->id;
}

TEST(X1Model, EachEncoderCarriesTheButtonAtItsPlaceAndATouchedButtonSelectsTheEncoder) {
    // Each inner list starts with the encoder, and a button's position in it is the action that
    // carries the button: "BtnUpperA" at position 1 is action 1. The parentheses around the
    // expected value keep the commas inside its braces from splitting the macro's arguments.
    EXPECT_EQ(registeredLinks<SpindraDirixX1ModelBase>(), (std::vector<Ids>{{"Left Browse", "BtnUpperA"},
                                                                            {"Right Browse", "BtnUpperB"},
                                                                            {"Left Size", "BtnLowerA"},
                                                                            {"Right Size", "BtnLowerB"}}));
    SpindraDirixX1ModelBase x1;
    ASSERT_TRUE(x1.initLinkedControls());
    EXPECT_EQ(selectedIds(x1), Ids{"Left On"}) << "registering selects the default control";

    // The link list of "Right Size" has two entries, so action 1 yields its button and action 2
    // yields nothing.
    x1.selectControl("Right Size");
    EXPECT_EQ(secondActionOf(x1, 1), "BtnLowerB");
    EXPECT_EQ(secondActionOf(x1, 2), "") << "one linked control only";

    for (const auto& [button, encoder] : {std::pair{"BtnUpperA", "Left Browse"}, {"BtnLowerB", "Right Size"}}) {
        SCOPED_TRACE(button);
        // Each round starts from an unrelated control, so the selection checked below comes from
        // this touch and not from the round before.
        x1.selectControl("Left Play");
        const uint32_t id = controlIdOf(x1, button);
        ASSERT_NE(id, 0u);
        // A touch arrives as a numeric id, not a name. The button does not become the selected
        // control itself: its encoder does, and currentAction moves to the button's place in the
        // link list.
        x1.selectTouchedControl(id);
        EXPECT_EQ(selectedIds(x1), Ids{encoder});
        EXPECT_EQ(x1.currentAction, 1);
    }
}

TEST(X1Model, TheEightEffectKnobsHaveNoResolutionAndAnEmptySelectionFallsBackToLeftOn) {
    SpindraDirixX1ModelBase x1;
    ASSERT_TRUE(x1.initLinkedControls());
    EXPECT_EQ(x1.excludedControlNames, (std::set<std::string>{"Left D/W", "Left P1", "Left P2", "Left P3", "Right D/W",
                                                              "Right P1", "Right P2", "Right P3"}));
    x1.selectControl("Right P2");
    EXPECT_FALSE(x1.canEditSelectedResolution(0));
    x1.selectControl("Left Browse");
    EXPECT_TRUE(x1.canEditSelectedResolution(0)) << "the encoders keep theirs";

    // "Left Browse" is the only selected control, so taking it out would leave nothing selected.
    // The model then selects its default control, the same one as after initLinkedControls().
    ASSERT_TRUE(x1.removeFromSelection("Left Browse"));
    EXPECT_EQ(selectedIds(x1), Ids{"Left On"});
}

TEST(X1MK2Model, TheEncodersCarryTheirTwoButtonsAndTheStripItsOneWithoutAResolution) {
    EXPECT_EQ(registeredLinks<SpindraDirixX1MK2Model>(),
              (std::vector<Ids>{{"DialLooptLeft", "ButtonLooppLeft", "ButtonLooptcLeft"},
                                {"DialBrowset", "ButtonBrowsep", "ButtonBrowsetc"},
                                {"DialLooptRight", "ButtonLooppRight", "ButtonLooptcRight"},
                                {"Touchstrip", "ButtonTouchstrip"}}));
    SpindraDirixX1MK2Model mk2;
    ASSERT_TRUE(mk2.initLinkedControls());
    EXPECT_EQ(mk2.excludedControlNames, std::set<std::string>{"Touchstrip"});

    mk2.selectControl("DialBrowset");
    EXPECT_EQ(secondActionOf(mk2, 1), "ButtonBrowsep");
    EXPECT_EQ(secondActionOf(mk2, 2), "ButtonBrowsetc");
    EXPECT_TRUE(mk2.canEditSelectedResolution(0));

    mk2.selectControl("Touchstrip");
    EXPECT_EQ(secondActionOf(mk2, 1), "ButtonTouchstrip");
    EXPECT_EQ(secondActionOf(mk2, 2), "");
    EXPECT_FALSE(mk2.canEditSelectedResolution(0));

    // Selecting a control outside every link list first makes the change of selection visible.
    // "ButtonLooptcRight" is the third entry of its list, so the touch must give action 2, where
    // the X1 buttons above give 1.
    mk2.selectControl("ButtonPlayLeft");
    const uint32_t id = controlIdOf(mk2, "ButtonLooptcRight");
    ASSERT_NE(id, 0u);
    mk2.selectTouchedControl(id);
    EXPECT_EQ(selectedIds(mk2), Ids{"DialLooptRight"});
    EXPECT_EQ(mk2.currentAction, 2);

    ASSERT_TRUE(mk2.removeFromSelection("DialLooptRight"));
    EXPECT_EQ(selectedIds(mk2), Ids{"ButtonFxonLeft"});
}

TEST(X1MK2Controllers, FourUnitsNamedByNumberShareOneMasterThatTheLastOneTakesAlong) {
    using Controller = SpindraDirixX1MK2Controller;
    // The master and its count are static and outlive a single test. A controller still alive from
    // elsewhere would falsify every count below, so the test stops here in that case.
    ASSERT_EQ(Controller::sharedMaster, nullptr);
    std::vector<std::unique_ptr<Controller>> units;
    for (uint32_t unit = 0; unit < 4; ++unit)
        units.push_back(std::make_unique<Controller>(unit));
    // Units count from 0 but names from 1: unit 3 is called "Spindra Dirix X1 MK2 - 4".
    for (uint32_t unit = 0; unit < 4; ++unit)
        EXPECT_EQ(units[unit]->getName(), "Spindra Dirix X1 MK2 - " + std::to_string(unit + 1));
    // This plain pointer only serves to compare identity and does not keep the master alive, so it
    // must not be used once the last unit is gone.
    SpindraDirixX1MK2MasterModel* master = Controller::sharedMaster.get();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(Controller::masterRefCount, 4);

    // Shrinking the vector destroys units 1 to 3 and leaves unit 0 holding the master.
    units.resize(1);
    EXPECT_EQ(Controller::sharedMaster.get(), master) << "three gone, the master stays";
    EXPECT_EQ(units[0]->getModel()->getMaster(), master);
    units.clear();
    EXPECT_EQ(Controller::sharedMaster, nullptr);
    EXPECT_EQ(Controller::masterRefCount, 0);

    // Unit 2 is created with no unit 0 before it, so whichever unit comes first builds the master.
    Controller again(2);
    EXPECT_NE(Controller::sharedMaster, nullptr) << "a new controller builds a new master";
}

} // namespace
} // namespace OV::X1ModelTesting
