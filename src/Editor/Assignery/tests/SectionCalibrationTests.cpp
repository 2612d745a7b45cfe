// The section families', the D2's, the F1's and the mixers' pot calibrations end to end on the headless window system:
// the S2 MK2's, S4 MK2's, S5's, S8's, D2's, F1's, Z1's and Z2's editor controllers over a unit attached to the
// recording server, their wizards run by scripted clicks, and the 'osO' frames (pot and mode) the unit received for
// every group; the families' texts; no wizard without a connected unit; and a proxy released from another thread
// while the wizard runs.

#include "CalibrationTestSupport.h"

#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/TestSupport/AttachedFamilyUnit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace OV::SectionCalibrationTesting {

using AssigneryTesting::calibrationFrames;
using AssigneryTesting::DialogTestHost;
using AssigneryTesting::overPots;
using AssigneryTesting::ScriptedWizards;

// Pots first to last.
std::vector<unsigned> potRange(unsigned first, unsigned last) {
    // Both ends count, so potRange(9, 16) gives the eight pots 9 to 16 and potRange(0, 3) gives
    // four. The subtraction is unsigned: last must not lie more than one below first, or the size
    // wraps to a huge number.
    std::vector<unsigned> pots(last - first + 1);
    std::iota(pots.begin(), pots.end(), first);
    return pots;
}

// The frames a calibration that start begins on the family's controller sent, run by the wizards' clicks; the pages'
// messages stay with the wizards.
template <class Family, class Start> std::vector<std::string> framesOfRun(ScriptedWizards& wizards, Start start) {
    // The unit is made anew for each run, so the frames returned belong to this run alone. The
    // wizards come from the caller and outlive the unit, which lets a test start several runs with
    // them and read all their messages together.
    QHL2::Testing::AttachedFamilyUnit<Family> unit;
    // The map handlers of the families with screens read device values of their own as the proxy arrives.
    unit.setUnsetValueAnswer(0);
    unit.attach();
    // This function returns a value, so it can't use the fatal assertions itself. A failed or
    // skipped attach shows only in the test's state, and the empty result then means "no run", not
    // "no frames". Callers look at that state before they compare.
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped())
        return {};
    // The wizards take the main window's place before start is called, since the calibration runs
    // and ends inside start. By the time it returns, the scripted clicks are used and the frames
    // can be read.
    unit.controller.setMainWindow(&wizards);
    start(unit.controller);
    // The version's value is not looked at, only that the question is answered. It is asked after
    // the run and before the frames are read, and that order has to stay.
    std::uint32_t version = 0;
    EXPECT_TRUE(unit.model().getControllerShared()->getServiceVersion(version));
    return calibrationFrames(unit);
}

// A pot calibration of the family's group, started as the section families' panels start it.
template <class Family> std::vector<std::string> potRun(ScriptedWizards& wizards, std::uint32_t group) {
    // The group is captured by value, and the family is fixed by the template argument. Each
    // instance therefore has the plain signature of PotRunner and can stand in a table next to the
    // other families.
    return framesOfRun<Family>(wizards, [group](Family& controller) { controller.showCalibrationDialog(group); });
}

using PotRunner = std::vector<std::string> (*)(ScriptedWizards&, std::uint32_t);

// One run and what it must send, given as modes and pots that overPots expands to one "pot:mode"
// frame for each pair. The S2 MK2's crossfader, with modes 41, 1, 2, 0 and pot 0 alone, expects
// "0:41", "0:1", "0:2", "0:0". The pots are listed in the order they are sent, since the
// comparison is of whole vectors.
struct PotRow {
    const char* name;
    PotRunner run;
    std::uint32_t group;
    std::vector<std::string> clicks;
    std::vector<unsigned> modes;
    std::vector<unsigned> pots;
};

// One click for each page: the left, right and centre positions, then the closing message, which
// takes FINISH. A list of clicks has to fit its group, because a group without a centre has one
// page fewer.
const std::vector<std::string> kToTheCentre = {"NEXT", "NEXT", "NEXT", "FINISH"};
const std::vector<std::string> kPastTheCentre = {"NEXT", "NEXT", "FINISH"};
// The modes of a completed run. 41 and 1 belong to the first page, 2 to the second and 3 to the
// centre page; 0 ends the run. A cancelled run stops where it is and sends 42 in place of the
// rest, so CANCEL on the first page gives 41, 1, 42.
const std::vector<unsigned> kWithCentre = {41, 1, 2, 3, 0};
const std::vector<unsigned> kWithoutCentre = {41, 1, 2, 0};

// Each constant is a pointer to potRun for one family, so a row picks its controller type by an
// ordinary value.
constexpr PotRunner kS2MK2 = &potRun<SpindraDirixS2MK2Controller>;
constexpr PotRunner kS4MK2 = &potRun<SpindraDirixS4MK2Controller>;
constexpr PotRunner kS5 = &potRun<SpindraDirixS5Controller>;
constexpr PotRunner kS8 = &potRun<SpindraDirixS8Controller>;
constexpr PotRunner kD2 = &potRun<SpindraDirixD2Controller>;
constexpr PotRunner kF1 = &potRun<SpindraDirixF1Controller>;
// The F1 backs up, restores and ends the calibration on every pot at once.
const std::string kAllPots = std::to_string(0xFFFFFFFFu);
// One frame for all pots, not one for each: allPots(41) is the single entry "4294967295:41".
std::vector<std::string> allPots(unsigned mode) {
    return {kAllPots + ":" + std::to_string(mode)};
}
// The parts are put one after the other in the order given, which must be the order of sending.
// For the F1's knobs that is 1 frame, then 3 modes on 4 pots, then 1 frame: 14 in all.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> frames;
    for (const auto& part : parts)
        frames.insert(frames.end(), part.begin(), part.end());
    return frames;
}

// In these families the backup, the positions and the end or the restore all go to the group's own
// pots, so a list of modes and a list of pots describe a whole run. Families that address every
// pot at once can't be written this way and have their rows in FramesRow.
TEST(SectionPotCalibration, EveryGroupOfEveryFamilySendsEachWizardMomentToItsPots) {
    const std::vector<PotRow> rows = {
        {"S2 MK2 effect knobs", kS2MK2, 0, kToTheCentre, kWithCentre, potRange(9, 16)},
        {"S2 MK2 EQ and sample volume knobs", kS2MK2, 1, kToTheCentre, kWithCentre, {17, 20, 18, 21, 19, 22, 5, 4}},
        {"S2 MK2 vertical faders", kS2MK2, 2, kPastTheCentre, kWithoutCentre, {1, 7, 8, 2}},
        {"S2 MK2 crossfader", kS2MK2, 3, kPastTheCentre, kWithoutCentre, {0}},
        {"S4 MK2 effect knobs, cancelled on the first position", kS4MK2, 0, {"CANCEL"}, {41, 1, 42}, potRange(28, 35)},
        {"S4 MK2 EQ and filter knobs",
         kS4MK2,
         1,
         kToTheCentre,
         kWithCentre,
         {8, 12, 16, 20, 9, 13, 17, 21, 10, 14, 18, 22, 11, 15, 19, 23}},
        {"S4 MK2 vertical faders", kS4MK2, 2, kPastTheCentre, kWithoutCentre, {24, 25, 26, 27, 1, 2}},
        {"S4 MK2 crossfader", kS4MK2, 3, kPastTheCentre, kWithoutCentre, {0}},
        {"S5 effect knobs, cancelled on the centre",
         kS5,
         0,
         {"NEXT", "NEXT", "CANCEL"},
         {41, 1, 2, 3, 42},
         potRange(29, 36)},
        {"S5 mixer knobs", kS5, 1, kToTheCentre, kWithCentre, potRange(5, 28)},
        {"S5 mixer faders", kS5, 2, kPastTheCentre, kWithoutCentre, potRange(0, 3)},
        {"S5 crossfader", kS5, 3, kPastTheCentre, kWithoutCentre, {4}},
        {"S8 effect knobs, cancelled on the second position",
         kS8,
         0,
         {"NEXT", "CANCEL"},
         {41, 1, 2, 42},
         potRange(13, 20)},
        {"S8 mixer knobs", kS8, 1, kToTheCentre, kWithCentre, potRange(21, 45)},
        {"S8 short faders", kS8, 2, kPastTheCentre, kWithoutCentre, potRange(0, 7)},
        {"S8 channel faders", kS8, 3, kPastTheCentre, kWithoutCentre, potRange(8, 11)},
        {"S8 crossfader", kS8, 4, kPastTheCentre, kWithoutCentre, {12}},
        {"D2 effect knobs", kD2, 0, kToTheCentre, kWithCentre, potRange(4, 7)},
        {"D2 faders", kD2, 1, kPastTheCentre, kWithoutCentre, potRange(0, 3)},
        {"D2 faders, cancelled on the first position", kD2, 1, {"CANCEL"}, {41, 1, 42}, potRange(0, 3)},
    };
    for (const PotRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Host and wizards are new for each row, so the count of runs starts at zero and no click
        // left over from one row can reach the next. The wizards are built on the host and must be
        // declared after it.
        DialogTestHost host;
        ASSERT_TRUE(host.registered());
        ScriptedWizards wizards{host};
        wizards.clicks = row.clicks;
        const std::vector<std::string> frames = row.run(wizards, row.group);
        // A failed attach returns no frames. Stopping here keeps the report at the real cause
        // instead of adding a mismatch of frames, and the rows after it are not tried.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // A skip ends the whole test, not just this row.
        if (::testing::Test::IsSkipped())
            return;
        // A cancelled wizard counts as a run too, so this is 1 for every row. It tells a wizard
        // that never opened from one that sent the wrong frames.
        EXPECT_EQ(wizards.runs, 1);
        EXPECT_EQ(frames, overPots(row.modes, row.pots));
    }
}

// One wizard run by its clicks and every frame it sent, in order.
struct FramesRow {
    const char* name;
    PotRunner run;
    std::uint32_t group;
    std::vector<std::string> clicks;
    // The frames are written out in full, unlike in PotRow, because one run can mix frames for all
    // pots with frames for single pots.
    std::vector<std::string> frames;
};

// The fatal assertions and the skip leave only this function, not the test that called it. Callers
// make it their last statement, so nothing after it runs on a failed set-up.
void expectFrames(const std::vector<FramesRow>& rows) {
    for (const FramesRow& row : rows) {
        SCOPED_TRACE(row.name);
        DialogTestHost host;
        ASSERT_TRUE(host.registered());
        ScriptedWizards wizards{host};
        wizards.clicks = row.clicks;
        const std::vector<std::string> frames = row.run(wizards, row.group);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        if (::testing::Test::IsSkipped())
            return;
        EXPECT_EQ(wizards.runs, 1);
        EXPECT_EQ(frames, row.frames);
    }
}

// Only the modes 1, 2 and 3 name the group's pots. Cancelling the faders on the second position
// gives 41 on all pots, 1 and 2 on pots 4 to 7, then 42 on all pots again: 10 frames.
TEST(SectionPotCalibration, TheF1SeeksThePositionsOnItsGroupAndBacksUpRestoresAndEndsOnEveryPot) {
    expectFrames({
        {"knobs", kF1, 0, kToTheCentre, joined({allPots(41), overPots({1, 2, 3}, potRange(0, 3)), allPots(0)})},
        {"faders", kF1, 1, kPastTheCentre, joined({allPots(41), overPots({1, 2}, potRange(4, 7)), allPots(0)})},
        {"faders, cancelled on the second position",
         kF1,
         1,
         {"NEXT", "CANCEL"},
         joined({allPots(41), overPots({1, 2}, potRange(4, 7)), allPots(42)})},
    });
}

// Both runs use the same wizards, so their messages gather in one list: four from the knobs and
// three from the faders. The clicks are set again before the second run because the faders have no
// centre page. The frames are dropped here, as the tables of frames check them elsewhere.
TEST(SectionPotCalibration, TheS5sMixerKnobsAskForTheCentreAndItsFadersGoStraightToTheEnd) {
    DialogTestHost host;
    ASSERT_TRUE(host.registered());
    ScriptedWizards wizards{host};
    wizards.clicks = kToTheCentre;
    potRun<SpindraDirixS5Controller>(wizards, 1);
    wizards.clicks = kPastTheCentre;
    potRun<SpindraDirixS5Controller>(wizards, 2);
    // Checked once after both runs, since a skipped run returns early without adding messages and
    // the list would then be short.
    if (::testing::Test::IsSkipped())
        return;
    EXPECT_EQ(wizards.messages, (std::vector<std::string>{
                                    "Turn ALL mixer knobs of your hardware controller fully to the LEFT.",
                                    "Turn ALL mixer knobs of your hardware controller fully to the RIGHT.",
                                    "Turn ALL mixer knobs of your hardware controller to the CENTER position.",
                                    "The calibration completed successfully.",
                                    "Move ALL mixer faders of your hardware controller fully DOWN.",
                                    "Move ALL mixer faders of your hardware controller fully UP.",
                                    "The calibration completed successfully.",
                                }));
}

// Each row gives a controller, a key, a group and the text expected. Key 0 is the title, 1 the
// opening of the instruction, 2 and 3 its two end positions. "kept" marks a pair the controller
// has no text for and must leave as it was. Group 4 shows why both families are asked: it is the
// S8's crossfader but unknown to the S5. No unit is attached, as the texts don't need one.
TEST(SectionCalibrationTexts, TheS5AndS8TablesByKeyAndGroupLeaveOtherPairsAlone) {
    SpindraDirixS5Controller s5;
    SpindraDirixS8Controller s8;
    AssigneryTesting::expectCalibrationTexts({
        {&s5, 0, 0, "Effect Knobs Calibration"},
        {&s8, 1, 0, "Turn ALL 8 effect knobs"},
        {&s5, 0, 1, "EQs & Filters Calibration"},
        {&s8, 1, 1, "Turn ALL mixer knobs"},
        {&s5, 0, 2, "Mixer Faders Calibration"},
        {&s5, 1, 2, "Move ALL mixer faders"},
        {&s5, 2, 2, "DOWN"},
        {&s5, 0, 3, "Crossfader Calibration"},
        {&s5, 3, 3, "to the RIGHT"},
        {&s8, 0, 2, "Short Faders Calibration"},
        {&s8, 1, 2, "Move ALL short faders"},
        {&s8, 0, 3, "Channel Faders Calibration"},
        {&s8, 1, 3, "Move ALL channel faders"},
        {&s8, 3, 3, "UP"},
        {&s8, 0, 4, "Crossfader Calibration"},
        {&s8, 2, 4, "to the LEFT"},
        {&s5, 0, 4, "kept"},
        {&s8, 0, 5, "kept"},
        {&s8, 4, 0, "kept"},
        {&s5, 1, -1, "kept"},
    });
}

// The D2 has two groups, so group 2 is the first unknown one, and key 4 the first unknown key.
// Group -1 is tried because the group is signed here, while the calibration itself takes an
// unsigned one.
TEST(SectionCalibrationTexts, TheD2sKnobsAndFadersByKeyAndOtherPairsLeaveTheText) {
    SpindraDirixD2Controller d2;
    AssigneryTesting::expectCalibrationTexts({
        {&d2, 0, 0, "Effect Knobs Calibration"},
        {&d2, 1, 0, "Turn ALL 4 effect knobs"},
        {&d2, 2, 0, "to the LEFT"},
        {&d2, 3, 0, "to the RIGHT"},
        {&d2, 0, 1, "Faders Calibration"},
        {&d2, 1, 1, "Move ALL faders"},
        {&d2, 2, 1, "DOWN"},
        {&d2, 3, 1, "UP"},
        {&d2, 0, 2, "kept"},
        {&d2, 4, 0, "kept"},
        {&d2, 1, -1, "kept"},
    });
}

// The F1's texts are close to the D2's but not the same: its fader instruction says "ALL 4 faders"
// where the D2's says "ALL faders", and its title is "Knobs Calibration" without "Effect". A table
// shared by the two would fail here.
TEST(SectionCalibrationTexts, TheF1sKnobsAndFadersByKeyAndOtherPairsLeaveTheText) {
    SpindraDirixF1Controller f1;
    AssigneryTesting::expectCalibrationTexts({
        {&f1, 0, 0, "Knobs Calibration"},
        {&f1, 1, 0, "Turn ALL 4 knobs"},
        {&f1, 2, 0, "to the LEFT"},
        {&f1, 3, 0, "to the RIGHT"},
        {&f1, 0, 1, "Faders Calibration"},
        {&f1, 1, 1, "Move ALL 4 faders"},
        {&f1, 2, 1, "DOWN"},
        {&f1, 3, 1, "UP"},
        {&f1, 4, 1, "kept"},
        {&f1, 0, 2, "kept"},
    });
}

// The older controller serves as the reference for the newer one, so a text changed in only one of
// them fails the test.
TEST(SectionCalibrationTexts, TheS2MK2AndS4MK2ShowTheS2sAndS4sTexts) {
    SpindraDirixS2Controller s2;
    SpindraDirixS2MK2Controller s2mk2;
    SpindraDirixS4Controller s4;
    SpindraDirixS4MK2Controller s4mk2;
    // The loops cover 25 pairs and go past the known keys and groups on purpose, so that the two
    // controllers must also agree on what they leave alone.
    for (std::uint8_t key = 0; key <= 4; ++key) {
        for (std::int32_t group = 0; group <= 4; ++group) {
            // Both texts start as "kept", which makes a pair left alone differ from one that was
            // set to an empty text.
            std::string first = "kept";
            std::string second = "kept";
            s2.getCalibrationText(key, group, first);
            s2mk2.getCalibrationText(key, group, second);
            EXPECT_EQ(second, first) << "S2 MK2 " << int(key) << " " << group;
            // Without this reset a pair unknown to the S4s would still hold the S2s' text, and the
            // comparison would say nothing about the S4s.
            first = second = "kept";
            s4.getCalibrationText(key, group, first);
            s4mk2.getCalibrationText(key, group, second);
            EXPECT_EQ(second, first) << "S4 MK2 " << int(key) << " " << group;
        }
    }
    // Equality alone would also hold if neither controller wrote anything, so one real text of
    // each family is checked as well. The string is used again for the S4 MK2, which must replace
    // the text left in it.
    std::string text;
    s2mk2.getCalibrationText(1, 1, text);
    EXPECT_EQ(text, "Turn ALL 6 eq and the sample vol knob");
    s4mk2.getCalibrationText(0, 1, text);
    EXPECT_EQ(text, "EQs & Filters Calibration");
}

class S8Calibration : public ::testing::Test {
protected:
    // The answer for unset values is set before attach, because device values are read as the
    // proxy arrives. The wizards are set last, on a controller that is already attached.
    void SetUp() override {
        ASSERT_TRUE(host.registered());
        unit.setUnsetValueAnswer(0);
        OV_ASSERT_SET_UP(unit.attach());
        unit.controller.setMainWindow(&wizards);
    }

    // The order of these members matters. The wizards are built on the host, and the unit's
    // controller is given a pointer to the wizards, so the unit has to be destroyed first and the
    // host last.
    DialogTestHost host;
    ScriptedWizards wizards{host};
    QHL2::Testing::AttachedFamilyUnit<SpindraDirixS8Controller> unit;
};

TEST_F(S8Calibration, WithoutAConnectedUnitNoWizardRunsAndNothingIsSent) {
    // Only the connected state changes. The proxy is still there, as the question put to it below
    // shows, so it is this state and not a missing proxy that keeps the wizard from opening.
    unit.model().setConnected(false);
    unit.controller.showCalibrationDialog(0);
    std::uint32_t version = 0;
    ASSERT_TRUE(unit.model().getControllerShared()->getServiceVersion(version));
    EXPECT_EQ(wizards.runs, 0);
    EXPECT_TRUE(calibrationFrames(unit).empty());
}

// Both groups are tried on the same unit, and the count of runs and the frames are looked at once
// at the end: a wizard opened for either group would show in them.
TEST(D2Calibration, ADisconnectedUnitOpensNoWizard) {
    DialogTestHost host;
    ASSERT_TRUE(host.registered());
    ScriptedWizards wizards{host};
    QHL2::Testing::AttachedFamilyUnit<SpindraDirixD2Controller> unit;
    unit.setUnsetValueAnswer(0);
    OV_ASSERT_SET_UP(unit.attach());
    unit.controller.setMainWindow(&wizards);
    unit.model().setConnected(false);
    for (std::uint32_t group : {0u, 1u})
        unit.controller.showCalibrationDialog(group);
    std::uint32_t version = 0;
    ASSERT_TRUE(unit.model().getControllerShared()->getServiceVersion(version));
    EXPECT_EQ(wizards.runs, 0);
    EXPECT_TRUE(calibrationFrames(unit).empty());
}

TEST_F(S8Calibration, AProxyReleasedFromAnotherThreadDuringTheWizardSendsNothingMore) {
    // The test keeps a reference of its own, since the model gives none after the release. The
    // question at the end still needs the proxy to be answered.
    const std::shared_ptr<QHL2::Controller> attached = unit.model().getControllerShared();
    wizards.clicks = kPastTheCentre;
    // The release happens while the first page is open. Joining at once makes sure it is finished
    // before the first click, so the outcome doesn't depend on timing. It also means that the
    // release must not wait for the thread that runs the wizard, or both would stand still.
    wizards.beforeFirstClick = [this] { std::thread([this] { unit.model().releaseController(); }).join(); };
    unit.controller.showCalibrationDialog(4);
    std::uint32_t version = 0;
    ASSERT_TRUE(attached->getServiceVersion(version));
    EXPECT_EQ(wizards.runs, 1);
    // An undisturbed run of this group would send 41, 1, 2 and 0 to pot 12. The release comes
    // after the first page has sent its two, so "12:41" and "12:1" remain, and neither a further
    // position nor an end or a restore follows.
    EXPECT_EQ(calibrationFrames(unit), overPots({41, 1}, {12})) << "the wizard's first page only";
    EXPECT_EQ(unit.model().getControllerShared(), nullptr);
}

// The mixers' calibrations, as their preference panels' "Recalibrate" rows run them: one group at a time.
template <class Family> std::vector<std::string> mixerRun(ScriptedWizards& wizards, std::uint32_t group) {
    return framesOfRun<Family>(wizards, [group](Family& controller) {
        controller.runCalibration(static_cast<typename Family::eCalibrationGroup>(group));
    });
}

// The two mixers differ in how they back up and restore. The Z1 sends 41 and 42 to all pots at
// once, while the Z2 sends them to the group's pots; both end with a single 0 for all pots.
// Closing the window counts as cancelling: on the Z2's crossfader it gives "24:41", "24:1",
// "24:42".
TEST(MixerPotCalibration, EachGroupSeeksItsPositionsOnItsPotsTheZ1BacksUpOnAllPotsAndTheZ2OnTheGroup) {
    constexpr PotRunner kZ1 = &mixerRun<SpindraDirixZ1Controller>;
    constexpr PotRunner kZ2 = &mixerRun<SpindraDirixZ2Controller>;
    // The Z2's knobs are not one unbroken range: 22 and 23 are its faders and 24 its crossfader,
    // so pot 25 is added by hand. That makes 23 pots, with 25 last in every mode.
    std::vector<unsigned> z2Knobs = potRange(0, 21);
    z2Knobs.push_back(25);
    expectFrames({
        {"Z1 knobs", kZ1, 0, kToTheCentre, joined({allPots(41), overPots({1, 2, 3}, potRange(0, 10)), allPots(0)})},
        {"Z1 faders", kZ1, 1, kPastTheCentre, joined({allPots(41), overPots({1, 2}, {11, 12}), allPots(0)})},
        {"Z1 crossfader", kZ1, 2, kPastTheCentre, joined({allPots(41), overPots({1, 2}, {13}), allPots(0)})},
        {"Z1 faders, cancelled on the first position",
         kZ1,
         1,
         {"CANCEL"},
         joined({allPots(41), overPots({1}, {11, 12}), allPots(42)})},
        {"Z2 knobs", kZ2, 0, kToTheCentre, joined({overPots({41, 1, 2, 3}, z2Knobs), allPots(0)})},
        {"Z2 faders, cancelled on the second position", kZ2, 1, {"NEXT", "CANCEL"}, overPots({41, 1, 2, 42}, {22, 23})},
        {"Z2 crossfader", kZ2, 2, kPastTheCentre, joined({overPots({41, 1, 2}, {24}), allPots(0)})},
        {"Z2 crossfader, its window closed", kZ2, 2, {"close box"}, overPots({41, 1, 42}, {24})},
    });
}

// One group with a centre and one without, each from a different mixer, run one after the other
// with the same wizards. The messages add up to four and three, and the closing message is the
// same for both.
TEST(MixerPotCalibration, TheKnobsAskForTheCentreAndTheCrossfaderGoesStraightToTheEnd) {
    DialogTestHost host;
    ASSERT_TRUE(host.registered());
    ScriptedWizards wizards{host};
    wizards.clicks = kToTheCentre;
    mixerRun<SpindraDirixZ2Controller>(wizards, 0);
    wizards.clicks = kPastTheCentre;
    mixerRun<SpindraDirixZ1Controller>(wizards, 2);
    if (::testing::Test::IsSkipped())
        return;
    EXPECT_EQ(wizards.messages, (std::vector<std::string>{
                                    "Turn ALL knobs of your hardware controller fully to the LEFT.",
                                    "Turn ALL knobs of your hardware controller fully to the RIGHT.",
                                    "Turn ALL knobs of your hardware controller to the CENTER position.",
                                    "The calibration completed successfully.",
                                    "Move the cross fader of your hardware controller fully to the LEFT.",
                                    "Move the cross fader of your hardware controller fully to the RIGHT.",
                                    "The calibration completed successfully.",
                                }));
}

TEST(MixerPotCalibration, ADisconnectedMixerOpensNoWizardAndTheFrameworksCalibrationStaysEmpty) {
    DialogTestHost host;
    ASSERT_TRUE(host.registered());
    ScriptedWizards wizards{host};
    QHL2::Testing::AttachedFamilyUnit<SpindraDirixZ1Controller> z1;
    z1.setUnsetValueAnswer(0);
    OV_ASSERT_SET_UP(z1.attach());
    z1.controller.setMainWindow(&wizards);
    // The framework's entry runs nothing for the mixers: their panels start the groups.
    z1.controller.showCalibrationDialog(0);
    // Disconnected only after the call above, so that call is made with a connected unit and its
    // silence can't come from a missing connection. The three groups below are then started
    // without one. The checks at the end cover both cases together.
    z1.model().setConnected(false);
    for (std::uint32_t group : {0u, 1u, 2u})
        z1.controller.runCalibration(static_cast<SpindraDirixZ1Controller::eCalibrationGroup>(group));
    std::uint32_t version = 0;
    ASSERT_TRUE(z1.model().getControllerShared()->getServiceVersion(version));
    EXPECT_EQ(wizards.runs, 0);
    EXPECT_TRUE(calibrationFrames(z1).empty());
}

// The rows are shared out between the Z1 and the Z2 instead of repeating each text for both. Both
// mixers have three groups, so group 3 is the first unknown one, and the crossfader is group 2
// here, not 3 as on the S5 or 4 as on the S8.
TEST(SectionCalibrationTexts, TheMixersKnobsFadersAndCrossfaderByKeyAndOtherPairsLeaveTheText) {
    SpindraDirixZ1Controller z1;
    SpindraDirixZ2Controller z2;
    AssigneryTesting::expectCalibrationTexts({
        {&z1, 0, 0, "Knobs Calibration"},
        {&z1, 1, 0, "Turn ALL knobs"},
        {&z1, 2, 0, "to the LEFT"},
        {&z1, 3, 0, "to the RIGHT"},
        {&z2, 0, 1, "Vertical Faders Calibration"},
        {&z2, 1, 1, "Move ALL vertical faders"},
        {&z2, 2, 1, "DOWN"},
        {&z2, 3, 1, "UP"},
        {&z1, 0, 2, "Crossfader Calibration"},
        {&z2, 1, 2, "Move the cross fader"},
        {&z2, 2, 2, "to the LEFT"},
        {&z1, 3, 2, "to the RIGHT"},
        {&z1, 4, 0, "kept"},
        {&z2, 0, 3, "kept"},
        {&z1, 1, -1, "kept"},
    });
}

} // namespace OV::SectionCalibrationTesting
