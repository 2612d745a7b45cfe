// The dragger driven by synthetic pane events: ranges and real ranges, typed values, drags in every axis with the
// pointer and with raw motion, fine mode, deferred start, keys, wheel, animation frames and the host services a drag
// asks for.

#include "OV/QWL/Dragger.h"
#include "OV/QWL/DraggerableValueEdit.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/KeyTranslation.h"
#include "RangeTestSupport.h"
#include "ValueTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::HostServicesPane;
using Testing::kScreenOffset;
using Testing::mouse;
using Testing::sendRawMotion;

using Changes = std::vector<std::pair<std::int32_t, float>>;

// The range is given as first value and count, so (0, 128) runs from 0 to 127.
std::shared_ptr<Dragger> makeDragger(std::int32_t first, std::int32_t count, std::int32_t axis) {
    auto dragger = std::make_shared<Dragger>();
    dragger->initDragger("", first, count, axis, nullptr, false);
    return dragger;
}

// A 40 x 20 dragger at (10, 10) of a 200 x 200 pane that records its host services; every valueChanged and
// released is kept.
struct DraggerTree : Testing::RangeTree<Dragger, HostServicesPane> {
    // The signals are connected after settle(), so nothing raised during the first layout ends up
    // in the records. The lambdas capture this, so a tree must stay where it was constructed.
    explicit DraggerTree(std::shared_ptr<Dragger> dragger) : RangeTree(std::move(dragger), {40, 20}) {
        settle();
        control->valueChanged.connect([this](std::int32_t value, float real) { changes.emplace_back(value, real); });
        control->released.connect([this](UIA::MouseEventData*) { ++releases; });
        control->dragStarted.connect([this] { ++starts; });
    }
    // Despite the name, x and y are the pointer's position in the pane and not a distance.
    // Successive calls therefore pass absolute points: after a press at (20, 20), dragBy(20, 18)
    // is a move of 2 pixels up. The event is a captured move, which is what a widget gets while
    // the button is held.
    void dragBy(int x, int y, std::uint32_t modifiers = 0) {
        UIA::MouseEventData data = mouse(x, y, 0, 0, modifiers);
        pane.onEvent(UIA::kPointerCapturedMoveEventCode, &data);
    }

    Changes changes;
    int releases = 0;
    int starts = 0;
};

TEST(DraggerTests, RangesClampTheValueAndRealRangesCountTheirSteps) {
    Dragger dragger;
    // 128 values starting at 0 end at 127, so 200 is held there.
    dragger.setRange(0, 128, false);
    dragger.setValue(200, false);
    EXPECT_EQ(dragger.getValue(), 127);
    // The value left over from the old range, 127, lies outside the new one and is pulled to its
    // single member, 10.
    dragger.setRange(10, 0, false);
    EXPECT_EQ(dragger.getCount(), 1) << "a count below 1 counts as 1";
    EXPECT_EQ(dragger.getValue(), 10);
    // From max - 5 up to max there are 6 values. Taking the count of 100 as given would make first
    // + count overflow a signed int.
    dragger.setRange(std::numeric_limits<std::int32_t>::max() - 5, 100, false);
    EXPECT_EQ(dragger.getCount(), 6) << "the range ends at the largest int";
    dragger.setValue(std::numeric_limits<std::int32_t>::max(), false);
    EXPECT_EQ(dragger.getValue(), std::numeric_limits<std::int32_t>::max());

    // The bounds may be given in descending order. Both ends count: 1.0 / 0.01 is 100 steps, hence
    // 101 values, and position 50 lies halfway at 0.5.
    dragger.setFloatRange(1.0f, 0.0f, 0.01f, false);
    EXPECT_EQ(dragger.getCount(), 101);
    EXPECT_EQ(dragger.getValueKind(), kDraggerFloat);
    dragger.setValue(50, false);
    EXPECT_FLOAT_EQ(dragger.getRealValue(), 0.5f);
    EXPECT_EQ(dragger.getValueText(), "0.50");
    // The distance is 16383 in steps of 1, plus one for the end value, which makes 16384.
    dragger.setFloatRange(-8192.0f, 8191.0f, 1.0f, false);
    EXPECT_EQ(dragger.getCount(), 16384);

    // Step sizes that are no positive finite number leave the dragger as it was.
    for (const float bad :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // The count of 16384 from the range before shows that the call was refused. NaN needs
        // attention here, since it compares false with everything and would slip past a plain
        // "step <= 0" test.
        dragger.setFloatRange(0.0f, 1.0f, bad, false);
        EXPECT_EQ(dragger.getCount(), 16384) << bad;
    }
    // The quotient is 1e60, past the largest float as well as the largest int32, so the count has
    // to be limited before it is converted to an integer.
    dragger.setFloatRange(0.0f, 1e30f, 1e-30f, false);
    EXPECT_EQ(dragger.getCount(), std::numeric_limits<std::int32_t>::max()) << "a huge count is kept within int32";
}

TEST(DraggerTests, SetValueNotifiesOnChangeAndWhenItClearsACustomText) {
    DraggerTree tree(makeDragger(0, 128, kDraggerAxisUp));
    Dragger& dragger = *tree.control;
    Changes& changes = tree.changes;
    // The first call moves the value from 0 to 5 and is reported, the second changes nothing and
    // stays silent. An integer dragger passes 0.0 as the real value.
    dragger.setValue(5, true);
    dragger.setValue(5, true);
    EXPECT_EQ(changes, (Changes{{5, 0.0f}}));
    // A custom text replaces the shown number. Setting a value has to remove it even when the
    // value is the same, because otherwise the display would keep the old text.
    dragger.setCustomText("off");
    dragger.setValue(5, false);
    EXPECT_EQ(dragger.getCustomText(), "");
    EXPECT_EQ(changes.size(), 1u) << "without notify";
    dragger.setCustomText("off");
    // Settling clears the dirty bits that setCustomText left, so bits found after the next
    // setValue can only come from that call.
    tree.settle();
    ASSERT_EQ(dragger.getDirtyBits(), 0u);
    dragger.setValue(5, true);
    EXPECT_EQ(changes, (Changes{{5, 0.0f}, {5, 0.0f}})) << "the same value after a custom text is reported again";
    EXPECT_NE(dragger.getDirtyBits(), 0u) << "and repainted";
}

// Text that parses but lies outside the range is accepted and clamped, while text that does not
// parse completely is refused and leaves the value alone. For the integer kind, "-3" becomes 0,
// but "99999999999" does not fit an int32 and is refused instead of being clamped to 127.
TEST(DraggerTests, TypedValuesMustBeWholeNumbers) {
    struct Row {
        const char* text;
        bool isFloat;
        bool accepted;
        std::int32_t value; // after the text, starting from 7
    };
    // Integer kind: 0 .. 127; float kind: 0 .. 1 in steps of 0.01.
    const Row rows[] = {
        {" 42 ", false, true, 42}, {"4x", false, false, 7},    {"", false, false, 7},
        {"   ", false, false, 7},  {"-3", false, true, 0},     {"+5", false, true, 5},
        {"0.42", false, false, 7}, {"1e12", false, false, 7},  {"99999999999", false, false, 7},
        {"0.42", true, true, 42},  {" 0.5\t", true, true, 50}, {"1e12", true, true, 100},
        {"-1e12", true, true, 0},  {"nan", true, false, 7},    {"inf", true, false, 7},
        {"4x", true, false, 7},    {"", true, false, 7},       {"1.0.0", true, false, 7},
        {"+-1", true, false, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.text + "\"" + (row.isFloat ? " float" : " integer"));
        Dragger dragger;
        if (row.isFloat)
            dragger.setFloatRange(0.0f, 1.0f, 0.01f, false);
        else
            dragger.setRange(0, 128, false);
        // 7 differs from the result of every accepted row, so a refused text is recognised by the
        // 7 that remains.
        dragger.setValue(7, false);
        EXPECT_EQ(dragger.setValueFromText(row.text, false), row.accepted);
        EXPECT_EQ(dragger.getValue(), row.value);
    }
    Dragger bend;
    // With a range that starts below zero the text means the real value and not the position: "-3"
    // lands on position 8189, since -8192 + 8189 = -3.
    bend.setFloatRange(-8192.0f, 8191.0f, 1.0f, false);
    ASSERT_TRUE(bend.setValueFromText("-3", false));
    EXPECT_FLOAT_EQ(bend.getRealValue(), -3.0f);
}

TEST(DraggerTests, ValueFormatsFallBackWhenTheyDoNotFit) {
    Dragger dragger;
    dragger.setValue(12, false);
    EXPECT_EQ(dragger.getValueText(), "12");
    // The format is applied to the integer value, so 12 padded to three digits reads "012 ms".
    dragger.setValueFormat("%03d ms");
    EXPECT_EQ(dragger.getValueText(), "012 ms");
    // A %s would take the integer for a pointer to text, and a second %d would read an argument
    // that was not passed. Both formats are therefore ignored in favour of the plain number.
    dragger.setValueFormat("%s");
    EXPECT_EQ(dragger.getValueText(), "12") << "a format for another type is not used";
    dragger.setValueFormat("%d %d");
    EXPECT_EQ(dragger.getValueText(), "12");
}

// A drag in each axis: the pointer moves by (dx, dy) from the press; units are half pixels.
TEST(DraggerTests, DragsFollowTheAxisAndHoldAtTheEnds) {
    struct Row {
        std::int32_t axis;
        int dx;
        int dy;
        std::int32_t start;
        std::int32_t expected;
        // Each notification stands for one change of value. A drag across the axis, or one pushing
        // past an end, changes nothing and so expects 0.
        std::size_t notifications;
    };
    // A unit is 2 pixels, so 20 pixels along the axis give 10 units. For example, an upward
    // dragger starting at 64 and moved 20 pixels down ends at 64 - 10 = 54.
    const Row rows[] = {
        {kDraggerAxisUp, 0, -20, 0, 10, 10},   {kDraggerAxisUp, 0, 20, 64, 54, 10},
        {kDraggerAxisDown, 0, 20, 0, 10, 10},  {kDraggerAxisRight, 20, 0, 0, 10, 10},
        {kDraggerAxisLeft, -20, 0, 0, 10, 10}, {kDraggerAxisRight, 0, 20, 0, 0, 0},
        {kDraggerAxisUp, 0, -20, 127, 127, 0}, {kDraggerAxisDown, 0, -20, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("axis " + std::to_string(row.axis) + " by " + std::to_string(row.dx) + "," +
                     std::to_string(row.dy) + " from " + std::to_string(row.start));
        DraggerTree tree(makeDragger(0, 128, row.axis));
        tree.control->setValue(row.start, false);
        tree.press(20, 20);
        // Ten moves of 2 pixels each make exactly one unit per move, which is why the full drags
        // expect 10 notifications and not a single jump.
        for (int i = 1; i <= 10; ++i)
            tree.dragBy(20 + row.dx * i / 10, 20 + row.dy * i / 10);
        tree.release(20 + row.dx, 20 + row.dy);
        EXPECT_EQ(tree.control->getValue(), row.expected);
        EXPECT_EQ(tree.changes.size(), row.notifications);
        // The end of an active drag is reported even if the value never moved.
        EXPECT_EQ(tree.releases, 1);
    }
}

TEST(DraggerTests, StepMultipliesEachDragUnitUnlessShiftIsHeld) {
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift" : "no Shift");
        DraggerTree tree(makeDragger(0, 128, kDraggerAxisUp));
        tree.control->setStep(10);
        tree.control->setValue(50, false);
        const std::uint32_t modifiers = shift ? UIA::kModifierShift : 0;
        // The press is built by hand so that it carries the modifier too, and fine mode is already
        // on when the drag starts.
        UIA::MouseEventData press = mouse(20, 20, 1, UIA::kMousePress, modifiers);
        tree.pane.onEvent(UIA::kPointerButtonEventCode, &press);
        // Each move covers 2 pixels, one unit. Without Shift the two units count 10 each, 50 + 20
        // = 70; with Shift the step is left out, 50 + 2 = 52.
        tree.dragBy(20, 18, modifiers);
        tree.dragBy(20, 16, modifiers);
        EXPECT_EQ(tree.control->getValue(), shift ? 52 : 70) << "a drag of 2 units";
        EXPECT_EQ(tree.control->isFineMode(), shift);
    }
}

TEST(DraggerTests, ShiftPressedDuringADragStartsFineModeFromTheValue) {
    DraggerTree tree(makeDragger(0, 128, kDraggerAxisUp));
    tree.control->setStep(10);
    // The factor scales the units made in fine mode: half a unit per pixel times 0.5 is the
    // quarter unit used below.
    tree.control->dragState().fineFactor = 0.5;
    tree.press(20, 20);
    tree.dragBy(20, 18); // 1 unit: +10
    EXPECT_EQ(tree.control->getValue(), 10);
    // Entering fine mode has to restart the measurement from the current value and pointer.
    // Otherwise the distance covered before Shift would be counted again at the fine rate.
    tree.dragBy(20, 14, UIA::kModifierShift); // 4 pixels at a quarter unit each: 1 unit, fine
    EXPECT_EQ(tree.control->getValue(), 11);
    // Leaving fine mode restarts it once more: only the last 2 pixels count with the step of 10,
    // giving 11 + 10. Measured from the press, 8 pixels would be 4 units and give 40.
    tree.dragBy(20, 12); // 1 unit again outside fine mode
    EXPECT_EQ(tree.control->getValue(), 21);
}

TEST(DraggerTests, ADragCapturesSetsTheCursorAndPutsThePointerBack) {
    for (const std::int32_t axis : {kDraggerAxisUp, kDraggerAxisRight}) {
        DraggerTree tree(makeDragger(0, 128, axis));
        tree.press(20, 20);
        // The cursor depends on the drag axis, vertical or horizontal, and is set before the
        // pointer is captured.
        const std::string cursor = axis == kDraggerAxisUp ? "cursor 7" : "cursor 9";
        EXPECT_EQ(tree.pane.services, (std::vector<std::string>{cursor, "capture"}));
        // The start is kept in screen coordinates, since that is what moving the pointer back
        // needs.
        EXPECT_EQ(tree.control->dragState().start, (Point{20 + kScreenOffset.x, 20 + kScreenOffset.y}));
        tree.dragBy(60, 60);
        tree.release(60, 60);
        // On release the pointer returns to the point of the press, although the drag ended at
        // (60, 60). This comes before the cursor is reset and the capture given up.
        EXPECT_EQ(tree.pane.services,
                  (std::vector<std::string>{cursor, "capture", "pointer 1020,520", "reset cursor", "release"}));
        EXPECT_FALSE(tree.control->dragState().active);
    }
}

TEST(DraggerTests, RelativeModeHidesThePointerAndTakesRawMotionOnly) {
    DraggerTree tree(makeDragger(0, 128, kDraggerAxisUp));
    // Set directly on the drag state and before the press, because the press already picks the
    // cursor by it.
    tree.control->dragState().relativeMode = true;
    tree.press(20, 20);
    EXPECT_EQ(tree.pane.services, (std::vector<std::string>{"cursor 12", "capture"}));
    tree.dragBy(20, 0); // before any raw motion, pointer motion counts: 20 pixels up
    EXPECT_EQ(tree.control->getValue(), 10);
    // Raw motion is a distance and not a position: 8 pixels up are 4 units, added to the 10
    // reached by the pointer. From this event on the drag ignores pointer positions.
    sendRawMotion(tree.pane, 0, -8);
    EXPECT_EQ(tree.control->getValue(), 14);
    EXPECT_TRUE(tree.control->dragState().fineRelative);
    tree.dragBy(20, -100); // the warp back and any other pointer motion no longer count
    EXPECT_EQ(tree.control->getValue(), 14);
    // Only the component along the axis counts: the 3 to the side are ignored and the 4 downwards
    // take off 2 units.
    sendRawMotion(tree.pane, 3, 4);
    EXPECT_EQ(tree.control->getValue(), 12);
    tree.release(20, 20);
    // Every warp goes to the point of the press, (20, 20) plus the screen offset. There are three
    // of them here, where a drag without relative mode makes one.
    EXPECT_EQ(tree.pane.services,
              (std::vector<std::string>{"cursor 12", "capture", "pointer 1020,520", "pointer 1020,520",
                                        "pointer 1020,520", "reset cursor", "release"}));
    sendRawMotion(tree.pane, 0, -40);
    EXPECT_EQ(tree.control->getValue(), 12) << "raw motion after the drag moves nothing";
}

TEST(DraggerTests, DeferredStartWaitsForTheFirstMove) {
    DraggerTree tree(makeDragger(0, 128, kDraggerAxisUp));
    tree.control->setDeferredStart(true);
    tree.press(20, 20);
    EXPECT_TRUE(tree.control->isDragPending());
    EXPECT_EQ(tree.starts, 0);
    EXPECT_TRUE(tree.pane.services.empty()) << "no capture and no cursor for a press alone";
    // A press and release without a move is a plain click: the pending state is dropped and no
    // signal of a drag is sent.
    tree.release(20, 20);
    EXPECT_FALSE(tree.control->isDragPending());
    EXPECT_EQ(tree.releases, 0) << "released only after an active drag";

    tree.press(20, 20);
    // This move only starts the drag. Its 10 pixels from the press are not counted, so the value
    // is still 0 afterwards.
    tree.dragBy(20, 10);
    EXPECT_EQ(tree.starts, 1);
    EXPECT_FALSE(tree.control->isDragPending());
    EXPECT_EQ(tree.control->dragState().start, (Point{20 + kScreenOffset.x, 10 + kScreenOffset.y}))
        << "the drag starts where the first move is";
    // Measured from the start at y = 10, this is 10 pixels up and therefore 5 units. Measured from
    // the press it would have been 10.
    tree.dragBy(20, 0);
    EXPECT_EQ(tree.control->getValue(), 5);

    // A pending drag that first hears raw motion starts there too.
    tree.release(20, 0);
    tree.press(20, 20);
    // Unlike a first pointer move, the raw motion that starts the drag also counts: 2 pixels add
    // one unit to the 5 kept from the drag before.
    sendRawMotion(tree.pane, 0, -2);
    EXPECT_EQ(tree.starts, 2);
    EXPECT_EQ(tree.control->getValue(), 6);
}

TEST(DraggerTests, LeavingThePointerOrTheTreeEndsTheDrag) {
    DraggerTree tree(makeDragger(0, 128, kDraggerAxisUp));
    UIA::MouseEventData enter = mouse(20, 20);
    tree.pane.onEvent(UIA::kPointerMoveEventCode, &enter);
    tree.press(20, 20);
    UIA::MouseEventData leave = mouse(0, 0);
    // The leave event ends the drag without a button release, yet released is still sent, so
    // listeners see an end for the drag.
    tree.pane.onEvent(UIA::kPointerLeaveEventCode, &leave);
    EXPECT_FALSE(tree.control->dragState().active);
    EXPECT_EQ(tree.releases, 1);

    tree.control->setDeferredStart(true);
    tree.press(20, 20);
    tree.dragBy(20, 10);
    ASSERT_TRUE(tree.control->dragState().active);
    // Taking the dragger out of the tree in the middle of a drag clears both the active and the
    // pending state. Otherwise a later move could continue a drag whose pane is gone.
    tree.control->removeFromParent();
    tree.settle();
    EXPECT_FALSE(tree.control->dragState().active);
    EXPECT_FALSE(tree.control->isDragPending());
}

TEST(DraggerTests, ArrowKeysOfTheAxisAndTheWheelStepTheValue) {
    struct Row {
        std::int32_t axis;
        std::uint32_t key;
        bool handled;
        std::int32_t change; // from 50, step 10
    };
    const std::uint32_t shift = UIA::kModifierShift;
    // The keys keep their own sense whichever way the axis grows: Right and Up add, Left and Down
    // subtract, even for the axes that grow to the left or downwards. Shift has the opposite
    // effect from a drag: a plain key changes the value by 1, and Shift makes it the step of 10.
    // Keys across the axis are not handled and remain free for others.
    const Row rows[] = {
        {kDraggerAxisRight, UIA::kKeyRight, true, 1},         {kDraggerAxisRight, UIA::kKeyLeft, true, -1},
        {kDraggerAxisRight, UIA::kKeyUp, false, 0},           {kDraggerAxisLeft, UIA::kKeyRight, true, 1},
        {kDraggerAxisLeft, UIA::kKeyLeft | shift, true, -10}, {kDraggerAxisUp, UIA::kKeyUp, true, 1},
        {kDraggerAxisUp, UIA::kKeyDown | shift, true, -10},   {kDraggerAxisUp, UIA::kKeyRight, false, 0},
        {kDraggerAxisDown, UIA::kKeyUp | shift, true, 10},    {kDraggerAxisDown, UIA::kKeyDown, true, -1},
        {kDraggerAxisDown, UIA::kKeyHome, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("axis " + std::to_string(row.axis) + " key " + std::to_string(row.key));
        auto dragger = makeDragger(0, 128, row.axis);
        dragger->setStep(10);
        dragger->setValue(50, false);
        // The modifier is part of the key code, and the handler is called directly, so neither a
        // pane nor focus is involved.
        UIA::KeyDownEventData key{row.key};
        EXPECT_EQ(dragger->onKey(UIA::kKeyDownEventCode, &key), row.handled);
        EXPECT_EQ(dragger->getValue(), 50 + row.change);
    }
    auto atEnd = makeDragger(0, 128, kDraggerAxisUp);
    atEnd->setValue(127, false);
    // One step up from the last value must hold at 127 and not wrap round.
    UIA::KeyDownEventData up{UIA::kKeyUp};
    atEnd->onKey(UIA::kKeyDownEventCode, &up);
    EXPECT_EQ(atEnd->getValue(), 127);

    // One notch towards the end of a range: the axes that grow downwards or to the left count it up.
    for (const auto& [axis, change] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {kDraggerAxisDown, 1}, {kDraggerAxisLeft, 1}, {kDraggerAxisRight, -1}, {kDraggerAxisUp, -1}}) {
        SCOPED_TRACE("wheel, axis " + std::to_string(axis));
        DraggerTree tree(makeDragger(0, 128, axis));
        tree.control->setValue(50, false);
        // The last argument picks the wheel axis. One notch on each is added up, so a downward
        // dragger goes from 50 to 52, and an axis that was ignored would show as 51.
        tree.wheel(20, 20, 1);
        tree.wheel(20, 20, 0);
        EXPECT_EQ(tree.control->getValue(), 50 + 2 * change) << "both wheel axes";
    }
}

TEST(DraggerTests, StepCountMakesTwiceTheDistanceCrossTheRangeHoweverFineThePointerMoves) {
    struct Row {
        // The drag length in pixels that crosses the range is twice this number: with 200, 400
        // pixels cover all 128 values.
        std::int32_t distance;
        std::int32_t step;
        int pixels;
        int stride; // pixels per pointer move
        std::int32_t expected;
    };
    // The result depends on the pixels alone: 128 * 200 / 400 = 64 and 128 * 100 / 400 = 32. One
    // pixel is worth 0.32 of a value, so the fractions have to be carried from move to move;
    // dropping them would leave a drag by single pixels stuck at 0.
    const Row rows[] = {{200, 1, 400, 1, 127}, {200, 1, 400, 10, 127}, {200, 1, 200, 1, 64},  {200, 1, 200, 10, 64},
                        {200, 1, 200, 3, 64},  {200, 4, 400, 1, 127},  {200, 4, 100, 10, 32}, {200, 4, 100, 1, 32}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.distance) + ", " + std::to_string(row.step) + ": " +
                     std::to_string(row.pixels) + " pixels by " + std::to_string(row.stride));
        auto edit = std::make_shared<DraggerableValueEdit>();
        edit->initDraggerableValueEdit(0, 128, kDraggerAxisUp, nullptr, false);
        edit->setStepCount(row.distance, row.step);
        Testing::RangeTree<DraggerableValueEdit, HostServicesPane> tree(edit, {40, 20});
        tree.settle();
        tree.press(20, 20);
        // Sent at the point of the press, so that starting the drag uses up none of the distance.
        UIA::MouseEventData first = mouse(20, 20);
        tree.pane.onEvent(UIA::kPointerCapturedMoveEventCode, &first); // the deferred drag starts here
        for (int moved = 0; moved < row.pixels;) {
            // The cap makes the last move shorter when the stride does not divide the distance:
            // 200 pixels by 3 are 66 moves of 3 and one of 2.
            moved = std::min(row.pixels, moved + row.stride);
            UIA::MouseEventData data = mouse(20, 20 - moved);
            tree.pane.onEvent(UIA::kPointerCapturedMoveEventCode, &data);
        }
        EXPECT_EQ(edit->getDragger().getValue(), row.expected);
    }
}

TEST(DraggerTests, AnimationFramesFollowTheValueAcrossTheRange) {
    Testing::LibraryScope library;
    Testing::StyledTree tree({100, 40});
    auto dragger = makeDragger(0, 128, kDraggerAxisUp);
    tree.root->addChild(dragger, "dragger");
    // The number of frames comes from the style sheet, so the dragger has to be in the tree before
    // the sheet is loaded.
    ASSERT_TRUE(tree.load("Dragger { animations_for_range: 5; }"));
    ASSERT_EQ(dragger->getAnimationsForRange(), 5);
    // The expected frames agree with value * 4 / 127 rounded down: 31 gives 0.98 and frame 0, 32
    // gives 1.01 and frame 1, and 126 gives 3.97 and frame 3. The last frame is therefore reached
    // only at the very end of the range.
    for (const auto& [value, frame] :
         std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {31, 0}, {32, 1}, {64, 2}, {126, 3}, {127, 4}}) {
        dragger->setValue(value, false);
        std::int32_t shown = 0;
        // The frame is returned through the reference argument.
        dragger->frameFilter(shown);
        EXPECT_EQ(shown, frame) << "value " << value;
    }
    dragger->setRange(3, 1, false);
    // One value spans a distance of 0, which cannot be divided by. The 2 put in beforehand shows
    // that the argument is left untouched.
    std::int32_t single = 2;
    dragger->frameFilter(single);
    EXPECT_EQ(single, 2) << "a one-value range keeps the frame";
}

TEST(DraggerTests, ClicksAreReportedBySignal) {
    DraggerTree tree(makeDragger(0, 128, kDraggerAxisUp));
    int doubles = 0;
    int seconds = 0;
    tree.control->doubleClicked.connect([&](UIA::MouseEventData*) { ++doubles; });
    tree.control->secondClicked.connect([&](UIA::MouseEventData*) { ++seconds; });
    // An ordinary click comes first, to show that it is counted by neither signal.
    tree.press(20, 20);
    tree.release(20, 20);
    tree.press(20, 20, UIA::kMouseDoubleClick);
    tree.release(20, 20);
    // The same kind of press as the plain click; only the button number makes it a second click.
    tree.press(20, 20, UIA::kMousePress, 2);
    tree.release(20, 20, 2);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(seconds, 1);
}

TEST(DraggerTests, RelativeModeNeedsTheLibrarysPermission) {
    DraggerableValueEdit edit;
    edit.setDragBehaviour(true);
    EXPECT_TRUE(edit.getDragger().dragState().relativeMode);
    // The permission belongs to the library and not to one dragger. It is consulted when
    // setDragBehaviour runs, so the call is repeated after the change.
    setRelativePointerMotionAllowed(false);
    edit.setDragBehaviour(true);
    EXPECT_FALSE(edit.getDragger().dragState().relativeMode);
    // Put back for the tests that run later in the same process.
    setRelativePointerMotionAllowed(true);
    edit.setDragBehaviour(false);
    EXPECT_FALSE(edit.getDragger().dragState().relativeMode);
}

} // namespace
} // namespace OV::QWL
