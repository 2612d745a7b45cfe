/*
 * Builds small widget trees, runs the pane's update through settle() and checks the dirty region,
 * the clip rectangles and the paint order that come out. The tests follow one frame: changes are
 * collected into a region, layout runs until nothing asks for more or the iteration limit is met,
 * then the pane paints what meets that region. Tests that look for one particular change settle
 * the tree once beforehand, so that the areas dirtied by building it are gone.
 */
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/UIA/Picture.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

using Testing::CountingPane;
using Testing::TestWidget;
using Testing::toText;
using Testing::Tree;

// Rectangles print as left, top, right, bottom in pane coordinates. The child spans 15 to 25 both
// ways, inside the parent's 10 to 50, so the parent's rectangle alone is the result.
TEST(Collection, AnInvalidatedParentCoversItsChildren) {
    Tree tree;
    auto parent = tree.add(*tree.root, {10, 10}, {40, 40});
    auto child = tree.add(*parent, {5, 5}, {10, 10});
    tree.settle();
    child->invalidate();
    parent->invalidate();
    EXPECT_EQ(toText(tree.settle()), "(10,10,50,50)");
    EXPECT_EQ(child->getDirtyBits(), 0u); // taken without adding anything
    // With the parent clean, the child's own rectangle is reported. The settle after that gives
    // "(none)" because collecting an area also clears the mark.
    child->invalidate(4);
    EXPECT_EQ(toText(tree.settle()), "(15,15,25,25)");
    EXPECT_EQ(toText(tree.settle()), "(none)");
}

TEST(Collection, AMovedChildLeavesItsOldAreaToItsParent) {
    Tree tree;
    auto parent = tree.add(*tree.root, {10, 10}, {60, 40});
    auto child = tree.add(*parent, {0, 0}, {10, 10});
    // The margin shifts the child's origin: 10 + 2 + 0 = 12 across and 10 + 3 + 0 = 13 down.
    parent->setMargin(2, 3, 0, 0);
    tree.settle();
    EXPECT_EQ(child->getAbsolutePosition(), (Point{12, 13}));

    child->setPosition({20, 0});
    EXPECT_EQ(toText(parent->getVacatedRegion()), "(2,3,12,13)"); // parent coordinates
    // Collecting adds the parent's origin to the vacated area, so (2,3,12,13) becomes
    // (12,13,22,23), and then empties it. The new place starts at 10 + 2 + 20 = 32.
    const GP::Region dirty = tree.settle();
    EXPECT_EQ(dirty.classifyRect({12, 13, 22, 23}), GP::RectCoverage::Inside); // the old area
    EXPECT_EQ(dirty.classifyRect({32, 13, 42, 23}), GP::RectCoverage::Inside); // the new one
    EXPECT_TRUE(parent->getVacatedRegion().isEmpty());

    // Only the vacated area: a hidden child leaves nothing, a free-positioned one that shrinks leaves its old size.
    child->setFreePosition(true);
    // The whole former 10 by 10 area is vacated, not just the strip outside the new 4 by 4. Its
    // left edge is position 20 plus margin 2.
    child->setSize({4, 4});
    EXPECT_EQ(toText(parent->getVacatedRegion()), "(22,3,32,13)");
    const GP::Region shrunk = tree.settle();
    EXPECT_EQ(shrunk.classifyRect({32, 13, 42, 23}), GP::RectCoverage::Inside);
}

TEST(Collection, PopupsAreUnclippedAndCollected) {
    Tree tree({50, 50});
    auto anchor = tree.add(*tree.root, {10, 10}, {10, 10});
    auto popup = tree.add(*anchor, {5, 5}, {30, 20});
    popup->setPopupLayer(true);
    tree.settle();
    EXPECT_EQ(popup->getClipRect(), (Rect{15, 15, 45, 35})); // not cut to the anchor's 10 by 10
    popup->invalidate();
    EXPECT_EQ(toText(tree.settle()), "(15,15,45,35)");
    // The popup now spans (40,40,70,60) in a pane of 50 by 50, so the dirty region ends at 50
    // while the clip rectangle keeps its full size.
    popup->setPosition({30, 30});
    tree.settle();
    EXPECT_EQ(popup->getClipRect(), (Rect{40, 40, 70, 60})); // the pane's rectangle cuts only the dirty region
    popup->invalidate();
    EXPECT_EQ(toText(tree.settle()), "(40,40,50,50)");
}

// The callback asks for layout again from inside each pass, so without the iteration limit the
// update would never end.
TEST(Layout, ATreeAskingForLayoutEveryPassRunsFiveIterationsAndStillPaints) {
    Tree tree;
    auto restless = tree.add(*tree.root, {0, 0}, {10, 10});
    int passes = 0;
    restless->setAfterLayoutFunction([&](TestWidget& w) {
        ++passes;
        w.requestLayout();
    });
    tree.settle();
    // The first settle has already counted its own passes. The next one starts from the request
    // left over, with no new change made by the test.
    passes = 0;
    const GP::Region dirty = tree.settle();
    EXPECT_EQ(passes, kMaxLayoutIterations);
    EXPECT_FALSE(dirty.isEmpty());
    // The request of the fifth iteration is kept for the next update.
    EXPECT_TRUE(tree.pane.getFlags() & kPaneLayout);
    passes = 0;
    EXPECT_FALSE(tree.settle().isEmpty());
    EXPECT_EQ(passes, kMaxLayoutIterations);
}

TEST(Layout, RequestsOfAPassAreSeenByTheNextIteration) {
    Tree tree;
    auto child = tree.add(*tree.root, {0, 0}, {10, 10});
    int passes = 0;
    child->setAfterLayoutFunction([&](TestWidget& w) {
        if (++passes == 1)
            w.setPosition({30, 0});
    });
    // Pass one moves the widget and so causes pass two, which changes nothing and ends the loop.
    // No flag is left for a later update.
    tree.settle();
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(child->getClipRect(), (Rect{30, 0, 40, 10}));
    EXPECT_EQ(tree.pane.getFlags(), 0u);
}

// Before the first update the root is clipped to 100 by 100 although the pane is 300 by 300. Code
// that reads clip rectangles must wait for update().
TEST(Layout, UpdateLayoutOnlyUsesAScratchRectangleAndAsksForTheRealOne) {
    CountingPane pane;
    pane.setSize(300, 300);
    auto root = TestWidget::make();
    pane.setRootWidget(root, "r");
    EXPECT_EQ(root->getClipRect(), (Rect{0, 0, 100, 100}));
    GP::Region dirty;
    pane.update(dirty);
    EXPECT_EQ(root->getClipRect(), (Rect{0, 0, 300, 300}));
}

// ---------------------------------------------------------------------------------------------------------------
// Painting

// A canvas that records which widget painted in which phase.
struct PaintLog {
    // The recorder keeps a pointer to this log, so the log must stay alive and in place while
    // widgets can still paint. A phase other than the background one is written as ":fore".
    std::vector<std::string> entries;
    std::function<void(TestWidget&, PaintContext&)> recorder(const std::string& id) {
        return [this, id](TestWidget&, PaintContext& context) {
            entries.push_back(id + (context.phase == kPaintBackground ? ":back" : ":fore"));
        };
    }
};

TEST(Painting, PhasesZOrderAndPopupsOnTop) {
    Tree tree({60, 60});
    PaintLog log;
    auto panel = tree.add(*tree.root, {0, 0}, {40, 40}, "panel");
    auto low = tree.add(*panel, {0, 0}, {10, 10}, "low");
    auto high = tree.add(*panel, {5, 5}, {10, 10}, "high");
    auto popup = tree.add(*low, {20, 20}, {10, 10}, "popup");
    popup->setPopupLayer(true);
    // The higher z-index puts "low" after "high" although it was added first.
    low->setZIndex(2);
    // With both phases on, the panel paints once before its children and once after them. The
    // popup still comes after that second turn, although it descends from the panel.
    panel->setPhases(true, true);
    tree.root->setPaintFunction(log.recorder("root"));
    panel->setPaintFunction(log.recorder("panel"));
    low->setPaintFunction(log.recorder("low"));
    high->setPaintFunction(log.recorder("high"));
    popup->setPaintFunction(log.recorder("popup"));
    GP::Region dirty = tree.settle();

    BackgroundDrawingCanvas canvas;
    canvas.resize({60, 60});
    tree.pane.paint(canvas, dirty, kPaintAllLayers);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"root:back", "panel:back", "high:back", "low:back", "panel:fore",
                                                     "popup:back"}));

    // Only what meets the dirty region is painted.
    log.entries.clear();
    // "high" covers (5,5,15,15), which overlaps "low" at (0,0,10,10), so both repaint along with
    // the root and panel beneath. The popup at (20,20,30,30) is not met.
    high->invalidate();
    dirty = tree.settle();
    tree.pane.paint(canvas, dirty, kPaintAllLayers);
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"root:back", "panel:back", "high:back", "low:back", "panel:fore"}));

    log.entries.clear();
    GP::Region nothing;
    tree.pane.paint(canvas, nothing, kPaintPopupLayers); // an empty region repaints the whole root rectangle
    EXPECT_EQ(log.entries, std::vector<std::string>{"popup:back"});
}

// A child is held while it paints: one whose painting takes it out of the tree, the only owner but the test's
// handle let go, paints to its end (the sanitizer builds see any read of it after it went).
TEST(Painting, AChildThatLeavesTheTreeWhilePaintingPaintsToItsEnd) {
    Tree tree({60, 60});
    PaintLog log;
    auto leaving = tree.add(*tree.root, {0, 0}, {20, 20}, "leaving");
    auto outside = tree.add(*tree.root, {40, 40}, {10, 10}, "outside");
    leaving->setPhases(true, true);
    leaving->setPaintFunction([&](TestWidget& widget, PaintContext& context) {
        log.entries.push_back(context.phase == kPaintBackground ? "leaving:back" : "leaving:fore");
        if (context.phase == kPaintBackground)
            tree.root->removeChildByPointer(&widget);
        // By now the widget is out of the tree, so reading its size relies on the reference held
        // by the paint pass.
        context.fillAndFrame({0, 0, widget.getSize().width, widget.getSize().height}, 0xFF102030, 0);
    });
    outside->setPaintFunction(log.recorder("outside"));
    // The weak pointer watches without owning, and the paint function captures no owning handle
    // either. Otherwise the widget would outlive its removal and the test would prove nothing.
    std::weak_ptr<TestWidget> watch = leaving;
    leaving.reset();
    tree.settle();
    // The test's handle is gone, so the widget is reached as the root's first child. Its area
    // (0,0,20,20) stays clear of "outside" at (40,40).
    tree.root->getChildren().front()->invalidate();

    GP::Region dirty = tree.settle();
    BackgroundDrawingCanvas canvas;
    canvas.resize({60, 60});
    tree.pane.paint(canvas, dirty, kPaintRootLayer);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"leaving:back", "leaving:fore"})); // "outside" lies outside
    // The hold must end with the paint: a reference kept longer would leave the widget alive here.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(tree.root->getChildren().size(), 1u);
}

TEST(Painting, AfterPaintRunsOnceForWidgetsThatAskForIt) {
    Tree tree;
    auto child = TestWidget::make({10, 10});
    // The wish is set before the widget joins the tree, so addChild has to carry it into the
    // root's count of flagged descendants.
    child->setWantsAfterPaint(true);
    tree.root->addChild(child, "c");
    EXPECT_EQ(tree.root->getFlaggedDescendants(), 1);
    GP::Region dirty = tree.settle();
    BackgroundDrawingCanvas canvas;
    canvas.resize({100, 100});
    tree.pane.paint(canvas, dirty, kPaintAllLayers);
    EXPECT_EQ(child->afterPaints, 1);
    // The empty region repaints the whole root, child included, yet the count stays at 1: the
    // first paint used up the request.
    GP::Region none;
    tree.pane.paint(canvas, none, kPaintAllLayers);
    EXPECT_EQ(child->afterPaints, 1);
}

} // namespace
} // namespace OV::QWL
