// The default templates of the S4 MK2 and S2 MK2, row by row: the template-level controls, the deck pages their
// hints select, the RGB LED children of the cue buttons, and what pages of other hints hold.

#include "OV/QHL2/SpindraDirix.h"

#include "../groovebox/FailingAllocations.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;

namespace {

// Short names for the assignment kinds, which keep each table row on one line. expectAssignment
// also branches on them.
constexpr int K = KindKnob;
constexpr int B = KindButton;
constexpr int W = KindWheel;
constexpr int F = KindFootswitch;
using ControlFlag::encoderPush;
using ControlFlag::fader;
using ControlFlag::ledOutput;
using ControlFlag::valueLeds;

// One expected template-level control. The order of the rows matters within a section, because
// expectOwnStore compares them in sequence.
struct OwnRow {
    const char* id;
    int kind;
    // In these tables the top digit follows the class of control: 1 for buttons and the
    // footswitch, 2 for knobs and LED chains, 4 for dials, 7 for jog wheels.
    uint32_t controlId;
    // 0, 1 or 2; it serves as an index into arrays of three, so another value would read past
    // them.
    int section;
    // Counted from 0. Deck controls use 0 to 3 for decks A to D, and controls shared by the decks
    // use 4.
    int channel;
    int number;
    uint32_t flags;
    // Expects wheel mode 1 instead of 0, and is looked at for wheels only.
    bool jog;
};

// One row describes a control on both sides: entry 0 of ids and controlIds is the left page's,
// entry 1 the right page's. Channel and Shift offset come from the PageCase, so the same table
// serves every deck.
struct PageRow {
    std::array<const char*, 2> ids; // left, right
    int kind;
    // A Shift page adds 30: number 16 of ButtonPlay2Ac becomes 46 there.
    int number; // "Basic"
    std::array<uint32_t, 2> controlIds;
    uint32_t flags;
    bool jog;
    bool rightLast; // added after the other rows on a right page
};

// clang-format off
const OwnRow kS4MK2Own[] = {
    {"Footswitch", F, 0x10000064, 0, 4, 13, 0, false},
    {"PotiFx1dw", K, 0x2000001c, 0, 4, 20, 0, false},
    {"PotiFx1k1", K, 0x2000001d, 0, 4, 21, 0, false},
    {"PotiFx1k2", K, 0x2000001e, 0, 4, 22, 0, false},
    {"PotiFx1k3", K, 0x2000001f, 0, 4, 23, 0, false},
    {"ButtonFx1mode", B, 0x10000043, 0, 4, 28, 0, false},
    {"ButtonFx1on", B, 0x1000004f, 0, 4, 24, 0, false},
    {"ButtonFx1b1", B, 0x1000004e, 0, 4, 25, 0, false},
    {"ButtonFx1b2", B, 0x1000004d, 0, 4, 26, 0, false},
    {"ButtonFx1b3", B, 0x1000004c, 0, 4, 27, 0, false},
    {"DialGaintC", W, 0x40000007, 1, 2, 60, 0, false},
    {"ButtonGainpC", B, 0x10000044, 1, 2, 61, encoderPush, false},
    {"ButtonFx1C", B, 0x1000004b, 1, 2, 62, 0, false},
    {"ButtonFx2C", B, 0x1000004a, 1, 2, 63, 0, false},
    {"PotiEqhiC", K, 0x20000010, 1, 2, 64, 0, false},
    {"PotiEqmidC", K, 0x20000011, 1, 2, 65, 0, false},
    {"PotiEqlowC", K, 0x20000012, 1, 2, 66, 0, false},
    {"PotiEqfiltC", K, 0x20000013, 1, 2, 67, 0, false},
    {"ButtonCueC", B, 0x10000037, 1, 2, 68, 0, false},
    {"LedchainStatusLedC", K, 0x2000006a, 1, 2, 77, valueLeds|ledOutput, false},
    {"PotiFaderC", K, 0x2000001a, 1, 2, 69, fader, false},
    {"LedchainLevelmeterC", K, 0x20000066, 1, 2, 70, valueLeds, false},
    {"LedchainLLedC", K, 0x20000078, 1, 2, 78, valueLeds|ledOutput, false},
    {"LedchainRLedC", K, 0x20000079, 1, 2, 79, valueLeds|ledOutput, false},
    {"DialGaintA", W, 0x40000005, 1, 0, 60, 0, false},
    {"ButtonGainpA", B, 0x10000045, 1, 0, 61, encoderPush, false},
    {"ButtonFx1A", B, 0x10000049, 1, 0, 62, 0, false},
    {"ButtonFx2A", B, 0x10000048, 1, 0, 63, 0, false},
    {"PotiEqhiA", K, 0x20000008, 1, 0, 64, 0, false},
    {"PotiEqmidA", K, 0x20000009, 1, 0, 65, 0, false},
    {"PotiEqlowA", K, 0x2000000a, 1, 0, 66, 0, false},
    {"PotiEqfiltA", K, 0x2000000b, 1, 0, 67, 0, false},
    {"ButtonCueA", B, 0x10000036, 1, 0, 68, 0, false},
    {"LedchainStatusLedA", K, 0x20000068, 1, 0, 77, valueLeds|ledOutput, false},
    {"PotiFaderA", K, 0x20000018, 1, 0, 69, fader, false},
    {"LedchainLevelmeterA", K, 0x20000064, 1, 0, 70, valueLeds, false},
    {"LedchainLLedA", K, 0x20000074, 1, 0, 78, valueLeds|ledOutput, false},
    {"LedchainRLedA", K, 0x20000075, 1, 0, 79, valueLeds|ledOutput, false},
    {"DialTempot", W, 0x40000002, 1, 4, 2, 0, false},
    {"ButtonTempop", B, 0x10000052, 1, 4, 3, encoderPush, false},
    {"ButtonMsnap", B, 0x10000009, 1, 4, 80, 0, false},
    {"ButtonMmaster", B, 0x1000000a, 1, 4, 81, 0, false},
    {"ButtonMquant", B, 0x1000000b, 1, 4, 82, 0, false},
    {"PotiMdw", K, 0x20000007, 1, 4, 4, 0, false},
    {"ButtonMsize", B, 0x10000033, 1, 4, 5, 0, false},
    {"ButtonMdelete", B, 0x10000008, 1, 4, 6, 0, false},
    {"ButtonMrec", B, 0x10000032, 1, 4, 7, 0, false},
    {"ButtonMplay", B, 0x10000031, 1, 4, 8, 0, false},
    {"ButtonMbrowse", B, 0x10000030, 1, 4, 9, 0, false},
    {"PotiXfader", K, 0x20000000, 1, 4, 10, 0, false},
    {"DialGaintB", W, 0x40000006, 1, 1, 60, 0, false},
    {"ButtonGainpB", B, 0x10000046, 1, 1, 61, encoderPush, false},
    {"ButtonFx1B", B, 0x1000003f, 1, 1, 62, 0, false},
    {"ButtonFx2B", B, 0x1000003e, 1, 1, 63, 0, false},
    {"PotiEqhiB", K, 0x2000000c, 1, 1, 64, 0, false},
    {"PotiEqmidB", K, 0x2000000d, 1, 1, 65, 0, false},
    {"PotiEqlowB", K, 0x2000000e, 1, 1, 66, 0, false},
    {"PotiEqfiltB", K, 0x2000000f, 1, 1, 67, 0, false},
    {"ButtonCueB", B, 0x1000000e, 1, 1, 68, 0, false},
    {"LedchainStatusLedB", K, 0x20000069, 1, 1, 77, valueLeds|ledOutput, false},
    {"PotiFaderB", K, 0x20000019, 1, 1, 69, fader, false},
    {"LedchainLevelmeterB", K, 0x20000065, 1, 1, 70, valueLeds, false},
    {"LedchainLLedB", K, 0x20000076, 1, 1, 78, valueLeds|ledOutput, false},
    {"LedchainRLedB", K, 0x20000077, 1, 1, 79, valueLeds|ledOutput, false},
    {"DialGaintD", W, 0x40000008, 1, 3, 60, 0, false},
    {"ButtonGainpD", B, 0x10000047, 1, 3, 61, encoderPush, false},
    {"ButtonFx1D", B, 0x1000003d, 1, 3, 62, 0, false},
    {"ButtonFx2D", B, 0x1000003c, 1, 3, 63, 0, false},
    {"PotiEqhiD", K, 0x20000014, 1, 3, 64, 0, false},
    {"PotiEqmidD", K, 0x20000015, 1, 3, 65, 0, false},
    {"PotiEqlowD", K, 0x20000016, 1, 3, 66, 0, false},
    {"PotiEqfiltD", K, 0x20000017, 1, 3, 67, 0, false},
    {"ButtonCueD", B, 0x1000000f, 1, 3, 68, 0, false},
    {"LedchainStatusLedD", K, 0x2000006b, 1, 3, 77, valueLeds|ledOutput, false},
    {"PotiFaderD", K, 0x2000001b, 1, 3, 69, fader, false},
    {"LedchainLevelmeterD", K, 0x20000067, 1, 3, 70, valueLeds, false},
    {"LedchainLLedD", K, 0x2000007a, 1, 3, 78, valueLeds|ledOutput, false},
    {"LedchainRLedD", K, 0x2000007b, 1, 3, 79, valueLeds|ledOutput, false},
    {"PotiFx2dw", K, 0x20000020, 2, 4, 30, 0, false},
    {"PotiFx2k1", K, 0x20000021, 2, 4, 31, 0, false},
    {"PotiFx2k2", K, 0x20000022, 2, 4, 32, 0, false},
    {"PotiFx2k3", K, 0x20000023, 2, 4, 33, 0, false},
    {"ButtonFx2mode", B, 0x10000042, 2, 4, 38, 0, false},
    {"ButtonFx2on", B, 0x1000003b, 2, 4, 34, 0, false},
    {"ButtonFx2b1", B, 0x1000003a, 2, 4, 35, 0, false},
    {"ButtonFx2b2", B, 0x10000039, 2, 4, 36, 0, false},
    {"ButtonFx2b3", B, 0x10000038, 2, 4, 37, 0, false},
    {"PotiHpmix", K, 0x20000003, 2, 4, 11, 0, false},
    {"PotiMicVol", K, 0x20000004, 2, 4, 12, 0, false},
};
// The order is that of a left page. On a right page the three pitch rows move to the end, behind
// ButtonPlayBd. The 27 rows and three LED children for each of the four cue buttons make 39
// assignments.
const PageRow kS4MK2Page[] = {
    {{"ButtonJogmodeAc", "ButtonJogmodeBd"}, B, 1, {0x10000034, 0x1000000c}, 0, false, false},
    {{"JogwheelJogturnAc", "JogwheelJogturnBd"}, W, 2, {0x70000000, 0x70000001}, 0, true, false},
    {{"ButtonJogpushAc", "ButtonJogpushBd"}, B, 3, {0x10000040, 0x10000041}, encoderPush, false, false},
    {{"ButtonPitchdnAc", "ButtonPitchdnBd"}, B, 5, {0x10000029, 0x10000011}, 0, false, true},
    {{"ButtonPitchupAc", "ButtonPitchupBd"}, B, 6, {0x10000028, 0x10000010}, 0, false, true},
    {{"PotiPitchfAc", "PotiPitchfBd"}, K, 4, {0x20000001, 0x20000002}, 0, false, true},
    {{"LedchainOnairLedAc", "LedchainOnairLedBd"}, K, 71, {0x2000006c, 0x2000006d}, valueLeds|ledOutput, false, false},
    {{"LedchainKeylockLedAc", "LedchainKeylockLedBd"}, K, 75, {0x20000070, 0x20000071}, valueLeds|ledOutput, false, false},
    {{"LedchainRemixLedAc", "LedchainRemixLedBd"}, K, 72, {0x2000006e, 0x2000006f}, valueLeds|ledOutput, false, false},
    {{"LedchainMasterLedAc", "LedchainMasterLedBd"}, K, 76, {0x20000072, 0x20000073}, valueLeds|ledOutput, false, false},
    {{"DialLoopmtAc", "DialLoopmtBd"}, W, 19, {0x40000000, 0x40000003}, 0, false, false},
    {{"ButtonLoopmpAc", "ButtonLoopmpBd"}, B, 20, {0x10000050, 0x10000053}, encoderPush, false, false},
    {{"ButtonLoopinAc", "ButtonLoopinBd"}, B, 23, {0x1000002a, 0x10000012}, 0, false, false},
    {{"ButtonLoopoutAc", "ButtonLoopoutBd"}, B, 24, {0x1000002b, 0x10000013}, 0, false, false},
    {{"DialLoopstAc", "DialLoopstBd"}, W, 21, {0x40000001, 0x40000004}, 0, false, false},
    {{"ButtonLoopspAc", "ButtonLoopspBd"}, B, 22, {0x10000051, 0x10000054}, encoderPush, false, false},
    {{"ButtonPlay1Ac", "ButtonPlay1Bd"}, B, 15, {0x1000002f, 0x10000017}, 0, false, false},
    {{"ButtonPlay2Ac", "ButtonPlay2Bd"}, B, 16, {0x1000002e, 0x10000016}, 0, false, false},
    {{"ButtonPlay3Ac", "ButtonPlay3Bd"}, B, 17, {0x1000002d, 0x10000015}, 0, false, false},
    {{"ButtonPlay4Ac", "ButtonPlay4Bd"}, B, 18, {0x1000002c, 0x10000014}, 0, false, false},
    {{"ButtonCue1Ac", "ButtonCue1Bd"}, B, 11, {0x10000027, 0x1000001f}, 0, false, false},
    {{"ButtonCue2Ac", "ButtonCue2Bd"}, B, 12, {0x10000026, 0x1000001e}, 0, false, false},
    {{"ButtonCue3Ac", "ButtonCue3Bd"}, B, 13, {0x10000025, 0x1000001d}, 0, false, false},
    {{"ButtonCue4Ac", "ButtonCue4Bd"}, B, 14, {0x10000024, 0x1000001c}, 0, false, false},
    {{"ButtonSyncAc", "ButtonSyncBd"}, B, 8, {0x10000022, 0x1000001a}, 0, false, false},
    {{"ButtonCueAc", "ButtonCueBd"}, B, 9, {0x10000021, 0x10000019}, 0, false, false},
    {{"ButtonPlayAc", "ButtonPlayBd"}, B, 10, {0x10000020, 0x10000018}, 0, false, false},
};
// Unlike on the S4 MK2, the gain buttons carry no encoderPush flag here. PotiVolume shares number
// 69 with the faders but sits on channel 2 and is not flagged as a fader.
const OwnRow kS2MK2Own[] = {
    {"PotiFx1Dw", K, 0x20000009, 0, 4, 20, 0, false},
    {"PotiFx1K1", K, 0x2000000a, 0, 4, 21, 0, false},
    {"PotiFx1K2", K, 0x2000000b, 0, 4, 22, 0, false},
    {"PotiFx1K3", K, 0x2000000c, 0, 4, 23, 0, false},
    {"ButtonFx1On", B, 0x1000002c, 0, 4, 24, 0, false},
    {"ButtonFx1B1", B, 0x1000002f, 0, 4, 25, 0, false},
    {"ButtonFx1B2", B, 0x1000002e, 0, 4, 26, 0, false},
    {"ButtonFx1B3", B, 0x1000002d, 0, 4, 27, 0, false},
    {"DialGaintA", W, 0x40000005, 1, 0, 60, 0, false},
    {"ButtonGainpA", B, 0x10000026, 1, 0, 61, 0, false},
    {"ButtonFx1A", B, 0x1000002b, 1, 0, 62, 0, false},
    {"ButtonFx2A", B, 0x1000002a, 1, 0, 63, 0, false},
    {"PotiEqhiA", K, 0x20000011, 1, 0, 64, 0, false},
    {"PotiEqmidA", K, 0x20000012, 1, 0, 65, 0, false},
    {"PotiEqlowA", K, 0x20000013, 1, 0, 66, 0, false},
    {"ButtonMcueA", B, 0x1000001c, 1, 0, 68, 0, false},
    {"PotiFaderA", K, 0x20000007, 1, 0, 69, fader, false},
    {"PotiVolume", K, 0x20000004, 1, 2, 69, 0, false},
    {"ButtonAssignC", B, 0x10000019, 1, 0, 0, 0, false},
    {"ButtonAssignD", B, 0x10000018, 1, 1, 0, 0, false},
    {"DialBrowset", W, 0x40000002, 1, 4, 2, 0, false},
    {"ButtonBrowsep", B, 0x10000032, 1, 4, 3, encoderPush, false},
    {"ButtonLoadA", B, 0x1000001b, 1, 0, 1, 0, false},
    {"ButtonLoadB", B, 0x1000001a, 1, 1, 1, 0, false},
    {"LedchainLevelmeterA", K, 0x20000064, 1, 0, 70, valueLeds, false},
    {"LedchainLevelmeterB", K, 0x20000065, 1, 1, 70, valueLeds, false},
    {"PotiXfader", K, 0x20000000, 1, 4, 10, 0, false},
    {"DialGaintB", W, 0x40000006, 1, 1, 60, 0, false},
    {"ButtonGainpB", B, 0x10000027, 1, 1, 61, 0, false},
    {"ButtonFx1B", B, 0x10000029, 1, 1, 62, 0, false},
    {"ButtonFx2B", B, 0x10000028, 1, 1, 63, 0, false},
    {"PotiEqhiB", K, 0x20000014, 1, 1, 64, 0, false},
    {"PotiEqmidB", K, 0x20000015, 1, 1, 65, 0, false},
    {"PotiEqlowB", K, 0x20000016, 1, 1, 66, 0, false},
    {"ButtonMcueB", B, 0x1000000c, 1, 1, 68, 0, false},
    {"PotiFaderB", K, 0x20000008, 1, 1, 69, fader, false},
    {"PotiFx2Dw", K, 0x2000000d, 2, 4, 30, 0, false},
    {"PotiFx2K1", K, 0x2000000e, 2, 4, 31, 0, false},
    {"PotiFx2K2", K, 0x2000000f, 2, 4, 32, 0, false},
    {"PotiFx2K3", K, 0x20000010, 2, 4, 33, 0, false},
    {"ButtonFx2On", B, 0x10000022, 2, 4, 34, 0, false},
    {"ButtonFx2B1", B, 0x10000025, 2, 4, 35, 0, false},
    {"ButtonFx2B2", B, 0x10000024, 2, 4, 36, 0, false},
    {"ButtonFx2B3", B, 0x10000023, 2, 4, 37, 0, false},
    {"PotiCuemixK", K, 0x20000003, 2, 4, 11, 0, false},
};
// The two tempo rows come last on a right page. The 17 rows and the twelve LED children of the cue
// buttons make 29 assignments.
const PageRow kS2MK2Page[] = {
    {{"JogwheelJogturnA", "JogwheelJogturnB"}, W, 2, {0x70000000, 0x70000001}, 0, true, false},
    {{"ButtonJogpushA", "ButtonJogpushB"}, B, 3, {0x10000008, 0x10000009}, encoderPush, false, false},
    {{"ButtonTemporstA", "ButtonTemporstB"}, B, 5, {0x1000001d, 0x1000000d}, 0, false, true},
    {{"PotiTempofA", "PotiTempofB"}, K, 4, {0x20000001, 0x20000002}, 0, false, true},
    {{"DialLoopmtA", "DialLoopmtB"}, W, 19, {0x40000000, 0x40000003}, 0, false, false},
    {{"ButtonLoopmpA", "ButtonLoopmpB"}, B, 20, {0x10000030, 0x10000033}, encoderPush, false, false},
    {{"ButtonLoopinA", "ButtonLoopinB"}, B, 23, {0x1000001e, 0x1000000e}, 0, false, false},
    {{"ButtonLoopoutA", "ButtonLoopoutB"}, B, 24, {0x1000001f, 0x1000000f}, 0, false, false},
    {{"DialLoopstA", "DialLoopstB"}, W, 21, {0x40000001, 0x40000004}, 0, false, false},
    {{"ButtonLoopspA", "ButtonLoopspB"}, B, 22, {0x10000031, 0x10000034}, encoderPush, false, false},
    {{"ButtonCue1A", "ButtonCue1B"}, B, 11, {0x10000017, 0x10000007}, 0, false, false},
    {{"ButtonCue2A", "ButtonCue2B"}, B, 12, {0x10000016, 0x10000006}, 0, false, false},
    {{"ButtonCue3A", "ButtonCue3B"}, B, 13, {0x10000015, 0x10000005}, 0, false, false},
    {{"ButtonCue4A", "ButtonCue4B"}, B, 14, {0x10000014, 0x10000004}, 0, false, false},
    {{"ButtonSyncA", "ButtonSyncB"}, B, 8, {0x10000012, 0x10000002}, 0, false, false},
    {{"ButtonCueA", "ButtonCueB"}, B, 9, {0x10000011, 0x10000001}, 0, false, false},
    {{"ButtonPlayA", "ButtonPlayB"}, B, 10, {0x10000010, 0x10000000}, 0, false, false},
};
// clang-format on

// The LED numbers H, S, B of the cue buttons' RGB LEDs.
const std::pair<const char*, uint32_t> kCueLeds[] = {
    {"ButtonCue1Ac", 52}, {"ButtonCue2Ac", 55}, {"ButtonCue3Ac", 58}, {"ButtonCue4Ac", 61},
    {"ButtonCue1Bd", 64}, {"ButtonCue2Bd", 67}, {"ButtonCue3Bd", 70}, {"ButtonCue4Bd", 73},
    {"ButtonCue1A", 37},  {"ButtonCue2A", 40},  {"ButtonCue3A", 43},  {"ButtonCue4A", 46},
    {"ButtonCue1B", 49},  {"ButtonCue2B", 52},  {"ButtonCue3B", 55},  {"ButtonCue4B", 58},
};

// Gives the first of the three LED numbers, or nothing for a control without RGB children.
// ButtonCueAc has no digit in its name and is not in the list, so it must have no children.
std::optional<uint32_t> cueLed(const std::string& id) {
    for (const auto& [name, first] : kCueLeds)
        if (id == name)
            return first;
    return std::nullopt;
}

void expectAssignment(const Assignment& a, int kind, uint32_t flags, bool jog) {
    EXPECT_EQ(a.kind, kind);
    EXPECT_EQ(a.messageType, MsgControlChange);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.controlFlags, flags);
    // Wheels are expected in controller mode 1 and all other kinds in mode 0.
    EXPECT_EQ(a.controllerMode, kind == W ? 1 : 0);
    if (kind == K) {
        EXPECT_EQ(knobFlavour(a), 1u);
    }
    if (kind == W) {
        EXPECT_EQ(a.wheel.wheelMode, jog ? 1 : 0);
    }
    if (kind == B || kind == F) {
        // The fixture sets the defaults to toggle and on-if-down, so gate and false can come only
        // from the template's own choice, not from a default it happened to pick up.
        EXPECT_EQ(a.behavior(), IButtonAssignment::BehaviorGate);
        EXPECT_FALSE(a.onIfDownFlag());
    }
}

// The own store holds exactly the rows, each section's in the rows' order, none with LED children.
void expectOwnStore(const DirixMap& map, std::span<const OwnRow> rows) {
    // The total must agree first. As each row below then takes a different assignment, the store
    // can hold nothing beyond the table.
    ASSERT_EQ(map.assignmentCount(), rows.size());
    std::array<std::vector<Assignment*>, 3> sections;
    // One position for each section, so a row is compared with the next unused assignment of its
    // own section, whatever rows of other sections stand between.
    std::array<size_t, 3> next{};
    for (int32_t s = 0; s < 3; ++s)
        sections[s] = map.assignmentsOfSection(s);
    for (const OwnRow& row : rows) {
        SCOPED_TRACE(row.id);
        const auto section = static_cast<size_t>(row.section);
        // Stops before the read if a section holds fewer assignments than the table has rows for
        // it.
        ASSERT_LT(next[section], sections[section].size());
        const Assignment& a = *sections[section][next[section]++];
        EXPECT_EQ(a.id, row.id);
        EXPECT_EQ(a.controlId, row.controlId);
        EXPECT_EQ(a.midiChannel, row.channel);
        EXPECT_EQ(a.midiNumber, row.number);
        EXPECT_TRUE(a.ledChildren.empty());
        expectAssignment(a, row.kind, row.flags, row.jog);
    }
}

// A page hint and what the page built from it has to hold. Bits 8 and 9 are the section. In the S4
// MK2's deck hints bit 0 marks Shift: 0x207 is section 2, deck D on channel 3, with 30 added to
// the numbers.
struct PageCase {
    uint32_t hint;
    // Also picks the entry of ids and controlIds in a PageRow, so it may serve as an index only
    // once -1 has been ruled out.
    int side; // 0 left, 1 right, -1 a page without assignments
    int channel;
    int offset; // 30 on a Shift page
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << "hint " << c.hint;
}

// A page holds the rows in the side's order with the cue buttons' LED children; all report the hint's section.
void expectPage(const AssignmentMap& page, std::span<const PageRow> rows, const PageCase& c) {
    // The page keeps the whole hint as its kind, including bits that do not affect the content, as
    // in 0x10204.
    EXPECT_EQ(page.mapKind(), static_cast<int32_t>(c.hint));
    // Must come before the conversion to an unsigned index, which would turn -1 into a huge
    // number.
    if (c.side < 0) {
        EXPECT_EQ(page.assignmentCount(), 0u);
        return;
    }
    const auto side = static_cast<size_t>(c.side);
    // 0x205 shifted right by 8 is 2. For 0x10204 the shift gives 0x102, and the mask leaves 2
    // again.
    const int section = static_cast<int>((c.hint >> 8) & 3u);
    // Rebuilds the order in which the page should have added its controls: the table's order on
    // the left; on the right the rows marked rightLast are held back and appended after the
    // others.
    std::vector<const PageRow*> order;
    for (const PageRow& row : rows)
        if (side == 0 || !row.rightLast)
            order.push_back(&row);
    if (side == 1)
        for (const PageRow& row : rows)
            if (row.rightLast)
                order.push_back(&row);
    // The LED children report the same section as their buttons, so they turn up in this list and
    // have to be removed before it is compared row by row.
    std::vector<Assignment*> added = page.assignmentsOfSection(section);
    std::erase_if(added, [](const Assignment* a) { return a->kind == KindLed; });
    // order holds each row once on either side, so equal sizes here make the index into added
    // valid in the loop.
    ASSERT_EQ(added.size(), rows.size());
    size_t children = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const PageRow& row = *order[i];
        SCOPED_TRACE(row.ids[side]);
        const Assignment& a = *added[i];
        EXPECT_EQ(a.id, row.ids[side]);
        EXPECT_EQ(a.controlId, row.controlIds[side]);
        EXPECT_EQ(a.section, section);
        EXPECT_EQ(a.midiChannel, c.channel);
        // Number 71 of the on-air LED becomes 101 on a Shift page.
        EXPECT_EQ(a.midiNumber, row.number + c.offset);
        expectAssignment(a, row.kind, row.flags, row.jog);
        const std::optional<uint32_t> led = cueLed(a.id);
        // Fatal on purpose: the loop below indexes "HSB" with the child's position, which must
        // stay below 3.
        ASSERT_EQ(a.ledChildren.size(), led ? 3u : 0u);
        for (size_t l = 0; l < a.ledChildren.size(); ++l) {
            const Assignment& child = *a.ledChildren[l];
            // The subscript binds before the plus, so a single letter is appended: ButtonCue1Ac
            // has the children ButtonCue1AcH, ButtonCue1AcS and ButtonCue1AcB.
            EXPECT_EQ(child.id, a.id + "HSB"[l]);
            // The control id is the LED number under the prefix 0xF0000000. ButtonCue1Ac starts at
            // LED 52, so its children have the ids 0xF0000034 to 0xF0000036.
            EXPECT_EQ(child.controlId, 0xF0000000u + *led + l);
            EXPECT_EQ(child.palette, 1);
            EXPECT_EQ(child.section, section);
            // The child the button points to must be the very object the page finds by id, not an
            // equal copy.
            EXPECT_EQ(page.findAssignmentByControlId(child.controlId), &child);
        }
        children += a.ledChildren.size();
    }
    // Closes the gap left by looking at one section only: an assignment in another section, or an
    // LED without a button, would raise the count.
    EXPECT_EQ(page.assignmentCount(), rows.size() + children);
}

// Sets both button defaults to the opposite of what the templates need and checks after each test
// that they still stand. This catches a build that relies on the defaults as well as one that
// changes them and does not put them back.
class DirixRgbDeckTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDefaultButtonBehavior(IButtonAssignment::BehaviorToggle);
        setDefaultOnIfDown(true);
    }
    void TearDown() override {
        EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle);
        EXPECT_TRUE(defaultOnIfDown());
        // The defaults outlive the test, so on-if-down goes back to false for the tests that
        // follow in the same process.
        setDefaultOnIfDown(false);
    }
};

// A page's place, name and content. The position inside a collection is not stored: it follows
// from the order of the list.
struct ExpectedPage {
    size_t collection;
    const char* name;
    PageCase content;
};

void expectPages(const DirixMap& map, std::span<const ExpectedPage> pages, std::span<const PageRow> rows) {
    // The number of pages met so far in each of the three collections; it gives the index of the
    // next page and, at the end, the expected page count.
    std::array<size_t, 3> next{};
    for (const ExpectedPage& expected : pages) {
        SCOPED_TRACE(expected.name);
        const AssignmentMapCollBase& collection = *map.collectionAt(expected.collection);
        const size_t index = next[expected.collection]++;
        // Guards getPage against an index behind the last page.
        ASSERT_LT(index, collection.pageCount());
        const AssignmentMap& page = *collection.getPage(index);
        EXPECT_EQ(page.displayName(), expected.name);
        // A new template shows the first page of each collection, so this must be true at index 0
        // and false for the later pages.
        EXPECT_EQ(collection.currentPage() == &page, index == 0);
        expectPage(page, rows, expected.content);
    }
    // Catches pages beyond the list, which the loop above would not reach.
    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(map.collectionAt(c)->pageCount(), next[c]) << c;
}

TEST_F(DirixRgbDeckTemplateTest, S4MK2NewTemplate) {
    const DirixS4MK2::Map map;
    expectOwnStore(map, kS4MK2Own);
    // Decks A and C share the left collection and decks B and D the right one, each with a Basic
    // page before its Shift page. The middle collection has a single page without assignments.
    const ExpectedPage pages[] = {
        {0, "Deck A - Basic", {0x000, 0, 0, 0}},  {0, "Deck A - Shift", {0x001, 0, 0, 30}},
        {0, "Deck C - Basic", {0x002, 0, 2, 0}},  {0, "Deck C - Shift", {0x003, 0, 2, 30}},
        {1, "Empty", {0x100, -1, 0, 0}},          {2, "Deck B - Basic", {0x204, 1, 1, 0}},
        {2, "Deck B - Shift", {0x205, 1, 1, 30}}, {2, "Deck D - Basic", {0x206, 1, 3, 0}},
        {2, "Deck D - Shift", {0x207, 1, 3, 30}},
    };
    expectPages(map, pages, kS4MK2Page);
    // Page 3 on the right is deck D's Shift page, where 16 + 30 gives 46. The literal does not go
    // through the offset sum in expectPage.
    EXPECT_EQ(map.collectionAt(2)->getPage(3)->findAssignmentById("ButtonPlay2Bd")->midiNumber, 46);
}

TEST_F(DirixRgbDeckTemplateTest, S2MK2NewTemplate) {
    const DirixS2MK2::Map map;
    expectOwnStore(map, kS2MK2Own);
    // This model has one deck on each side, so the page names carry no deck letter and the right
    // hints are 0x200 and 0x201, where the S4 MK2 uses 0x204 to 0x207.
    const ExpectedPage pages[] = {
        {0, "Basic", {0x000, 0, 0, 0}}, {0, "Shift", {0x001, 0, 0, 30}}, {1, "Empty", {0x100, -1, 0, 0}},
        {2, "Basic", {0x200, 1, 1, 0}}, {2, "Shift", {0x201, 1, 1, 30}},
    };
    expectPages(map, pages, kS2MK2Page);
    // The same whatever unit the framework hands on.
    const DirixS2MK2::Map other(7);
    EXPECT_EQ(other.assignmentCount(), map.assignmentCount());
    EXPECT_EQ(other.collectionAt(2)->getPage(1)->assignmentCount(), map.collectionAt(2)->getPage(1)->assignmentCount());
}

// Hints outside the deck pages give empty pages; bits above 9 stay in the kind but do not change the content.
const PageCase kS4MK2Hints[] = {
    {0x000, 0, 0, 0},  {0x003, 0, 2, 30}, {0x205, 1, 1, 30}, {0x207, 1, 3, 30}, {0x10204, 1, 1, 0}, {0x004, -1, 0, 0},
    {0x200, -1, 0, 0}, {0x100, -1, 0, 0}, {0x300, -1, 0, 0}, {0x008, -1, 0, 0}, {0x2FF, -1, 0, 0},
};
// Hints 0x002 and 0x204 name deck pages on the S4 MK2 but have to give an empty page here. 0x10201
// has the content of 0x201, since its extra bit lies above bit 9.
const PageCase kS2MK2Hints[] = {
    {0x000, 0, 0, 0},  {0x201, 1, 1, 30}, {0x10201, 1, 1, 30}, {0x002, -1, 0, 0},
    {0x101, -1, 0, 0}, {0x300, -1, 0, 0}, {0x204, -1, 0, 0},
};

// Joins the fixture with a test parameter, so each hint is built under the toggle and on-if-down
// defaults and TearDown checks them afterwards.
class S4MK2Hints : public DirixRgbDeckTemplateTest, public ::testing::WithParamInterface<PageCase> {};
class S2MK2Hints : public DirixRgbDeckTemplateTest, public ::testing::WithParamInterface<PageCase> {};

// A page built on its own takes gate for its buttons whatever the default of the moment.
TEST_P(S4MK2Hints, PageContent) {
    // The temporary page lives until the call returns, which is as long as expectPage needs its
    // reference.
    expectPage(DirixS4MK2::Page(GetParam().hint), kS4MK2Page, GetParam());
}
TEST_P(S2MK2Hints, PageContent) {
    expectPage(DirixS2MK2::Page(GetParam().hint), kS2MK2Page, GetParam());
}

// The name uses the decimal value, so hint 0x205 appears as hint517. Test names must be unique
// within a suite, so a hint may be listed only once in each array.
std::string hintName(const ::testing::TestParamInfo<PageCase>& info) {
    return "hint" + std::to_string(info.param.hint);
}
INSTANTIATE_TEST_SUITE_P(Hints, S4MK2Hints, ::testing::ValuesIn(kS4MK2Hints), hintName);
INSTANTIATE_TEST_SUITE_P(Hints, S2MK2Hints, ::testing::ValuesIn(kS2MK2Hints), hintName);

TEST_F(DirixRgbDeckTemplateTest, AddMissingRGBAssignmentsAddsOnlyWhatIsMissing) {
    // The page constructor has already given the cue buttons their children, so a second pass must
    // recognise them and leave the count unchanged.
    DirixS4MK2::Page page(0x205);
    const size_t count = page.assignmentCount();
    // The functor holds the page it extends and is then called for the assignments of that same
    // page, so the walk has to cope with the page growing under it.
    DETAIL::AddMissingRGBAssignments again(page, DirixModel::S4MK2);
    page.forEachAssignment(again);
    EXPECT_EQ(page.assignmentCount(), count);

    // A page whose cue button lost its children (an older file) gets them back; an S2 MK2 table does not know it.
    AssignmentMap bare("page", 0);
    // Two assignments with cue names from the S4 MK2 table, one a button and one a knob. Only the
    // button qualifies, so both the name and the kind have to be tested.
    bare.addAssignment(std::make_unique<Assignment>(KindButton, "ButtonCue2Bd"), 0x1000001e, 2, true);
    bare.addAssignment(std::make_unique<Assignment>(KindKnob, "ButtonCue1Bd"), 0x1000001f, 2, true);
    DETAIL::AddMissingRGBAssignments s2(bare, DirixModel::S2MK2);
    bare.forEachAssignment(s2);
    // The S2 MK2 lists ButtonCue2B and not ButtonCue2Bd, so its pass must add nothing.
    EXPECT_EQ(bare.assignmentCount(), 2u);
    DETAIL::AddMissingRGBAssignments s4(bare, DirixModel::S4MK2);
    bare.forEachAssignment(s4);
    // The two assignments and three children for ButtonCue2Bd make five; children for the knob as
    // well would make eight.
    ASSERT_EQ(bare.assignmentCount(), 5u); // the knob of a cue name takes none
    const Assignment& cue = *bare.findAssignmentById("ButtonCue2Bd");
    ASSERT_EQ(cue.ledChildren.size(), 3u);
    EXPECT_EQ(cue.ledChildren[0]->id, "ButtonCue2BdH");
    // The button's LEDs start at 67, so the third child, brightness, is LED 69.
    EXPECT_EQ(cue.ledChildren[2]->controlId, 0xF0000000u + 69);
}

// No two assignments of the own store and one page share channel and number; no page uses an own control id.
TEST_F(DirixRgbDeckTemplateTest, PagesMeetNoTemplateLevelControl) {
    auto check = [](const DirixMap& map) {
        // Collection 1 is left out because its one page has no assignments.
        for (size_t c : {0u, 2u})
            for (size_t p = 0; p < map.collectionAt(c)->pageCount(); ++p) {
                const AssignmentMap& page = *map.collectionAt(c)->getPage(p);
                // Fresh sets for each page, as the pages of a collection are alternatives: Basic
                // and Shift use the same control ids, and shared sets would report them as
                // duplicates.
                std::set<std::pair<int, int>> messages;
                std::set<uint32_t> ids;
                for (const auto& store : {map.assignments(), page.assignments()})
                    for (const Assignment* a : store) {
                        // LED children are left out of both comparisons; only the controls
                        // themselves must not meet.
                        if (a->kind == KindLed)
                            continue;
                        // insert reports false for a pair already present. On an S4 MK2 deck
                        // channel the Basic page uses 1 to 24 and 71 to 76, Shift 31 to 54 and 101
                        // to 106, and the own controls 60 to 70 and 77 to 79. A new number has to
                        // avoid all of these, with and without the 30 added.
                        EXPECT_TRUE(messages.insert({a->midiChannel, a->midiNumber}).second) << a->id;
                        EXPECT_TRUE(ids.insert(a->controlId).second) << a->id;
                    }
            }
    };
    check(DirixS4MK2::Map());
    check(DirixS2MK2::Map());
}

TEST_F(DirixRgbDeckTemplateTest, BuildsFailingAtAnyAllocationRestoreTheDefaults) {
    if (!FailingAllocations::available())
        GTEST_SKIP() << "allocations cannot be made to fail under the sanitizers";
    // Two whole templates and one page built on its own, since each of these paths switches the
    // defaults for itself.
    const std::function<void()> builds[] = {
        [] { DirixS4MK2::Map map; },
        [] { DirixS2MK2::Map map; },
        [] { DirixS4MK2::Page page(0x207); },
    };
    for (const auto& build : builds) {
        int failures = 0;
        // Makes a later allocation fail on each round. The loop has no upper bound: it ends with
        // the first build that gets through before the failure is due.
        for (long n = 0;; ++n) {
            FailingAllocations::failAfter(n);
            try {
                build();
                // Disarmed at once, so that an allocation made after the build cannot be the one
                // that fails.
                FailingAllocations::disarm();
                // Leaves without looking at the defaults; TearDown checks them after the
                // successful builds.
                break;
            } catch (const std::bad_alloc&) {
                // Must come before the assertions, whose messages may allocate as well.
                FailingAllocations::disarm();
                ++failures;
            }
            // The exception left the build half way, so the defaults can be right only if they are
            // restored while the stack unwinds. The number printed is the round that broke them.
            ASSERT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle) << n;
            ASSERT_TRUE(defaultOnIfDown()) << n;
        }
        // Shows that failures really were injected. Each failed round had its failure at a later
        // allocation, so more than 25 points inside the build have been tried.
        EXPECT_GT(failures, 25);
    }
}

} // namespace
