// Sliders and grips: range and position, the thumb's geometry, dragging, track paging with its repeat, jumps, the
// wheel; the scroll animation's easing.

#include "OV/QWL/Grip.h"
#include "OV/QWL/ScrollAnimation.h"
#include "OV/QWL/Slider.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "RangeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::Log;
using Testing::mouse;
using Testing::Recorder;

// A slider whose track is 110 long: 20 x 110 when vertical, 110 x 20 when horizontal.
std::shared_ptr<Slider> makeSlider(bool horizontal, std::int32_t total, std::int32_t page) {
    // Two steps because the slider is built empty and initSlider then gives it its axis and range.
    // The shared pointer is what SliderTree hands to its RangeTree base as the widget under test.
    auto slider = std::make_shared<Slider>();
    slider->initSlider(horizontal, total, page, nullptr);
    return slider;
}

// Puts one slider in a widget tree and records what it reports. The base takes ownership of the
// new slider as control, and slider is a typed second reference to the same object, so tests can
// reach it directly.
struct SliderTree : Testing::RangeTree<Slider> {
    explicit SliderTree(bool horizontal = false, std::int32_t total = 0, std::int32_t page = 1)
        : RangeTree(makeSlider(horizontal, total, page), horizontal ? Size{110, 20} : Size{20, 110}), slider(control) {
        // Connected after initSlider has run, so setting the initial range leaves no entry. Both
        // vectors grow together: positions[i] and fractions[i] come from the same signal. The
        // lambda captures this, so a tree has to stay at the address where it was built.
        slider->positionChanged.connect([this](std::int32_t p, float f) {
            positions.push_back(p);
            fractions.push_back(f);
        });
        // Settles once before a test starts, so that the thumb already has its geometry when the
        // first press or thumb() call comes.
        settle();
    }
    // The thumb's offset on the track and its length along the slider.
    std::string thumb() const {
        // Written as "offset+length", so one string comparison checks both: "55+55" is a thumb
        // that starts at 55 and ends at 110, the end of the track.
        const Grip& t = slider->getThumb();
        return slider->isHorizontal() ? std::to_string(t.getPosition().x) + "+" + std::to_string(t.getSize().width)
                                      : std::to_string(t.getPosition().y) + "+" + std::to_string(t.getSize().height);
    }

    std::shared_ptr<Slider> slider;
    std::vector<std::int32_t> positions;
    std::vector<float> fractions;
};

// Pins the defaults other code may rely on: the type names and ids of the thumb and its label, a
// page of 1 even though the total is 0, and a thumb that stays out of both the layout flow and the
// focus order.
TEST(SliderTests, ANewSliderIsVerticalAndEmpty) {
    Slider slider;
    EXPECT_TRUE(slider.getTypeName().equals("Slider"));
    EXPECT_TRUE(slider.getThumb().getTypeName().equals("Grip"));
    EXPECT_TRUE(slider.getThumb().getLabel().getTypeName().equals("GripLabel"));
    EXPECT_TRUE(slider.getThumb().getId().equals("thumb"));
    EXPECT_TRUE(slider.getThumb().getLabel().getId().equals("label"));
    EXPECT_EQ(slider.getTotal(), 0);
    EXPECT_EQ(slider.getPage(), 1);
    EXPECT_EQ(slider.getPosition(), 0);
    EXPECT_EQ(slider.getStep(), 1);
    EXPECT_FALSE(slider.isHorizontal());
    EXPECT_FALSE(slider.isJumpMode());
    EXPECT_EQ(slider.getThumb().getDirection(), kGripVertical);
    EXPECT_TRUE(slider.getThumb().isOutOfFlow());
    EXPECT_FALSE(slider.getThumb().isFocusable());
}

TEST(SliderTests, RangesClampThePositionAndReportAFraction) {
    SliderTree tree(false, 10, 3);
    // The last position is total - page, here 10 - 3 = 7, so 9 is held at 7. The fraction divides
    // by total - 1 instead, giving 7 / 9, which means it stays below 1 at the end whenever the
    // page is larger than 1.
    tree.slider->setPosition(9);
    EXPECT_EQ(tree.slider->getPosition(), 7) << "positions 0 .. 7";
    ASSERT_EQ(tree.fractions.size(), 1u);
    EXPECT_FLOAT_EQ(tree.fractions[0], 7.0f / 9.0f);
    EXPECT_TRUE(tree.slider->isEffectivelyEnabled());

    // The request is clamped to 7 before it is compared with the current position, so asking for 9
    // again counts as no change.
    tree.slider->setPosition(9, false);
    EXPECT_EQ(tree.positions.size(), 1u) << "an unchanged position is not reported";

    // Shrunk to one position from position 7: the move to 0 reports the fraction 0, not 0 / 0.
    tree.slider->setRange(1, 1);
    // The range was changed with no call to setPosition: setRange itself pulls the position back
    // into the new range and reports the move.
    EXPECT_EQ(tree.slider->getPosition(), 0);
    ASSERT_EQ(tree.fractions.size(), 2u);
    EXPECT_EQ(tree.fractions[1], 0.0f);
    EXPECT_FALSE(tree.slider->isEffectivelyEnabled()) << "total - page = 0";

    // Out-of-range arguments are corrected, not refused: a negative total becomes 0 and a page
    // below 1 becomes 1.
    tree.slider->setRange(-5, 0);
    EXPECT_EQ(tree.slider->getTotal(), 0);
    EXPECT_EQ(tree.slider->getPage(), 1);
    EXPECT_EQ(tree.slider->getPosition(), 0);
    tree.settle();
    EXPECT_EQ(tree.thumb(), "0+110") << "an empty range: the thumb fills the track";

    // Here total - page is -7. The maximum position is floored at 0, so a page larger than the
    // total leaves 0 as the one valid position.
    tree.slider->setRange(3, 10);
    tree.slider->setPosition(2);
    EXPECT_EQ(tree.slider->getPosition(), 0) << "the page covers the range";
    EXPECT_EQ(tree.slider->maximumPosition(), 0);
}

// The total is the truncated quotient plus one, because both ends count: 1.0 / 0.01 is 100 steps
// and so 101 positions. The extreme rows check that the result is limited before it becomes an
// integer, as converting an infinity, a NaN or a too large double to int32 is undefined in C++.
TEST(SliderTests, StepRangesCountPositions) {
    struct Case {
        double span, stepSize;
        std::int32_t total;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1.0, 0.01, 101},
        {5.0, 0.0, 6},  // a step size of 0 counts as 1
        {2.5, 1.0, 3},  // truncated
        {-3.0, 1.0, 0}, // never below 0
        {1e300, 1e-300, std::numeric_limits<std::int32_t>::max()},
        {inf, 1.0, std::numeric_limits<std::int32_t>::max()},
        {nan, 1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.span) + " / " + std::to_string(c.stepSize));
        Slider slider;
        // Starts from a page of 2, so the check for a page of 1 proves that setStepRange resets it
        // and does not merely leave a default in place.
        slider.setRange(4, 2);
        slider.setStepRange(c.span, c.stepSize);
        EXPECT_EQ(slider.getTotal(), c.total);
        EXPECT_EQ(slider.getPage(), 1);
    }
}

TEST(SliderTests, StepsMoveByTheStepSize) {
    SliderTree tree(false, 20, 5);
    // The argument of step counts steps, not positions. With a step size of 4 and a last position
    // of 20 - 5 = 15: 0 + 8 = 8, 8 - 4 = 4, 4 + 40 is held at 15, and 15 - 400 is held at 0.
    tree.slider->setStep(4);
    tree.slider->step(2);
    tree.slider->step(-1);
    tree.slider->step(10);
    tree.slider->step(-100);
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{8, 4, 15, 0}));
}

// The length is track * page / total, raised to the minimum of 18, and the offset is position *
// travel / (total - page), where travel is the track less the thumb. For 100, 10, 45 the length 11
// grows to 18, travel is 92, and 45 * 92 / 90 = 46.
TEST(SliderTests, ThumbLengthAndOffset) {
    struct Case {
        const char* name;
        std::int32_t total, page, position;
        const char* thumb;
    };
    const Case cases[] = {
        {"half the range visible", 10, 5, 5, "55+55"},
        {"start", 10, 5, 0, "0+55"},
        {"a short thumb grows to its minimum 18", 100, 1, 99, "92+18"},
        {"middle with the minimum", 100, 10, 45, "46+18"},
        {"page covers the range", 10, 10, 0, "0+110"},
        {"page beyond the range", 5, 10, 0, "0+110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SliderTree tree(false, c.total, c.page);
        tree.slider->setPosition(c.position);
        // The position is set before settling, so the offset is read from a finished layout that
        // has seen the range, the position and the final thumb length.
        tree.settle();
        EXPECT_EQ(tree.thumb(), c.thumb);
        EXPECT_EQ(tree.slider->getThumb().getSize().width, 20) << "across: the slider's inner breadth";
    }
}

TEST(SliderTests, AThumbKeptShortByItsMaximumKeepsItsPlaceWhenThePageCoversTheRange) {
    SliderTree tree(false, 10, 5);
    tree.slider->setPosition(5);
    tree.settle();
    ASSERT_EQ(tree.thumb(), "55+55");
    // Only the length is limited, as a 0 in a maximum size sets no limit on that side. The next
    // range would otherwise stretch the thumb over all 110 of the track.
    tree.slider->getThumb().setMaximumSize({0, 40});
    tree.slider->setRange(5, 10);
    tree.settle();
    // The page now covers the range, so there is no position to derive an offset from. The thumb
    // keeps its old offset 55, which still fits because 55 + 40 = 95 is within 110.
    EXPECT_EQ(tree.thumb(), "55+40");
    // A shorter track keeps it on the track.
    tree.slider->setSize({20, 80});
    tree.settle();
    // With 80 of track the old offset would end at 95, so it is held at 80 - 40 = 40.
    EXPECT_EQ(tree.thumb(), "40+40");
}

TEST(SliderTests, MarginsAndMoveBordersShapeTheTrack) {
    SliderTree tree(true, 10, 5);
    // The margins are left, top, right, bottom and shrink the inner area: 110 - 2 - 4 = 104. The
    // move borders then cut the track out of that area for the thumb alone, from 6 to 104 - 8 =
    // 96.
    tree.slider->setMargin(2, 3, 4, 5);
    tree.slider->getThumb().setMoveBorders({6, 0, 8, 0});
    tree.slider->setPosition(5);
    tree.settle();
    // Inner width 104, track 6 .. 96 (90 long): thumb 45, travel 45.
    EXPECT_EQ(tree.thumb(), "51+45");
    EXPECT_EQ(tree.slider->getThumb().getSize().height, 18) << "20 - 3 - 5, held at the thumb's minimum";
    EXPECT_EQ(tree.slider->getThumb().getPosition().y, 0);
}

TEST(SliderTests, SizeLimitsGrowToTheThumbs) {
    SliderTree tree(true, 10, 5);
    // The slider's own limits are set too small for its thumb on purpose. Layout raises the
    // minimum on both axes, from 5 x 5 to 30 x 25, but raises the maximum across the slider only,
    // from 30 to 40, and leaves the length limit of 300 alone.
    tree.slider->setMinimumSize({5, 5});
    tree.slider->getThumb().setMinimumSize({30, 25});
    tree.slider->getThumb().setMaximumSize({0, 40});
    tree.slider->setMaximumSize({300, 30});
    tree.slider->requestLayout();
    tree.settle();
    EXPECT_EQ(tree.slider->getMinimumSize(), (Size{30, 25}));
    EXPECT_EQ(tree.slider->getMaximumSize(), (Size{300, 40})) << "across only";
}

TEST(SliderTests, DraggingTheThumbMapsToPositionsAndSnapsOnRelease) {
    SliderTree tree(false, 10, 5); // thumb 0+55, travel 55
    int moves = 0;
    tree.slider->thumbMoved.connect([&] { ++moves; });
    // The slider's content starts 10 in from the pane's edge, so this press is at 10 on the track,
    // inside the thumb at 0 .. 55. From here on the distance dragged counts, not the point where
    // the thumb was gripped.
    tree.press(20, 20);
    ASSERT_EQ(tree.pane.getPressedWidget(), &tree.slider->getThumb());
    tree.drag(20, 47); // +27
    EXPECT_EQ(tree.thumb(), "27+55") << "the thumb follows the pointer while dragged";
    EXPECT_EQ(tree.slider->getPosition(), 2) << "27 * 5 / 55";
    tree.drag(20, 500);
    EXPECT_EQ(tree.thumb(), "55+55") << "kept on the track";
    EXPECT_EQ(tree.slider->getPosition(), 5);
    // Measured from the press at 20, not from the last pointer at 500: the overshoot past the end
    // of the track leaves no lag on the way back. 18 * 5 / 55 = 1.6 is truncated to position 1.
    tree.drag(20, 38); // +18
    EXPECT_EQ(tree.slider->getPosition(), 1);
    EXPECT_EQ(tree.thumb(), "18+55");
    EXPECT_EQ(moves, 3);
    tree.release(20, 38);
    // During the drag the thumb stood between positions. The release moves it to the exact offset
    // of the current one, 1 * 55 / 5 = 11, and reports no further position.
    EXPECT_EQ(tree.thumb(), "11+55") << "snapped to position 1";
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{2, 5, 1}));
}

TEST(SliderTests, AHeldTrackPressPagesAfterTheDelayThenEveryTickUntilTheThumbCoversThePointer) {
    SliderTree tree(false, 100, 10); // thumb 18 long, travel 92
    std::vector<std::string> released;
    // Stores the coordinate as text during the call instead of keeping the event pointer. The
    // value shows that the handler gets slider coordinates: 100 for a pane y of 110.
    tree.slider->released.connect([&](UIA::MouseEventData* e) { released.push_back(std::to_string(e->y)); });
    // The first page comes at once with the press. The timer drives only the repeats, first
    // through the delay (state 1) and then on every tick (state 2).
    tree.press(20, 110); // content coordinate 100, below the thumb
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{10}));
    EXPECT_EQ(tree.slider->getAutoRepeatState(), 1);
    for (int tick = 0; tick < 4; ++tick)
        tree.pane.fireTimers();
    EXPECT_EQ(tree.positions.size(), 1u) << "nothing before the 5 ticks of the repeat delay";
    tree.pane.fireTimers();
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{10, 20}));
    EXPECT_EQ(tree.slider->getAutoRepeatState(), 2);
    // Seven ticks are enough to go from 20 to 90, the other three must change nothing. At position
    // 80 the thumb spans 81 .. 99 and just misses the pointer at 100, so one more page is needed.
    for (int tick = 0; tick < 10; ++tick)
        tree.pane.fireTimers();
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90}))
        << "the thumb at 92 .. 110 covers the pointer";
    tree.release(20, 110);
    EXPECT_EQ(tree.slider->getAutoRepeatState(), 0);
    // The slider keeps its entry with an interval of 0 after a stop, whereas a slider that has
    // never paged has no entry at all, as other tests check with empty().
    EXPECT_EQ(tree.pane.getWidgetTimers().at(tree.slider.get()), 0) << "stopped";
    EXPECT_EQ(released, (std::vector<std::string>{"100"}));

    tree.settle();
    // Content coordinate 2 lies before the thumb at 92, so the direction of paging follows from
    // the side of the thumb that was pressed: 90 - 10 = 80.
    tree.press(20, 12); // above the thumb: back a page
    tree.release(20, 12);
    EXPECT_EQ(tree.positions.back(), 80);
}

TEST(SliderTests, APressOnTheThumbDoesNotPage) {
    SliderTree tree(false, 100, 10);
    // Calls the paging step directly, without a press. Besides leaving the position alone it must
    // not start the repeat, hence the checks on the state and the timers.
    tree.slider->pageStep(); // last pointer 0: on the thumb at 0 .. 18
    EXPECT_TRUE(tree.positions.empty());
    EXPECT_EQ(tree.slider->getAutoRepeatState(), 0);
    EXPECT_TRUE(tree.pane.getWidgetTimers().empty());
}

TEST(SliderTests, DoubleAndSecondClicks) {
    SliderTree tree(false, 100, 10);
    std::vector<std::string> events;
    tree.slider->doubleClicked.connect([&](UIA::MouseEventData*) { events.push_back("double"); });
    tree.slider->secondClicked.connect([&](UIA::MouseEventData*) { events.push_back("second"); });
    tree.press(20, 110, UIA::kMouseDoubleClick);
    tree.release(20, 110);
    EXPECT_EQ(tree.positions, (std::vector<std::int32_t>{10, 20})) << "the press and the double press page";
    // The 2 is the mouse button. The positions were compared before this press, so that check
    // covers the first button alone.
    tree.press(20, 110, UIA::kMousePress, 2);
    tree.release(20, 110, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"double", "second"}));
}

TEST(SliderTests, JumpModeCentresTheThumbOnThePointerAndDragsOn) {
    SliderTree tree(false, 100, 10); // thumb 18, travel 92
    tree.slider->setJumpMode(true);
    tree.press(20, 70); // content coordinate 60
    // Half the thumb's length, 9, is taken off the pointer so that the thumb's middle lands under
    // it. 51 * 90 / 92 = 49.9 is truncated to 49, and the thumb is then placed from that position:
    // 49 * 92 / 90 = 50.
    EXPECT_EQ(tree.slider->getPosition(), 49) << "(60 - 9) * 90 / 92";
    EXPECT_EQ(tree.thumb(), "50+18");
    // The press landed on the bare track, yet the thumb ends up as the pressed widget. Without
    // that handover the following moves would go to the slider and not drag anything.
    EXPECT_EQ(tree.pane.getPressedWidget(), &tree.slider->getThumb()) << "the drag continues on the thumb";
    EXPECT_TRUE(tree.pane.getWidgetTimers().empty()) << "no paging";
    tree.drag(20, 80);
    EXPECT_EQ(tree.thumb(), "60+18");
    EXPECT_EQ(tree.slider->getPosition(), 58) << "60 * 90 / 92";
    tree.release(20, 80);
    // The release snaps as after an ordinary drag: 58 * 92 / 90 = 59.
    EXPECT_EQ(tree.thumb(), "59+18");
}

TEST(SliderTests, TheWheelStepsAlongTheSlidersOwnAxisOnly) {
    struct Case {
        bool horizontal;
        int axis;
        std::int32_t position;
    };
    // Axis 1 is the vertical wheel and axis 0 the horizontal one. One event moves by one step of
    // 3, and a wheel on the other axis leaves the position at 0.
    const Case cases[] = {{false, 1, 3}, {false, 0, 0}, {true, 0, 3}, {true, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.horizontal ? "horizontal" : "vertical") + " axis " + std::to_string(c.axis));
        SliderTree tree(c.horizontal, 20, 5);
        tree.slider->setStep(3);
        tree.wheel(15, 15, c.axis);
        EXPECT_EQ(tree.slider->getPosition(), c.position);
        // Holds for the ignored axis too: the slider consumes a wheel event it does not act on.
        EXPECT_TRUE(tree.log.empty()) << "never passed to the parent";
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Grip

// A 100 x 80 parent with margins 5 at (0, 0) holding a 20 x 10 grip that may move both ways.
struct GripTree {
    GripTree() {
        pane.setSize(200, 200);
        root = Testing::TestWidget::make({200, 200});
        pane.setRootWidget(root, "root");
        parent = Testing::TestWidget::make({100, 80});
        parent->setMargin(5, 5, 5, 5);
        root->addChild(parent, "parent");
        grip = std::make_shared<Grip>();
        grip->initGrip(kGripHorizontal | kGripVertical, nullptr);
        // Clears the minimum first, so that the small 20 x 10 size is not raised by a limit and
        // the expected coordinates stay simple.
        grip->setMinimumSize({0, 0});
        grip->setSize({20, 10});
        parent->addChild(grip, "grip");
        grip->moved.connect([this] { ++moves; });
        settle();
    }
    // Runs a pane update, which carries out pending layout. Tests call it after changing sizes or
    // adding children and before reading positions; the dirty region is thrown away.
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
    // Sends pane coordinates with button 1. The event lives on this stack frame, so a handler may
    // use the pointer only during the call. Captured moves pass 0 as the kind, since they are
    // neither a press nor a release.
    void send(unsigned code, int x, int y, int kind = UIA::kMousePress) {
        UIA::MouseEventData data = mouse(x, y, 1, kind);
        pane.onEvent(code, &data);
    }
    std::string at(const Widget& w) const {
        return std::to_string(w.getPosition().x) + "," + std::to_string(w.getPosition().y);
    }

    Testing::CountingPane pane;
    std::shared_ptr<Testing::TestWidget> root, parent;
    std::shared_ptr<Grip> grip;
    int moves = 0;
};

// The inner area is 90 x 70, so the 20 x 10 grip can reach 70, 60. With move borders 4, 6, 10, 12
// the right limit is 90 - 10 - 20 = 60 and the top limit 6. In the last row the left limit 40
// exceeds the right limit 90 - 40 - 20 = 30, and 30 is used.
TEST(GripTests, DragsInsideTheTrackAlongTheAllowedAxes) {
    struct Case {
        const char* name;
        std::int32_t direction;
        Margins borders;
        Point pointer;
        const char* at;
    };
    const Case cases[] = {
        {"both axes", 3, {}, {40, 30}, "40,30"},
        {"horizontal only", 1, {}, {40, 30}, "40,0"},
        {"vertical only", 2, {}, {40, 30}, "0,30"},
        {"held at the far inner edges", 3, {}, {500, 500}, "70,60"},
        {"held at the start", 3, {}, {-50, -50}, "0,0"},
        {"move borders", 3, {4, 6, 10, 12}, {500, -50}, "60,6"},
        {"a track too short: the far limit wins", 1, {40, 0, 40, 0}, {500, 0}, "30,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GripTree tree;
        tree.grip->setDirection(c.direction);
        tree.grip->setMoveBorders(c.borders);
        tree.send(UIA::kPointerButtonEventCode, 10, 10); // on the grip at content (0, 0)
        // The grip starts at (0, 0), so the distance dragged equals the position it would take
        // without any limits.
        tree.send(UIA::kPointerCapturedMoveEventCode, 10 + c.pointer.x, 10 + c.pointer.y, 0);
        EXPECT_EQ(tree.at(*tree.grip), c.at);
    }
}

TEST(GripTests, SignalsFollowThePointer) {
    GripTree tree;
    std::vector<std::string> events;
    tree.grip->pressed.connect([&](UIA::MouseEventData*) { events.push_back("pressed"); });
    tree.grip->released.connect([&](UIA::MouseEventData*) { events.push_back("released"); });
    tree.grip->doubleClicked.connect([&](UIA::MouseEventData*) { events.push_back("double"); });
    tree.grip->secondClicked.connect([&](UIA::MouseEventData*) { events.push_back("second"); });
    tree.send(UIA::kPointerButtonEventCode, 10, 10, UIA::kMouseDoubleClick);
    // A move event that leaves the grip where it is must not emit moved, so listeners see real
    // changes only.
    tree.send(UIA::kPointerCapturedMoveEventCode, 10, 10, 0);
    EXPECT_EQ(tree.moves, 0) << "not moved: no signal";
    tree.send(UIA::kPointerCapturedMoveEventCode, 12, 10, 0);
    tree.send(UIA::kPointerButtonEventCode, 12, 10, UIA::kMouseRelease);
    UIA::MouseEventData second = mouse(12, 10, 2, UIA::kMousePress);
    tree.pane.onEvent(UIA::kPointerButtonEventCode, &second);
    second.kind = UIA::kMouseRelease;
    tree.pane.onEvent(UIA::kPointerButtonEventCode, &second);
    EXPECT_EQ(tree.moves, 1);
    // A double click still emits pressed first, so the drag begins with it as with a single press.
    // The second button gives one secondClicked for its press and release together, and neither
    // pressed nor released.
    EXPECT_EQ(events, (std::vector<std::string>{"pressed", "double", "released", "second"}));

    // After the release a stray move places nothing.
    tree.grip->onPointer(kWidgetDragMoveCode + 1, nullptr);
    EXPECT_EQ(tree.moves, 1);
}

TEST(GripTests, AMovedWidgetIsDraggedInItsOwnParent) {
    GripTree tree;
    auto handle = std::make_shared<Grip>();
    handle->initGrip(kGripHorizontal | kGripVertical, nullptr);
    handle->setMinimumSize({0, 0});
    handle->setSize({8, 8});
    tree.grip->addChild(handle, "handle");
    // The handle sits in the grip, which sits in the parent, but dragging it now moves the parent.
    // The track is therefore the inner area of the moved widget's own parent, the root, and not
    // that of the handle's parent.
    handle->setMovedWidget(tree.parent);
    tree.settle();
    EXPECT_EQ(Testing::toText(handle->trackRect()), "(0,0,200,200)") << "the root's inner area";
    tree.send(UIA::kPointerButtonEventCode, 8, 8);
    ASSERT_EQ(tree.pane.getPressedWidget(), handle.get());
    tree.send(UIA::kPointerCapturedMoveEventCode, 38, 18, 0);
    EXPECT_EQ(tree.at(*tree.parent), "30,10");
    // The handle keeps its place inside the grip and travels across the pane only because its
    // ancestor moves.
    EXPECT_EQ(tree.at(*handle), "0,0");
    tree.send(UIA::kPointerCapturedMoveEventCode, 500, 18, 0);
    EXPECT_EQ(tree.at(*tree.parent), "100,10") << "200 - the parent's width";
    tree.send(UIA::kPointerButtonEventCode, 500, 18, UIA::kMouseRelease);

    // The moved widget is held weakly: once it has gone nothing moves.
    auto loose = std::make_shared<Grip>();
    {
        auto gone = Testing::TestWidget::make({10, 10});
        loose->setMovedWidget(gone);
    }
    // The null event and the direct calls bypass the pane: with the target destroyed, both the
    // press and the move have to return without touching it, and the grip must not move itself
    // instead.
    loose->onPointer(kWidgetPressCode + 1, nullptr);
    loose->onPointer(kWidgetDragMoveCode + 1, nullptr);
    EXPECT_EQ(loose->getPosition(), (Point{0, 0}));
}

// Along the direction the label is centred, (20 - 7) / 2 = 6, and across it the label keeps its
// position. It is hidden when it is as long as the grip, 20 of 20 or 10 of 10, and at any size
// when the grip moves both ways, as there is no single direction to centre along.
TEST(GripTests, TheLabelIsCentredAlongTheDirectionOrHidden) {
    struct Case {
        std::int32_t direction;
        Size label;
        bool visible;
        Point at;
    };
    const Case cases[] = {
        {kGripHorizontal, {7, 4}, true, {6, 3}},
        {kGripHorizontal, {20, 4}, false, {0, 3}},
        {kGripVertical, {7, 4}, true, {0, 3}},
        {kGripVertical, {7, 10}, false, {0, 3}},
        {kGripHorizontal | kGripVertical, {1, 1}, false, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.label.width) + "x" +
                     std::to_string(c.label.height));
        GripTree tree;
        GripLabel& label = tree.grip->getLabel();
        tree.grip->setDirection(c.direction);
        label.setSize(c.label);
        // A position across the grip other than 0, so the horizontal rows show that centring
        // leaves y alone.
        label.setPosition({0, 3});
        tree.grip->requestLayout();
        tree.settle();
        EXPECT_EQ(label.isVisible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(label.getPosition(), c.at);
        }
    }
}

TEST(GripTests, TheLabelDragsTheGrip) {
    GripTree tree;
    tree.grip->setDirection(kGripHorizontal);
    tree.grip->setSize({40, 20});
    tree.grip->getLabel().setSize({10, 10});
    tree.grip->requestLayout();
    tree.settle();
    // The label sits at (15, 0) in the grip.
    tree.send(UIA::kPointerButtonEventCode, 22, 7);
    ASSERT_EQ(tree.pane.getPressedWidget(), &tree.grip->getLabel());
    tree.send(UIA::kPointerCapturedMoveEventCode, 32, 12, 0);
    EXPECT_EQ(tree.at(*tree.grip), "10,0") << "horizontal only";
}

TEST(GripTests, MoveBordersComeFromTheStyle) {
    Testing::LibraryScope library;
    Testing::StyledTree tree;
    auto grip = std::make_shared<Grip>();
    grip->initGrip(kGripHorizontal, "handle");
    tree.root->addChild(grip, "grip");
    // Values set by hand, all different from the style's, so that the checks show the style
    // replacing them.
    grip->setMoveBorders({1, 1, 1, 1});
    ASSERT_TRUE(tree.load("Grip.handle { move-border: 3; move-border-left: 7; move-border-bottom: 0; }"));
    // The order is left, top, right, bottom. The shorthand 3 fills all four sides and the single
    // properties then override theirs, giving 7 on the left and 0 at the bottom.
    EXPECT_EQ(grip->getMoveBorders(), (Margins{7, 3, 3, 0}));
    ASSERT_TRUE(tree.load("Grip.handle { move-border-top: 9; }"));
    EXPECT_EQ(grip->getMoveBorders(), (Margins{7, 9, 3, 0})) << "the sides not given keep their value";
}

// ---------------------------------------------------------------------------------------------------------------
// Scroll animation

std::vector<std::int32_t> runOut(ScrollAnimation& animation) {
    std::vector<std::int32_t> values;
    while (!animation.step())
        values.push_back(animation.current());
    return values;
}

// The expected values follow quarter and half sine waves, truncated. Ease in at step 1 of 4 is 100
// * (1 - cos(22.5°)) = 7.6, so 7, and ease out is 100 * sin(22.5°) = 38.3, so 38.
TEST(ScrollAnimationTests, EasingOfTheFourKinds) {
    struct Case {
        std::int32_t kind;
        std::vector<std::int32_t> values;
    };
    const Case cases[] = {
        {kEaseIn, {7, 29, 61, 100}},      {kEaseOut, {38, 70, 92, 100}}, {kEaseInOut, {14, 50, 85, 100}},
        {kEaseLinear, {25, 50, 75, 100}}, {17, {25, 50, 75, 100}}, // any other kind is linear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ScrollAnimation animation;
        ASSERT_TRUE(animation.start(0, 100, 4, c.kind, 0));
        EXPECT_EQ(runOut(animation), c.values);
        EXPECT_TRUE(animation.step()) << "the end stays the end";
        EXPECT_EQ(animation.current(), 100);
    }
}

TEST(ScrollAnimationTests, BackwardsAndFarRunsLandOnTheTarget) {
    ScrollAnimation animation;
    ASSERT_TRUE(animation.start(100, 0, 4, kEaseLinear, 0));
    // The start value is not among the results: the first step already moves by a quarter of the
    // distance.
    EXPECT_EQ(runOut(animation), (std::vector<std::int32_t>{75, 50, 25, 0}));
    // An odd number this large has no exact float, the nearest being 2'000'000'000. Landing on it
    // shows that the last step yields the target itself and not a rounded product.
    const std::int32_t far = 2'000'000'001;
    for (std::int32_t kind : {kEaseIn, kEaseOut, kEaseInOut, kEaseLinear}) {
        ASSERT_TRUE(animation.start(0, far, 3, kind, 0));
        EXPECT_EQ(runOut(animation).back(), far) << kind;
    }
}

TEST(ScrollAnimationTests, NothingToAnimateGoesStraightToTheTarget) {
    struct Case {
        const char* name;
        std::int32_t from, to, steps, kind, minDistance;
    };
    const Case cases[] = {
        {"no steps", 0, 50, 0, kEaseOut, 0},
        {"negative steps", 0, 50, -3, kEaseOut, 0},
        {"kind 0", 0, 50, 4, kEaseNone, 0},
        {"no distance", 50, 50, 4, kEaseOut, 0},
        {"below the minimum distance", 0, 50, 4, kEaseOut, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollAnimation animation;
        // A false return still sets the current value to the target, so a caller can apply
        // current() either way and needs step() only when start() returned true.
        EXPECT_FALSE(animation.start(c.from, c.to, c.steps, c.kind, c.minDistance));
        EXPECT_EQ(animation.current(), c.to);
        EXPECT_FALSE(animation.isRunning());
        EXPECT_TRUE(animation.step());
    }
    ScrollAnimation stopped;
    ASSERT_TRUE(stopped.start(0, 50, 4, kEaseLinear, 50)) << "a distance equal to the minimum animates";
    // Stopped before the first step: the next step() reports the end at once, so a timer loop that
    // waits for true also finishes after a stop.
    stopped.stop();
    EXPECT_TRUE(stopped.step());
}

} // namespace
} // namespace OV::QWL
