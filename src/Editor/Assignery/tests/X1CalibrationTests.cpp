// The Spindra Dirix X1's and X1 MK2's knob calibrations end to end on the headless window system: each controller
// over a unit attached to the recording server, its wizard run by scripted clicks, and the 'osO' frames the unit
// received, every step to all pots at once; the wizard's titles and messages; no wizard without a connected unit;
// and the texts of both families.

#include "CalibrationTestSupport.h"

#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/TestSupport/AttachedFamilyUnit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace OV::X1CalibrationTesting {

using AssigneryTesting::calibrationFrames;
using AssigneryTesting::DialogTestHost;
using AssigneryTesting::ScriptedWizards;
using Frames = std::vector<std::string>;

// Each mode sent to every pot at once (pot index -1).
Frames toAllPots(std::initializer_list<unsigned> modes) {
    Frames frames;
    for (const unsigned mode : modes)
        frames.push_back(std::to_string(0xFFFFFFFFu) + ":" + std::to_string(mode));
    return frames;
}

struct WizardRun {
    Frames frames;
    Frames messages;
    int runs = 0;
};

// One calibration of the family's unit, run by the clicks; connected or not.
template <class Controller> WizardRun calibrate(const std::vector<std::string>& clicks, bool connected = true) {
    DialogTestHost host;
    EXPECT_TRUE(host.registered());
    ScriptedWizards wizards{host};
    wizards.clicks = clicks;
    QHL2::Testing::AttachedFamilyUnit<Controller> unit;
    unit.setUnsetValueAnswer(0);
    unit.attach();
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
        return {};
    unit.controller.setMainWindow(&wizards);
    if (!connected)
        unit.model().setConnected(false);
    // The X1 starts it from its panel's row, the X1 MK2 through the controller's calibration.
    unit.controller.showCalibrationDialog(0);
    std::uint32_t version = 0;
    EXPECT_TRUE(unit.model().getControllerShared()->getServiceVersion(version));
    return {calibrationFrames(unit), wizards.messages, wizards.runs};
}

struct Row {
    const char* name;
    std::vector<std::string> clicks;
    Frames frames;
};

template <class Controller> void expectRuns() {
    const std::vector<Row> rows = {
        {"to the end", {"NEXT", "NEXT", "NEXT", "FINISH"}, toAllPots({41, 1, 2, 3, 0})},
        {"cancelled on the first position", {"CANCEL"}, toAllPots({41, 1, 42})},
        {"cancelled on the second position", {"NEXT", "CANCEL"}, toAllPots({41, 1, 2, 42})},
        {"cancelled on the centre", {"NEXT", "NEXT", "CANCEL"}, toAllPots({41, 1, 2, 3, 42})},
        {"back to the first position", {"NEXT", "BACK", "CANCEL"}, toAllPots({41, 1, 2, 1, 42})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WizardRun run = calibrate<Controller>(row.clicks);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (::testing::Test::IsSkipped())
            return;
        EXPECT_EQ(run.runs, 1);
        EXPECT_EQ(run.frames, row.frames);
    }
}

TEST(X1Calibration, EveryStepGoesToAllPotsAndTheCentreIsNeverSkipped) {
    {
        SCOPED_TRACE("X1");
        expectRuns<SpindraDirixX1Controller>();
    }
    {
        SCOPED_TRACE("X1 MK2");
        expectRuns<SpindraDirixX1MK2Controller>();
    }
}

TEST(X1Calibration, TheWizardAsksForTheFamilysKnobsByItsTexts) {
    const WizardRun x1 = calibrate<SpindraDirixX1Controller>({"NEXT", "NEXT", "CANCEL"});
    if (::testing::Test::IsSkipped())
        return;
    ASSERT_EQ(x1.messages.size(), 3u);
    EXPECT_NE(x1.messages[0].find("Turn ALL 8 effect knobs"), std::string::npos) << x1.messages[0];
    EXPECT_NE(x1.messages[0].find("to the LEFT"), std::string::npos) << x1.messages[0];
    EXPECT_NE(x1.messages[1].find("to the RIGHT"), std::string::npos) << x1.messages[1];
    EXPECT_NE(x1.messages[2].find("CENTER"), std::string::npos) << x1.messages[2];
    const WizardRun mk2 = calibrate<SpindraDirixX1MK2Controller>({"CANCEL"});
    ASSERT_EQ(mk2.messages.size(), 1u);
    EXPECT_NE(mk2.messages[0].find("Turn ALL knobs"), std::string::npos) << mk2.messages[0];
}

TEST(X1Calibration, ADisconnectedUnitOpensNoWizardAndSendsNothing) {
    for (const WizardRun& run :
         {calibrate<SpindraDirixX1Controller>({}, false), calibrate<SpindraDirixX1MK2Controller>({}, false)}) {
        if (::testing::Test::IsSkipped())
            return;
        EXPECT_EQ(run.runs, 0);
        EXPECT_TRUE(run.frames.empty());
    }
}

TEST(X1CalibrationTexts, EachFamilysTitleInstructionAndDirectionsWhateverTheGroupAndOtherKeysLeaveTheText) {
    SpindraDirixX1Controller x1;
    SpindraDirixX1MK2Controller mk2;
    AssigneryTesting::expectCalibrationTexts({
        {&x1, 0, 0, "Effect Knobs Calibration"},
        {&x1, 1, 0, "Turn ALL 8 effect knobs"},
        {&x1, 2, 0, "to the LEFT"},
        {&x1, 3, 3, "to the RIGHT"},
        {&x1, 4, 0, "kept"},
        {&mk2, 0, 0, "Knobs Calibration"},
        {&mk2, 1, 1, "Turn ALL knobs"},
        {&mk2, 2, 0, "to the LEFT"},
        {&mk2, 3, 0, "to the RIGHT"},
        {&mk2, 4, 0, "kept"},
    });
}

} // namespace OV::X1CalibrationTesting
