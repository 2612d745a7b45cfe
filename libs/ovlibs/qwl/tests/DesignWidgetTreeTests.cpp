// The design tool's tree view: widget descriptions, rows, expansion, the selection and its frame, pick mode.

#include "DesignTestSupport.h"
#include "InputTestSupport.h"
#include "WidgetTestSupport.h"

#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Stack.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace OV::QWL {
namespace {

using DETAIL::describeWidget;
using Testing::DesignFixture;

// The tree sets "state" on a row's collapser and "isActive" on its label. The tests read both as
// text.
const GP::InternedString kState = GP::InternedString::fromString("state");
const GP::InternedString kIsActive = GP::InternedString::fromString("isActive");

std::string propertyOf(const Widget& widget, GP::InternedString name) {
    // A null pointer means that the property is absent. It becomes "(none)", so it cannot be
    // mistaken for an empty value.
    const std::string* value = widget.findProperty(name);
    return value != nullptr ? *value : "(none)";
}

TEST(DescribeWidget, TypeIdPositionZOrderSizeAndStyleWhenThereIsOne) {
    Testing::LibraryScope library;
    auto parent = Testing::designTestBar();
    auto styled = std::make_shared<Button>();
    // The button is given a style name and the label below gets null, which covers the description
    // with and without its last part.
    styled->initTextPanel("Show", "Design");
    parent->addChild(styled, "show");
    styled->setPosition({10, 2});
    styled->setSize({40, 18});
    auto plain = std::make_shared<Label>();
    plain->initLabel("x", nullptr);
    parent->addChild(plain, "plain");
    // The minimum is removed before the size is set, so that a larger one cannot keep the label
    // from becoming 5 by 6.
    plain->setMinimumSize({0, 0});
    plain->setPosition({-3, 7});
    plain->setSize({5, 6});
    plain->setZIndex(2);

    EXPECT_EQ(describeWidget(*styled), "Button#show; pos:10,2; z:0; size:40,18; style Design");
    // With no style the text ends after the size, without a trailing separator. Negative positions
    // keep their sign.
    EXPECT_EQ(describeWidget(*plain), "Label#plain; pos:-3,7; z:2; size:5,6");
}

TEST(DesignTree, EmptyUntilTheToolsFirstLayoutThenOneCollapsedRowForTheRoot) {
    // The pending flag holds for the whole process and not for one tool. Once another test has
    // laid out a tool, the behaviour checked here can no longer be seen, hence the skip.
    if (!DesignWidget::firstLayoutPending())
        GTEST_SKIP() << "another tool of this process had the first layout (ctest runs each test alone)";
    Testing::LibraryScope library;
    Pane inspected;
    auto root = Testing::designTestBar();
    // The child is there so that the root's row counts as collapsed and shows "+". A widget
    // without children would have the state "empty".
    root->addChild(Testing::designTestBar(), "child");
    inspected.setRootWidget(root, "root");
    Pane designPane;
    designPane.setSize(400, 600);
    auto tool = std::make_shared<DesignWidget>(root);
    EXPECT_TRUE(tool->getTree().visibleNodes().empty()) << "a fresh tree is empty";

    designPane.setRootWidget(tool, "DesignWidget");
    GP::Region dirty;
    // The first update lays the tool out, and that fills the tree. Before it there are no rows at
    // all.
    designPane.update(dirty);
    auto& tree = tool->getTree();
    ASSERT_EQ(tree.visibleNodes().size(), 1u);
    EXPECT_EQ(tree.visibleNodes().front()->payload.lock(), root);
    EXPECT_FALSE(tree.visibleNodes().front()->isExpanded());
    auto& row = static_cast<DETAIL::DesignWidgetTreeNode&>(*tree.getRows().getChildren().front());
    EXPECT_EQ(row.getLabel().getText(), describeWidget(*root));
    EXPECT_EQ(propertyOf(row.getCollapser(), kState), "collapsed");
    EXPECT_EQ(row.getCollapser().getText(), "+");
}

TEST(DesignTree, RowsShowStateIndentActivityAndTheirWidgetsDescription) {
    DesignFixture f;
    auto& tree = f.tree();
    // Opens root, chain and middle in turn. A node is listed only once its parent is open, so the
    // order matters, but the list is current after each toggle without settling.
    tree.toggleNode(*tree.visibleNodes().front());
    tree.toggleNode(*f.nodeOf(*f.root->getChildren().front()));
    tree.toggleNode(*f.nodeOf(*f.root->getChildren().front()->getChildren().front()));
    // Settles before the row widgets are read. The nodes are up to date already, and the rows are
    // their display.
    f.settle();

    struct Case {
        const Widget* widget;
        std::int32_t depth;
        const char* state;
        const char* collapserText;
        // The indent is 18 for each level below the root, so depth 1 gives 0 and depth 4 gives 3 *
        // 18 = 54.
        std::int32_t spacing;
        const char* active;
    };
    const Widget& chain = *f.root->getChildren()[0];
    const Widget& middle = *chain.getChildren()[0];
    const Widget& inner = *middle.getChildren()[0];
    // The expected list covers all three collapser states: open with "-", closed with "+", and
    // "empty" without text for a widget that has no children. The "off" widget is the one expected
    // to show as inactive.
    const Case cases[] = {
        {f.root.get(), 1, "expanded", "-", 0, "true"}, {&chain, 2, "expanded", "-", 18, "true"},
        {&middle, 3, "expanded", "-", 36, "true"},     {&inner, 4, "collapsed", "+", 54, "true"},
        {f.leaf.get(), 2, "empty", "", 18, "true"},    {f.off.get(), 2, "empty", "", 18, "false"},
    };
    ASSERT_EQ(tree.visibleNodes().size(), 6u);
    for (const Case& c : cases) {
        SCOPED_TRACE(describeWidget(*c.widget));
        const std::size_t index = f.rowIndexOf(*c.widget);
        // Stops before the index is used when the widget has no row.
        ASSERT_LT(index, tree.visibleNodes().size());
        EXPECT_EQ(tree.visibleNodes()[index]->getDepth(), c.depth);
        // Row widgets are looked up by the same index as the visible nodes, which lets node and
        // row be compared side by side.
        auto& row = f.row(index);
        EXPECT_EQ(propertyOf(row.getCollapser(), kState), c.state);
        EXPECT_EQ(row.getCollapser().getText(), c.collapserText);
        EXPECT_EQ(row.getSpacing(), c.spacing);
        EXPECT_EQ(propertyOf(row.getLabel(), kIsActive), c.active);
        EXPECT_EQ(row.getLabel().getText(), describeWidget(*c.widget));
        EXPECT_FALSE(row.getLabel().isSelected());
    }
    // Display order: depth first, in child order.
    EXPECT_EQ(f.rowIndexOf(chain), 1u);
    EXPECT_EQ(f.rowIndexOf(inner), 3u);
    EXPECT_EQ(f.rowIndexOf(*f.off), 5u);
}

TEST(DesignTree, EmptyRowsDoNotExpandAndLateChildrenWaitForARebuild) {
    DesignFixture f;
    auto& tree = f.tree();
    tree.toggleNode(*tree.visibleNodes().front());
    f.settle();
    const std::size_t leafRow = f.rowIndexOf(*f.leaf);
    // Calls the click signal directly, with null for the click data. On a childless row it must
    // neither open the node nor add rows.
    f.row(leafRow).getCollapser().clicked(nullptr);
    f.settle();
    EXPECT_FALSE(tree.visibleNodes()[leafRow]->isExpanded());
    // The four rows are the root and its three children.
    EXPECT_EQ(tree.visibleNodes().size(), 4u);

    f.root->addChild(Testing::designTestBar(), "late");
    f.settle();
    EXPECT_EQ(tree.visibleNodes().size(), 4u) << "the expanded root keeps the children it read";
    // A rebuild drops the nodes and leaves the root closed, so it has to be opened again. Only
    // then are the children read anew, and the late one makes five rows.
    tree.rebuild();
    tree.toggleNode(*tree.visibleNodes().front());
    f.settle();
    EXPECT_EQ(tree.visibleNodes().size(), 5u);
}

TEST(DesignTree, SelectingADeepWidgetExpandsExactlyItsPathAndMarksOnlyItsRow) {
    DesignFixture f;
    auto& tree = f.tree();
    // Something else open first: the selection closes it.
    tree.toggleNode(*tree.visibleNodes().front());
    f.settle();

    f.tool->selectWidget(f.deep);
    f.settle();
    ASSERT_NE(tree.getSelectedNode(), nullptr);
    EXPECT_EQ(tree.getSelectedNode()->payload.lock(), f.deep);
    // Depth counts from 1 at the root: chain 2, middle 3, inner 4, deep 5.
    EXPECT_EQ(tree.getSelectedNode()->getDepth(), 5);
    // root, chain, middle, inner, deep, then root's other children (the frame among them); the four above deep are
    // open.
    ASSERT_EQ(tree.visibleNodes().size(), 8u);
    // The highlight frame is itself a child of the inspected root, added last, so the tree lists
    // it as the final row.
    EXPECT_EQ(tree.visibleNodes().back()->payload.lock(), tree.highlightFrame());
    std::int32_t selectedLabels = 0;
    for (std::size_t i = 0; i < tree.visibleNodes().size(); ++i) {
        const auto* node = tree.visibleNodes()[i];
        // Rows 0 to 3 are the ancestors and have to be open. The selected widget in row 4 and the
        // rows after it stay closed.
        EXPECT_EQ(node->isExpanded(), i < 4) << i;
        // Counts over all rows, so a mark left on another row fails the test even when row 4 is
        // marked correctly.
        selectedLabels += f.row(i).getLabel().isSelected() ? 1 : 0;
    }
    EXPECT_EQ(selectedLabels, 1);
    EXPECT_TRUE(f.row(4).getLabel().isSelected());

    // The frame covers the widget in the inspected pane, above the rest, and takes no pointer input.
    auto frame = tree.highlightFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getParent(), f.root.get());
    EXPECT_EQ(frame->getId().view(), "show-frame");
    EXPECT_TRUE(frame->isPopupLayer());
    EXPECT_FALSE(frame->isEffectivelyEnabled());
    EXPECT_EQ(Testing::toText(frame->getAbsoluteRect()), Testing::toText(f.deep->getAbsoluteRect()));
}

TEST(DesignTree, ASelectionOutsideTheInspectedRootMarksNothing) {
    DesignFixture f;
    // The tool lives in its own pane and not under the inspected root, so no node can stand for
    // it. The selection is accepted, but no row is marked.
    f.tool->selectWidget(f.tool);
    f.settle();
    EXPECT_EQ(f.tree().getSelectedNode(), nullptr);
    for (std::size_t i = 0; i < f.tree().visibleNodes().size(); ++i)
        EXPECT_FALSE(f.row(i).getLabel().isSelected());
}

// The tool selected in itself is still destroyed with the pane that holds it.
TEST(DesignTree, AToolThatSelectedItselfGoesWithItsOwners) {
    std::weak_ptr<DesignWidget> gone;
    {
        DesignFixture f;
        f.tool->selectWidget(f.tool);
        // A weak pointer adds no owner. If the tool held its selection by a counting pointer,
        // selecting itself would make it its own owner, and this pointer would never expire.
        gone = f.tool;
    }
    EXPECT_TRUE(gone.expired()) << "the selection does not keep the tool alive";
}

TEST(DesignTree, RowsOfDeletedWidgetsSayToRefreshAndAClickRebuilds) {
    DesignFixture f;
    auto& tree = f.tree();
    tree.toggleNode(*tree.visibleNodes().front());
    f.settle();
    const std::size_t leafRow = f.rowIndexOf(*f.leaf);
    // Two owners have to let go, the parent here and the fixture on the next line. Only then is
    // the widget gone and the node's weak payload expired.
    f.root->removeChild(f.leaf);
    f.leaf.reset();
    // Relisting keeps the nodes it has and does not read the children again, so the dead widget's
    // row stays at the same index with its replacement text.
    tree.relist();
    f.settle();
    // Refers to the row widget and not to its node, and it is used again below after the nodes
    // have been dropped.
    auto& row = f.row(leafRow);
    EXPECT_EQ(row.getLabel().getText(), "(deleted - please refresh DesignWidgetTree)");
    EXPECT_EQ(propertyOf(row.getLabel(), kIsActive), "false");

    Button::tSignalData click;
    // On a dead row a click on the label rebuilds the tree instead of selecting, so the selected
    // widget must still be null.
    row.getLabel().clicked(&click);
    EXPECT_EQ(tree.visibleNodes().size(), 1u) << "rebuilt: only the root row, collapsed";
    EXPECT_EQ(f.tool->getSelectedWidget(), nullptr);
    // A button of a row bound to the dropped nodes does nothing until the row is bound again.
    row.getCollapser().clicked(nullptr);
    f.settle();
    EXPECT_EQ(tree.visibleNodes().size(), 1u);
}

TEST(DesignTree, AnExpiredRootShowsOneDeletedRowAndCannotPick) {
    Testing::LibraryScope library;
    Pane designPane;
    designPane.setSize(400, 600);
    std::shared_ptr<DesignWidget> tool;
    {
        // The block holds the only counting pointer to this root. The tool does not keep the root
        // alive, so it is gone before the tree is first filled.
        auto root = Testing::designTestBar();
        tool = std::make_shared<DesignWidget>(root);
    }
    designPane.setRootWidget(tool, "DesignWidget");
    auto& tree = tool->getTree();
    // Called explicitly because the automatic filling belongs to the process's first tool layout,
    // which another test may already have used up.
    tree.rebuild();
    GP::Region dirty;
    designPane.update(dirty);
    ASSERT_EQ(tree.visibleNodes().size(), 1u);
    auto& row = static_cast<DETAIL::DesignWidgetTreeNode&>(*tree.getRows().getChildren().front());
    EXPECT_EQ(row.getLabel().getText(), "(deleted - please refresh DesignWidgetTree)");
    // Pick mode needs a root to place the frame in and a pane to take the pointer from. Without a
    // root the call must leave the mode off and create no frame.
    tree.togglePickMode();
    EXPECT_FALSE(tree.isPickMode());
    EXPECT_EQ(tree.highlightFrame(), nullptr);
}

TEST(DesignTree, RowClicksSelectAndChooseTheInspectorPage) {
    DesignFixture f;
    auto& tree = f.tree();
    tree.toggleNode(*tree.visibleNodes().front());
    f.settle();
    struct Case {
        const char* label;
        std::uint32_t modifiers;
        bool secondButton;
        bool showAll;
        std::int32_t page;
    };
    // Alt changes only showAll and stays on the style page, 0. The second button sets showAll as
    // well and goes to the state page, 1.
    const Case cases[] = {
        {"plain click", 0, false, false, 0},
        {"Alt+click", 0x40000000, false, true, 0},
        {"second button", 0, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a fresh tree with only the root open, so the leaf's row is looked
        // up again every time.
        tree.rebuild();
        tree.toggleNode(*tree.visibleNodes().front());
        f.settle();
        auto& label = f.row(f.rowIndexOf(*f.leaf)).getLabel();
        // The two signals carry different data: a second click passes the mouse event, a normal
        // click passes signal data with the modifiers.
        if (c.secondButton) {
            UIA::MouseEventData event = Testing::mouse(0, 0, 2, UIA::kMouseRelease);
            label.secondClicked(&event);
        } else {
            Button::tSignalData click;
            click.modifiers = c.modifiers;
            label.clicked(&click);
        }
        EXPECT_EQ(f.tool->getSelectedWidget(), f.leaf);
        EXPECT_EQ(f.tool->getStyleInspector().showAll, c.showAll);
        EXPECT_EQ(f.tool->getPages().getCurrentIndex(), c.page);
    }
}

TEST(DesignTree, PickModeTakesThePointerOfTheInspectedPaneAndAPressSelects) {
    DesignFixture f;
    auto& tree = f.tree();
    bool previousFilterCalled = false;
    // Stands for a filter that the pane's owner had set. It returns false, so it takes no events,
    // and the flag only shows whether it was called.
    f.inspected.setPointerFilter(
        [&](Widget*, unsigned, UIA::MouseEventData*) {
            previousFilterCalled = true;
            return false;
        },
        nullptr);
    int presses = 0;
    // The widget starts inactive and is activated so that the pointer can find it. Settling then
    // gives it its place before its position is read.
    f.off->setActive(true);
    f.settle();
    // Counts presses that reach the button itself. The press that picks must be swallowed, so the
    // count stays 0.
    f.off->pressed.connect([&](Button::tSignalData*, GP::Point&) { ++presses; });

    f.tool->getShowButton().clicked(nullptr);
    ASSERT_TRUE(tree.isPickMode());
    ASSERT_NE(tree.highlightFrame(), nullptr);
    EXPECT_TRUE(tree.highlightFrame()->isActive());

    // One unit in from the top left corner lies inside the widget, not on its edge.
    const Point at = f.off->getAbsolutePosition();
    UIA::MouseEventData move = Testing::mouse(at.x + 1, at.y + 1);
    EXPECT_TRUE(f.inspected.onEvent(UIA::kPointerMoveEventCode, &move)) << "every pointer event is taken";
    UIA::MouseEventData press = Testing::mouse(at.x + 1, at.y + 1, 1, UIA::kMousePress);
    EXPECT_TRUE(f.inspected.onEvent(UIA::kPointerButtonEventCode, &press));
    f.settle();

    EXPECT_EQ(f.tool->getSelectedWidget(), f.off);
    EXPECT_FALSE(tree.isPickMode()) << "the pick ends pick mode";
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(Testing::toText(tree.highlightFrame()->getAbsoluteRect()), Testing::toText(f.off->getAbsoluteRect()));
    ASSERT_NE(tree.getSelectedNode(), nullptr) << "the selection after the end of pick mode marks the row";
    EXPECT_EQ(tree.getSelectedNode()->payload.lock(), f.off);

    // The pane's own filter is back.
    UIA::MouseEventData again = Testing::mouse(at.x + 1, at.y + 1);
    // The return value does not matter here. The flag, checked next, shows that the earlier filter
    // was put back after the pick.
    f.inspected.onEvent(UIA::kPointerMoveEventCode, &again);
    EXPECT_TRUE(previousFilterCalled);

    // "Show" twice: on and off again, the frame hidden.
    f.tool->getShowButton().clicked(nullptr);
    f.tool->getShowButton().clicked(nullptr);
    EXPECT_FALSE(tree.isPickMode());
    EXPECT_FALSE(tree.highlightFrame()->isActive());
    // The two ways out differ: a pick leaves its widget's node selected, while switching off with
    // the button leaves none.
    EXPECT_EQ(tree.getSelectedNode(), nullptr) << "ending pick mode by Show clears the selected node";
}

TEST(DesignTree, AToolThatGoesWhilePickingGivesThePaneItsPointerBack) {
    DesignFixture f;
    f.tool->getTree().togglePickMode();
    ASSERT_TRUE(f.tool->getTree().isPickMode());
    // The pane gives up the tool here and the fixture on the next line, so it is destroyed with
    // pick mode still on and has to undo its changes to the other pane itself.
    f.designPane.setRootWidget(Testing::designTestBar(), "other");
    f.tool.reset();
    EXPECT_FALSE(f.inspected.getPointerFilter()) << "no filter of a tree that is gone";
    // Three children are chain, leaf and off, the ones the fixture made. A frame left behind would
    // make four.
    EXPECT_EQ(f.root->getChildren().size(), 3u) << "the frame left the inspected tree";
}

TEST(DesignTree, ContentWidthIsTheWidestShownRow) {
    DesignFixture f;
    auto& tree = f.tree();
    tree.toggleNode(*tree.visibleNodes().front());
    f.settle();
    const std::int32_t width = tree.contentWidth();
    EXPECT_GT(width, 0);
    // Opening the chain shows a row at depth 3, indented by 36 where the deepest row so far had
    // 18.
    tree.toggleNode(*f.nodeOf(*f.root->getChildren().front()));
    f.settle();
    EXPECT_GT(tree.contentWidth(), width) << "a deeper row is indented further";
}

} // namespace
} // namespace OV::QWL

namespace OV::QWL {
namespace {

TEST(DesignTree, TheSelectedRowIsScrolledIntoView) {
    Testing::DesignFixture f;
    std::shared_ptr<Label> last;
    // Sixty more children make the list longer than the view. After the loop the pointer holds the
    // last of them, whose row can only be seen by scrolling.
    for (int i = 0; i < 60; ++i) {
        last = std::make_shared<Label>();
        last->initLabel("row " + std::to_string(i), nullptr);
        f.root->addChild(last, "many" + std::to_string(i));
    }
    f.settle();
    auto& tree = f.tree();
    f.tool->selectWidget(last);
    // Settling and timers alternate for a fixed number of rounds, so that scrolling which depends
    // on a layout or a timer has finished before the position is read.
    for (int tick = 0; tick < 20; ++tick) {
        f.settle();
        f.designPane.fireTimers();
    }
    const auto& nodes = tree.visibleNodes();
    const auto at = std::find(nodes.begin(), nodes.end(), tree.getSelectedNode());
    ASSERT_NE(at, nodes.end());
    const std::int32_t index = std::int32_t(at - nodes.begin());
    const auto& scrollbar = tree.getScrollbar();
    // Both conditions have to hold first. With an empty page the range below could contain
    // nothing, and with a page as long as the list every row would be in view without scrolling.
    ASSERT_GT(scrollbar.getPage(), 0);
    ASSERT_LT(scrollbar.getPage(), std::int32_t(nodes.size())) << "the list must be longer than its page";
    // The scrollbar counts in rows, so the index compares directly with it. The range is half
    // open: position 40 with a page of 20 shows rows 40 to 59.
    EXPECT_GE(index, scrollbar.getPosition());
    EXPECT_LT(index, scrollbar.getPosition() + scrollbar.getPage());
}

} // namespace
} // namespace OV::QWL
