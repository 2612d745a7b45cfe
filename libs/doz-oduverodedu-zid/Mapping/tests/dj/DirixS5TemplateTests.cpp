// The default template of the S5: the template-level FX units and mixer, and the deck pages whose hint gives the
// first MIDI number, the section and the channel, with the pads' RGB LED children.

#include "OV/QHL2/SpindraDirix.h"

#include "../groovebox/FailingAllocations.h"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;

namespace {

// One-letter names for the three control kinds keep each table row below on one line.
constexpr int K = KindKnob;
constexpr int B = KindButton;
constexpr int W = KindWheel;
using ControlFlag::encoderPush;
using ControlFlag::fader;
using ControlFlag::hostLed;
using ControlFlag::ownLed;
using ControlFlag::touch;
using ControlFlag::valueLeds;

// One expected control at template level. NewTemplate takes rows in turn and matches each with the
// next assignment of the row's section, so rows of one section must stay in the order the map
// yields them.
struct OwnRow {
    const char* id;
    int kind;
    uint32_t controlId;
    int section;
    int channel;
    // Not unique within a channel: BtnFilterC and KnbHiD both have 40 on channel 10. Numbers need
    // not rise with the rows either, as BtnArrowLeftB has 50 between 26 and 27.
    int number;
    uint32_t flags;
};

// One control of a deck page, described for both sides at once. Index 0 of the pairs is the left
// deck and index 1 the right one, chosen by PageCase::side. Kind, flags and the enabled state are
// the same on both sides.
struct PageRow {
    std::array<const char*, 2> ids; // left, right
    std::array<uint32_t, 2> controlIds;
    int kind;
    uint32_t flags;
    bool enabled;
    // -1 means the control has no LED children. Otherwise the pad owns three consecutive LEDs from
    // this index, so pads step by 3: BtnPad2Left starts at 3 and covers 3, 4 and 5.
    std::array<int, 2> leds; // first LED of a pad, left and right
};

// clang-format off
const OwnRow kOwn[] = {
    {"KnbFX1Left", K, 0x2000001d, 0, 4, 0, 0},
    {"CapFX1Left", B, 0x10000003, 0, 4, 1, touch},
    {"KnbFX2Left", K, 0x2000001e, 0, 4, 2, 0},
    {"CapFX2Left", B, 0x10000002, 0, 4, 3, touch},
    {"KnbFX3Left", K, 0x2000001f, 0, 4, 4, 0},
    {"CapFX3Left", B, 0x10000001, 0, 4, 5, touch},
    {"KnbFX4Left", K, 0x20000020, 0, 4, 6, 0},
    {"CapFX4Left", B, 0x10000000, 0, 4, 7, touch},
    {"BtnFX1Left", B, 0x10000012, 0, 4, 8, 0},
    {"BtnFX2Left", B, 0x10000015, 0, 4, 9, 0},
    {"BtnFX3Left", B, 0x10000013, 0, 4, 10, 0},
    {"BtnFX4Left", B, 0x10000014, 0, 4, 11, 0},
    {"KnbGainC", K, 0x20000013, 1, 10, 0, 0},
    {"BtnArrowLeftC", B, 0x1000000b, 1, 10, 1, 0},
    {"BtnArrowRightC", B, 0x1000000a, 1, 10, 2, 0},
    {"MtrC", K, 0x200000e3, 1, 10, 3, valueLeds},
    {"KnbHiC", K, 0x20000014, 1, 10, 4, 0},
    {"KnbMidC", K, 0x20000015, 1, 10, 5, 0},
    {"KnbLowC", K, 0x20000016, 1, 10, 6, 0},
    {"KnbFilterC", K, 0x20000017, 1, 10, 7, 0},
    {"BtnFilterC", B, 0x1000000d, 1, 10, 40, 0},
    {"BtnCueC", B, 0x1000000c, 1, 10, 8, 0},
    {"FadC", K, 0x20000002, 1, 10, 9, fader},
    {"KnbGainA", K, 0x20000009, 1, 10, 10, 0},
    {"BtnArrowLeftA", B, 0x10000009, 1, 10, 11, 0},
    {"BtnArrowRightA", B, 0x1000000e, 1, 10, 12, 0},
    {"MtrA", K, 0x200000ee, 1, 10, 13, valueLeds},
    {"KnbHiA", K, 0x2000000a, 1, 10, 14, 0},
    {"KnbMidA", K, 0x2000000b, 1, 10, 15, 0},
    {"KnbLowA", K, 0x2000000c, 1, 10, 16, 0},
    {"KnbFilterA", K, 0x2000000d, 1, 10, 17, 0},
    {"BtnFilterA", B, 0x10000011, 1, 10, 18, 0},
    {"BtnCueA", B, 0x10000010, 1, 10, 19, 0},
    {"FadA", K, 0x20000000, 1, 10, 20, fader},
    {"BtnS", B, 0x10000008, 1, 10, 21, 0},
    {"BtnQ", B, 0x1000000f, 1, 10, 22, 0},
    {"EncTempo", W, 0x40000004, 1, 10, 23, 0},
    {"PshTempo", B, 0x1000003f, 1, 10, 24, encoderPush},
    {"FadXFader", K, 0x20000004, 1, 10, 25, fader},
    {"KnbGainB", K, 0x2000000e, 1, 10, 26, 0},
    {"BtnArrowLeftB", B, 0x10000048, 1, 10, 50, 0},
    {"BtnArrowRightB", B, 0x10000049, 1, 10, 27, 0},
    {"MtrB", K, 0x200000f9, 1, 10, 28, valueLeds},
    {"KnbHiB", K, 0x2000000f, 1, 10, 29, 0},
    {"KnbMidB", K, 0x20000010, 1, 10, 30, 0},
    {"KnbLowB", K, 0x20000011, 1, 10, 31, 0},
    {"KnbFilterB", K, 0x20000012, 1, 10, 32, 0},
    {"BtnFilterB", B, 0x1000003a, 1, 10, 33, 0},
    {"BtnCueB", B, 0x1000003d, 1, 10, 34, 0},
    {"FadB", K, 0x20000001, 1, 10, 35, fader},
    {"KnbGainD", K, 0x20000018, 1, 10, 36, 0},
    {"BtnArrowLeftD", B, 0x1000004a, 1, 10, 37, 0},
    {"BtnArrowRightD", B, 0x1000004b, 1, 10, 38, 0},
    {"MtrD", K, 0x20000104, 1, 10, 39, valueLeds},
    {"KnbHiD", K, 0x20000019, 1, 10, 40, 0},
    {"KnbMidD", K, 0x2000001a, 1, 10, 41, 0},
    {"KnbLowD", K, 0x2000001b, 1, 10, 42, 0},
    {"KnbFilterD", K, 0x2000001c, 1, 10, 43, 0},
    {"BtnFilterD", B, 0x1000003e, 1, 10, 44, 0},
    {"BtnCueD", B, 0x1000003c, 1, 10, 45, 0},
    {"FadD", K, 0x20000003, 1, 10, 46, fader},
    {"KnbFX1Right", K, 0x20000021, 2, 9, 0, 0},
    {"CapFX1Right", B, 0x10000007, 2, 9, 1, touch},
    {"KnbFX2Right", K, 0x20000022, 2, 9, 2, 0},
    {"CapFX2Right", B, 0x10000006, 2, 9, 3, touch},
    {"KnbFX3Right", K, 0x20000023, 2, 9, 4, 0},
    {"CapFX3Right", B, 0x10000005, 2, 9, 5, touch},
    {"KnbFX4Right", K, 0x20000024, 2, 9, 6, 0},
    {"CapFX4Right", B, 0x10000004, 2, 9, 7, touch},
    {"BtnFX1Right", B, 0x10000050, 2, 9, 8, 0},
    {"BtnFX2Right", B, 0x10000051, 2, 9, 9, 0},
    {"BtnFX3Right", B, 0x10000052, 2, 9, 10, 0},
    {"BtnFX4Right", B, 0x10000053, 2, 9, 11, 0},
};
// The row's position is the k that decides its MIDI number, so moving or inserting a row shifts
// the expectations of the rows after it. With a first number of 12, BtnPad1 at k = 11 gets 23. The
// disabled BtnTS row still takes a number, which is why BtnSync at k = 21 gets 33 and not 32.
const PageRow kPage[] = {
    {{"EncBrowseLeft", "EncBrowseRight"}, {0x40000000, 0x40000002}, W, 0, true, {-1, -1}},
    {{"PshBrowseLeft", "PshBrowseRight"}, {0x10000019, 0x10000058}, B, encoderPush, true, {-1, -1}},
    {{"CapBrowseLeft", "CapBrowseRight"}, {0x10000054, 0x10000056}, B, touch, true, {-1, -1}},
    {{"BtnBrowseLeftLeft", "BtnBrowseLeftRight"}, {0x10000018, 0x10000059}, B, 0, true, {-1, -1}},
    {{"EncLoopLeft", "EncLoopRight"}, {0x40000001, 0x40000003}, W, 0, true, {-1, -1}},
    {{"PshLoopLeft", "PshLoopRight"}, {0x1000001e, 0x1000005b}, B, encoderPush, true, {-1, -1}},
    {{"CapLoopLeft", "CapLoopRight"}, {0x10000055, 0x10000057}, B, touch, true, {-1, -1}},
    {{"BtnHotcueLeft", "BtnHotcueRight"}, {0x10000036, 0x10000068}, B, 0, true, {-1, -1}},
    {{"BtnFreezeLeft", "BtnFreezeRight"}, {0x10000031, 0x1000006f}, B, 0, true, {-1, -1}},
    {{"BtnRemixLeft", "BtnRemixRight"}, {0x10000037, 0x10000067}, B, 0, true, {-1, -1}},
    {{"BtnFluxLeft", "BtnFluxRight"}, {0x10000030, 0x10000060}, B, 0, true, {-1, -1}},
    {{"BtnPad1Left", "BtnPad1Right"}, {0x10000034, 0x10000063}, B, 0, true, {0, 104}},
    {{"BtnPad2Left", "BtnPad2Right"}, {0x10000033, 0x10000065}, B, 0, true, {3, 107}},
    {{"BtnPad3Left", "BtnPad3Right"}, {0x10000035, 0x10000061}, B, 0, true, {6, 110}},
    {{"BtnPad4Left", "BtnPad4Right"}, {0x10000032, 0x1000006c}, B, 0, true, {9, 113}},
    {{"BtnPad5Left", "BtnPad5Right"}, {0x1000002e, 0x10000064}, B, 0, true, {12, 116}},
    {{"BtnPad6Left", "BtnPad6Right"}, {0x10000029, 0x10000062}, B, 0, true, {15, 119}},
    {{"BtnPad7Left", "BtnPad7Right"}, {0x1000002f, 0x10000066}, B, 0, true, {18, 122}},
    {{"BtnPad8Left", "BtnPad8Right"}, {0x10000028, 0x1000006b}, B, 0, true, {21, 125}},
    {{"TstTSLeft", "TstTSRight"}, {0x80000000, 0x80000001}, K, ownLed|hostLed, true, {-1, -1}},
    {{"BtnTSLeft", "BtnTSRight"}, {0x100003e8, 0x100003e9}, B, touch, false, {-1, -1}},
    {{"BtnSyncLeft", "BtnSyncRight"}, {0x1000002b, 0x10000041}, B, 0, true, {-1, -1}},
    {{"BtnCueLeft", "BtnCueRight"}, {0x1000002d, 0x10000042}, B, 0, true, {-1, -1}},
    {{"BtnPlayLeft", "BtnPlayRight"}, {0x1000002a, 0x10000045}, B, 0, true, {-1, -1}},
};
// clang-format on

void expectCommon(const Assignment& a, int kind, uint32_t flags, int buttonBehavior) {
    EXPECT_EQ(a.kind, kind);
    EXPECT_EQ(a.controlFlags, flags);
    // Buttons send notes; knobs, faders, meters and wheels send control changes. This is what lets
    // a button and a knob share a number on one channel.
    EXPECT_EQ(a.messageType, kind == B ? MsgNote : MsgControlChange);
    if (kind == B) {
        // The expected behaviour comes from the caller because it depends on how the page was
        // built: gate inside a full map, or the current default for a page built alone.
        EXPECT_EQ(a.behavior(), buttonBehavior);
    }
    if (kind == K) {
        // Among the table rows the hostLed flag occurs just on TstTS, so that knob is expected to
        // have flavour 0 and the other knobs, faders and meters flavour 1.
        EXPECT_EQ(knobFlavour(a), (flags & hostLed) != 0 ? 0u : 1u);
    }
    if (kind == W) {
        EXPECT_EQ(a.controllerMode, 0);
        EXPECT_EQ(a.wheel.wheelMode, 0);
    }
}

// A page hint with the results it must lead to. The hint packs the first number in bits 16 to 23,
// the section in bits 8 to 15 and the channel in the low byte: 0xC0204 is first number 12, section
// 2, channel 4.
struct PageCase {
    uint32_t hint;
    // Otherwise the index into the left and right pairs of PageRow: 0 goes with section 0 and 1
    // with section 2 in the cases below.
    int side; // -1: empty
    int channel;
    // Must hold at least one value unless side is -1, because expectPage falls back on the last
    // element once k runs past the end. Empty pages may leave it empty, since they return before
    // it is read.
    std::vector<int> numbers; // of k = 0, 1, ...; the rest follow from the last one
};

// Checks a whole page against kPage for one side. The hint must also be kept unchanged as the map
// kind, and the internal name is the same for filled and empty pages.
void expectPage(const AssignmentMap& page, const PageCase& c, int buttonBehavior) {
    EXPECT_EQ(page.name(), "pageSet1");
    EXPECT_EQ(page.mapKind(), static_cast<int32_t>(c.hint));
    if (c.side < 0) {
        EXPECT_EQ(page.assignmentCount(), 0u);
        return;
    }
    const auto side = static_cast<size_t>(c.side);
    const int section = static_cast<int>((c.hint >> 8) & 0xFFu);
    std::vector<Assignment*> added = page.assignmentsOfSection(section);
    // The LED children are listed in the section along with their pads. They are dropped from this
    // local list so that added[k] lines up with kPage[k]; the page itself keeps them and they are
    // checked through ledChildren.
    std::erase_if(added, [](const Assignment* a) { return a->kind == KindLed; });
    // Has to be fatal, because the loop below indexes added by the row number.
    ASSERT_EQ(added.size(), std::size(kPage));
    size_t children = 0;
    for (size_t k = 0; k < std::size(kPage); ++k) {
        const PageRow& row = kPage[k];
        SCOPED_TRACE(row.ids[side]);
        const Assignment& a = *added[k];
        EXPECT_EQ(a.id, row.ids[side]);
        EXPECT_EQ(a.controlId, row.controlIds[side]);
        EXPECT_EQ(a.midiChannel, c.channel);
        EXPECT_EQ(a.midiNumber, k < c.numbers.size() ? c.numbers[k] : c.numbers.back());
        EXPECT_EQ(a.enabled, row.enabled);
        expectCommon(a, row.kind, row.flags, buttonBehavior);
        // Fatal as well: a child count other than 0 or 3 would let the loop below index past the
        // three letters or use an LED start of -1.
        ASSERT_EQ(a.ledChildren.size(), row.leds[side] >= 0 ? 3u : 0u);
        for (size_t l = 0; l < a.ledChildren.size(); ++l) {
            // The letter at position l is appended to the pad's id, giving BtnPad1LeftH,
            // BtnPad1LeftS and BtnPad1LeftB.
            EXPECT_EQ(a.ledChildren[l]->id, std::string(row.ids[side]) + "HSB"[l]);
            // LED ids are 0xF0000000 plus the LED index, so the second child of BtnPad1Right is
            // 0xF0000000 + 104 + 1.
            EXPECT_EQ(a.ledChildren[l]->controlId, 0xF0000000u + static_cast<uint32_t>(row.leds[side]) + l);
        }
        children += a.ledChildren.size();
    }
    // Covers the page beyond the one section read above: 24 controls plus 8 pads with 3 children
    // each make 48, so a stray assignment in another section fails here.
    EXPECT_EQ(page.assignmentCount(), std::size(kPage) + children);
}

// The count of 24 matches the rows of kPage, so countFrom(12) gives 12 to 35, one number per
// control.
std::vector<int> countFrom(int first) {
    std::vector<int> numbers;
    for (int k = 0; k < 24; ++k)
        numbers.push_back(first + k);
    return numbers;
}

// The default button behaviour is state shared outside the objects under test. Each test starts
// with toggle, which differs from the gate expected inside a full map, so a map that leaves its
// own setting behind is caught in TearDown.
class DirixS5Template : public ::testing::Test {
protected:
    void SetUp() override { setDefaultButtonBehavior(IButtonAssignment::BehaviorToggle); }
    void TearDown() override { EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle); }
};

TEST_F(DirixS5Template, NewTemplate) {
    const DirixS5::Map map;
    // The map's own count covers the template-level controls alone; the deck pages in its
    // collections are not part of it.
    ASSERT_EQ(map.assignmentCount(), std::size(kOwn));
    std::array<std::vector<Assignment*>, 3> sections;
    // One cursor per section, so the rows of the three sections are each matched in order.
    std::array<size_t, 3> next{};
    for (int32_t s = 0; s < 3; ++s)
        sections[s] = map.assignmentsOfSection(s);
    for (const OwnRow& row : kOwn) {
        SCOPED_TRACE(row.id);
        const auto s = static_cast<size_t>(row.section);
        ASSERT_LT(next[s], sections[s].size());
        const Assignment& a = *sections[s][next[s]++];
        EXPECT_EQ(a.id, row.id);
        EXPECT_EQ(a.controlId, row.controlId);
        EXPECT_EQ(a.midiChannel, row.channel);
        EXPECT_EQ(a.midiNumber, row.number);
        EXPECT_TRUE(a.enabled);
        // Gate is expected although the fixture set toggle, so building a full map must not take
        // over the caller's default.
        expectCommon(a, row.kind, row.flags, IButtonAssignment::BehaviorGate);
    }
    const Assignment* filterC = map.findAssignmentById("BtnFilterC");
    const Assignment* hiD = map.findAssignmentById("KnbHiD");
    // Both have number 40 on channel 10. They stay distinct because one is a note and the other a
    // control change.
    EXPECT_EQ(filterC->midiNumber, hiD->midiNumber);
    EXPECT_NE(filterC->messageType, hiD->messageType);

    struct Page {
        size_t collection;
        const char* name;
        PageCase content;
    };
    // Pages of one collection must be listed in page order, since their index is counted from the
    // rows. In the filled pages the low byte of the hint runs on from 0 to 7 across both decks,
    // giving each page its own channel.
    const Page pages[] = {
        {0, "Deck A - Basic", {0xC0000, 0, 0, countFrom(12)}},
        {0, "Deck A - Shift", {0xC0001, 0, 1, countFrom(12)}},
        {0, "Deck C - Basic", {0xC0002, 0, 2, countFrom(12)}},
        {0, "Deck C - Shift", {0xC0003, 0, 3, countFrom(12)}},
        {1, "empty", {0x2F0100, -1, 0, {}}},
        {2, "Deck B - Basic", {0xC0204, 1, 4, countFrom(12)}},
        {2, "Deck B - Shift", {0xC0205, 1, 5, countFrom(12)}},
        {2, "Deck D - Basic", {0xC0206, 1, 6, countFrom(12)}},
        {2, "Deck D - Shift", {0xC0207, 1, 7, countFrom(12)}},
    };
    std::array<size_t, 3> index{};
    for (const Page& expected : pages) {
        SCOPED_TRACE(expected.name);
        const AssignmentMapCollBase& collection = *map.collectionAt(expected.collection);
        const AssignmentMap& page = *collection.getPage(index[expected.collection]);
        EXPECT_EQ(page.displayName(), expected.name);
        // The first page of each collection must be the current one, and no later page may be.
        EXPECT_EQ(collection.currentPage() == &page, index[expected.collection] == 0);
        ++index[expected.collection];
        expectPage(page, expected.content, IButtonAssignment::BehaviorGate);
    }
    EXPECT_EQ(index, (std::array<size_t, 3>{4, 1, 4}));
}

TEST_F(DirixS5Template, HintsGiveFirstNumberSectionAndChannel) {
    // A page built on its own takes the button behaviour of the moment.
    std::vector<int> high;
    for (int k = 0; k < 8; ++k)
        high.push_back(120 + k);
    // The last entry stands for the remaining controls: 120 to 127 cover k = 0 to 7, and k = 8 to
    // 23 stay at 127.
    high.push_back(127);
    // 250..255 are limited to 127; from k = 6 the byte wraps to 0 and counts up again.
    std::vector<int> wrapped(6, 127);
    for (int k = 6; k < 24; ++k)
        wrapped.push_back(k - 6);
    // The low byte 0x14 is 20, which is limited to channel 15. Sections 1, 3 and 15 give empty
    // pages whatever the first number is.
    const PageCase cases[] = {
        {0, 0, 0, countFrom(0)}, {0x140200, 1, 0, countFrom(20)}, {0x000014, 0, 15, countFrom(0)},
        {0x780000, 0, 0, high},  {0xFA0000, 0, 0, wrapped},       {0x0C0100, -1, 0, {}},
        {0x0C0300, -1, 0, {}},   {0x0C0F00, -1, 0, {}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.hint);
        // No map is built around the page here, so its buttons take the fixture's toggle and not
        // gate.
        expectPage(DirixS5::Page(c.hint), c, IButtonAssignment::BehaviorToggle);
    }
}

TEST_F(DirixS5Template, UnitArgumentChangesNothing) {
    const DirixS5::Map first(0);
    const DirixS5::Map second(2);
    ASSERT_EQ(first.assignmentCount(), second.assignmentCount());
    for (size_t i = 0; i < first.assignments().size(); ++i)
        EXPECT_EQ(first.assignments()[i]->id, second.assignments()[i]->id);
    // The first page of the right-hand collection keeps the same hint as in a map built without an
    // argument, so its section and channel are not shifted by the 2.
    EXPECT_EQ(second.collectionAt(2)->getPage(0)->mapKind(), 0xC0204);
}

TEST_F(DirixS5Template, BuildFailingAtAnyAllocationRestoresTheDefault) {
    if (!FailingAllocations::available())
        GTEST_SKIP() << "allocations cannot be made to fail under the sanitizers";
    int failures = 0;
    // The loop has no upper bound: n grows by one per round until a build gets through without a
    // failed allocation, which leaves by the break.
    for (long n = 0;; ++n) {
        FailingAllocations::failAfter(n);
        try {
            DirixS5::Map map;
            // Failing is switched off as soon as the map stands, before its destructor runs and
            // before any test macro may allocate.
            FailingAllocations::disarm();
            break;
        } catch (const std::bad_alloc&) {
            // Must come before the assertion below, which may itself allocate.
            FailingAllocations::disarm();
            ++failures;
        }
        // Checked after each failed build, so the default must be put back when the constructor is
        // left by an exception at any of its allocations.
        ASSERT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle) << n;
    }
    // Guards against an empty pass: if no allocation were made to fail, the first round would
    // succeed and nothing would have been tested.
    EXPECT_GT(failures, 25);
}

} // namespace
