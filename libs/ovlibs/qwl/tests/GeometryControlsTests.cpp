// The box dragger's rubber band and hit test, the splitter's drag, limits and cursors, and the progress bar's
// indicator, from synthetic pane events.

#include "InputTestSupport.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/BoxDragger.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ProgressBar.h"
#include "OV/QWL/Splitter.h"
#include "ValueTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::HostServicesPane;
using Testing::Log;
using Testing::mouse;
using Testing::Recorder;
using Testing::toText;

// Turns pane coordinates into the events a pane expects. It keeps only a reference, so the pane
// has to outlive it and must be declared before it in the trees below.
struct PointerScript {
    Pane& pane;
    void press(int x, int y) {
        UIA::MouseEventData data = mouse(x, y, 1, UIA::kMousePress);
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    // A captured move, for use between press and release; move() below sends the ordinary kind
    // used for hovering.
    void drag(int x, int y) {
        UIA::MouseEventData data = mouse(x, y);
        pane.onEvent(UIA::kPointerCapturedMoveEventCode, &data);
    }
    void release(int x, int y) {
        UIA::MouseEventData data = mouse(x, y, 1, UIA::kMouseRelease);
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    void move(int x, int y) {
        UIA::MouseEventData data = mouse(x, y);
        pane.onEvent(UIA::kPointerMoveEventCode, &data);
    }
    // Runs the pending layout and throws the dirty region away. Positions and sizes changed by an
    // event can be read reliably only after this.
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Box dragger

// A 100 x 100 panel with a margin of 5 holding a box at (10, 10), 20 x 20, and a box dragger above it.
struct BoxTree {
    BoxTree() {
        pane.setSize(200, 200);
        root = Recorder::make("root", log, {200, 200});
        pane.setRootWidget(root, "root");
        // 110 less a margin of 5 on each side leaves a content area of 100 x 100.
        panel = Recorder::make("panel", log, {110, 110});
        panel->setMargin(5, 5, 5, 5);
        root->addChild(panel, "panel");
        box = Recorder::make("box", log, {20, 20});
        panel->addChild(box, "box");
        // A free position takes the box out of its parent's layout, so that it stays at (10, 10).
        box->setFreePosition(true);
        box->setPosition(Point{10, 10});
        dragger = std::make_shared<BoxDragger>();
        // Added after the box and therefore above it: the dragger is asked first for each point
        // and has to turn down those that belong to the box.
        panel->addChild(dragger, "dragger");
        // The rectangles are kept as text, which makes a failed comparison readable. The lambdas
        // capture this, so the tree must not be moved.
        dragger->selectionChanging.connect([this](const Rect& r) { changing.push_back(toText(r)); });
        dragger->selectionFinished.connect([this](const Rect& r) { finished.push_back(toText(r)); });
        script.settle();
    }

    Log log;
    Pane pane;
    // Initialised from pane, which is why it is declared after it.
    PointerScript script{pane};
    std::shared_ptr<Recorder> root, panel, box;
    std::shared_ptr<BoxDragger> dragger;
    std::vector<std::string> changing, finished;
};

TEST(BoxDraggerTests, CoversItsParentsContentAndReportsTheRectangleHeldToItself) {
    BoxTree tree;
    EXPECT_EQ(tree.dragger->getPosition(), (Point{0, 0}));
    EXPECT_EQ(tree.dragger->getSize(), (Size{100, 100}));
    // Layer coordinates start at (5, 5) in the pane.
    tree.script.press(55, 55);
    EXPECT_TRUE(tree.dragger->isDragging());
    EXPECT_TRUE(tree.dragger->getRubberBand().isVisible());
    // The point is (-10, 20) in the layer and is held to (0, 20). The rectangle is written as
    // left, top, right, bottom and sorted, although the drag went up and to the left.
    tree.script.drag(-5, 25);
    EXPECT_EQ(tree.changing, (std::vector<std::string>{"(0,20,50,50)"}));
    // The band gets its geometry through layout, so it is read only after settling. The corners
    // (0, 20) and (50, 50) make a size of 50 x 30.
    tree.script.settle();
    EXPECT_EQ(tree.dragger->getRubberBand().getPosition(), (Point{0, 20}));
    EXPECT_EQ(tree.dragger->getRubberBand().getSize(), (Size{50, 30}));
    // Far outside at the other side: (295, 295) is held to (100, 100).
    tree.script.drag(300, 300);
    // The release takes the rectangle from its own position and not from the last move, and
    // reports it only as finished, so changing does not grow.
    tree.script.release(-5, 25);
    EXPECT_EQ(tree.changing, (std::vector<std::string>{"(0,20,50,50)", "(50,50,100,100)"}));
    EXPECT_EQ(tree.finished, (std::vector<std::string>{"(0,20,50,50)"}));
    EXPECT_FALSE(tree.dragger->isDragging());
    EXPECT_FALSE(tree.dragger->getRubberBand().isVisible());
    // The message is evaluated only on failure, so front() is not called on the empty log when the
    // test passes.
    EXPECT_TRUE(tree.log.empty()) << "the siblings heard nothing: " << tree.log.front();
}

TEST(BoxDraggerTests, APressOverASiblingGoesToTheSibling) {
    BoxTree tree;
    // (20, 20) in the pane is (15, 15) in the layer, which is inside the box and at (5, 5) from
    // its corner, as the log shows.
    tree.script.press(20, 20);
    tree.script.release(20, 20);
    EXPECT_FALSE(tree.dragger->isDragging());
    EXPECT_TRUE(tree.finished.empty());
    ASSERT_FALSE(tree.log.empty());
    EXPECT_EQ(tree.log.front(), "box 100002 5,5");
    // The box begins at (10, 10), so its first pixel already belongs to it and not to the layer.
    EXPECT_FALSE(tree.dragger->acceptsPoint({10, 10}));
    EXPECT_TRUE(tree.dragger->acceptsPoint({40, 40}));
    // While dragging the layer takes every point, the sibling's too.
    tree.script.press(60, 60);
    EXPECT_TRUE(tree.dragger->acceptsPoint({10, 10}));
}

// ---------------------------------------------------------------------------------------------------------------
// Splitter

// A bar of the direction at (0, 0) with A (100 along the bar), the divider (4) and B (200, minimum 50).
struct SplitTree {
    explicit SplitTree(std::int32_t direction) {
        pane.setSize(400, 400);
        root = Recorder::make("root", log, {400, 400});
        pane.setRootWidget(root, "root");
        bar = std::make_shared<Bar>();
        bar->initBar(direction, nullptr);
        bar->setMinimumSize({0, 0});
        // 304 is exactly 100 + 4 + 200 along the bar, so layout has no spare length to hand out at
        // the start.
        bar->setSize({304, 304});
        root->addChild(bar, "bar");
        const bool horizontal = Bar::isHorizontalDirection(direction);
        // Puts the length on the axis of the bar and 30 on the other, so that one set of numbers
        // serves all four directions.
        const auto along = [horizontal](std::int32_t length) {
            return horizontal ? Size{length, 30} : Size{30, length};
        };
        a = Recorder::make("A", log, along(100));
        splitter = std::make_shared<Splitter>();
        splitter->initSplitter(nullptr);
        splitter->setMinimumSize({0, 0});
        splitter->setSize(along(4));
        b = Recorder::make("B", log, along(200));
        // The minimum limits how far A can grow: the two share 300, so A stops at 250.
        b->setMinimumSize(along(50));
        bar->addChild(a, "A");
        bar->addChild(splitter, "divider");
        bar->addChild(b, "B");
        // A is the flexible child at the start, index 0. The splitter changes this during a drag
        // and has to restore it.
        bar->setFlexChild(a.get());
        script.settle();
    }
    std::int32_t extent(const Widget& w) const { return bar->isHorizontal() ? w.getSize().width : w.getSize().height; }

    Log log;
    HostServicesPane pane;
    PointerScript script{pane};
    std::shared_ptr<Recorder> root, a, b;
    std::shared_ptr<Bar> bar;
    std::shared_ptr<Splitter> splitter;
};

TEST(SplitterTests, TheFirstSiblingGrowsUntilTheSecondReachesItsMinimum) {
    struct Row {
        std::int32_t direction;
        int dx;
        int dy;
        std::int32_t first; // A's extent after the drag
    };
    // The sign follows the direction of the bar: from right to left A lies on the right, so 30
    // pixels to the left enlarge it to 130. 300 pixels are held at 250 by B's minimum, and a move
    // across the bar leaves A at 100.
    const Row rows[] = {{kDirectionLeftToRight, 300, 0, 250}, {kDirectionLeftToRight, 30, 0, 130},
                        {kDirectionLeftToRight, -40, 0, 60},  {kDirectionRightToLeft, -30, 0, 130},
                        {kDirectionTopToBottom, 0, 20, 120},  {kDirectionBottomToTop, 0, -300, 250},
                        {kDirectionTopToBottom, 40, 0, 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE("direction " + std::to_string(row.direction) + " by " + std::to_string(row.dx) + "," +
                     std::to_string(row.dy));
        SplitTree tree(row.direction);
        ASSERT_EQ(tree.extent(*tree.a), 100);
        // Taken from the layout, because the reversed directions place the divider elsewhere.
        const Point at = tree.splitter->getAbsolutePosition();
        int moves = 0;
        tree.splitter->moved.connect([&] { ++moves; });
        tree.script.press(at.x + 1, at.y + 1);
        // The children are A at 0, the divider at 1 and B at 2. With B flexible, whatever A gains
        // is taken from B and the total remains 300.
        EXPECT_EQ(tree.bar->getFlex(), 2) << "the sibling after the divider absorbs the change";
        tree.script.drag(at.x + 1 + row.dx, at.y + 1 + row.dy);
        tree.script.settle();
        EXPECT_EQ(tree.extent(*tree.a), row.first);
        EXPECT_EQ(tree.extent(*tree.a) + tree.extent(*tree.b), 300) << "the bar keeps its length";
        // One signal for the one move, even in the rows where A is held at its limit or the move
        // goes across the bar.
        EXPECT_EQ(moves, 1);
        tree.script.release(at.x + 1 + row.dx, at.y + 1 + row.dy);
        EXPECT_EQ(tree.bar->getFlex(), 0) << "the flexible child is put back";
        // A was laid out 100 long with this maximum, so 0 stands for no limit. The limit of 250
        // set for the drag must not outlast it.
        EXPECT_EQ(tree.a->getMaximumSize(), (Size{0, 0})) << "and the maximum";
    }
}

TEST(SplitterTests, APressWithoutMovingResizesNothingAndLimitsLeftByALostReleaseGoBack) {
    SplitTree tree(kDirectionLeftToRight);
    const Point at = tree.splitter->getAbsolutePosition();
    int presses = 0;
    int releases = 0;
    tree.splitter->pressed.connect([&](UIA::MouseEventData*) { ++presses; });
    tree.splitter->released.connect([&](UIA::MouseEventData*) { ++releases; });
    tree.script.press(at.x + 1, 10);
    // A captured move at the point of the press: the distance is 0, so A keeps its 100.
    tree.script.drag(at.x + 1, 10);
    EXPECT_EQ(tree.a->getSize().width, 100);
    // The press prepares the limit: 100 + 200 less B's minimum of 50.
    EXPECT_EQ(tree.a->getMaximumSize().width, 250);
    // The capture is lost: the pane forgets the pressed divider, and the release goes to the widget under it.
    tree.pane.cancelPointer();
    // This lands on A, so the splitter does not hear of it and cannot undo its preparation.
    tree.script.release(50, 10);
    EXPECT_EQ(tree.a->getMaximumSize().width, 250) << "still prepared";
    // The new press has to undo the old preparation before it saves anything. If it saved first,
    // it would take the temporary 250 for the original and the release would make that limit
    // permanent.
    tree.script.press(at.x + 1, 10);
    EXPECT_EQ(tree.splitter->getSavedMaximum(), 0) << "the next press saved the original maximum, not the prepared";
    EXPECT_EQ(tree.splitter->getSavedFlexIndex(), 0);
    tree.script.release(at.x + 1, 10);
    EXPECT_EQ(tree.a->getMaximumSize().width, 0);
    EXPECT_EQ(tree.bar->getFlex(), 0);
    EXPECT_EQ(presses, 2);
    // Only a lower bound: the last release must be reported, and whether the lost capture is
    // reported too is left open.
    EXPECT_GE(releases, 1);
}

TEST(SplitterTests, TheResizeCursorShowsOnlyBetweenTwoActiveSiblingsOfABar) {
    for (const std::int32_t direction : {kDirectionLeftToRight, kDirectionBottomToTop}) {
        SplitTree tree(direction);
        const Point at = tree.splitter->getAbsolutePosition();
        tree.script.move(at.x + 1, at.y + 1);
        // (390, 390) is outside the bar, which ends at 304, so the pointer leaves the divider.
        tree.script.move(390, 390);
        const std::string cursor = direction == kDirectionLeftToRight ? "cursor 9" : "cursor 7";
        EXPECT_EQ(tree.pane.services, (std::vector<std::string>{cursor, "reset cursor"}));
        // The property describes the divider's own line, which runs across the bar: it is "false"
        // in a horizontal bar.
        const std::string* property = tree.splitter->findProperty(GP::InternedString::fromString("isHorizontal"));
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(*property, direction == kDirectionLeftToRight ? "false" : "true");
    }
    {
        SplitTree tree(kDirectionLeftToRight);
        // Replaces the cursor that would follow from the direction, so "cursor 9" does not appear.
        tree.splitter->setCustomCursor(5);
        const Point at = tree.splitter->getAbsolutePosition();
        tree.script.move(at.x + 1, at.y + 1);
        EXPECT_EQ(tree.pane.services, (std::vector<std::string>{"custom cursor 5"}));
    }
    {
        SplitTree tree(kDirectionLeftToRight);
        // An inactive widget does not count as a sibling, which leaves the divider with A alone.
        // It then neither shows a cursor nor prepares a drag, and the flexible child remains A.
        tree.b->setActive(false);
        tree.script.settle();
        const Point at = tree.splitter->getAbsolutePosition();
        tree.script.move(at.x + 1, at.y + 1);
        tree.script.press(at.x + 1, at.y + 1);
        EXPECT_EQ(tree.pane.services, std::vector<std::string>{}) << "no active sibling after it";
        EXPECT_EQ(tree.bar->getFlex(), 0);
    }
    // A divider outside a bar ignores the pointer.
    Log log;
    HostServicesPane pane;
    pane.setSize(100, 100);
    auto root = Recorder::make("root", log, {100, 100});
    pane.setRootWidget(root, "root");
    // There is a widget before the divider, but the parent is no bar.
    root->addChild(Recorder::make("left", log, {10, 10}), "left");
    auto loose = std::make_shared<Splitter>();
    loose->initSplitter(nullptr);
    root->addChild(loose, "divider");
    loose->setPosition(Point{40, 40});
    PointerScript script{pane};
    script.settle();
    script.move(45, 45);
    script.press(45, 45);
    EXPECT_TRUE(pane.services.empty());
    EXPECT_FALSE(loose->findSiblings(true));
}

// ---------------------------------------------------------------------------------------------------------------
// Progress bar

std::shared_ptr<ProgressBar> placedBar(Pane& pane, bool horizontal, std::int32_t mode, Size size,
                                       std::int32_t total = 1000) {
    auto bar = std::make_shared<ProgressBar>();
    bar->initProgressBar(horizontal, total, mode, nullptr);
    // The margins take 2 + 4 from the width and 3 + 5 from the height, which the sizes passed by
    // the tests allow for.
    bar->setMargin(2, 3, 4, 5);
    bar->setMinimumSize({0, 0});
    pane.setRootWidget(bar, "bar");
    bar->setSize(size);
    // Lays the bar out once, so that later calls to setValue find its final inner size.
    GP::Region dirty;
    pane.update(dirty);
    return bar;
}

TEST(ProgressBarTests, TheIndicatorCoversTheValuesShareOfTheInnerLength) {
    struct Row {
        bool horizontal;
        std::int32_t total;
        std::int32_t value;
        std::int32_t stored;
        Point position;
        Size size;
    };
    // Inner size 200 x 100 (206 x 108 with the margins).
    const Row rows[] = {
        {true, 1000, 250, 250, {0, 0}, {50, 100}},   {true, 1000, 2000, 1000, {0, 0}, {200, 100}},
        {true, 1000, -5, 0, {0, 0}, {0, 100}},       {true, 8, 1, 1, {0, 0}, {25, 100}},
        {true, 400, 1, 1, {0, 0}, {0, 100}},         {true, 400, 3, 3, {0, 0}, {2, 100}},
        {false, 1000, 250, 250, {0, 75}, {200, 25}}, {false, 1000, 1000, 1000, {0, 0}, {200, 100}},
        {true, 0, 5, 0, {0, 0}, {0, 100}},           {true, -3, 5, 0, {0, 0}, {0, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.horizontal ? "horizontal" : "vertical") + " total " + std::to_string(row.total) +
                     " value " + std::to_string(row.value));
        Pane pane;
        pane.setSize(300, 300);
        auto bar = placedBar(pane, row.horizontal, kProgressDeterminate, {206, 108}, row.total);
        bar->setValue(row.value);
        // The indicator is placed by layout, so an update is needed between setting the value and
        // reading the geometry.
        GP::Region dirty;
        pane.update(dirty);
        EXPECT_EQ(bar->getValue(), row.stored);
        EXPECT_EQ(bar->getIndicator().getPosition(), row.position);
        EXPECT_EQ(bar->getIndicator().getSize(), row.size);
    }
}

TEST(ProgressBarTests, TheMarqueeTurnsAtBothEnds) {
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        Pane pane;
        pane.setSize(300, 300);
        // Inner length 10; the marquee is 4 long.
        auto bar = placedBar(pane, horizontal, kProgressMarquee, horizontal ? Size{16, 20} : Size{20, 18});
        bar->getIndicator().setSize({4, 4});
        std::vector<std::int32_t> offsets;
        // From -4 to 10 takes 7 calls and the way back another 7, so 24 calls are sure to reach
        // both ends wherever the marquee starts.
        for (int i = 0; i < 24; ++i) {
            // In this mode a call only advances the marquee by one tick, and the number passed is
            // ignored.
            bar->setValue(777);
            offsets.push_back(bar->getMarqueeOffset());
        }
        // Two pixels a call, turning only at the far end (offset 10) and once the marquee is out at the near end
        // (offset -4).
        for (std::size_t i = 1; i < offsets.size(); ++i) {
            ASSERT_EQ(std::abs(offsets[i] - offsets[i - 1]), 2) << i;
            // A change of sign between two neighbouring steps is a turn. The last offset has no
            // successor and is left out.
            if (i + 1 < offsets.size() && (offsets[i + 1] - offsets[i]) != (offsets[i] - offsets[i - 1])) {
                EXPECT_TRUE(offsets[i] == 10 || offsets[i] == -4) << "turned at " << offsets[i];
            }
        }
        // The loop above would also pass if the marquee never turned; the two extremes show that
        // it reached both ends.
        EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), 10);
        EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), -4);
        // Read without an update in between: in this mode setValue moves the indicator itself.
        const Point shown = bar->getIndicator().getPosition();
        EXPECT_EQ(horizontal ? shown.x : shown.y, offsets.back());
        EXPECT_EQ(bar->getValue(), 0) << "the marquee keeps no value";
    }
}

} // namespace
} // namespace OV::QWL
