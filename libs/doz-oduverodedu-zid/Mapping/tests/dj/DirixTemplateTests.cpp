// The default pages of the Z1, X1 MK1, X1 MK2, F1 and Z2, row by row, and what their page hints and unit indexes
// select.

#include "OV/QHL2/SpindraDirix.h"

#include "../groovebox/FailingAllocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;

namespace {

// Short aliases keep a table row on one line. B is also what expectPage compares against to pick
// out the buttons for its extra check.
constexpr int K = KindKnob;
constexpr int B = KindButton;
constexpr int W = KindWheel;

// One expected control: channels and numbers of the "Basic" and "Shift" columns; behaviour -1 for kinds without one
// and -2 for the creation default; flavour -1 for non-knobs; controller mode -1 for non-wheels; LED numbers H, S, B.
struct ExpectedRow {
    // Doubles as the assignment's id: expectPage looks the row up by it and builds the ids of the
    // LED children from it, so it must match the page's spelling exactly, including spaces and
    // signs as in "Left < Beat".
    const char* name;
    int kind;
    uint32_t controlId;
    // Indexed by Column::column and read only when Column::channel is negative. The X1 MK1 and F1
    // tests always pass a channel, so for those two tables these values are not compared.
    int channel[2];
    // Also indexed by Column::column; Column::numberOffset is added before the comparison.
    int number[2];
    bool note;
    // The value -2 is used by the three encoder pushes of the Z2, whose behaviour depends on the
    // default in force when the page is built.
    int behavior;
    // Compared as a whole, so an extra flag on the assignment fails just as a missing one does.
    uint32_t flags;
    int flavour;
    bool enabled;
    int controllerMode;
    // Either empty or exactly three numbers. The position picks the letter H, S or B and the
    // expected channel 0, 1 or 2, so the order within the braces matters.
    std::vector<uint32_t> leds;
};

// clang-format off
const ExpectedRow kZ1Expected[] = {
    {"PotiGain1", K, 0x20000000, {0, 0}, {0, 0}, false, -1, 0, 1, true, -1, {}},
    {"PotiHi1", K, 0x20000001, {0, 0}, {1, 1}, false, -1, 0, 1, true, -1, {}},
    {"PotiMid1", K, 0x20000002, {0, 0}, {2, 2}, false, -1, 0, 1, true, -1, {}},
    {"PotiLow1", K, 0x20000003, {0, 0}, {3, 3}, false, -1, 0, 1, true, -1, {}},
    {"PotiFilter1", K, 0x20000004, {0, 0}, {4, 4}, false, -1, 0, 1, true, -1, {}},
    {"ButtonFx1", B, 0x10000002, {0, 0}, {5, 5}, false, 0, 0, -1, true, -1, {}},
    {"PotiFader1", K, 0x2000000b, {0, 0}, {6, 6}, false, -1, 16, 1, true, -1, {}},
    {"PotiCueMix", K, 0x2000000a, {2, 2}, {0, 0}, false, -1, 0, 1, true, -1, {}},
    {"ButtonCue1", B, 0x10000004, {2, 2}, {1, 1}, false, 0, 0, -1, true, -1, {}},
    {"ButtonCue2", B, 0x10000000, {2, 2}, {2, 2}, false, 0, 0, -1, true, -1, {}},
    {"LedchainLevelmeter1", K, 0x2000000e, {2, 2}, {3, 3}, false, -1, 2, 1, true, -1, {}},
    {"LedchainLevelmeter2", K, 0x2000000f, {2, 2}, {4, 4}, false, -1, 2, 1, true, -1, {}},
    {"PotiXfader", K, 0x2000000d, {2, 2}, {5, 5}, false, -1, 0, 1, true, -1, {}},
    {"PotiGain2", K, 0x20000005, {1, 1}, {0, 0}, false, -1, 0, 1, true, -1, {}},
    {"PotiHi2", K, 0x20000006, {1, 1}, {1, 1}, false, -1, 0, 1, true, -1, {}},
    {"PotiMid2", K, 0x20000007, {1, 1}, {2, 2}, false, -1, 0, 1, true, -1, {}},
    {"PotiLow2", K, 0x20000008, {1, 1}, {3, 3}, false, -1, 0, 1, true, -1, {}},
    {"PotiFilter2", K, 0x20000009, {1, 1}, {4, 4}, false, -1, 0, 1, true, -1, {}},
    {"ButtonFx2", B, 0x10000003, {1, 1}, {5, 5}, false, 0, 0, -1, true, -1, {}},
    {"PotiFader2", K, 0x2000000c, {1, 1}, {6, 6}, false, -1, 16, 1, true, -1, {}},
};
// The second number is the first plus 44, for example 8 and 52, except for the four Fx LED chains,
// which stay at 127 and differ by channel instead. The two right Fx assign buttons also change
// channel, from 0 to 2 and from 0 to 3, so this table must be checked with its own channels and
// not with an override. The LED triples run across both sides: 19 to 24 left, 25 to 30 right, 31
// to 36 left, 37 to 42 right.
const ExpectedRow kX1MK2Expected[] = {
    {"ButtonFxonLeft", B, 0x10000007, {0, 0}, {8, 52}, true, 2, 0, -1, true, -1, {}},
    {"ButtonFx1bLeft", B, 0x10000006, {0, 0}, {10, 54}, true, 2, 0, -1, true, -1, {}},
    {"ButtonFx2bLeft", B, 0x10000005, {0, 0}, {12, 56}, true, 2, 0, -1, true, -1, {}},
    {"ButtonFx3bLeft", B, 0x10000004, {0, 0}, {14, 58}, true, 2, 0, -1, true, -1, {}},
    {"PotiDrywetkLeft", K, 0x20000000, {0, 0}, {0, 44}, false, -1, 0, 1, true, -1, {}},
    {"PotiFx1kLeft", K, 0x20000001, {0, 0}, {2, 46}, false, -1, 0, 1, true, -1, {}},
    {"PotiFx2kLeft", K, 0x20000002, {0, 0}, {4, 48}, false, -1, 0, 1, true, -1, {}},
    {"PotiFx3kLeft", K, 0x20000003, {0, 0}, {6, 50}, false, -1, 0, 1, true, -1, {}},
    {"ButtonFxassign1Left", B, 0x1000000f, {0, 0}, {20, 64}, true, 2, 0, -1, true, -1, {}},
    {"ButtonFxassign2Left", B, 0x1000000e, {0, 0}, {22, 66}, true, 2, 0, -1, true, -1, {}},
    {"LedchainFx1ledLeft", K, 0x20000066, {0, 0}, {127, 127}, true, -1, 6, 1, true, -1, {}},
    {"LedchainFx2ledLeft", K, 0x20000068, {1, 1}, {127, 127}, true, -1, 6, 1, true, -1, {}},
    {"Ledchain7SegmentLeft", K, 0x20000064, {0, 0}, {24, 68}, false, -1, 130, 1, true, -1, {}},
    {"DialLooptLeft", W, 0x40000000, {0, 0}, {24, 68}, false, -1, 0, -1, true, 1, {}},
    {"ButtonLooptcLeft", B, 0x10000022, {0, 0}, {46, 90}, true, 2, 64, -1, false, -1, {}},
    {"ButtonLooppLeft", B, 0x10000020, {0, 0}, {26, 70}, true, 2, 32, -1, true, -1, {}},
    {"ButtonLoadLeft", B, 0x1000000b, {0, 0}, {18, 62}, true, 2, 0, -1, true, -1, {}},
    {"ButtonHotcue1Left", B, 0x1000001f, {0, 0}, {30, 74}, true, 2, 0, -1, true, -1, {19,20,21}},
    {"ButtonHotcue2Left", B, 0x1000001e, {0, 0}, {32, 76}, true, 2, 0, -1, true, -1, {22,23,24}},
    {"ButtonHotcue3Left", B, 0x1000001d, {0, 0}, {34, 78}, true, 2, 0, -1, true, -1, {31,32,33}},
    {"ButtonHotcue4Left", B, 0x1000001c, {0, 0}, {36, 80}, true, 2, 0, -1, true, -1, {34,35,36}},
    {"ButtonMacroLeft", B, 0x1000001b, {0, 0}, {38, 82}, true, 2, 0, -1, true, -1, {}},
    {"ButtonSyncLeft", B, 0x1000001a, {0, 0}, {40, 84}, true, 2, 0, -1, true, -1, {}},
    {"ButtonCueLeft", B, 0x10000019, {0, 0}, {42, 86}, true, 2, 0, -1, true, -1, {}},
    {"ButtonPlayLeft", B, 0x10000018, {0, 0}, {44, 88}, true, 2, 0, -1, true, -1, {}},
    {"DialBrowset", W, 0x40000001, {0, 0}, {16, 60}, false, -1, 0, -1, true, 1, {}},
    {"ButtonBrowsetc", B, 0x10000023, {0, 0}, {48, 92}, true, 2, 64, -1, false, -1, {}},
    {"ButtonBrowsep", B, 0x10000021, {0, 0}, {17, 61}, true, 2, 32, -1, true, -1, {}},
    {"LedchainTouchstripled", K, 0x2000006a, {0, 0}, {29, 73}, false, -1, 6, 1, true, -1, {}},
    {"Touchstrip", K, 0x80000000, {0, 0}, {29, 73}, false, -1, 9, 0, true, -1, {}},
    {"ButtonTouchstrip", B, 0x100003e8, {0, 0}, {29, 73}, true, 2, 64, -1, true, -1, {}},
    {"PotiDrywetkRight", K, 0x20000004, {0, 0}, {1, 45}, false, -1, 0, 1, true, -1, {}},
    {"PotiFx1kRight", K, 0x20000005, {0, 0}, {3, 47}, false, -1, 0, 1, true, -1, {}},
    {"PotiFx2kRight", K, 0x20000006, {0, 0}, {5, 49}, false, -1, 0, 1, true, -1, {}},
    {"PotiFx3kRight", K, 0x20000007, {0, 0}, {7, 51}, false, -1, 0, 1, true, -1, {}},
    {"ButtonFxonRight", B, 0x10000003, {0, 0}, {9, 53}, true, 2, 0, -1, true, -1, {}},
    {"ButtonFx1bRight", B, 0x10000002, {0, 0}, {11, 55}, true, 2, 0, -1, true, -1, {}},
    {"ButtonFx2bRight", B, 0x10000001, {0, 0}, {13, 57}, true, 2, 0, -1, true, -1, {}},
    {"ButtonFx3bRight", B, 0x10000000, {0, 0}, {15, 59}, true, 2, 0, -1, true, -1, {}},
    {"LedchainFx1ledRight", K, 0x20000067, {2, 2}, {127, 127}, true, -1, 6, 1, true, -1, {}},
    {"LedchainFx2ledRight", K, 0x20000069, {3, 3}, {127, 127}, true, -1, 6, 1, true, -1, {}},
    {"ButtonFxassign1Right", B, 0x1000000d, {0, 2}, {21, 65}, true, 2, 0, -1, true, -1, {}},
    {"ButtonFxassign2Right", B, 0x1000000c, {0, 3}, {23, 67}, true, 2, 0, -1, true, -1, {}},
    {"Ledchain7SegmentRight", K, 0x20000065, {0, 0}, {25, 69}, false, -1, 130, 1, true, -1, {}},
    {"ButtonLoadRight", B, 0x10000009, {0, 0}, {19, 63}, true, 2, 0, -1, true, -1, {}},
    {"DialLooptRight", W, 0x40000002, {0, 0}, {25, 69}, false, -1, 0, -1, true, 1, {}},
    {"ButtonLooptcRight", B, 0x10000024, {0, 0}, {47, 91}, true, 2, 64, -1, false, -1, {}},
    {"ButtonLooppRight", B, 0x10000008, {0, 0}, {27, 71}, true, 2, 32, -1, true, -1, {}},
    {"ButtonHotcue1Right", B, 0x10000017, {0, 0}, {31, 75}, true, 2, 0, -1, true, -1, {25,26,27}},
    {"ButtonHotcue2Right", B, 0x10000016, {0, 0}, {33, 77}, true, 2, 0, -1, true, -1, {28,29,30}},
    {"ButtonHotcue3Right", B, 0x10000015, {0, 0}, {35, 79}, true, 2, 0, -1, true, -1, {37,38,39}},
    {"ButtonHotcue4Right", B, 0x10000014, {0, 0}, {37, 81}, true, 2, 0, -1, true, -1, {40,41,42}},
    {"ButtonMacroRight", B, 0x10000013, {0, 0}, {39, 83}, true, 2, 0, -1, true, -1, {}},
    {"ButtonSyncRight", B, 0x10000012, {0, 0}, {41, 85}, true, 2, 0, -1, true, -1, {}},
    {"ButtonCueRight", B, 0x10000011, {0, 0}, {43, 87}, true, 2, 0, -1, true, -1, {}},
    {"ButtonPlayRight", B, 0x10000010, {0, 0}, {45, 89}, true, 2, 0, -1, true, -1, {}},
};
// Numbers repeat within a column: Sync and PadA3 both have 12 in the first, Sync and PadA1 both
// have 51 in the second. The LED triples are not ascending, because B has the lowest number of
// each three. Counting the pads from 0 at PadA1, pad n has B at 24 + 3n, H at 25 + 3n and S at 26
// + 3n; PadD4 is n = 15 and gives 70, 71, 69.
const ExpectedRow kF1Expected[] = {
    {"Sync", B, 0x1000001b, {12, 12}, {12, 51}, false, 2, 0, -1, true, -1, {}},
    {"Quant", B, 0x1000001a, {12, 12}, {13, 52}, false, 2, 0, -1, true, -1, {}},
    {"Capture", B, 0x10000019, {12, 12}, {14, 53}, false, 2, 0, -1, true, -1, {}},
    {"Reverse", B, 0x10000016, {12, 12}, {15, 54}, false, 2, 0, -1, true, -1, {}},
    {"Type", B, 0x10000015, {12, 12}, {16, 55}, false, 2, 0, -1, true, -1, {}},
    {"Size", B, 0x10000014, {12, 12}, {17, 56}, false, 2, 0, -1, true, -1, {}},
    {"Browse", B, 0x10000013, {12, 12}, {18, 57}, false, 2, 0, -1, true, -1, {}},
    {"Mute1", B, 0x1000001f, {12, 12}, {37, 74}, false, 2, 0, -1, true, -1, {}},
    {"Mute2", B, 0x1000001e, {12, 12}, {38, 75}, false, 2, 0, -1, true, -1, {}},
    {"Mute3", B, 0x1000001d, {12, 12}, {39, 76}, false, 2, 0, -1, true, -1, {}},
    {"Mute4", B, 0x1000001c, {12, 12}, {40, 77}, false, 2, 0, -1, true, -1, {}},
    {"DialTurn", W, 0x40000000, {12, 12}, {41, 78}, false, -1, 0, -1, true, 0, {}},
    {"DialPush", B, 0x10000012, {12, 12}, {42, 79}, false, 2, 32, -1, true, -1, {}},
    {"Filter1", K, 0x20000000, {12, 12}, {2, 43}, false, -1, 0, 1, true, -1, {}},
    {"Filter2", K, 0x20000001, {12, 12}, {3, 44}, false, -1, 0, 1, true, -1, {}},
    {"Filter3", K, 0x20000002, {12, 12}, {4, 45}, false, -1, 0, 1, true, -1, {}},
    {"Filter4", K, 0x20000003, {12, 12}, {5, 46}, false, -1, 0, 1, true, -1, {}},
    {"Volume1", K, 0x20000004, {12, 12}, {6, 47}, false, -1, 0, 1, true, -1, {}},
    {"Volume2", K, 0x20000005, {12, 12}, {7, 48}, false, -1, 0, 1, true, -1, {}},
    {"Volume3", K, 0x20000006, {12, 12}, {8, 49}, false, -1, 0, 1, true, -1, {}},
    {"Volume4", K, 0x20000007, {12, 12}, {9, 50}, false, -1, 0, 1, true, -1, {}},
    {"7Segment", K, 0x20000008, {12, 12}, {41, 78}, false, -1, 130, 1, true, -1, {}},
    {"PadA1", B, 0x10000007, {12, 12}, {10, 51}, false, 2, 0, -1, true, -1, {25,26,24}},
    {"PadA2", B, 0x10000006, {12, 12}, {11, 52}, false, 2, 0, -1, true, -1, {28,29,27}},
    {"PadA3", B, 0x10000005, {12, 12}, {12, 53}, false, 2, 0, -1, true, -1, {31,32,30}},
    {"PadA4", B, 0x10000004, {12, 12}, {13, 54}, false, 2, 0, -1, true, -1, {34,35,33}},
    {"PadB1", B, 0x10000003, {12, 12}, {14, 55}, false, 2, 0, -1, true, -1, {37,38,36}},
    {"PadB2", B, 0x10000002, {12, 12}, {15, 56}, false, 2, 0, -1, true, -1, {40,41,39}},
    {"PadB3", B, 0x10000001, {12, 12}, {16, 57}, false, 2, 0, -1, true, -1, {43,44,42}},
    {"PadB4", B, 0x10000000, {12, 12}, {17, 58}, false, 2, 0, -1, true, -1, {46,47,45}},
    {"PadC1", B, 0x1000000f, {12, 12}, {18, 59}, false, 2, 0, -1, true, -1, {49,50,48}},
    {"PadC2", B, 0x1000000e, {12, 12}, {19, 60}, false, 2, 0, -1, true, -1, {52,53,51}},
    {"PadC3", B, 0x1000000d, {12, 12}, {20, 61}, false, 2, 0, -1, true, -1, {55,56,54}},
    {"PadC4", B, 0x1000000c, {12, 12}, {21, 62}, false, 2, 0, -1, true, -1, {58,59,57}},
    {"PadD1", B, 0x1000000b, {12, 12}, {22, 63}, false, 2, 0, -1, true, -1, {61,62,60}},
    {"PadD2", B, 0x1000000a, {12, 12}, {23, 64}, false, 2, 0, -1, true, -1, {64,65,63}},
    {"PadD3", B, 0x10000009, {12, 12}, {24, 65}, false, 2, 0, -1, true, -1, {67,68,66}},
    {"PadD4", B, 0x10000008, {12, 12}, {25, 66}, false, 2, 0, -1, true, -1, {70,71,69}},
};
// The distance between the two columns is not constant: it is 53 up to FX2AC (18 and 71) and 52
// from FaderAC on (20 and 72). The encoder pushes stand outside that scheme with neighbouring
// pairs such as 105 and 106, so a new row's second number can't be worked out from one fixed
// offset.
const ExpectedRow kZ2Expected[] = {
    {"DwAC", K, 0x20000006, {3, 3}, {0, 53}, false, -1, 0, 1, true, -1, {}},
    {"FxAC", K, 0x20000007, {3, 3}, {1, 54}, false, -1, 0, 1, true, -1, {}},
    {"SelectAC", B, 0x10000011, {3, 3}, {2, 55}, false, 0, 0, -1, true, -1, {}},
    {"DeckC", K, 0x20000014, {3, 3}, {3, 56}, false, -1, 0, 1, true, -1, {}},
    {"LoopAC", W, 0x40000001, {3, 3}, {4, 57}, false, -1, 0, -1, true, 0, {}},
    {"LoopPushAC", B, 0x10000016, {3, 3}, {105, 106}, false, -2, 32, -1, true, -1, {}},
    {"FocusC", B, 0x10000018, {3, 3}, {5, 58}, false, 0, 0, -1, true, -1, {}},
    {"FocusA", B, 0x10000019, {3, 3}, {6, 59}, false, 0, 0, -1, true, -1, {}},
    {"Pad1AC", B, 0x1000001a, {3, 3}, {7, 60}, false, 0, 0, -1, true, -1, {28,29,30}},
    {"Pad2AC", B, 0x1000001b, {3, 3}, {8, 61}, false, 0, 0, -1, true, -1, {31,32,33}},
    {"Pad3AC", B, 0x1000001c, {3, 3}, {9, 62}, false, 0, 0, -1, true, -1, {34,35,36}},
    {"Pad4AC", B, 0x1000001d, {3, 3}, {10, 63}, false, 0, 0, -1, true, -1, {37,38,39}},
    {"MacroAC", B, 0x1000001e, {3, 3}, {11, 64}, false, 0, 0, -1, true, -1, {}},
    {"GainAC", K, 0x20000008, {3, 3}, {12, 65}, false, -1, 0, 1, true, -1, {}},
    {"HiAC", K, 0x20000009, {3, 3}, {13, 66}, false, -1, 0, 1, true, -1, {}},
    {"MidAC", K, 0x2000000a, {3, 3}, {14, 67}, false, -1, 0, 1, true, -1, {}},
    {"LowAC", K, 0x2000000b, {3, 3}, {15, 68}, false, -1, 0, 1, true, -1, {}},
    {"FilterAC", K, 0x2000000c, {3, 3}, {16, 69}, false, -1, 0, 1, true, -1, {}},
    {"FX1AC", B, 0x10000012, {3, 3}, {17, 70}, false, 0, 0, -1, true, -1, {}},
    {"FX2AC", B, 0x10000013, {3, 3}, {18, 71}, false, 0, 0, -1, true, -1, {}},
    {"FaderAC", K, 0x20000016, {3, 3}, {20, 72}, false, -1, 16, 1, true, -1, {}},
    {"Snap", B, 0x10000002, {3, 3}, {21, 73}, false, 0, 0, -1, true, -1, {}},
    {"Quantize", B, 0x10000004, {3, 3}, {23, 75}, false, 0, 0, -1, true, -1, {}},
    {"Browse", W, 0x40000000, {3, 3}, {24, 76}, false, -1, 0, -1, true, 0, {}},
    {"BrowsePush", B, 0x10000007, {3, 3}, {107, 108}, false, -2, 32, -1, true, -1, {}},
    {"LoadA", B, 0x10000008, {3, 3}, {25, 77}, false, 0, 0, -1, true, -1, {}},
    {"LoadB", B, 0x10000009, {3, 3}, {26, 78}, false, 0, 0, -1, true, -1, {}},
    {"RelA", B, 0x1000000c, {3, 3}, {27, 79}, false, 0, 0, -1, true, -1, {}},
    {"RelB", B, 0x1000000d, {3, 3}, {28, 80}, false, 0, 0, -1, true, -1, {}},
    {"SyncA", B, 0x1000000e, {3, 3}, {29, 81}, false, 0, 0, -1, true, -1, {}},
    {"SyncB", B, 0x1000000f, {3, 3}, {30, 82}, false, 0, 0, -1, true, -1, {}},
    {"XFader", K, 0x20000018, {3, 3}, {31, 83}, false, -1, 0, 1, true, -1, {}},
    {"GainBD", K, 0x2000000f, {3, 3}, {32, 84}, false, -1, 0, 1, true, -1, {}},
    {"HiBD", K, 0x20000010, {3, 3}, {33, 85}, false, -1, 0, 1, true, -1, {}},
    {"MidBD", K, 0x20000011, {3, 3}, {34, 86}, false, -1, 0, 1, true, -1, {}},
    {"LowBD", K, 0x20000012, {3, 3}, {35, 87}, false, -1, 0, 1, true, -1, {}},
    {"FilterBD", K, 0x20000013, {3, 3}, {36, 88}, false, -1, 0, 1, true, -1, {}},
    {"FX1BD", B, 0x10000029, {3, 3}, {37, 89}, false, 0, 0, -1, true, -1, {}},
    {"FX2BD", B, 0x1000002a, {3, 3}, {38, 90}, false, 0, 0, -1, true, -1, {}},
    {"FaderBD", K, 0x20000017, {3, 3}, {39, 91}, false, -1, 16, 1, true, -1, {}},
    {"DwBD", K, 0x2000000d, {3, 3}, {40, 92}, false, -1, 0, 1, true, -1, {}},
    {"FxBD", K, 0x2000000e, {3, 3}, {41, 93}, false, -1, 0, 1, true, -1, {}},
    {"SelectBD", B, 0x10000028, {3, 3}, {42, 94}, false, 0, 0, -1, true, -1, {}},
    {"DeckD", K, 0x20000015, {3, 3}, {43, 95}, false, -1, 0, 1, true, -1, {}},
    {"LoopBD", W, 0x40000002, {3, 3}, {45, 97}, false, -1, 0, -1, true, 0, {}},
    {"LoopPushBD", B, 0x1000002d, {3, 3}, {109, 110}, false, -2, 32, -1, true, -1, {}},
    {"FocusB", B, 0x10000021, {3, 3}, {46, 98}, false, 0, 0, -1, true, -1, {}},
    {"FocusD", B, 0x10000022, {3, 3}, {47, 99}, false, 0, 0, -1, true, -1, {}},
    {"Pad1BD", B, 0x10000023, {3, 3}, {48, 100}, false, 0, 0, -1, true, -1, {40,41,42}},
    {"Pad2BD", B, 0x10000024, {3, 3}, {49, 101}, false, 0, 0, -1, true, -1, {43,44,45}},
    {"Pad3BD", B, 0x10000025, {3, 3}, {50, 102}, false, 0, 0, -1, true, -1, {46,47,48}},
    {"Pad4BD", B, 0x10000026, {3, 3}, {51, 103}, false, 0, 0, -1, true, -1, {49,50,51}},
    {"MacroBD", B, 0x10000027, {3, 3}, {52, 104}, false, 0, 0, -1, true, -1, {}},
};
// In the second column the knobs and the first buttons share numbers: Left D/W and Left On are
// both 80, Right P3 and Right 3 are both 87. The first column runs from 0 to 43 without a gap or a
// repeat, which is what makes an offset of 44 give a second set clear of the first.
const ExpectedRow kX1MK1Expected[] = {
    {"Left D/W", K, 0x20000004, {0, 0}, {0, 80}, false, -1, 0, 1, true, -1, {}},
    {"Right D/W", K, 0x20000002, {0, 0}, {1, 81}, false, -1, 0, 1, true, -1, {}},
    {"Left P1", K, 0x20000006, {0, 0}, {2, 82}, false, -1, 0, 1, true, -1, {}},
    {"Right P1", K, 0x20000001, {0, 0}, {3, 83}, false, -1, 0, 1, true, -1, {}},
    {"Left P2", K, 0x20000007, {0, 0}, {4, 84}, false, -1, 0, 1, true, -1, {}},
    {"Right P2", K, 0x20000000, {0, 0}, {5, 85}, false, -1, 0, 1, true, -1, {}},
    {"Left P3", K, 0x20000005, {0, 0}, {6, 86}, false, -1, 0, 1, true, -1, {}},
    {"Right P3", K, 0x20000003, {0, 0}, {7, 87}, false, -1, 0, 1, true, -1, {}},
    {"Left On", B, 0x1000001c, {0, 0}, {8, 80}, false, 2, 0, -1, true, -1, {}},
    {"Right On", B, 0x10000020, {0, 0}, {9, 81}, false, 2, 0, -1, true, -1, {}},
    {"Left 1", B, 0x1000001d, {0, 0}, {10, 82}, false, 2, 0, -1, true, -1, {}},
    {"Right 1", B, 0x10000021, {0, 0}, {11, 83}, false, 2, 0, -1, true, -1, {}},
    {"Left 2", B, 0x1000001e, {0, 0}, {12, 84}, false, 2, 0, -1, true, -1, {}},
    {"Right 2", B, 0x10000022, {0, 0}, {13, 85}, false, 2, 0, -1, true, -1, {}},
    {"Left 3", B, 0x1000001f, {0, 0}, {14, 86}, false, 2, 0, -1, true, -1, {}},
    {"Right 3", B, 0x10000023, {0, 0}, {15, 87}, false, 2, 0, -1, true, -1, {}},
    {"Left Browse", W, 0x40000000, {0, 0}, {16, 88}, false, -1, 0, -1, true, 1, {}},
    {"Right Browse", W, 0x40000001, {0, 0}, {17, 89}, false, -1, 0, -1, true, 1, {}},
    {"BtnUpperA", B, 0x10000018, {0, 0}, {18, 90}, false, 2, 32, -1, true, -1, {}},
    {"BtnUpperB", B, 0x10000019, {0, 0}, {19, 91}, false, 2, 32, -1, true, -1, {}},
    {"Left FX 1", B, 0x10000009, {0, 0}, {20, 92}, false, 2, 0, -1, true, -1, {}},
    {"Right FX 1", B, 0x10000026, {0, 0}, {21, 93}, false, 2, 0, -1, true, -1, {}},
    {"Left FX 2", B, 0x10000008, {0, 0}, {22, 94}, false, 2, 0, -1, true, -1, {}},
    {"Right FX 2", B, 0x10000025, {0, 0}, {23, 95}, false, 2, 0, -1, true, -1, {}},
    {"BtnLowerA", B, 0x1000001a, {0, 0}, {24, 96}, false, 2, 32, -1, true, -1, {}},
    {"BtnLowerB", B, 0x1000001b, {0, 0}, {25, 97}, false, 2, 32, -1, true, -1, {}},
    {"Left Size", W, 0x40000002, {0, 0}, {26, 98}, false, -1, 0, -1, true, 1, {}},
    {"Right Size", W, 0x40000003, {0, 0}, {27, 99}, false, -1, 0, -1, true, 1, {}},
    {"Left In", B, 0x10000014, {0, 0}, {28, 100}, false, 2, 0, -1, true, -1, {}},
    {"Right In", B, 0x1000000c, {0, 0}, {29, 101}, false, 2, 0, -1, true, -1, {}},
    {"Left Out", B, 0x10000003, {0, 0}, {30, 102}, false, 2, 0, -1, true, -1, {}},
    {"Right Out", B, 0x10000013, {0, 0}, {31, 103}, false, 2, 0, -1, true, -1, {}},
    {"Left < Beat", B, 0x10000002, {0, 0}, {32, 104}, false, 2, 0, -1, true, -1, {}},
    {"Right < Beat", B, 0x10000012, {0, 0}, {33, 105}, false, 2, 0, -1, true, -1, {}},
    {"Left Beat >", B, 0x10000015, {0, 0}, {34, 106}, false, 2, 0, -1, true, -1, {}},
    {"Right Beat >", B, 0x1000000d, {0, 0}, {35, 107}, false, 2, 0, -1, true, -1, {}},
    {"Left Cue", B, 0x10000001, {0, 0}, {36, 108}, false, 2, 0, -1, true, -1, {}},
    {"Right Cue", B, 0x10000011, {0, 0}, {37, 109}, false, 2, 0, -1, true, -1, {}},
    {"Left Cup", B, 0x10000016, {0, 0}, {38, 110}, false, 2, 0, -1, true, -1, {}},
    {"Right Cup", B, 0x1000000e, {0, 0}, {39, 111}, false, 2, 0, -1, true, -1, {}},
    {"Left Play", B, 0x10000000, {0, 0}, {40, 112}, false, 2, 0, -1, true, -1, {}},
    {"Right Play", B, 0x10000010, {0, 0}, {41, 113}, false, 2, 0, -1, true, -1, {}},
    {"Left Sync", B, 0x10000017, {0, 0}, {42, 114}, false, 2, 0, -1, true, -1, {}},
    {"Right Sync", B, 0x1000000f, {0, 0}, {43, 115}, false, 2, 0, -1, true, -1, {}},
};
// clang-format on

struct Column {
    // Index into the two-element arrays of ExpectedRow, so only 0 and 1 are valid. The callers
    // fill this struct by position: {0} keeps the rows' channels and numbers, while {0, 3, 2, 44}
    // means first column, channel 3 for all rows, behaviour 2 for rows marked -2, and 44 added to
    // each number.
    size_t column;
    int channel = -1;         // replaces the rows' channels when set
    int creationBehavior = 2; // the behaviour the creation default gives
    int numberOffset = 0;     // added to the column's numbers
};

// Every row is on the page with its settings, and nothing else is (LED children apart).
void expectPage(const AssignmentMap& page, const std::vector<ExpectedRow>& rows, const Column& c) {
    // Counts the LED children while the rows are checked, so that the total at the end can account
    // for them.
    size_t children = 0;
    for (const ExpectedRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows are found by id and not by position, so the order of a table is free and the order
        // on the page is not compared.
        const Assignment* a = page.findAssignmentById(row.name);
        // A missing row ends this helper at once, since the pointer is used below. The remaining
        // rows and the final count are then skipped, but the calling test goes on with its next
        // statement.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->kind, row.kind);
        EXPECT_EQ(a->controlId, row.controlId);
        EXPECT_EQ(a->section, 0);
        // Zero is a real channel, so the test is for negative and not for zero. With an override
        // of 13, an F1 row that lists 12 is expected on 13.
        EXPECT_EQ(a->midiChannel, c.channel >= 0 ? c.channel : row.channel[c.column]);
        // For "Left P1" in column 0 with an offset of 44 this expects 2 + 44 = 46.
        EXPECT_EQ(a->midiNumber, row.number[c.column] + c.numberOffset);
        EXPECT_EQ(a->messageType, row.note ? MsgNote : MsgControlChange);
        // Knobs and wheels carry -1 and are left out. A -2 row takes the caller's value:
        // LoopPushAC is expected to have behaviour 2 inside a Z2 template build, but
        // BehaviorTrigger on a page built alone.
        if (row.behavior != -1) {
            EXPECT_EQ(a->behavior(), row.behavior == -2 ? c.creationBehavior : row.behavior);
        }
        EXPECT_EQ(a->controlFlags, row.flags);
        if (row.flavour >= 0) {
            EXPECT_EQ(knobFlavour(*a), static_cast<uint32_t>(row.flavour));
        }
        EXPECT_EQ(a->enabled, row.enabled);
        if (row.controllerMode >= 0) {
            EXPECT_EQ(a->controllerMode, row.controllerMode);
        }
        // SetUp turns the on-if-down default on, so a button that merely took over that default on
        // a page built outside a template would fail here.
        if (row.kind == B) {
            EXPECT_FALSE(a->onIfDownFlag());
        }
        // Has to stop the helper on a mismatch, because the loop below indexes ledChildren by the
        // row's own count.
        ASSERT_EQ(a->ledChildren.size(), row.leds.size());
        for (size_t i = 0; i < row.leds.size(); ++i) {
            const Assignment* child = a->ledChildren[i];
            // Picks one letter of the literal by index. The children of PadA1 are PadA1H, PadA1S
            // and PadA1B, with control ids 0xF0000019, 0xF000001A and 0xF0000018 from the numbers
            // 25, 26 and 24.
            EXPECT_EQ(child->id, std::string(row.name) + "HSB"[i]);
            EXPECT_EQ(child->controlId, 0xF0000000u + row.leds[i]);
            EXPECT_EQ(child->midiChannel, i);
            // Comparing the pointers shows that the page finds this very child by its control id.
            // Two children with the same LED number could not both pass.
            EXPECT_EQ(page.findAssignmentByControlId(child->controlId), child);
        }
        children += row.leds.size();
    }
    // Catches controls that no row names. For the F1 this is 38 rows plus 16 pads with three
    // children each, 86 in all.
    EXPECT_EQ(page.assignmentCount(), rows.size() + children);
}

// The span takes its length from the array, so a table can grow without a count being kept
// anywhere. The result is a copy that lasts until the end of the caller's expectPage statement.
std::vector<ExpectedRow> rowsOf(std::span<const ExpectedRow> rows) {
    return {rows.begin(), rows.end()};
}

// Reads the first collection only. The result is a reference reached through the map, so the map
// has to stay alive while it is used; a temporary map is enough within a single statement.
const AssignmentMap& pageOf(const DirixMap& map, size_t index) {
    return *map.collectionAt(0)->getPage(index);
}

// The creation defaults as a build finds them, put back by each test.
class DirixTemplateTest : public ::testing::Test {
protected:
    // Both values differ from the gate and false that a template build sets for its pages. If a
    // build left its own values behind, TearDown would therefore see the difference.
    void SetUp() override {
        setDefaultButtonBehavior(IButtonAssignment::BehaviorTrigger);
        setDefaultOnIfDown(true);
    }
    // The checks must come before the two setters, which would otherwise hide a default that was
    // left changed. They are EXPECTs, so the setters still run after a failure and the next test
    // does not inherit the state.
    void TearDown() override {
        EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorTrigger);
        EXPECT_TRUE(defaultOnIfDown());
        setDefaultButtonBehavior(IButtonAssignment::BehaviorToggle);
        setDefaultOnIfDown(false);
    }
};

// The Z1 template has one page, and the rows' own channels apply because {0} leaves the override
// unset.
TEST_F(DirixTemplateTest, Z1BuildsItsTwentyControlsForUnitZeroOnly) {
    const DirixZ1::Map map(0);
    ASSERT_EQ(map.collectionAt(0)->pageCount(), 1u);
    EXPECT_EQ(pageOf(map, 0).displayName(), "Default");
    expectPage(pageOf(map, 0), rowsOf(kZ1Expected), {0});

    // Another unit still gets its page, but an empty one. The temporary map lives until the end of
    // the statement, which covers the use of the reference.
    EXPECT_EQ(pageOf(DirixZ1::Map(1), 0).assignmentCount(), 0u);
    // The larger hints show that a page does not look at the low byte alone: 0x100 has a low byte
    // of 0 and still gives an empty page.
    for (const uint32_t hint : {1u, 0x100u, 0x80000000u})
        EXPECT_EQ(DirixZ1::Page(hint).assignmentCount(), 0u) << hint;
}

// The cases fit a channel made from the low byte of the unit and then capped at 15: 16 and 200
// both give 15, while 256 has a low byte of 0 and gives channel 0.
TEST_F(DirixTemplateTest, X1MK1PagesTakeTheUnitChannel) {
    struct Case {
        uint32_t unit;
        int channel;
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{15, 15}, Case{16, 15}, Case{200, 15}, Case{256, 0}}) {
        SCOPED_TRACE(c.unit);
        DirixX1MK1::MapHandler handler(nullptr, c.unit);
        // The template is there as soon as the handler is constructed, without a call to
        // createTemplate. The cast is unchecked and relies on this handler's templates being
        // DirixMap objects. The handler is declared inside the loop, so the reference is used only
        // while it exists.
        const auto& map = static_cast<const DirixMap&>(*handler.getCurrentTemplate());
        expectPage(pageOf(map, 0), rowsOf(kX1MK1Expected), {0, c.channel});
        // The template's second page uses the first column moved up by 44, not the second column.
        // Right Sync becomes 43 + 44 = 87, and the page covers 44 to 87, clear of the 0 to 43 on
        // the first page.
        expectPage(pageOf(map, 1), rowsOf(kX1MK1Expected), {0, c.channel, 2, 44});
        // A template the handler creates later is built for the same unit.
        const auto fresh = handler.createTemplate();
        expectPage(pageOf(static_cast<const DirixMap&>(*fresh), 1), rowsOf(kX1MK1Expected), {0, c.channel, 2, 44});
    }
}

TEST_F(DirixTemplateTest, X1MK1HintsSelectTheirNumbering) {
    // A page made while a file is read keeps channel 0.
    expectPage(DirixX1MK1::Page(0), rowsOf(kX1MK1Expected), {0, 0});
    // Hint 2 alone selects the second column, the numbering from 80 to 115 that neither page of
    // the template uses.
    expectPage(DirixX1MK1::Page(2), rowsOf(kX1MK1Expected), {1, 0});
    // Hint 3 is not a mix of 1 and 2; it gives the same page as 1. Hint 0x100 does so too, so the
    // hint is not cut to its low byte here, unlike on the X1 MK2.
    for (const uint32_t hint : {1u, 3u, 0x100u})
        expectPage(DirixX1MK1::Page(hint), rowsOf(kX1MK1Expected), {0, 0, 2, 44});
}

// The unit has no influence on this device: units 0 and 3 must give identical pages. No channel is
// passed, because a few rows change channel between the columns and an override would hide that.
TEST_F(DirixTemplateTest, X1MK2BasicAndShiftForEveryUnit) {
    for (const uint8_t unit : {0, 3}) {
        // Widened to int because a uint8_t would be written to the trace as a character and not as
        // a number.
        SCOPED_TRACE(int{unit});
        const DirixX1MK2::Map map(unit);
        EXPECT_EQ(pageOf(map, 0).displayName(), "Basic");
        EXPECT_EQ(pageOf(map, 1).displayName(), "Shift");
        expectPage(pageOf(map, 0), rowsOf(kX1MK2Expected), {0});
        expectPage(pageOf(map, 1), rowsOf(kX1MK2Expected), {1});
    }
    // Hint 0x101 acts as 1, and the hints below give empty pages although 0x102 has a bit above
    // the low byte as well. That fits a choice made on the low byte, where 0 is Basic, 1 is Shift
    // and other values build nothing.
    expectPage(DirixX1MK2::Page(0x101), rowsOf(kX1MK2Expected), {1});
    for (const uint32_t hint : {2u, 0x102u, 0xFFu})
        EXPECT_EQ(DirixX1MK2::Page(hint).assignmentCount(), 0u) << hint;
}

// The channel is 12 plus the two lowest bits of the unit, so it wraps and is not capped: unit 3
// gives 15 and unit 4 is back at 12.
TEST_F(DirixTemplateTest, F1ChannelFollowsTheUnitBitsAndColumnBitZero) {
    struct Case {
        uint8_t unit;
        int channel;
    };
    for (const Case c : {Case{0, 12}, Case{1, 13}, Case{3, 15}, Case{4, 12}}) {
        SCOPED_TRACE(int{c.unit});
        const DirixF1::Map map(c.unit);
        expectPage(pageOf(map, 0), rowsOf(kF1Expected), {0, c.channel});
        expectPage(pageOf(map, 1), rowsOf(kF1Expected), {1, c.channel});
    }
    // Only bit 0 of the hint picks the column, so 2 acts as 0 and 3 as 1. The channel stays at 12
    // for both, which shows that bit 1 does not move it.
    expectPage(DirixF1::Page(2), rowsOf(kF1Expected), {0, 12});
    expectPage(DirixF1::Page(3), rowsOf(kF1Expected), {1, 12});
}

TEST_F(DirixTemplateTest, F1BuilderLeavesTheButtonDefaultAlone) {
    // A value that is neither SetUp's trigger nor the gate of a template build, so the check below
    // can tell the caller's own setting apart from either of them.
    setDefaultButtonBehavior(IButtonAssignment::BehaviorIncrement);
    const DirixF1::Map map(0);
    // Every F1 button sets its own behaviour, so the default it found does not show.
    expectPage(pageOf(map, 0), rowsOf(kF1Expected), {0, 12});
    EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorIncrement);
    // Needed for TearDown, which expects the trigger default that SetUp put in place.
    setDefaultButtonBehavior(IButtonAssignment::BehaviorTrigger);
}

// The Z2 template takes no unit, and -1 keeps the rows' channel 3. Its pages know just two
// numberings: 0 gives the first column, and the other hints tried here give the second, including
// the even ones, so this is not a test of bit 0 as on the F1.
TEST_F(DirixTemplateTest, Z2HintsAndTheEncoderPushes) {
    const DirixZ2::Map map;
    // Inside the template build the pushes take gate, the builder's default.
    expectPage(pageOf(map, 0), rowsOf(kZ2Expected), {0, -1, 2});
    expectPage(pageOf(map, 1), rowsOf(kZ2Expected), {1, -1, 2});
    // A page built on its own gives them the default of the moment.
    expectPage(DirixZ2::Page(0), rowsOf(kZ2Expected), {0, -1, IButtonAssignment::BehaviorTrigger});
    for (const uint32_t hint : {1u, 2u, 0x12345u})
        expectPage(DirixZ2::Page(hint), rowsOf(kZ2Expected), {1, -1, IButtonAssignment::BehaviorTrigger});
}

TEST_F(DirixTemplateTest, ControlPairsAreUniquePerPage) {
    // No two assignments of a page send the same message (the F1 overlaps by design and is left out).
    auto expectUnique = [](const AssignmentMap& page) {
        // The key holds message type, channel and number. A note and a control change may
        // therefore share channel and number without counting as a clash.
        std::set<std::tuple<int, int, int>> seen;
        // LED assignments, controls flagged valueLeds or hostLed, and wheels are left out of the
        // comparison, so one of these may share its message with a button or knob.
        for (const Assignment* a : page.assignments())
            if (a->kind != KindLed && (a->controlFlags & ControlFlag::valueLeds) == 0 &&
                (a->controlFlags & ControlFlag::hostLed) == 0 && a->kind != KindWheel) {
                // The second member of the result is false when the key was already in the set.
                // The failure names the later of the two assignments, not the one it collides
                // with.
                EXPECT_TRUE(seen.insert({a->messageType, a->midiChannel, a->midiNumber}).second) << a->id;
            }
    };
    expectUnique(DirixZ1::Page(0));
    expectUnique(DirixZ2::Page(0));
    expectUnique(DirixZ2::Page(1));
    // Just hint 0 is checked for this device. The page for hint 2 repeats numbers, such as 80 for
    // both Left D/W and Left On.
    expectUnique(DirixX1MK1::Page(0));
}

// A page that fails while the template builds its second page.
class FailingPage : public AssignmentMap {
public:
    // The expectations run inside the constructor because the build's temporary defaults can be
    // seen only while a page is being made. They run for the first page too, before the second one
    // throws.
    explicit FailingPage(uint32_t hint) : AssignmentMap("page", 0) {
        EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorGate);
        EXPECT_FALSE(defaultOnIfDown());
        // Hint 0 gets through, so the exception arrives when one page already exists and the
        // defaults have already been changed.
        if (hint == 1)
            throw std::bad_alloc();
    }
};

class FailingZ2Map : public DirixMapOf<FailingPage> {
public:
    // Passing a different page type to DirixMapOf runs the template's own build code around a page
    // that fails on purpose.
    FailingZ2Map() : DirixMapOf<FailingPage>(DirixModel::Z2, 0) {}
};

TEST_F(DirixTemplateTest, FailedTemplateBuildRestoresTheDefaults) {
    // The exception leaves a base class constructor, so the FailingZ2Map object never comes to
    // exist and its destructor does not run. The defaults have to be restored while the stack
    // unwinds.
    EXPECT_THROW(FailingZ2Map(), std::bad_alloc);
    // TearDown checks that the defaults are back.
}

TEST_F(DirixTemplateTest, BuildsFailingAtAnyAllocationRestoreTheDefaults) {
    // Skipping ends the test body here, but TearDown still runs and still checks the defaults.
    if (!FailingAllocations::available())
        GTEST_SKIP() << "allocations cannot be made to fail under the sanitizers";
    // Every allocation of each build fails once in turn, until the build runs through.
    const std::function<void()> builds[] = {
        [] { DirixZ1::Map map(0); }, [] { DirixX1MK1::Map map(3); }, [] { DirixX1MK2::Map map(1); },
        [] { DirixF1::Map map(2); }, [] { DirixZ2::Map map; },       [] { DirixZ2::MapHandler handler(nullptr, 0); },
    };
    // Each entry makes a map or handler and destroys it before its lambda returns, so the passes
    // do not build on one another.
    for (const auto& build : builds) {
        int failures = 0;
        // There is no upper limit. With each pass the failure moves one allocation further on, and
        // the loop ends only when a build completes without std::bad_alloc.
        for (long n = 0;; ++n) {
            // Armed directly before the build so that the allocations counted are the build's own
            // and not those of the test around it.
            FailingAllocations::failAfter(n);
            try {
                build();
                // Disarmed before leaving the loop, since later assertions and the next build's
                // setup may allocate as well.
                FailingAllocations::disarm();
                break;
            } catch (const std::bad_alloc&) {
                // Comes first in the handler, because the assertions that follow may allocate and
                // must not fail for that reason.
                FailingAllocations::disarm();
                ++failures;
            }
            // Checked after each failed pass, so the first build that leaves a default changed
            // stops the test and reports its n. The pass that succeeds leaves by the break and is
            // covered by TearDown.
            ASSERT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorTrigger) << n;
            ASSERT_TRUE(defaultOnIfDown()) << n;
        }
        // Guards against a test that proves nothing: if no allocation were made to fail, the first
        // pass would succeed and failures would be 0. At this point failures equals the n of the
        // pass that got through.
        EXPECT_GT(failures, 10);
    }
}

} // namespace
