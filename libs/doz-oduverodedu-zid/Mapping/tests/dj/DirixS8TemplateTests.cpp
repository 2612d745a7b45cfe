// The default template of the S8: the template-level FX units and mixer, and the deck pages that the layer and side
// of a hint select, with the pads' RGB LED children.

#include "OV/QHL2/SpindraDirix.h"

#include "../groovebox/FailingAllocations.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;

namespace {

// The tables below write a control's kind with these letters, and expectCommon() tests the same
// three to choose which kind-specific fields it compares.
constexpr int K = KindKnob;
constexpr int B = KindButton;
constexpr int W = KindWheel;
using ControlFlag::encoderPush;
using ControlFlag::fader;
using ControlFlag::hostLed;
using ControlFlag::ownLed;
using ControlFlag::touch;

// One expected assignment of the template itself, outside the deck pages. Rows of the same section
// must stand in the order in which the template lists them, because NewTemplate pairs them by
// position. The order between sections is not compared.
struct OwnRow {
    const char* id;
    int kind;
    uint32_t controlId;
    // 0 is the left side, 1 the mixer and 2 the right side. The value also indexes the per-section
    // lists in NewTemplate, so it has to stay below 3.
    int section;
    // Decks A, B, C and D have channels 0, 1, 2 and 3. Controls that belong to no deck, such as
    // the FX units, the tempo encoder and the crossfader, have 4.
    int channel;
    int number;
    // Compared for equality, so a flag that the assignment has and the row lacks fails as well.
    uint32_t flags;
    bool enabled;
    // True expects a note, false a control change. BtnTempoMixer has the same channel 4 and number
    // 86 as EncTempoMixer, so the message type is what tells the two apart.
    bool note;
    int behavior; // buttons; -1 others
};

// One expected control of a deck page, written once for the eight layers. The row holds what
// differs by side or by Basic and Shift; expectLayer() works out the id, channel and section, and
// adds the two exceptions that belong to a single layer.
struct PageRow {
    // Must end in "Left": expectLayer() cuts the last four characters and appends "Right" for the
    // other side.
    const char* leftId;
    int kind;
    // Indexed by side, left then right. Unlike the numbers, they do not change with the layer, so
    // Basic and Shift of both decks on a side expect the same physical control.
    std::array<uint32_t, 2> controlIds;
    std::array<int, 2> numbers; // Basic, Shift
    uint32_t flags;
    bool enabled;
    bool note;
    // 1 on the fader rows, 0 on the knobs and the touch strip.
    int flavour;             // knobs; -1 others
    std::array<int, 2> leds; // first LED of a pad, left and right
};

// clang-format off
const OwnRow kOwn[] = {
    {"BtnSelectButtonLeft", B, 0x10000006, 0, 4, 29, 0, true, false, 2},
    {"KnbFx1KnobLeft", K, 0x20000015, 0, 4, 20, 0, true, false, -1},
    {"CapFx1KnobLeft", B, 0x10000036, 0, 4, 60, touch, false, false, 2},
    {"KnbFx2KnobLeft", K, 0x20000016, 0, 4, 21, 0, true, false, -1},
    {"CapFx2KnobLeft", B, 0x10000037, 0, 4, 61, touch, false, false, 2},
    {"KnbFx3KnobLeft", K, 0x20000017, 0, 4, 22, 0, true, false, -1},
    {"CapFx3KnobLeft", B, 0x1000003c, 0, 4, 62, touch, false, false, 2},
    {"KnbFx4KnobLeft", K, 0x20000018, 0, 4, 23, 0, true, false, -1},
    {"CapFx4KnobLeft", B, 0x1000003d, 0, 4, 63, touch, false, false, 2},
    {"BtnFx1ButtonLeft", B, 0x10000007, 0, 4, 24, 0, true, false, 2},
    {"BtnFx2ButtonLeft", B, 0x1000000a, 0, 4, 25, 0, true, false, 2},
    {"BtnFx3ButtonLeft", B, 0x10000009, 0, 4, 26, 0, true, false, 2},
    {"BtnFx4ButtonLeft", B, 0x10000008, 0, 4, 27, 0, true, false, 2},
    {"KnbGainCMixer", K, 0x2000002c, 1, 2, 60, 0, true, false, -1},
    {"KnbGainAMixer", K, 0x20000022, 1, 0, 60, 0, true, false, -1},
    {"KnbGainBMixer", K, 0x20000027, 1, 1, 60, 0, true, false, -1},
    {"KnbGainDMixer", K, 0x20000031, 1, 3, 60, 0, true, false, -1},
    {"BtnFxassLCMixer", B, 0x10000093, 1, 2, 62, 0, true, false, 2},
    {"BtnFxassRCMixer", B, 0x10000094, 1, 2, 63, 0, true, false, 2},
    {"BtnFxassLAMixer", B, 0x10000095, 1, 0, 62, 0, true, false, 2},
    {"BtnFxassRAMixer", B, 0x10000096, 1, 0, 63, 0, true, false, 2},
    {"BtnSnapMixer", B, 0x10000097, 1, 4, 80, 0, true, false, 2},
    {"BtnQuantizeMixer", B, 0x100000ab, 1, 4, 82, 0, true, false, 2},
    {"BtnFxassLBMixer", B, 0x100000ac, 1, 1, 62, 0, true, false, 2},
    {"BtnFxassRBMixer", B, 0x100000ad, 1, 1, 63, 0, true, false, 2},
    {"BtnFxassLDMixer", B, 0x100000ae, 1, 3, 62, 0, true, false, 2},
    {"BtnFxassRDMixer", B, 0x100000af, 1, 3, 63, 0, true, false, 2},
    {"KnbHiCMixer", K, 0x2000002d, 1, 2, 64, 0, true, false, -1},
    {"KnbMidCMixer", K, 0x2000002e, 1, 2, 65, 0, true, false, -1},
    {"KnbLowCMixer", K, 0x2000002f, 1, 2, 66, 0, true, false, -1},
    {"KnbFilterCMixer", K, 0x20000030, 1, 2, 67, 0, true, false, -1},
    {"KnbHiAMixer", K, 0x20000023, 1, 0, 64, 0, true, false, -1},
    {"KnbMidAMixer", K, 0x20000024, 1, 0, 65, 0, true, false, -1},
    {"KnbLowAMixer", K, 0x20000025, 1, 0, 66, 0, true, false, -1},
    {"KnbFilterAMixer", K, 0x20000026, 1, 0, 67, 0, true, false, -1},
    {"EncTempoMixer", W, 0x40000004, 1, 4, 86, 0, true, false, -1},
    {"BtnTempoMixer", B, 0x1000009a, 1, 4, 86, encoderPush, true, true, 0},
    {"KnbHiBMixer", K, 0x20000028, 1, 1, 64, 0, true, false, -1},
    {"KnbMidBMixer", K, 0x20000029, 1, 1, 65, 0, true, false, -1},
    {"KnbLowBMixer", K, 0x2000002a, 1, 1, 66, 0, true, false, -1},
    {"KnbFilterBMixer", K, 0x2000002b, 1, 1, 67, 0, true, false, -1},
    {"KnbHiDMixer", K, 0x20000032, 1, 3, 64, 0, true, false, -1},
    {"KnbMidDMixer", K, 0x20000033, 1, 3, 65, 0, true, false, -1},
    {"KnbLowDMixer", K, 0x20000034, 1, 3, 66, 0, true, false, -1},
    {"KnbFilterDMixer", K, 0x20000035, 1, 3, 67, 0, true, false, -1},
    {"FadLinefaderCMixer", K, 0x20000012, 1, 2, 69, fader, true, false, -1},
    {"FadLinefaderAMixer", K, 0x20000010, 1, 0, 69, fader, true, false, -1},
    {"FadLinefaderBMixer", K, 0x20000011, 1, 1, 69, fader, true, false, -1},
    {"FadLinefaderDMixer", K, 0x20000013, 1, 3, 69, fader, true, false, -1},
    {"XfdCrossfaderMixer", K, 0x20000014, 1, 4, 10, fader, true, false, -1},
    {"KnbFx1KnobRight", K, 0x20000019, 2, 4, 30, 0, true, false, -1},
    {"CapFx1KnobRight", B, 0x10000076, 2, 4, 70, touch, false, false, 2},
    {"KnbFx2KnobRight", K, 0x2000001a, 2, 4, 31, 0, true, false, -1},
    {"CapFx2KnobRight", B, 0x10000077, 2, 4, 71, touch, false, false, 2},
    {"KnbFx3KnobRight", K, 0x2000001b, 2, 4, 32, 0, true, false, -1},
    {"CapFx3KnobRight", B, 0x1000007c, 2, 4, 72, touch, false, false, 2},
    {"KnbFx4KnobRight", K, 0x2000001c, 2, 4, 33, 0, true, false, -1},
    {"CapFx4KnobRight", B, 0x1000007d, 2, 4, 73, touch, false, false, 2},
    {"BtnFx1ButtonRight", B, 0x10000047, 2, 4, 34, 0, true, false, 2},
    {"BtnFx2ButtonRight", B, 0x1000004a, 2, 4, 35, 0, true, false, 2},
    {"BtnFx3ButtonRight", B, 0x10000049, 2, 4, 36, 0, true, false, 2},
    {"BtnFx4ButtonRight", B, 0x10000048, 2, 4, 37, 0, true, false, 2},
    {"BtnSelectButtonRight", B, 0x10000046, 2, 4, 39, 0, true, false, 2},
};
// The rows stand in the order of a left page. A right page has the same rows but starts at
// EndKnob1, the fifteenth, so moving a row or adding one among the first fourteen also affects the
// rotation by 14 in expectLayer().
const PageRow kPage[] = {
    {"EncBrowseKnobLeft", W, {0x40000001, 0x40000003}, {100, 120}, 0, true, false, -1, {-1, -1}},
    {"BtnBrowseKnobLeft", B, {0x10000003, 0x10000043}, {101, 121}, encoderPush, true, false, -1, {-1, -1}},
    {"CapBrowseKnobLeft", B, {0x10000035, 0x10000075}, {102, 122}, touch, false, false, -1, {-1, -1}},
    {"BtnBackButtonLeft", B, {0x10000017, 0x10000057}, {103, 123}, 0, true, false, -1, {-1, -1}},
    {"BtnCaptureButtonLeft", B, {0x10000015, 0x10000055}, {56, 57}, 0, true, false, -1, {-1, -1}},
    {"BtnEditButtonLeft", B, {0x10000010, 0x10000050}, {58, 59}, 0, true, false, -1, {-1, -1}},
    {"EncLoopKnobLeft", W, {0x40000000, 0x40000002}, {21, 51}, 0, true, false, -1, {-1, -1}},
    {"BtnLoopKnobLeft", B, {0x1000001c, 0x1000005c}, {22, 52}, ownLed|encoderPush, true, false, -1, {-1, -1}},
    {"CapLoopKnobLeft", B, {0x10000030, 0x10000070}, {23, 53}, touch, false, false, -1, {-1, -1}},
    {"BtnHotcueButtonLeft", B, {0x1000002b, 0x1000006b}, {74, 78}, 0, true, false, -1, {-1, -1}},
    {"BtnLoopButtonLeft", B, {0x1000002a, 0x1000006a}, {75, 79}, 0, true, false, -1, {-1, -1}},
    {"BtnSliceButtonLeft", B, {0x10000029, 0x10000069}, {76, 80}, 0, true, false, -1, {-1, -1}},
    {"BtnRemixButtonLeft", B, {0x10000028, 0x10000068}, {77, 81}, 0, true, false, -1, {-1, -1}},
    {"BtnFluxButtonLeft", B, {0x10000024, 0x10000064}, {6, 36}, 0, true, false, -1, {-1, -1}},
    {"EndKnob1Left", K, {0x20000000, 0x20000004}, {92, 112}, 0, true, false, 0, {-1, -1}},
    {"CapKnob1Left", B, {0x10000031, 0x10000071}, {96, 116}, touch, false, false, -1, {-1, -1}},
    {"EndKnob2Left", K, {0x20000001, 0x20000005}, {93, 113}, 0, true, false, 0, {-1, -1}},
    {"CapKnob2Left", B, {0x10000032, 0x10000072}, {97, 117}, touch, false, false, -1, {-1, -1}},
    {"EndKnob3Left", K, {0x20000002, 0x20000006}, {94, 114}, 0, true, false, 0, {-1, -1}},
    {"CapKnob3Left", B, {0x10000033, 0x10000073}, {98, 118}, touch, false, false, -1, {-1, -1}},
    {"EndKnob4Left", K, {0x20000003, 0x20000007}, {95, 115}, 0, true, false, 0, {-1, -1}},
    {"CapKnob4Left", B, {0x10000034, 0x10000074}, {99, 119}, touch, false, false, -1, {-1, -1}},
    {"BtnOnButton1Left", B, {0x10000014, 0x10000054}, {24, 28}, 0, true, false, -1, {-1, -1}},
    {"BtnOnButton2Left", B, {0x10000013, 0x10000053}, {25, 29}, 0, true, false, -1, {-1, -1}},
    {"BtnOnButton3Left", B, {0x10000012, 0x10000052}, {26, 30}, 0, true, false, -1, {-1, -1}},
    {"BtnOnButton4Left", B, {0x10000011, 0x10000051}, {27, 31}, 0, true, false, -1, {-1, -1}},
    {"FadFader1Left", K, {0x20000008, 0x2000000c}, {84, 104}, fader, true, false, 1, {-1, -1}},
    {"CapFader1Left", B, {0x10000038, 0x10000078}, {88, 108}, touch, false, false, -1, {-1, -1}},
    {"FadFader2Left", K, {0x20000009, 0x2000000d}, {85, 105}, fader, true, false, 1, {-1, -1}},
    {"CapFader2Left", B, {0x10000039, 0x10000079}, {89, 109}, touch, false, false, -1, {-1, -1}},
    {"FadFader3Left", K, {0x2000000a, 0x2000000e}, {86, 106}, fader, true, false, 1, {-1, -1}},
    {"CapFader3Left", B, {0x1000003a, 0x1000007a}, {90, 110}, touch, false, false, -1, {-1, -1}},
    {"FadFader4Left", K, {0x2000000b, 0x2000000f}, {87, 107}, fader, true, false, 1, {-1, -1}},
    {"CapFader4Left", B, {0x1000003b, 0x1000007b}, {91, 111}, touch, false, false, -1, {-1, -1}},
    {"BtnPad1Left", B, {0x10000023, 0x10000063}, {15, 45}, 0, true, false, -1, {0, 118}},
    {"BtnPad2Left", B, {0x10000020, 0x10000060}, {16, 46}, 0, true, false, -1, {3, 121}},
    {"BtnPad3Left", B, {0x10000018, 0x10000058}, {17, 47}, 0, true, false, -1, {6, 124}},
    {"BtnPad4Left", B, {0x10000019, 0x10000059}, {18, 48}, 0, true, false, -1, {9, 127}},
    {"BtnPad5Left", B, {0x10000025, 0x10000065}, {11, 41}, 0, true, false, -1, {12, 130}},
    {"BtnPad6Left", B, {0x10000026, 0x10000066}, {12, 42}, 0, true, false, -1, {15, 133}},
    {"BtnPad7Left", B, {0x10000027, 0x10000067}, {13, 43}, 0, true, false, -1, {18, 136}},
    {"BtnPad8Left", B, {0x10000021, 0x10000061}, {14, 44}, 0, true, false, -1, {21, 139}},
    {"TstTouchstripLeft", K, {0x80000000, 0x80000001}, {2, 32}, ownLed|hostLed, true, false, 0, {-1, -1}},
    {"BtnTouchstripLeft", B, {0x100003e8, 0x100003e9}, {2, 32}, touch, true, true, -1, {-1, -1}},
    {"BtnSyncButtonLeft", B, {0x1000002e, 0x1000006e}, {8, 38}, 0, true, false, -1, {-1, -1}},
    {"BtnCueButtonLeft", B, {0x1000002d, 0x1000006d}, {9, 39}, 0, true, false, -1, {-1, -1}},
    {"BtnPlayButtonLeft", B, {0x1000002c, 0x1000006c}, {10, 40}, 0, true, false, -1, {-1, -1}},
};
// clang-format on

void expectCommon(const Assignment& a, int kind, uint32_t flags, bool enabled, bool note, int behavior, int flavour) {
    // Compares what both tables describe. Values meant for another kind are ignored, which lets
    // the rows hold -1 there and lets NewTemplate pass one flavour for every row.
    EXPECT_EQ(a.kind, kind);
    EXPECT_EQ(a.controlFlags, flags);
    EXPECT_EQ(a.enabled, enabled);
    EXPECT_EQ(a.messageType, note ? MsgNote : MsgControlChange);
    if (kind == B) {
        EXPECT_EQ(a.behavior(), behavior);
    }
    if (kind == K) {
        // The cast would turn -1 into 0xFFFFFFFF, so a knob row needs a real flavour, 0 or 1.
        EXPECT_EQ(knobFlavour(a), static_cast<uint32_t>(flavour));
    }
    if (kind == W) {
        // The tables have no column for these two: the wheels of the template and of the pages are
        // all expected with the same modes.
        EXPECT_EQ(a.controllerMode, 1);
        EXPECT_EQ(a.wheel.wheelMode, 0);
    }
}

// The page of a layer (0-7): the rows in the side's order with the layer's numbers, channel and section.
void expectLayer(const AssignmentMap& page, uint32_t layer) {
    // Layers 0 to 3 are on the left side and 4 to 7 on the right. Within a side, each deck takes
    // two neighbouring layers, Basic on the even one and Shift on the odd one.
    const size_t side = layer >= 4 ? 1 : 0;
    const int section = side == 0 ? 0 : 2;
    // Indexed by layer, in the deck order A, C, B, D. Layer 6, for example, is Deck D Basic and
    // has channel 3.
    const int channels[8] = {0, 0, 2, 2, 1, 1, 3, 3};
    // The right side's order is the table rotated by 14: position 0 is row 14 (EndKnob1), position
    // 32 is row 46 (Play), and position 33 wraps to row 0 (EncBrowse).
    std::vector<const PageRow*> order;
    for (size_t i = 0; i < std::size(kPage); ++i)
        order.push_back(&kPage[side == 0 ? i : (i + 14) % std::size(kPage)]);
    std::vector<Assignment*> added = page.assignmentsOfSection(section);
    // The section's list also holds the pads' LED children. They are dropped from this local list
    // so that position i matches row i; they are compared below through their pads.
    std::erase_if(added, [](const Assignment* a) { return a->kind == KindLed; });
    // Guards added[i] in the loop. A failure here leaves only this function, and the calling test
    // goes on.
    ASSERT_EQ(added.size(), 47u);
    size_t children = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const PageRow& row = *order[i];
        std::string id = row.leftId;
        if (side == 1)
            id = id.substr(0, id.size() - 4) + "Right";
        SCOPED_TRACE(id);
        const Assignment& a = *added[i];
        EXPECT_EQ(a.id, id);
        EXPECT_EQ(a.controlId, row.controlIds[side]);
        EXPECT_EQ(a.midiChannel, channels[layer]);
        // The one number that departs from the table: on Deck B Basic the strip's touch button has
        // 1 instead of 2. The strip itself keeps 2 there, and the Shift page keeps 32 for both.
        const bool deckBBasicStrip = layer == 4 && id == "BtnTouchstripRight";
        EXPECT_EQ(a.midiNumber, deckBBasicStrip ? 1 : row.numbers[layer & 1u]);
        // The Loop button has its own LED flag on Deck A Basic alone; on the other seven layers
        // the row's flags hold unchanged.
        const bool firstPageLoop = layer == 0 && id == "BtnLoopButtonLeft";
        expectCommon(a, row.kind, row.flags | (firstPageLoop ? ownLed : 0u), row.enabled, row.note,
                     IButtonAssignment::BehaviorGate, row.flavour);
        // Negative for controls without LEDs. A pad has three children with consecutive ids, named
        // with H, S and B in that order. Pad 2 on the right starts at 121, so BtnPad2RightH is
        // 0xF0000079, BtnPad2RightS 0xF000007A and BtnPad2RightB 0xF000007B.
        const int first = row.leds[side];
        ASSERT_EQ(a.ledChildren.size(), first >= 0 ? 3u : 0u);
        for (size_t l = 0; l < a.ledChildren.size(); ++l) {
            EXPECT_EQ(a.ledChildren[l]->id, id + "HSB"[l]);
            EXPECT_EQ(a.ledChildren[l]->controlId, 0xF0000000u + static_cast<uint32_t>(first) + l);
        }
        children += a.ledChildren.size();
    }
    // The count includes LED children: eight pads with three each make 47 + 24 = 71. It also
    // catches an assignment that landed in a section not looked at above.
    EXPECT_EQ(page.assignmentCount(), 47u + children);
}

// Building a map must leave the default button behavior as it found it. Each test starts from
// Toggle, and TearDown() checks that it is still set, even when an ASSERT ended the test early.
// The page buttons are nevertheless expected to be Gate.
class DirixS8Template : public ::testing::Test {
protected:
    void SetUp() override { setDefaultButtonBehavior(IButtonAssignment::BehaviorToggle); }
    void TearDown() override { EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle); }
};

TEST_F(DirixS8Template, NewTemplate) {
    const DirixS8::Map map;
    // Only the template's own assignments count here; those on the deck pages are reached through
    // the collections further down.
    ASSERT_EQ(map.assignmentCount(), std::size(kOwn));
    std::array<std::vector<Assignment*>, 3> sections;
    // The position of the next unread assignment in each section. The empty braces matter, since
    // the elements would otherwise start with indeterminate values.
    std::array<size_t, 3> next{};
    for (int32_t s = 0; s < 3; ++s)
        sections[s] = map.assignmentsOfSection(s);
    for (const OwnRow& row : kOwn) {
        SCOPED_TRACE(row.id);
        const auto s = static_cast<size_t>(row.section);
        // Must come before the next line, which indexes the section's list and moves its position
        // on.
        ASSERT_LT(next[s], sections[s].size());
        const Assignment& a = *sections[s][next[s]++];
        EXPECT_EQ(a.id, row.id);
        EXPECT_EQ(a.controlId, row.controlId);
        EXPECT_EQ(a.midiChannel, row.channel);
        EXPECT_EQ(a.midiNumber, row.number);
        expectCommon(a, row.kind, row.flags, row.enabled, row.note, row.behavior, 1);
    }

    struct Page {
        size_t collection;
        const char* name;
        // The low byte is the layer and the bits from 8 up are the collection. 0x206 is collection
        // 2, layer 6: the right side, Deck D Basic.
        uint32_t hint;
    };
    const Page pages[] = {{0, "Deck A - Basic", 0},     {0, "Deck A - Shift", 1},     {0, "Deck C - Basic", 2},
                          {0, "Deck C - Shift", 3},     {1, "empty", 0x100},          {2, "Deck B - Basic", 0x204},
                          {2, "Deck B - Shift", 0x205}, {2, "Deck D - Basic", 0x206}, {2, "Deck D - Shift", 0x207}};
    // Pages already seen in each collection, which is also the position of the next one. The rows
    // of a collection must therefore stand in page order: 0x204 is page 0 of collection 2, and
    // 0x205 is page 1.
    std::array<size_t, 3> index{};
    for (const Page& expected : pages) {
        SCOPED_TRACE(expected.name);
        const AssignmentMapCollBase& collection = *map.collectionAt(expected.collection);
        const AssignmentMap& page = *collection.getPage(index[expected.collection]);
        EXPECT_EQ(page.displayName(), expected.name);
        EXPECT_EQ(page.name(), "pageSet1");
        EXPECT_EQ(page.mapKind(), static_cast<int32_t>(expected.hint));
        // Holds both ways: the first page of each collection is the current one, and no later page
        // is.
        EXPECT_EQ(collection.currentPage() == &page, index[expected.collection] == 0);
        ++index[expected.collection];
        if (expected.collection == 1)
            EXPECT_EQ(page.assignmentCount(), 0u);
        else
            expectLayer(page, expected.hint & 0xFFu);
    }
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(index, (std::array<size_t, 3>{4, 1, 4}));
}

TEST_F(DirixS8Template, HintsOutsideTheDeckLayersGiveEmptyPages) {
    // A layer counts only in its own side's collection, so 0x004 and 0x201 are empty. The whole
    // collection number matters too: cut to two bits, 0x400 would read as collection 0 and 0x604
    // as collection 2, both with a layer that fits. Likewise 0x008 would become layer 0 if only
    // three bits of the layer were read.
    for (const uint32_t hint : {0x100u, 0x004u, 0x304u, 0x008u, 0x208u, 0x201u, 0x400u, 0x604u}) {
        const DirixS8::Page page(hint);
        EXPECT_EQ(page.assignmentCount(), 0u) << hint;
        // The hint is kept as the kind even when it selects no content.
        EXPECT_EQ(page.mapKind(), static_cast<int32_t>(hint));
    }
    // Bits above the collection number are kept in the kind and do not change the content.
    expectLayer(DirixS8::Page(0x10205), 5);
}

// Two units must get the same assignments in the same order; ids and channels are compared pair by
// pair.
TEST_F(DirixS8Template, UnitIndexChangesNothing) {
    const DirixS8::Map first(0);
    const DirixS8::Map second(3);
    ASSERT_EQ(first.assignmentCount(), second.assignmentCount());
    for (size_t i = 0; i < first.assignments().size(); ++i) {
        EXPECT_EQ(first.assignments()[i]->id, second.assignments()[i]->id);
        EXPECT_EQ(first.assignments()[i]->midiChannel, second.assignments()[i]->midiChannel);
    }
}

// Builds the map again and again, letting the allocation failure come one step later each time,
// until a build gets through. This takes the exception through the successive points of
// construction at which memory is requested.
TEST_F(DirixS8Template, BuildFailingAtAnyAllocationRestoresTheDefault) {
    if (!FailingAllocations::available())
        GTEST_SKIP() << "allocations cannot be made to fail under the sanitizers";
    int failures = 0;
    // There is no condition because the break after a complete build is the only normal way out.
    for (long n = 0;; ++n) {
        FailingAllocations::failAfter(n);
        try {
            DirixS8::Map map;
            // Disarmed as soon as the map stands, so that its destruction and the test framework's
            // own allocations cannot be hit.
            FailingAllocations::disarm();
            break;
        } catch (const std::bad_alloc&) {
            // Has to come before the assertion below, which may allocate for its message.
            FailingAllocations::disarm();
            ++failures;
        }
        // Reached only after a failed build; the build that succeeds leaves the loop first, and
        // TearDown() checks the default for it.
        ASSERT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle) << n;
    }
    // Without a lower bound the test would also pass if no allocation ever failed and the first
    // build went through.
    EXPECT_GT(failures, 25);
}

} // namespace
