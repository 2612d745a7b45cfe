// The deck families' calibrations end to end on the headless window system: the S2's and S4's editor controllers
// over a unit attached to the recording server, their wizards run by scripted clicks, and the frames the unit
// received ('osO' pot and mode, 'jsO' jog wheel and mode, 'jgO' queries); the texts of both families; no wizard
// without a connected unit; and a proxy released from another thread while the pot wizard runs.

#include "CalibrationTestSupport.h"

#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/TestSupport/AttachedFamilyUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OV {
namespace {

using AssigneryTesting::calibrationFrames;
using AssigneryTesting::DialogTestHost;
using AssigneryTesting::overPots;
using AssigneryTesting::ScriptedWizards;

// The members are built in this order and destroyed in reverse: the host registers the application
// and starts the widget library, the wizards keep a reference to the host, and the unit goes first
// at the end, while the wizards its controller points to still exist. SetUp leaves the unit
// unattached, so a test calls unit.attach() itself.
template <class Family> class DeckCalibration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.registered());
        unit.controller.setMainWindow(&wizards);
    }
    // Waits until the server recorded what the proxy sent before.
    void flush() {
        // The version is a query with an answer, so once it returns the server has dealt with the
        // frames sent earlier. The number itself is not looked at.
        std::uint32_t version = 0;
        ASSERT_TRUE(unit.model().getControllerShared()->getServiceVersion(version));
    }

    DialogTestHost host;
    ScriptedWizards wizards{host};
    QHL2::Testing::AttachedFamilyUnit<Family> unit;
};

using S4Calibration = DeckCalibration<SpindraDirixS4Controller>;
using S2Calibration = DeckCalibration<SpindraDirixS2Controller>;

// The order counts, because overPots writes the pots as listed and the frames are compared as a
// sequence: 39 down to 36, then 23 down to 20.
const std::vector<unsigned> kS4EffectKnobs = {39, 38, 37, 36, 23, 22, 21, 20};

// One table row: the clicks drive the wizard, and the expected frames are the modes crossed with
// the pots. Modes {41, 1, 2, 0} over pots {6} expect "6:41", "6:1", "6:2", "6:0".
struct PotRow {
    const char* name;
    bool s4;
    std::uint32_t group;
    std::vector<std::string> clicks;
    std::vector<unsigned> modes;
    std::vector<unsigned> pots;
};

// The frames one pot calibration of the family sent, run by the clicks.
template <class Family> std::vector<std::string> potRun(ScriptedWizards& wizards, std::uint32_t group) {
    // A new unit for each run, so the recorded frames belong to this run alone.
    QHL2::Testing::AttachedFamilyUnit<Family> unit;
    unit.attach();
    // A fatal failure or a skip inside attach() leaves only attach(), so it has to be asked for
    // here. ASSERT macros cannot be used in a function that returns a value, hence the empty list
    // and the second check in runPotRows.
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
        return {};
    unit.controller.setMainWindow(&wizards);
    unit.controller.startPotiCalibration(group);
    std::uint32_t version = 0;
    // The same wait as the fixture's flush(): without it the last frames might not be recorded yet
    // when they are read.
    EXPECT_TRUE(unit.model().getControllerShared()->getServiceVersion(version));
    return calibrationFrames(unit);
}

void runPotRows(const std::vector<PotRow>& rows) {
    for (const PotRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Host and wizards are made anew for each row, so that runs and messages start empty and
        // no dialog state passes from one row to the next.
        DialogTestHost host;
        ScriptedWizards wizards{host};
        wizards.clicks = row.clicks;
        const std::vector<std::string> frames = row.s4 ? potRun<SpindraDirixS4Controller>(wizards, row.group)
                                                       : potRun<SpindraDirixS2Controller>(wizards, row.group);
        // Stops the table when potRun gave up, since its empty list would otherwise be reported as
        // wrong frames.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (::testing::Test::IsSkipped())
            return;
        EXPECT_EQ(wizards.runs, 1);
        EXPECT_EQ(frames, overPots(row.modes, row.pots));
    }
}

// Modes 41 and 1 go out as the first page opens, before any click, and each NEXT brings the next
// mode. A run to the end closes with 0, an abandoned one with 42, whether by CANCEL or by the
// close box. BACK sends the earlier position again, so NEXT, BACK, CANCEL gives 41, 1, 2, 1, 42.
// With eight knobs the complete S4 run is 5 x 8 = 40 frames.
TEST(DeckPotCalibration, EachWizardMomentSendsItsModeToEveryPotOfTheGroup) {
    runPotRows({
        {"S4 effect knobs, to the end", true, 0, {"NEXT", "NEXT", "NEXT", "FINISH"}, {41, 1, 2, 3, 0}, kS4EffectKnobs},
        {"S4 crossfader skips the centre", true, 3, {"NEXT", "NEXT", "FINISH"}, {41, 1, 2, 0}, {6}},
        {"S2 crossfader skips the centre", false, 3, {"NEXT", "NEXT", "FINISH"}, {41, 1, 2, 0}, {21}},
        {"S4 cancel on the second position", true, 0, {"NEXT", "CANCEL"}, {41, 1, 2, 42}, kS4EffectKnobs},
        {"S4 back from the second position", true, 0, {"NEXT", "BACK", "CANCEL"}, {41, 1, 2, 1, 42}, kS4EffectKnobs},
        {"S4 close box on the centre", true, 0, {"NEXT", "NEXT", "close box"}, {41, 1, 2, 3, 42}, kS4EffectKnobs},
    });
}

TEST_F(S4Calibration, TheEffectKnobPagesShowTheFamilysTexts) {
    OV_ASSERT_SET_UP(unit.attach());
    // A message is kept before each click, so four clicks give four texts. FINISH closes the
    // dialog, and therefore no fifth is added after it.
    wizards.clicks = {"NEXT", "NEXT", "NEXT", "FINISH"};
    unit.controller.startPotiCalibration(0);
    EXPECT_EQ(wizards.messages, (std::vector<std::string>{
                                    "Turn ALL 8 effect knobs of your hardware controller fully to the LEFT.",
                                    "Turn ALL 8 effect knobs of your hardware controller fully to the RIGHT.",
                                    "Turn ALL 8 effect knobs of your hardware controller to the CENTER position.",
                                    "The calibration completed successfully.",
                                }));
}

TEST_F(S2Calibration, TheFaderPagesShowTheFamilysTexts) {
    OV_ASSERT_SET_UP(unit.attach());
    // The faders have no centre page: two NEXT reach the success page, where the effect knobs need
    // three.
    wizards.clicks = {"NEXT", "NEXT", "FINISH"};
    unit.controller.startPotiCalibration(2);
    EXPECT_EQ(wizards.messages, (std::vector<std::string>{
                                    "Move ALL vertical faders of your hardware controller fully DOWN.",
                                    "Move ALL vertical faders of your hardware controller fully UP.",
                                    "The calibration completed successfully.",
                                }));
}

TEST_F(S4Calibration, AJogWheelRunSendsEachPositionAndAsksTheUnitAfterEach) {
    OV_ASSERT_SET_UP(unit.attach());
    // The state the unit answers to 'jgO'. With 0 the wizard moves on to the next position; 255 or
    // no answer leads to the failure page, as a later test shows.
    unit.setJogwheelState(0);
    wizards.clicks = {"NEXT", "NEXT", "NEXT", "NEXT", "NEXT", "FINISH"};
    unit.controller.startJogwheelCalibration(1);
    flush();
    // Five NEXT send the modes 2, 3, 4, 1 and 10 to jog wheel 1, each followed by a query, and 0
    // ends the calibration: eleven frames in all.
    std::vector<std::string> expected = {"1:2", "jgO", "1:3", "jgO", "1:4", "jgO", "1:1", "jgO", "1:10", "jgO", "1:0"};
    // The success page asks once more as FINISH closes it.
    std::vector<std::string> frames = calibrationFrames(unit);
    // Must be fatal, as the next line builds a range of expected.size() frames from the start. How
    // many queries follow is left open, so just their kind is checked.
    ASSERT_GE(frames.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.begin() + std::ptrdiff_t(expected.size())), expected);
    for (std::size_t i = expected.size(); i < frames.size(); ++i)
        EXPECT_EQ(frames[i], "jgO") << "nothing but queries follow the end";
    EXPECT_EQ(wizards.messages.back(), "The jogwheel calibrated successfully.");
}

TEST_F(S2Calibration, RestoreSendsTheFactoryModeAndEnds) {
    OV_ASSERT_SET_UP(unit.attach());
    unit.setJogwheelState(0);
    // RESTORE takes the place of the positions: one factory mode, one query and the ending 0,
    // after which FINISH merely closes the page.
    wizards.clicks = {"RESTORE", "FINISH"};
    unit.controller.startJogwheelCalibration(0);
    flush();
    const std::vector<std::string> frames = calibrationFrames(unit);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.begin() + 3),
              (std::vector<std::string>{"0:4012", "jgO", "0:0"}));
}

// An empty optional makes the unit leave the query unanswered. Both cases must end alike: the
// first position is sent and asked for, then 0 ends the calibration although it failed.
TEST(DeckJogwheelCalibration, AStateOf255OrNoAnswerShowsTheFailureAndEndsTheCalibration) {
    for (const std::optional<std::uint32_t> state :
         {std::optional<std::uint32_t>(255), std::optional<std::uint32_t>()}) {
        SCOPED_TRACE(state ? "255" : "no answer");
        DialogTestHost host;
        ScriptedWizards wizards{host};
        QHL2::Testing::AttachedFamilyUnit<SpindraDirixS4Controller> unit;
        OV_ASSERT_SET_UP(unit.attach());
        unit.setJogwheelState(state);
        unit.controller.setMainWindow(&wizards);
        wizards.clicks = {"NEXT", "FINISH"};
        unit.controller.startJogwheelCalibration(0);
        std::uint32_t version = 0;
        ASSERT_TRUE(unit.model().getControllerShared()->getServiceVersion(version));
        EXPECT_EQ(calibrationFrames(unit), (std::vector<std::string>{"0:2", "jgO", "0:0"}));
        // The first message is the opening page, the second the failure page as it showed before
        // FINISH was clicked.
        ASSERT_EQ(wizards.messages.size(), 2u);
        EXPECT_EQ(wizards.messages[1],
                  "Recalibration of the jogwheel failed. Please try again or contact support if the problem persists.");
    }
}

TEST_F(S4Calibration, WithoutAConnectedUnitNoWizardRunsAndNothingIsSent) {
    OV_ASSERT_SET_UP(unit.attach());
    // Only the model's connected state changes; the proxy stays, so flush() still gets its answer.
    // An empty frame list then means that the controller sent nothing, not that there was no way
    // to send.
    unit.model().setConnected(false);
    unit.controller.startPotiCalibration(0);
    unit.controller.startJogwheelCalibration(0);
    EXPECT_FALSE(unit.controller.hasJogwheelCalibrationState(0));
    flush();
    EXPECT_EQ(wizards.runs, 0);
    EXPECT_TRUE(calibrationFrames(unit).empty());
}

TEST_F(S4Calibration, AProxyReleasedFromAnotherThreadDuringTheWizardSendsNothingMore) {
    OV_ASSERT_SET_UP(unit.attach());
    // Keeps the proxy alive after the model lets go of it. The wait below needs it, because
    // flush() reaches the proxy through the model, which has none by then.
    const std::shared_ptr<QHL2::Controller> attached = unit.model().getControllerShared();
    wizards.clicks = {"NEXT", "NEXT", "FINISH"};
    // The join makes the release complete before the first NEXT is clicked. By then the first page
    // has already sent its two modes, 41 and 1, and the remaining clicks must run the wizard to
    // its end without a proxy.
    wizards.beforeFirstClick = [this] { std::thread([this] { unit.model().releaseController(); }).join(); };
    unit.controller.startPotiCalibration(3);
    std::uint32_t version = 0;
    ASSERT_TRUE(attached->getServiceVersion(version));
    EXPECT_EQ(calibrationFrames(unit), overPots({41, 1}, {6})) << "the wizard's first page only";
    EXPECT_EQ(unit.model().getControllerShared(), nullptr);
}

TEST(DeckCalibrationTexts, TheTablesByFamilyKeyAndGroupLeaveOtherKeysAlone) {
    SpindraDirixS2Controller s2;
    SpindraDirixS4Controller s4;
    // In these rows key 0 is the title and keys 1 to 3 the wording of the positions. Key 4 and the
    // groups 4 and -1 lie outside the tables, and there the caller's string must stay untouched.
    AssigneryTesting::expectCalibrationTexts({
        {&s2, 0, 0, "Effect Knobs Calibration"},
        {&s4, 1, 0, "Turn ALL 8 effect knobs"},
        {&s2, 0, 1, "EQ Knobs and Sample Vol Calibration"},
        {&s2, 1, 1, "Turn ALL 6 eq and the sample vol knob"},
        {&s4, 0, 1, "EQs & Filters Calibration"},
        {&s4, 1, 1, "Turn ALL 16 eq and filter knobs"},
        {&s4, 2, 2, "DOWN"},
        {&s2, 3, 2, "UP"},
        {&s4, 0, 3, "Crossfader Calibration"},
        {&s2, 2, 3, "to the LEFT"},
        {&s4, 3, 3, "to the RIGHT"},
        {&s4, 4, 0, "kept"},
        {&s2, 0, 4, "kept"},
        {&s4, 0, -1, "kept"},
    });
    // The flag swaps the sides: index 0 is the right wheel with true and the left one with false,
    // and index 1 with true is the left again. Both families give the same texts.
    for (IController* controller : {static_cast<IController*>(&s2), static_cast<IController*>(&s4)}) {
        std::string text = "kept";
        controller->getJogCalibrationText(0, true, text);
        EXPECT_EQ(text, "Jog Wheel ( Right ) Calibration");
        controller->getJogCalibrationText(0, false, text);
        EXPECT_EQ(text, "Jog Wheel ( Left ) Calibration");
        controller->getJogCalibrationText(1, true, text);
        EXPECT_EQ(text, "Jog Wheel ( Left ) Calibration");
    }
}

} // namespace
} // namespace OV
