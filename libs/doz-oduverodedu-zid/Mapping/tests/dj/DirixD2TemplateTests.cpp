// The default template of the D2 per unit: the template-level effect and deck controls on the unit's channel, and
// the deck pages the hints select, with the pads' RGB LED children.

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

// Short aliases keep the row tables in narrow columns; expectRows compares the same values to
// choose the checks that fit a row's kind.
constexpr int K = KindKnob;
constexpr int B = KindButton;
constexpr int W = KindWheel;
using ControlFlag::encoderPush;
using ControlFlag::fader;
using ControlFlag::hostLed;
using ControlFlag::ownLed;
using ControlFlag::touch;

// One expected assignment. expectRows pairs rows and assignments by index, so the order of the
// rows is part of what is tested: a new control goes in at the place where the template creates
// it.
struct Row {
    const char* id;
    int kind;
    uint32_t controlId;
    // Both columns are written out because no single offset leads from one to the other: ButtonOn1
    // goes from 24 to 28, Erp1 from 92 to 112 and ButtonPad1 from 15 to 45. Rows of kOwn repeat
    // one number, as those controls have no layers.
    std::array<int, 2> numbers; // Basic, Shift
    // Compared for equality, so a flag that the row does not name fails as much as one that is
    // absent.
    uint32_t flags;
    bool enabled;
    int flavour; // -1 for non-knobs
    // True where a note is expected instead of a control change. This lets TouchTouchstrip use the
    // numbers 2 and 32 of Touchstrip on the same channel.
    bool note;
    bool pad; // three LED children
};

// clang-format off
const Row kOwn[] = {
    {"PotiFx1", K, 0x20000008, {30, 30}, 0, true, 1, false, false},
    {"TouchFx1", B, 0x1000003e, {70, 70}, touch, false, -1, false, false},
    {"PotiFx2", K, 0x20000009, {31, 31}, 0, true, 1, false, false},
    {"TouchFx2", B, 0x1000003f, {71, 71}, touch, false, -1, false, false},
    {"PotiFx3", K, 0x2000000a, {32, 32}, 0, true, 1, false, false},
    {"TouchFx3", B, 0x10000044, {72, 72}, touch, false, -1, false, false},
    {"PotiFx4", K, 0x2000000b, {33, 33}, 0, true, 1, false, false},
    {"TouchFx4", B, 0x10000045, {73, 73}, touch, false, -1, false, false},
    {"ButtonFx1", B, 0x10000007, {34, 34}, 0, true, -1, false, false},
    {"ButtonFx2", B, 0x1000000a, {35, 35}, 0, true, -1, false, false},
    {"ButtonFx3", B, 0x10000009, {36, 36}, 0, true, -1, false, false},
    {"ButtonFx4", B, 0x10000008, {37, 37}, 0, true, -1, false, false},
    {"ButtonA", B, 0x10000018, {49, 49}, 0, true, -1, false, false},
    {"ButtonB", B, 0x10000019, {50, 50}, 0, true, -1, false, false},
    {"ButtonC", B, 0x1000001a, {51, 51}, 0, true, -1, false, false},
    {"ButtonD", B, 0x1000001b, {52, 52}, 0, true, -1, false, false},
    {"ButtonFxSelect", B, 0x10000006, {39, 39}, 0, true, -1, false, false},
};
// Some numbers also occur in kOwn, such as 30 for PotiFx1 and for ButtonOn3 on Shift. The channel
// keeps them apart: on unit 0 the own controls use 4, the decks 0 and 2.
const Row kPage[] = {
    {"Erp1", K, 0x20000000, {92, 112}, 0, true, 0, false, false},
    {"TouchErp1", B, 0x10000039, {96, 116}, touch, false, -1, false, false},
    {"Erp2", K, 0x20000001, {93, 113}, 0, true, 0, false, false},
    {"TouchErp2", B, 0x1000003a, {97, 117}, touch, false, -1, false, false},
    {"Erp3", K, 0x20000002, {94, 114}, 0, true, 0, false, false},
    {"TouchErp3", B, 0x1000003b, {98, 118}, touch, false, -1, false, false},
    {"Erp4", K, 0x20000003, {95, 115}, 0, true, 0, false, false},
    {"TouchErp4", B, 0x1000003c, {99, 119}, touch, false, -1, false, false},
    {"ButtonOn1", B, 0x10000014, {24, 28}, 0, true, -1, false, false},
    {"ButtonOn2", B, 0x10000013, {25, 29}, 0, true, -1, false, false},
    {"ButtonOn3", B, 0x10000012, {26, 30}, 0, true, -1, false, false},
    {"ButtonOn4", B, 0x10000011, {27, 31}, 0, true, -1, false, false},
    {"Fader1", K, 0x20000004, {84, 104}, fader, true, 1, false, false},
    {"TouchFader1", B, 0x10000040, {88, 108}, touch, false, -1, false, false},
    {"Fader2", K, 0x20000005, {85, 105}, fader, true, 1, false, false},
    {"TouchFader2", B, 0x10000041, {89, 109}, touch, false, -1, false, false},
    {"Fader3", K, 0x20000006, {86, 106}, fader, true, 1, false, false},
    {"TouchFader3", B, 0x10000042, {90, 110}, touch, false, -1, false, false},
    {"Fader4", K, 0x20000007, {87, 107}, fader, true, 1, false, false},
    {"TouchFader4", B, 0x10000043, {91, 111}, touch, false, -1, false, false},
    {"ButtonPad1", B, 0x1000002b, {15, 45}, 0, true, -1, false, true},
    {"ButtonPad2", B, 0x10000028, {16, 46}, 0, true, -1, false, true},
    {"ButtonPad3", B, 0x10000020, {17, 47}, 0, true, -1, false, true},
    {"ButtonPad4", B, 0x10000021, {18, 48}, 0, true, -1, false, true},
    {"ButtonPad5", B, 0x1000002d, {11, 41}, 0, true, -1, false, true},
    {"ButtonPad6", B, 0x1000002e, {12, 42}, 0, true, -1, false, true},
    {"ButtonPad7", B, 0x1000002f, {13, 43}, 0, true, -1, false, true},
    {"ButtonPad8", B, 0x10000029, {14, 44}, 0, true, -1, false, true},
    {"Touchstrip", K, 0x80000000, {2, 32}, ownLed|hostLed, true, 0, false, false},
    {"TouchTouchstrip", B, 0x100003e8, {2, 32}, touch, true, -1, true, false},
    {"ButtonSync", B, 0x10000036, {8, 38}, 0, true, -1, false, false},
    {"ButtonCue", B, 0x10000035, {9, 39}, 0, true, -1, false, false},
    {"ButtonPlay", B, 0x10000034, {10, 40}, 0, true, -1, false, false},
    {"EncoderBrowse", W, 0x40000001, {100, 120}, 0, true, -1, false, false},
    {"PushBrowse", B, 0x10000003, {101, 121}, encoderPush, true, -1, false, false},
    {"TouchBrowse", B, 0x1000003d, {102, 122}, touch, false, -1, false, false},
    {"ButtonBack", B, 0x10000017, {103, 123}, 0, true, -1, false, false},
    {"ButtonCapture", B, 0x10000015, {56, 57}, 0, true, -1, false, false},
    {"ButtonEdit", B, 0x10000010, {58, 59}, 0, true, -1, false, false},
    {"EncoderLoop", W, 0x40000000, {21, 51}, 0, true, -1, false, false},
    {"PushLoop", B, 0x10000024, {22, 52}, ownLed|encoderPush, true, -1, false, false},
    {"TouchLoop", B, 0x10000038, {23, 53}, touch, false, -1, false, false},
    {"ButtonHotcue", B, 0x10000033, {74, 78}, 0, true, -1, false, false},
    {"ButtonLoop", B, 0x10000032, {75, 79}, 0, true, -1, false, false},
    {"ButtonFreeze", B, 0x10000031, {76, 80}, 0, true, -1, false, false},
    {"ButtonRemix", B, 0x10000030, {77, 81}, 0, true, -1, false, false},
    {"ButtonFlux", B, 0x1000002c, {6, 36}, 0, true, -1, false, false},
};
// clang-format on

// The store holds the rows in order (LED children apart) on the channel, in the numbers' column.
void expectRows(const IMapAssignmentStorage& store, std::span<const Row> rows, size_t column, int channel) {
    // A local list, so taking the LED entries out of it leaves the store as it is. They are
    // checked through their parents below.
    std::vector<Assignment*> added = store.assignmentsOfSection(0);
    std::erase_if(added, [](const Assignment* a) { return a->kind == KindLed; });
    // Must stop here on a mismatch, as the loop indexes added by row. The assertion leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(added.size(), rows.size());
    // Gathers the LED indices of the whole store, not of one pad, so that two pads sharing an LED
    // are noticed.
    std::set<uint32_t> leds;
    size_t children = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.id);
        const Assignment& a = *added[i];
        EXPECT_EQ(a.id, row.id);
        EXPECT_EQ(a.kind, row.kind);
        EXPECT_EQ(a.controlId, row.controlId);
        EXPECT_EQ(a.midiNumber, row.numbers[column]);
        EXPECT_EQ(a.midiChannel, channel);
        EXPECT_EQ(a.controlFlags, row.flags);
        EXPECT_EQ(a.enabled, row.enabled);
        EXPECT_EQ(a.messageType, row.note ? MsgNote : MsgControlChange);
        if (row.kind == K) {
            EXPECT_EQ(knobFlavour(a), static_cast<uint32_t>(row.flavour));
        }
        // Gate is expected although the fixture makes Toggle the default, so the build has to set
        // the behaviour itself. This holds for a page built alone from a hint too.
        if (row.kind == B) {
            EXPECT_EQ(a.behavior(), IButtonAssignment::BehaviorGate);
        }
        if (row.kind == W) {
            EXPECT_EQ(a.controllerMode, 1);
            EXPECT_EQ(a.wheel.wheelMode, 0);
        }
        ASSERT_EQ(a.ledChildren.size(), row.pad ? 3u : 0u);
        for (size_t l = 0; l < a.ledChildren.size(); ++l) {
            const Assignment& child = *a.ledChildren[l];
            // Indexing the literal picks one letter per child, so the children of ButtonPad1 are
            // ButtonPad1H, ButtonPad1S and ButtonPad1B, in that order.
            EXPECT_EQ(child.id, std::string(row.id) + "HSB"[l]);
            // The subtraction is unsigned: 0xF0000005 gives 5, while an id below the base wraps to
            // a large value and fails the range check.
            const uint32_t led = child.controlId - 0xF0000000u;
            EXPECT_LT(led, 24u);
            // With eight pads of three children, 24 different indices below 24 mean that each LED
            // is used exactly once.
            EXPECT_TRUE(leds.insert(led).second) << led;
            EXPECT_EQ(child.palette, 0);
        }
        children += a.ledChildren.size();
    }
    // Counts the assignments of every section, so one placed outside section 0 shows up here. A
    // full deck page has 47 rows and 24 children, 71 in all.
    EXPECT_EQ(store.assignmentCount(), rows.size() + children);
}

class DirixD2Template : public ::testing::Test {
protected:
    // Toggle differs from the Gate that the rows expect. A build that changed the default and did
    // not put it back would be seen in TearDown.
    void SetUp() override { setDefaultButtonBehavior(IButtonAssignment::BehaviorToggle); }
    void TearDown() override { EXPECT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle); }
};

TEST_F(DirixD2Template, ChannelsFollowTheUnit) {
    struct Case {
        uint8_t unit;
        int own, deckA, deckC;
    };
    // The own channels fit 4 + 5 * unit, held at 15: unit 2 gives 14, unit 3 would give 19 and
    // gets 15. The deck channels depend on the unit being odd or even, so unit 255 has 5 and 7
    // like unit 1.
    for (const Case c : {Case{0, 4, 0, 2}, Case{1, 9, 5, 7}, Case{2, 14, 0, 2}, Case{3, 15, 5, 7}, Case{4, 15, 0, 2},
                         Case{255, 15, 5, 7}}) {
        // Widened to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(int{c.unit});
        const DirixD2::Map map(c.unit);
        // Passed as a storage, the map shows its own assignments only; the pages are checked one
        // by one below.
        expectRows(map, kOwn, 0, c.own);
        const AssignmentMapCollBase& pages = *map.collectionAt(0);
        ASSERT_EQ(pages.pageCount(), 4u);
        const char* names[4] = {"Deck A - Basic", "Deck A - Shift", "Deck C - Basic", "Deck C - Shift"};
        for (size_t p = 0; p < 4; ++p) {
            SCOPED_TRACE(names[p]);
            const AssignmentMap& page = *pages.getPage(p);
            EXPECT_EQ(page.displayName(), names[p]);
            // The internal name is the same for the four pages; only the display name tells them
            // apart.
            EXPECT_EQ(page.name(), "pageSet1");
            EXPECT_EQ(page.mapKind(), 0);
            // The page index gives both choices: page 3 takes column 3 % 2 = 1, Shift, and the
            // channel of deck C.
            expectRows(page, kPage, p % 2, p < 2 ? c.deckA : c.deckC);
        }
        EXPECT_EQ(pages.currentPage(), pages.getPage(0));
    }
}

TEST_F(DirixD2Template, HintsSelectLayerAndChannel) {
    struct Case {
        uint32_t hint;
        int column; // -1: an empty page
        int channel;
    };
    // In the low byte, bit 0 picks Shift and bit 1 deck C; values above 3, as in 4 and 0x1FF, give
    // an empty page. Bit 8 adds 5 to the channel: 0x103 is Shift on 2 + 5 = 7, while 0x201 stays
    // on 0.
    for (const Case c : {Case{0, 0, 0}, Case{0x101, 1, 5}, Case{0x103, 1, 7}, Case{2, 0, 2}, Case{0x201, 1, 0},
                         Case{4, -1, 0}, Case{0x1FF, -1, 0}, Case{0x10100, 0, 5}}) {
        SCOPED_TRACE(c.hint);
        const DirixD2::Page page(c.hint);
        // Checked before the split, since an empty page must carry the same name and kind as a
        // full one.
        EXPECT_EQ(page.name(), "pageSet1");
        EXPECT_EQ(page.mapKind(), 0);
        if (c.column < 0)
            EXPECT_EQ(page.assignmentCount(), 0u);
        else
            expectRows(page, kPage, static_cast<size_t>(c.column), c.channel);
    }
    // Reaches two assignments by id, a path that expectRows does not use; both values come from
    // the Shift column.
    const DirixD2::Page shift(0x101);
    EXPECT_EQ(shift.findAssignmentById("Erp1")->midiNumber, 112);
    EXPECT_EQ(shift.findAssignmentById("ButtonFlux")->midiNumber, 36);
}

TEST_F(DirixD2Template, BuildsFailingAtAnyAllocationRestoreTheDefault) {
    if (!FailingAllocations::available())
        GTEST_SKIP() << "allocations cannot be made to fail under the sanitizers";
    int failures = 0;
    // Each round lets the build get further before an allocation fails. The loop ends with the
    // first build that completes.
    for (long n = 0;; ++n) {
        FailingAllocations::failAfter(n);
        try {
            DirixD2::Map map(1);
            // Disarmed before the map is destroyed and before the test framework may allocate
            // again.
            FailingAllocations::disarm();
            break;
        } catch (const std::bad_alloc&) {
            FailingAllocations::disarm();
            ++failures;
        }
        // Tested after every failed build, so the n in the message names the allocation whose
        // failure left the default changed.
        ASSERT_EQ(defaultButtonBehavior(), IButtonAssignment::BehaviorToggle) << n;
    }
    // Keeps the test from passing without having tested anything: if no allocation failed, the
    // first build would end the loop with a count of 0.
    EXPECT_GT(failures, 25);
}

} // namespace
