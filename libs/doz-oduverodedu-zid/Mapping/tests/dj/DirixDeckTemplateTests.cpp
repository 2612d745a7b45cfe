// The default templates of the S4 MK1 and S2 MK1, row by row: the template-level controls of the mixer, strips and
// effect units, and the deck pages that their hints select.

#include "OV/QHL2/SpindraDirix.h"

#include "../groovebox/FailingAllocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;

namespace {

// The unnamed namespace gives this file its own copies, so they do not collide with the same names
// in the D2 tests.
constexpr int K = KindKnob;
constexpr int B = KindButton;
constexpr int W = KindWheel;
using ControlFlag::encoderPush;
using ControlFlag::fader;
using ControlFlag::valueLeds;

// What a row sets beyond its kind, numbers and flags.
enum Extra { NONE, J_TURN, J_PUSH, NO_LED };

// One expected assignment of a template's own store. These controls belong to no page, so section,
// channel and number are fixed values here instead of following from a hint.
struct OwnRow {
    const char* id;
    int kind;
    uint32_t controlId;
    // Used as an array index in expectOwnStore, so it has to be 0, 1 or 2.
    int section;
    // On the S4 the strips A to D repeat the numbers 60 to 70 on channels 0 to 3, and the channel
    // alone tells GainT_A from GainT_B. The controls outside the strips are on channel 4.
    int channel;
    int number;
    uint32_t flags;
    // J_TURN expects controller mode and wheel mode 1, J_PUSH a gate button whatever the default,
    // and NO_LED a button marked as having no LED. expectAssignment turns each into its checks.
    Extra extra;
};

// One control that exists on both sides of the device. A single row serves all decks: the side
// picks the id suffix and the control id, the PageCase adds the channel and the offset.
struct SideRow {
    const char* stem;
    int kind;
    // Shift adds 30. The highest number here is 24, so Shift pages end at 54 and stay below the 60
    // at which the strips begin on the same channels.
    int number; // "Basic"
    // Indexed by side, left first. Decks A and C share the left ids, B and D the right ones.
    uint32_t ids[2];
    uint32_t flags;
    Extra extra;
};

// clang-format off
const OwnRow kS4MK1Own[] = {
    {"TempoT", W, 0x40000003, 1, 4, 2, 0, NONE},
    {"TempoP", B, 0x10000024, 1, 4, 3, encoderPush, NONE},
    {"D/W", K, 0x20000004, 1, 4, 4, 0, NONE},
    {"MSize", B, 0x10000018, 1, 4, 5, 0, NONE},
    {"MDelete", B, 0x1000001a, 1, 4, 6, 0, NONE},
    {"MRecord", B, 0x10000019, 1, 4, 7, 0, NONE},
    {"MPlay", B, 0x1000001b, 1, 4, 8, 0, NONE},
    {"MCopy", B, 0x1000001c, 1, 4, 9, 0, NONE},
    {"XFader", K, 0x20000006, 1, 4, 10, 0, NONE},
    {"HPMix", K, 0x2000000d, 2, 4, 11, 0, NONE},
    {"MicVol", K, 0x2000000c, 2, 4, 12, 0, NONE},
    {"FootSw", B, 0x10000050, 0, 4, 13, 0, NO_LED},
    {"GainT_A", W, 0x40000008, 1, 0, 60, 0, NONE},
    {"GainP_A", B, 0x10000047, 1, 0, 61, encoderPush, NONE},
    {"FX1_A", B, 0x1000004a, 1, 0, 62, 0, NONE},
    {"FX2_A", B, 0x1000004b, 1, 0, 63, 0, NONE},
    {"EqHi_A", K, 0x2000001f, 1, 0, 64, 0, NONE},
    {"EqMid_A", K, 0x2000001e, 1, 0, 65, 0, NONE},
    {"EqLow_A", K, 0x2000001d, 1, 0, 66, 0, NONE},
    {"EqFilt_A", K, 0x2000001c, 1, 0, 67, 0, NONE},
    {"Cue_A", B, 0x10000021, 1, 0, 68, 0, NONE},
    {"Fader_A", K, 0x20000002, 1, 0, 69, fader, NONE},
    {"LED_A", K, 0x20000064, 1, 0, 70, valueLeds, NONE},
    {"GainT_B", W, 0x40000009, 1, 1, 60, 0, NONE},
    {"GainP_B", B, 0x1000005e, 1, 1, 61, encoderPush, NONE},
    {"FX1_B", B, 0x1000004c, 1, 1, 62, 0, NONE},
    {"FX2_B", B, 0x1000004d, 1, 1, 63, 0, NONE},
    {"EqHi_B", K, 0x2000001b, 1, 1, 64, 0, NONE},
    {"EqMid_B", K, 0x2000001a, 1, 1, 65, 0, NONE},
    {"EqLow_B", K, 0x20000019, 1, 1, 66, 0, NONE},
    {"EqFilt_B", K, 0x20000018, 1, 1, 67, 0, NONE},
    {"Cue_B", B, 0x10000022, 1, 1, 68, 0, NONE},
    {"Fader_B", K, 0x20000001, 1, 1, 69, fader, NONE},
    {"LED_B", K, 0x20000065, 1, 1, 70, valueLeds, NONE},
    {"GainT_C", W, 0x4000000a, 1, 2, 60, 0, NONE},
    {"GainP_C", B, 0x10000046, 1, 2, 61, encoderPush, NONE},
    {"FX1_C", B, 0x10000048, 1, 2, 62, 0, NONE},
    {"FX2_C", B, 0x10000049, 1, 2, 63, 0, NONE},
    {"EqHi_C", K, 0x20000023, 1, 2, 64, 0, NONE},
    {"EqMid_C", K, 0x20000022, 1, 2, 65, 0, NONE},
    {"EqLow_C", K, 0x20000021, 1, 2, 66, 0, NONE},
    {"EqFilt_C", K, 0x20000020, 1, 2, 67, 0, NONE},
    {"Cue_C", B, 0x10000020, 1, 2, 68, 0, NONE},
    {"Fader_C", K, 0x20000003, 1, 2, 69, fader, NONE},
    {"LED_C", K, 0x20000066, 1, 2, 70, valueLeds, NONE},
    {"GainT_D", W, 0x4000000b, 1, 3, 60, 0, NONE},
    {"GainP_D", B, 0x1000005f, 1, 3, 61, encoderPush, NONE},
    {"FX1_D", B, 0x1000004e, 1, 3, 62, 0, NONE},
    {"FX2_D", B, 0x1000004f, 1, 3, 63, 0, NONE},
    {"EqHi_D", K, 0x20000013, 1, 3, 64, 0, NONE},
    {"EqMid_D", K, 0x20000012, 1, 3, 65, 0, NONE},
    {"EqLow_D", K, 0x20000011, 1, 3, 66, 0, NONE},
    {"EqFilt_D", K, 0x20000010, 1, 3, 67, 0, NONE},
    {"Cue_D", B, 0x10000023, 1, 3, 68, 0, NONE},
    {"Fader_D", K, 0x20000000, 1, 3, 69, fader, NONE},
    {"LED_D", K, 0x20000067, 1, 3, 70, valueLeds, NONE},
    {"FX1D/W", K, 0x20000027, 0, 4, 20, 0, NONE},
    {"FX1K1", K, 0x20000026, 0, 4, 21, 0, NONE},
    {"FX1K2", K, 0x20000025, 0, 4, 22, 0, NONE},
    {"FX1K3", K, 0x20000024, 0, 4, 23, 0, NONE},
    {"FX1On", B, 0x10000041, 0, 4, 24, 0, NONE},
    {"FX1B1", B, 0x10000042, 0, 4, 25, 0, NONE},
    {"FX1B2", B, 0x10000043, 0, 4, 26, 0, NONE},
    {"FX1B3", B, 0x10000044, 0, 4, 27, 0, NONE},
    {"FX1Mode", B, 0x10000045, 0, 4, 28, 0, NONE},
    {"FX2D/W", K, 0x20000017, 2, 4, 30, 0, NONE},
    {"FX2K1", K, 0x20000016, 2, 4, 31, 0, NONE},
    {"FX2K2", K, 0x20000015, 2, 4, 32, 0, NONE},
    {"FX2K3", K, 0x20000014, 2, 4, 33, 0, NONE},
    {"FX2On", B, 0x10000059, 2, 4, 34, 0, NONE},
    {"FX2B1", B, 0x1000005a, 2, 4, 35, 0, NONE},
    {"FX2B2", B, 0x1000005b, 2, 4, 36, 0, NONE},
    {"FX2B3", B, 0x1000005c, 2, 4, 37, 0, NONE},
    {"FX2Mode", B, 0x1000005d, 2, 4, 38, 0, NONE},
};
// The numbers run from 0 to 24 without a gap, one per row. A control added at 25 to 29 would still
// not meet the Shift numbers, which begin at 30.
const SideRow kS4MK1Page[] = {
    {"Assign", B, 0, {0x10000008, 0x10000030}, 0, NONE},
    {"JogMode", B, 1, {0x1000000e, 0x10000036}, 0, NONE},
    {"JogTurn", W, 2, {0x7000000c, 0x7000000d}, 0, J_TURN},
    {"JogPush", B, 3, {0x10000051, 0x10000052}, encoderPush, J_PUSH},
    {"PitchF", K, 4, {0x2000000a, 0x20000009}, 0, NONE},
    {"PitchDn", B, 5, {0x10000011, 0x10000029}, 0, NONE},
    {"PitchUp", B, 6, {0x10000010, 0x10000028}, 0, NONE},
    {"Shift", B, 7, {0x10000001, 0x10000039}, 0, NONE},
    {"Sync", B, 8, {0x10000003, 0x1000003b}, 0, NONE},
    {"Cue", B, 9, {0x10000005, 0x1000003d}, 0, NONE},
    {"Play", B, 10, {0x10000007, 0x1000003f}, 0, NONE},
    {"Cue1", B, 11, {0x10000000, 0x10000038}, 0, NONE},
    {"Cue2", B, 12, {0x10000002, 0x1000003a}, 0, NONE},
    {"Cue3", B, 13, {0x10000004, 0x1000003c}, 0, NONE},
    {"Cue4", B, 14, {0x10000006, 0x1000003e}, 0, NONE},
    {"Play1", B, 15, {0x10000009, 0x10000031}, 0, NONE},
    {"Play2", B, 16, {0x1000000b, 0x10000033}, 0, NONE},
    {"Play3", B, 17, {0x1000000d, 0x10000035}, 0, NONE},
    {"Play4", B, 18, {0x1000000f, 0x10000037}, 0, NONE},
    {"LoopMT", W, 19, {0x40000004, 0x40000006}, 0, NONE},
    {"LoopMP", B, 20, {0x10000013, 0x1000002b}, encoderPush, NONE},
    {"LoopST", W, 21, {0x40000005, 0x40000007}, 0, NONE},
    {"LoopSP", B, 22, {0x10000012, 0x1000002a}, encoderPush, NONE},
    {"LoopIn", B, 23, {0x1000000a, 0x10000032}, 0, NONE},
    {"LoopOut", B, 24, {0x1000000c, 0x10000034}, 0, NONE},
};
// AssignC, AssignD, LoadA and LoadB take the numbers 0 and 1 on the deck channels 0 and 1, which
// the page table below therefore leaves free.
const OwnRow kS2MK1Own[] = {
    {"Volume", K, 0x20000007, 1, 2, 69, 0, NONE},
    {"AssignC", B, 0x10000011, 1, 0, 0, 0, NONE},
    {"AssignD", B, 0x10000010, 1, 1, 0, 0, NONE},
    {"BrowseT", W, 0x40000003, 1, 4, 2, 0, NONE},
    {"BrowseP", B, 0x1000002b, 1, 4, 3, encoderPush, NONE},
    {"LoadA", B, 0x10000013, 1, 0, 1, 0, NONE},
    {"LoadB", B, 0x10000012, 1, 1, 1, 0, NONE},
    {"XFader", K, 0x20000015, 1, 4, 10, 0, NONE},
    {"CueMix", K, 0x20000016, 2, 4, 11, 0, NONE},
    {"GainT_A", W, 0x40000000, 1, 0, 60, 0, NONE},
    {"GainP_A", B, 0x10000028, 1, 0, 61, encoderPush, NONE},
    {"FX1_A", B, 0x10000009, 1, 0, 62, 0, NONE},
    {"FX2_A", B, 0x10000008, 1, 0, 63, 0, NONE},
    {"EqHi_A", K, 0x20000006, 1, 0, 64, 0, NONE},
    {"EqMid_A", K, 0x20000010, 1, 0, 65, 0, NONE},
    {"EqLow_A", K, 0x20000011, 1, 0, 66, 0, NONE},
    {"MCue_A", B, 0x10000007, 1, 0, 68, 0, NONE},
    {"Fader_A", K, 0x20000013, 1, 0, 69, fader, NONE},
    {"LED_A", K, 0x20000064, 1, 0, 70, valueLeds, NONE},
    {"GainT_B", W, 0x40000004, 1, 1, 60, 0, NONE},
    {"GainP_B", B, 0x1000002c, 1, 1, 61, encoderPush, NONE},
    {"FX1_B", B, 0x1000000b, 1, 1, 62, 0, NONE},
    {"FX2_B", B, 0x1000000a, 1, 1, 63, 0, NONE},
    {"EqHi_B", K, 0x2000000e, 1, 1, 64, 0, NONE},
    {"EqMid_B", K, 0x2000000f, 1, 1, 65, 0, NONE},
    {"EqLow_B", K, 0x20000012, 1, 1, 66, 0, NONE},
    {"MCue_B", B, 0x10000017, 1, 1, 68, 0, NONE},
    {"Fader_B", K, 0x20000014, 1, 1, 69, fader, NONE},
    {"LED_B", K, 0x20000065, 1, 1, 70, valueLeds, NONE},
    {"FX1D/W", K, 0x20000003, 0, 4, 20, 0, NONE},
    {"FX1K1", K, 0x20000002, 0, 4, 21, 0, NONE},
    {"FX1K2", K, 0x20000001, 0, 4, 22, 0, NONE},
    {"FX1K3", K, 0x20000000, 0, 4, 23, 0, NONE},
    {"FX1On", B, 0x10000003, 0, 4, 24, 0, NONE},
    {"FX1B1", B, 0x10000002, 0, 4, 25, 0, NONE},
    {"FX1B2", B, 0x10000001, 0, 4, 26, 0, NONE},
    {"FX1B3", B, 0x10000000, 0, 4, 27, 0, NONE},
    {"FX2D/W", K, 0x2000000b, 2, 4, 30, 0, NONE},
    {"FX2K1", K, 0x2000000a, 2, 4, 31, 0, NONE},
    {"FX2K2", K, 0x20000009, 2, 4, 32, 0, NONE},
    {"FX2K3", K, 0x20000008, 2, 4, 33, 0, NONE},
    {"FX2On", B, 0x1000000f, 2, 4, 34, 0, NONE},
    {"FX2B1", B, 0x1000000e, 2, 4, 35, 0, NONE},
    {"FX2B2", B, 0x1000000d, 2, 4, 36, 0, NONE},
    {"FX2B3", B, 0x1000000c, 2, 4, 37, 0, NONE},
};
// Starts at 2 because the own store already uses 0 and 1 on channels 0 and 1. The numbers keep the
// gaps of controls that the S4 table has and this one lacks, so Sync, Cue and Play are 8, 9 and 10
// in both.
const SideRow kS2MK1Page[] = {
    {"JogTurn", W, 2, {0x70000000, 0x70000001}, 0, J_TURN},
    {"JogPush", B, 3, {0x10000030, 0x10000031}, encoderPush, J_PUSH},
    {"TempoF", K, 4, {0x20000005, 0x2000000d}, 0, NONE},
    {"TempoRst", B, 5, {0x10000004, 0x10000014}, 0, NONE},
    {"Sync", B, 8, {0x10000026, 0x1000001e}, 0, NONE},
    {"Cue", B, 9, {0x10000025, 0x1000001d}, 0, NONE},
    {"Play", B, 10, {0x10000024, 0x1000001c}, 0, NONE},
    {"Cue1", B, 11, {0x10000023, 0x1000001b}, 0, NONE},
    {"Cue2", B, 12, {0x10000022, 0x1000001a}, 0, NONE},
    {"Cue3", B, 13, {0x10000021, 0x10000019}, 0, NONE},
    {"Cue4", B, 14, {0x10000020, 0x10000018}, 0, NONE},
    {"LoopMT", W, 19, {0x40000001, 0x40000005}, 0, NONE},
    {"LoopMP", B, 20, {0x10000029, 0x1000002d}, encoderPush, NONE},
    {"LoopST", W, 21, {0x40000002, 0x40000006}, 0, NONE},
    {"LoopSP", B, 22, {0x1000002a, 0x1000002e}, encoderPush, NONE},
    {"LoopIn", B, 23, {0x10000006, 0x10000016}, 0, NONE},
    {"LoopOut", B, 24, {0x10000005, 0x10000015}, 0, NONE},
};
// clang-format on

// The settings every row shares and those its extra adds; buttonBehavior is what a plain button must have.
void expectAssignment(const Assignment& a, int kind, uint32_t flags, Extra extra, int buttonBehavior) {
    EXPECT_EQ(a.kind, kind);
    EXPECT_EQ(a.messageType, MsgControlChange);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.controlFlags, flags);
    // An ordinary wheel has mode 0 here, unlike the wheels of the D2, which expect 1. Only the jog
    // wheel's turn differs.
    EXPECT_EQ(a.controllerMode, extra == J_TURN ? 1 : 0);
    if (kind == K) {
        EXPECT_EQ(knobFlavour(a), 1u);
    }
    if (kind == W) {
        EXPECT_EQ(a.wheel.wheelMode, extra == J_TURN ? 1 : 0);
    }
    if (kind == B) {
        // The jog push is a gate even where the other buttons take the default of the moment, so
        // its row overrides the behaviour that the caller passes.
        EXPECT_EQ(a.behavior(), extra == J_PUSH ? IButtonAssignment::BehaviorGate : buttonBehavior);
        // Both fixtures set the on-if-down default to true, so a false flag shows that the build
        // does not simply inherit it.
        EXPECT_FALSE(a.onIfDownFlag());
        EXPECT_EQ(buttonWithoutLed(a), extra == NO_LED ? 1u : 0u);
    }
    EXPECT_TRUE(a.ledChildren.empty());
}

// The template's own store holds exactly the rows, each section's in the rows' order.
void expectOwnStore(const DirixMap& map, std::span<const OwnRow> rows) {
    // With the total equal to the number of rows, and each row taking a different entry below, no
    // assignment can be left over in a section.
    ASSERT_EQ(map.assignmentCount(), rows.size());
    std::array<std::vector<Assignment*>, 3> sections;
    // One read position per section. The rows mix sections: FootSw is the twelfth row of the S4
    // table but the first of section 0, so it is compared with entry 0 there and FX1D/W with entry
    // 1.
    std::array<size_t, 3> next{};
    for (int32_t s = 0; s < 3; ++s)
        sections[s] = map.assignmentsOfSection(s);
    for (const OwnRow& row : rows) {
        SCOPED_TRACE(row.id);
        const auto section = static_cast<size_t>(row.section);
        // Guards the index below: a section with too few entries ends the comparison instead of
        // reading past its list.
        ASSERT_LT(next[section], sections[section].size());
        const Assignment& a = *sections[section][next[section]++];
        EXPECT_EQ(a.id, row.id);
        EXPECT_EQ(a.controlId, row.controlId);
        // The list was fetched by section; this checks that the assignment's own field agrees with
        // it.
        EXPECT_EQ(a.section, row.section);
        EXPECT_EQ(a.midiChannel, row.channel);
        EXPECT_EQ(a.midiNumber, row.number);
        // Own buttons are gates although the fixture's default is Trigger.
        expectAssignment(a, row.kind, row.flags, row.extra, IButtonAssignment::BehaviorGate);
    }
}

// A hint with the values that a page built from it must show. Hint 769 is 3 * 256 + 1: right side,
// channel 3, offset 30.
struct PageCase {
    uint32_t hint;
    // Indexes the suffixes and control ids. Side 0 belongs to section 0 and side 1 to section 2;
    // section 1 has no deck controls.
    size_t side; // 0 left, 1 right
    int channel;
    int offset; // 30 on a Shift page
};

// GoogleTest finds this overload through the namespace of PageCase and uses it to print the
// parameter; without it a failure would show the raw bytes of the struct.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << "hint " << c.hint;
}

// A deck page holds exactly the rows, in their order, for the side, channel and column of the case.
void expectDeckPage(const AssignmentMap& page, std::span<const SideRow> rows,
                    const std::array<const char*, 2>& suffixes, const PageCase& c, int buttonBehavior) {
    // Reads only the section of the side. The two counts below must both match, which rules out
    // assignments in any other section.
    const std::vector<Assignment*> all = page.assignmentsOfSection(c.side == 0 ? 0 : 2);
    ASSERT_EQ(page.assignmentCount(), rows.size());
    ASSERT_EQ(all.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const SideRow& row = rows[i];
        SCOPED_TRACE(row.stem);
        const Assignment& a = *all[i];
        // The suffix names the side, not the deck: JogTurn_AC is the id on the pages of deck A and
        // of deck C.
        EXPECT_EQ(a.id, std::string(row.stem) + "_" + suffixes[c.side]);
        EXPECT_EQ(a.controlId, row.ids[c.side]);
        EXPECT_EQ(a.section, c.side == 0 ? 0 : 2);
        EXPECT_EQ(a.midiChannel, c.channel);
        // LoopOut, number 24, is expected at 24 on a Basic page and at 24 + 30 = 54 on a Shift
        // page.
        EXPECT_EQ(a.midiNumber, row.number + c.offset);
        expectAssignment(a, row.kind, row.flags, row.extra, buttonBehavior);
    }
}

// The creation defaults as a build finds them, put back by each test.
class DirixDeckTemplateTest : public ::testing::Test {
protected:
    // Trigger and true both differ from what the templates give their buttons, gate and false. A
    // default left changed by a build, or one taken over by mistake, therefore becomes visible.
    void SetUp() override {
        setDefaultButtonBehavior(IButtonAssignment::BehaviorTrigger);
        setDefaultOnIfDown(true);
    }
    // The comparison has to come before the reset, which would hide a change. The reset then keeps
    // these unusual defaults from reaching other tests in the same program.
    void TearDown() override {
        EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorTrigger);
        EXPECT_TRUE(defaultOnIfDown());
        setDefaultButtonBehavior(IButtonAssignment::BehaviorToggle);
        setDefaultOnIfDown(false);
    }
};

std::array<size_t, 3> sectionCounts(const DirixMap& map) {
    // Filled through at(), which throws for a section outside 0 to 2, negative ones included,
    // instead of writing beyond the array.
    std::array<size_t, 3> counts{};
    for (const Assignment* a : static_cast<const IMapAssignmentStorage&>(map).assignments())
        ++counts.at(static_cast<size_t>(a->section));
    return counts;
}

// One page of a new template. The entries of a collection are listed in page order, while the
// collections themselves may be mixed.
struct ExpectedPage {
    size_t collection;
    const char* name;
    std::optional<PageCase> deck; // none: the bare page
};

void expectPages(const DirixMap& map, std::span<const ExpectedPage> pages, std::span<const SideRow> rows,
                 const std::array<const char*, 2>& suffixes) {
    // Counts the pages seen in each collection: it gives the index of the next page and, after the
    // loop, the number that the collection must have.
    std::array<size_t, 3> next{};
    for (const ExpectedPage& expected : pages) {
        SCOPED_TRACE(expected.name);
        const AssignmentMapCollBase& collection = *map.collectionAt(expected.collection);
        const size_t index = next[expected.collection]++;
        ASSERT_LT(index, collection.pageCount());
        const AssignmentMap& page = *collection.getPage(index);
        EXPECT_EQ(page.displayName(), expected.name);
        // Compares two truth values, so the first page must be the current one and every later
        // page must not be.
        EXPECT_EQ(collection.currentPage() == &page, index == 0);
        // Pages built within a new template have gate buttons, in contrast to a page built alone,
        // which takes the default.
        if (expected.deck)
            expectDeckPage(page, rows, suffixes, *expected.deck, IButtonAssignment::BehaviorGate);
        else
            EXPECT_EQ(page.assignmentCount(), 0u);
    }
    // Catches surplus pages, which the loop above would never look at.
    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(map.collectionAt(c)->pageCount(), next[c]) << c;
}

TEST_F(DirixDeckTemplateTest, S4MK1NewTemplate) {
    const DirixS4MK1::Map map;
    expectOwnStore(map, kS4MK1Own);
    // Left, mixer and right: 10 + 53 + 11 = 74, the number of rows in kS4MK1Own.
    EXPECT_EQ(sectionCounts(map), (std::array<size_t, 3>{10, 53, 11}));
    // The left collection holds decks A and C, the right one B and D, each deck with Basic before
    // Shift. The hint is the deck's channel times 256, plus 1 for Shift, so Deck D - Shift is 769.
    const ExpectedPage pages[] = {
        {0, "Deck A - Basic", PageCase{0, 0, 0, 0}},
        {0, "Deck A - Shift", PageCase{1, 0, 0, 30}},
        {0, "Deck C - Basic", PageCase{512, 0, 2, 0}},
        {0, "Deck C - Shift", PageCase{513, 0, 2, 30}},
        {1, "empty", std::nullopt},
        {2, "Deck B - Basic", PageCase{256, 1, 1, 0}},
        {2, "Deck B - Shift", PageCase{257, 1, 1, 30}},
        {2, "Deck D - Basic", PageCase{768, 1, 3, 0}},
        {2, "Deck D - Shift", PageCase{769, 1, 3, 30}},
    };
    expectPages(map, pages, kS4MK1Page, {"AC", "BD"});
}

TEST_F(DirixDeckTemplateTest, S2MK1NewTemplate) {
    const DirixS2MK1::Map map;
    expectOwnStore(map, kS2MK1Own);
    // 8 + 28 + 9 = 45, the number of rows in kS2MK1Own.
    EXPECT_EQ(sectionCounts(map), (std::array<size_t, 3>{8, 28, 9}));
    // The new template has one page per side and no Shift page, though a page built from a hint
    // can still be a Shift page or one on channel 2 or 3, as the hint tests show.
    const ExpectedPage pages[] = {
        {0, "Deck A", PageCase{0, 0, 0, 0}},
        {1, "empty", std::nullopt},
        {2, "Deck B", PageCase{256, 1, 1, 0}},
    };
    expectPages(map, pages, kS2MK1Page, {"A", "B"});
}

// Only bits 0 and 8-9 of a hint count; decks C and D take the names and ids of A and B on their own channels.
const PageCase kDeckHints[] = {
    {0, 0, 0, 0},   {1, 0, 0, 30},   {2, 0, 0, 0},   {0x10001, 0, 0, 30}, {256, 1, 1, 0},   {257, 1, 1, 30},
    {512, 0, 2, 0}, {513, 0, 2, 30}, {768, 1, 3, 0}, {769, 1, 3, 30},     {0x400, 0, 0, 0}, {0xFFFFFFFF, 1, 3, 30},
};

class DirixDeckPageHints : public ::testing::TestWithParam<PageCase> {
protected:
    // Toggle takes the place of the other fixture's Trigger. It is not the gate of a full
    // template, so the tests can tell a page that follows the default from one that sets its own
    // behaviour.
    void SetUp() override {
        setDefaultButtonBehavior(IButtonAssignment::BehaviorToggle);
        setDefaultOnIfDown(true);
    }
    // Toggle is already the value that the other fixture leaves behind, so only the on-if-down
    // default is reset.
    void TearDown() override {
        EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle);
        EXPECT_TRUE(defaultOnIfDown());
        setDefaultOnIfDown(false);
    }
};

// A page built on its own (as a file read makes it) gives its buttons the behaviour of the moment, the jog push gate.
TEST_P(DirixDeckPageHints, S4MK1) {
    // The temporary page lives until the call returns, so the assignment pointers used in the
    // helper stay valid.
    expectDeckPage(DirixS4MK1::Page(GetParam().hint), kS4MK1Page, {"AC", "BD"}, GetParam(),
                   IButtonAssignment::BehaviorToggle);
}

// Runs the same hints as the S4: 513 gives a Shift page on channel 2 whose ids still end in _A.
TEST_P(DirixDeckPageHints, S2MK1) {
    expectDeckPage(DirixS2MK1::Page(GetParam().hint), kS2MK1Page, {"A", "B"}, GetParam(),
                   IButtonAssignment::BehaviorToggle);
}

// Twelve hints for each of the two parameterized tests, 24 runs in all.
INSTANTIATE_TEST_SUITE_P(Hints, DirixDeckPageHints, ::testing::ValuesIn(kDeckHints),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The decimal hint meets both, as in hint4294967295 for
                             // 0xFFFFFFFF.
                             return "hint" + std::to_string(info.param.hint);
                         });

// No id or control id twice among the own store and a page of each side; no channel and number twice among the own
// store and any one page.
void expectNoClashes(const DirixMap& map, size_t leftPage, size_t rightPage) {
    const auto own = static_cast<const IMapAssignmentStorage&>(map).assignments();
    const AssignmentMap& left = *map.collectionAt(0)->getPage(leftPage);
    const AssignmentMap& right = *map.collectionAt(2)->getPage(rightPage);
    std::set<std::string> ids;
    std::set<uint32_t> controlIds;
    // Ids are compared across both sides at once, because a left and a right page are in use
    // together with the own store.
    for (const auto& store : {own, left.assignments(), right.assignments()})
        for (const Assignment* a : store) {
            EXPECT_TRUE(ids.insert(a->id).second) << a->id;
            EXPECT_TRUE(controlIds.insert(a->controlId).second) << a->id;
        }
    for (const AssignmentMap* page : {&left, &right}) {
        // Started afresh for each page, so the two sides are not compared with each other. The key
        // leaves out the message type, which the row checks expect to be a control change
        // throughout.
        std::set<std::pair<int, int>> messages;
        for (const auto& store : {own, page->assignments()})
            for (const Assignment* a : store)
                EXPECT_TRUE(messages.insert({a->midiChannel, a->midiNumber}).second) << a->id;
    }
}

TEST_F(DirixDeckTemplateTest, NoIdNameOrMessageTwice) {
    // The S4 has four pages on each side, so all 16 pairs are tried; the S2 has a single pair.
    const DirixS4MK1::Map s4;
    for (size_t left = 0; left < 4; ++left)
        for (size_t right = 0; right < 4; ++right)
            expectNoClashes(s4, left, right);
    const DirixS2MK1::Map s2;
    expectNoClashes(s2, 0, 0);
}

// A page that createPage builds for the mixer collection from its hint is a full deck page; only the new
// template's bare page is empty.
TEST_F(DirixDeckTemplateTest, MixerCollectionPagesFromAHintAreDeckPages) {
    const DirixS4MK1::Map map;
    // Hint 0 is the Basic page of deck A, so the count equals the rows of the page table: 25 for
    // the S4 and 17 for the S2.
    EXPECT_EQ(map.collectionAt(1)->createPage(0)->assignmentCount(), 25u);
    const DirixS2MK1::Map s2;
    EXPECT_EQ(s2.collectionAt(1)->createPage(0)->assignmentCount(), 17u);
}

TEST_F(DirixDeckTemplateTest, BuildsFailingAtAnyAllocationRestoreTheDefaults) {
    if (!FailingAllocations::available())
        GTEST_SKIP() << "allocations cannot be made to fail under the sanitizers";
    // Covers whole templates, a page on its own and a map handler, since each has to put the
    // creation defaults back when its construction is cut short.
    const std::function<void()> builds[] = {
        [] { DirixS4MK1::Map map; },
        [] { DirixS2MK1::Map map; },
        [] { DirixS4MK1::Page page(769); },
        [] { DirixS4MK1::MapHandler handler(nullptr, 0); },
    };
    for (const auto& build : builds) {
        // Counted anew for each build, so one that never fails cannot hide behind the failures of
        // another.
        int failures = 0;
        for (long n = 0;; ++n) {
            FailingAllocations::failAfter(n);
            try {
                build();
                // The object made by the build is already gone here, as it was local to the
                // lambda.
                FailingAllocations::disarm();
                break;
            } catch (const std::bad_alloc&) {
                // Comes first in the handler so that the checks and their messages can allocate
                // normally.
                FailingAllocations::disarm();
                ++failures;
            }
            // Must match the values from SetUp. The assertion ends the whole test, so the builds
            // after a failing one are not tried.
            ASSERT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorTrigger) << n;
            ASSERT_TRUE(defaultOnIfDown()) << n;
        }
        // A build that completed at once would leave 0 here; the threshold makes sure that
        // failures were met at many different points of the construction.
        EXPECT_GT(failures, 25);
    }
}

} // namespace
