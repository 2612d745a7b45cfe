// Bars: arrangement in four directions, the flexible child, stretching, automatic sizes and their contradiction.

#include "OV/QWL/Bar.h"
#include "OV/QWL/WidgetLibrary.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

using Testing::TestWidget;

// A pane of the given size whose root is a bar built by the test.
struct BarTree {
    // The minimum size is set to zero because a new bar has a minimum width of 18, which would
    // disturb the small numbers used here. As the pane's root the bar takes the pane's size. One
    // pass runs at the end, so a test starts from a laid-out, empty bar.
    explicit BarTree(std::int32_t direction, Size size = {200, 40}) {
        pane.setSize(size.width, size.height);
        bar = std::make_shared<Bar>();
        bar->initBar(direction, nullptr);
        bar->setMinimumSize({0, 0});
        pane.setRootWidget(bar, "bar");
        settle();
    }
    // Children are arranged in the order of these calls. Several may share the default id, so
    // tests keep the returned pointer instead of looking a child up by name.
    std::shared_ptr<TestWidget> add(Size size, const std::string& id = "child") {
        auto child = TestWidget::make(size);
        bar->addChild(child, id);
        return child;
    }
    // The arrangement happens in the pane's update, so tests call this between changing the tree
    // and reading places. The collected dirty region is thrown away.
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }

    Testing::CountingPane pane;
    std::shared_ptr<Bar> bar;
};

// Gives "x,y WxH". The position counts from the parent's inner area, so with a left margin of 3
// the first child of a left-to-right bar still reads 0,0.
std::string place(const Widget& w) {
    return std::to_string(w.getPosition().x) + "," + std::to_string(w.getPosition().y) + " " +
           std::to_string(w.getSize().width) + "x" + std::to_string(w.getSize().height);
}

TEST(BarTests, ANewBarIsVerticalWithoutSpacingOrFlexibleChild) {
    Bar bar;
    EXPECT_EQ(bar.getDirection(), kDirectionTopToBottom);
    EXPECT_EQ(bar.getSpacing(), 0);
    EXPECT_EQ(bar.getFlex(), -1);
    EXPECT_FALSE(bar.isLengthByExtend());
    EXPECT_FALSE(bar.isHorizontal());
    EXPECT_TRUE(bar.getTypeName().equals("Bar"));
}

TEST(BarTests, SumOfChildLengths) {
    BarTree tree(kDirectionLeftToRight);
    tree.bar->setSpacing(5);
    tree.bar->setMargin(2, 0, 2, 0);
    // The sum is lengths + spacing * (count - 1) + margins along the bar, without a special case
    // for no children: 0 + 5 * -1 + 2 + 2 = -1.
    EXPECT_EQ(tree.bar->sumChildLengths(true), -1) << "empty: minus one spacing, plus the margins";
    tree.add({10, 5});
    tree.add({20, 5});
    tree.add({30, 5});
    // 10 + 20 + 30 plus two gaps of 5 is 70; the argument true adds the margins 2 + 2.
    EXPECT_EQ(tree.bar->sumChildLengths(true), 74);
    EXPECT_EQ(tree.bar->sumChildLengths(false), 70);
    tree.bar->setDirection(7);
    EXPECT_EQ(tree.bar->sumChildLengths(true), 0) << "no direction of the four";

    Bar empty;
    empty.initBar(kDirectionLeftToRight, nullptr);
    empty.setSpacing(5);
    EXPECT_EQ(empty.sumChildLengths(true), -5);
    // The computed length of -5 goes through the ordinary size clamp. This bar keeps its default
    // minimum, unlike the one in BarTree, so the result is 18.
    empty.computeLengthFromChildren();
    EXPECT_EQ(empty.getSize().width, 18) << "the size clamp keeps the minimum width";
}

TEST(BarTests, FlexibleChildTakesWhatIsLeft) {
    BarTree tree(kDirectionLeftToRight);
    tree.bar->setSpacing(4);
    auto first = tree.add({30, 10});
    auto flexible = tree.add({10, 10});
    auto last = tree.add({50, 10});
    // The child must already be in the bar: the call finds its index, here 1. A widget that is not
    // found gives -1, as the stranger below shows.
    tree.bar->setFlexChild(flexible.get());
    EXPECT_EQ(tree.bar->getFlex(), 1);
    tree.settle();
    EXPECT_EQ(place(*first), "0,0 30x40");
    // The flexible child gets 200 - 30 - 50 - 2 * 4 = 112 and starts at 30 + 4 = 34; the last one
    // follows at 34 + 112 + 4 = 150. Across the bar, children are stretched to its height of 40.
    EXPECT_EQ(place(*flexible), "34,0 112x40");
    EXPECT_EQ(place(*last), "150,0 50x40");

    auto stranger = TestWidget::make();
    tree.bar->setFlexChild(stranger.get());
    EXPECT_EQ(tree.bar->getFlex(), -1);
    // The widget keeps the 112 from the earlier pass, since without a flexible child lengths are
    // left as they are; it does not go back to its initial 10.
    tree.bar->setFlexIndex(9);
    tree.settle();
    EXPECT_EQ(place(*flexible), "34,0 112x40") << "an index past the list: no flexible child";
}

TEST(BarTests, DirectionsPlaceAndStretch) {
    struct Case {
        const char* name;
        std::int32_t direction;
        std::vector<std::string> places;
    };
    // Bar 100 x 60, margins 3 (left), 4 (top), 5 (right), 6 (bottom), spacing 2; children 10 x 8 and 20 x 12, the
    // second with outer margins 1 all round.
    const std::vector<Case> cases{
        {"left to right", kDirectionLeftToRight, {"0,0 10x50", "13,1 20x48"}},
        {"right to left", kDirectionRightToLeft, {"85,0 10x50", "62,1 20x48"}},
        {"top to bottom", kDirectionTopToBottom, {"0,0 92x8", "1,11 90x12"}},
        {"bottom to top", kDirectionBottomToTop, {"0,46 92x8", "1,31 90x12"}},
        {"no direction", 7, {"0,0 10x8", "0,0 20x12"}},
    };
    // The inner area is 100 - 3 - 5 = 92 wide and 60 - 4 - 6 = 50 high. Left to right, the second
    // child starts at 10 + 2 + 1 = 13 and is 50 - 1 - 1 = 48 high. Right to left, placing starts
    // at 100 - 5 = 95: 95 - 10 = 85, then 85 - 2 - 1 - 20 = 62. Bottom to top it starts at 60 - 6
    // = 54: 54 - 8 = 46, then 46 - 2 - 1 - 12 = 31. A value outside the four directions leaves
    // position and size untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarTree tree(c.direction, {100, 60});
        tree.bar->setMargin(3, 4, 5, 6);
        tree.bar->setSpacing(2);
        auto first = tree.add({10, 8});
        auto second = tree.add({20, 12});
        second->setOuterMargin(1, 1, 1, 1);
        tree.settle();
        EXPECT_EQ(place(*first), c.places[0]);
        EXPECT_EQ(place(*second), c.places[1]);
    }
}

TEST(BarTests, ReversedBarsStartAtTheFarMarginEdge) {
    // The far edge of the first child of a bottom-to-top bar lies margin.top (plus the reserved space) below the
    // bar's inner area, as the arrangement starts at height - margin.bottom in inner coordinates.
    BarTree tree(kDirectionBottomToTop, {50, 100});
    tree.bar->setMargin(0, 3, 0, 0);
    tree.bar->setReservedSpace(0, 2);
    auto child = tree.add({10, 10});
    tree.settle();
    EXPECT_EQ(child->getAbsoluteRect().bottom, 100 + 3 + 2);

    BarTree across(kDirectionRightToLeft, {100, 50});
    across.bar->setMargin(3, 0, 0, 0);
    auto other = across.add({10, 10});
    across.settle();
    // The start is 100 - margin.right = 100 in inner coordinates, and the inner area begins at
    // margin.left = 3.
    EXPECT_EQ(other->getAbsoluteRect().right, 100 + 3);
}

TEST(BarTests, SkippedAndInvisibleChildren) {
    BarTree tree(kDirectionLeftToRight);
    tree.bar->setSpacing(4);
    // Inactive, freely positioned and popup children are passed over: they take up no length and
    // no spacing, and keep their own size.
    auto inactive = tree.add({10, 10});
    inactive->setActive(false);
    auto free = tree.add({10, 10});
    free->setFreePosition(true);
    free->setPosition({7, 7});
    auto popup = tree.add({10, 10});
    popup->setPopupLayer(true);
    auto invisible = tree.add({20, 10});
    invisible->setVisible(false);
    auto flexible = tree.add({10, 10});
    tree.bar->setFlexChild(flexible.get());
    tree.settle();
    EXPECT_EQ(place(*inactive), "0,0 10x10") << "neither placed nor stretched";
    EXPECT_EQ(place(*free), "7,7 10x10");
    EXPECT_EQ(place(*popup), "0,0 10x10");
    EXPECT_EQ(place(*invisible), "0,0 20x40") << "placed and stretched";
    // The invisible child and one gap are taken off first: 200 - 20 - 4 = 176, starting at 24. The
    // sum below leaves that child out, so one child of 176 remains and no gap is added.
    EXPECT_EQ(place(*flexible), "24,0 176x40") << "the invisible child counts for the flexible one";
    EXPECT_EQ(tree.bar->sumChildLengths(false), 176) << "but not for the sum";
}

TEST(BarTests, SizeLimitsFromChildren) {
    struct Case {
        const char* name;
        Size firstMinimum, firstMaximum, secondMinimum, secondMaximum;
        Size barMinimum, barMaximum;
    };
    // Horizontal bar with margins 1 (top) and 2 (bottom): the breadth is the height.
    const std::vector<Case> cases{
        {"minimum over another's maximum: unchanged", {0, 20}, {0, 0}, {0, 0}, {0, 10}, {5, 5}, {0, 0}},
        {"both", {0, 20}, {0, 0}, {0, 0}, {0, 30}, {5, 23}, {0, 33}},
        {"minimum only", {0, 20}, {0, 0}, {0, 12}, {0, 0}, {5, 23}, {0, 0}},
        {"nothing", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, 5}, {0, 0}},
    };
    // A limit of 0 means none. The breadth minimum is the children's largest plus the margins, 20
    // + 3 = 23; a maximum gets the margins as well, 30 + 3 = 33. When one child's minimum of 20
    // exceeds another's maximum of 10, both limits of the bar stay as they were. The width is the
    // length here and keeps its 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarTree tree(kDirectionLeftToRight);
        tree.bar->setMargin(0, 1, 0, 2);
        tree.bar->setMinimumSize({5, 5});
        auto first = tree.add({10, 10});
        first->setMinimumSize(c.firstMinimum);
        first->setMaximumSize(c.firstMaximum);
        auto second = tree.add({10, 10});
        second->setMinimumSize(c.secondMinimum);
        second->setMaximumSize(c.secondMaximum);
        tree.bar->computeSizeLimitsFromChildren();
        EXPECT_EQ(tree.bar->getMinimumSize(), c.barMinimum);
        EXPECT_EQ(tree.bar->getMaximumSize(), c.barMaximum);
    }
}

TEST(BarTests, LengthAndBreadthFromChildren) {
    BarTree tree(kDirectionLeftToRight, {300, 100});
    auto holder = std::make_shared<Bar>();
    holder->initBar(kDirectionLeftToRight, nullptr);
    holder->setMinimumSize({0, 0});
    // A vertical parent would stretch holder across to its full width of 300, which makes the
    // ignored stretching visible below.
    tree.bar->setDirection(kDirectionTopToBottom);
    tree.bar->addChild(holder, "holder");
    holder->setMargin(1, 2, 3, 4);
    holder->setSpacing(5);
    auto a = TestWidget::make({10, 10});
    auto b = TestWidget::make({20, 30});
    holder->addChild(a, "a");
    holder->addChild(b, "b");
    b->setOuterMargin(0, 1, 0, 1);
    holder->setSizeFromChildren();
    EXPECT_TRUE(holder->isLengthByExtend());
    tree.settle();
    EXPECT_EQ(holder->getSize().width, 1 + 10 + 5 + 20 + 3) << "the parent's stretching is ignored";
    EXPECT_EQ(holder->getSize().height, 2 + 32 + 4);
    // While the length follows the children, a width set from outside gives way to the computed 39
    // at once, without a pass.
    holder->setWidth(500);
    EXPECT_EQ(holder->getSize().width, 39);
    holder->setHeight(50);
    EXPECT_EQ(holder->getSize().height, 50) << "the breadth is set from outside";

    // The length no longer follows the children; the next pass computes the breadth instead and
    // replaces the 50 set above.
    holder->setBreadthFromChildren();
    EXPECT_FALSE(holder->isLengthByExtend());
    b->setVisible(false);
    tree.settle();
    EXPECT_EQ(holder->getSize().height, 2 + 32 + 4) << "invisible children count for the breadth";
}

// A bar sized by its children inside a bar of its direction that is as broad as its broadest child: a wider sibling
// makes the outer bar broader than the inner one, whose breadth stays its children's. The layout settles: the pass
// after the settled one finds nothing to do, and the pane asks for no further tick.
TEST(BarTests, ABarSizedByItsChildrenIsNotStretchedAndTheLayoutSettles) {
    struct Case {
        const char* name;
        std::int32_t direction;
        Size wide, inner;
        Size innerSize;
    };
    // Four cells of 20 along the bar, with no spacing, give 80. Across, the inner bar takes its
    // cells' 266, although the wide sibling makes the outer bar 270.
    const std::vector<Case> cases{
        {"top to bottom", kDirectionTopToBottom, {270, 25}, {266, 20}, {266, 80}},
        {"left to right", kDirectionLeftToRight, {25, 270}, {20, 266}, {80, 266}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarTree tree(kDirectionLeftToRight, {600, 400});
        auto outer = std::make_shared<Bar>();
        outer->initBar(c.direction, nullptr);
        outer->setMinimumSize({0, 0});
        tree.bar->addChild(outer, "outer");
        outer->setSizeFromChildren();
        outer->addChild(TestWidget::make(c.wide), "wide");
        auto inner = std::make_shared<Bar>();
        inner->initBar(c.direction, nullptr);
        inner->setMinimumSize({0, 0});
        outer->addChild(inner, "inner");
        inner->setSizeFromChildren();
        std::vector<std::shared_ptr<TestWidget>> cells;
        for (int i = 0; i < 4; ++i) {
            cells.push_back(TestWidget::make(c.inner));
            inner->addChild(cells.back(), "cell");
        }
        tree.settle();
        EXPECT_EQ(inner->getSize(), c.innerSize) << "its own children's size, not the outer bar's breadth";
        EXPECT_FALSE(tree.pane.needsTick()) << "no layout left for the next update";
        // The cell counts its own layouts, so an unchanged count proves that the second update
        // skipped the arrangement and did not merely arrive at the same sizes.
        const int layouts = cells.front()->layouts;
        tree.settle();
        EXPECT_EQ(cells.front()->layouts, layouts) << "a settled layout runs no pass";
    }
}

TEST(BarTests, FlexibleChildOfAnExtendingBarIsReportedOncePerStyling) {
    std::vector<std::string> messages;
    // The sink writes into messages by reference, so it has to be removed before messages goes out
    // of scope.
    const ErrorSinkToken token = addErrorSink([&](const std::string& m) { messages.push_back(m); });
    BarTree tree(kDirectionLeftToRight);
    auto holder = std::make_shared<Bar>();
    holder->initBar(kDirectionLeftToRight, nullptr);
    holder->setMinimumSize({0, 0});
    tree.bar->addChild(holder, "tools");
    auto child = TestWidget::make({10, 10});
    holder->addChild(child, "c");
    holder->setLengthFromChildren();
    tree.settle();
    EXPECT_TRUE(messages.empty()) << "no flexible child";
    holder->setFlexIndex(0);
    // The contradiction is reported while the bar is styled, so it is marked dirty to be styled
    // again. Each such round reports once more, hence the two messages at the end.
    holder->markStyleDirty();
    tree.settle();
    EXPECT_EQ(messages, (std::vector<std::string>{" Layout contradiction - Bar tools has a flexible element, but is "
                                                  "also computed automatically by styleLengthXXX!!!"}));
    EXPECT_EQ(holder->getSize().width, 10) << "the computed length stays";
    holder->markStyleDirty();
    tree.settle();
    EXPECT_EQ(messages.size(), 2u);
    removeErrorSink(token);
}

} // namespace
} // namespace OV::QWL
