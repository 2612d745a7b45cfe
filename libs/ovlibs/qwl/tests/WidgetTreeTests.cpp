/*
 * Drives widgets and panes without a window and checks their state after each step. Most cases
 * build a Tree, whose pane and root are ready for use, add widgets, change something and call
 * settle, which runs the pending pass. The pass is the turning point: setters mark flags or
 * requests at once, while style, layout, liveness and timers catch up in it. Tests that use
 * TestWidget::make alone cover what needs no pane, such as child order and z-index arithmetic.
 * Counters and event lists on TestWidget and CountingPane show how often something ran, so a
 * doubled call fails as surely as a missing one.
 */
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace OV::QWL {
namespace {

using Testing::CountingPane;
using Testing::TestWidget;
using Testing::toText;
using Testing::Tree;

// Ids, style names and property keys are interned strings, so literals are converted here before
// being compared with what a getter returns.
GP::InternedString name(const char* text) {
    return GP::InternedString::fromString(text);
}

// The widget comes from make_shared so that the state before init can be seen: no id, no style
// name and every size at zero.
TEST(WidgetState, NewWidgetAndInit) {
    auto widget = std::make_shared<TestWidget>();
    EXPECT_EQ(widget->getFlags(), 0x8303Du);
    EXPECT_EQ(widget->getId(), GP::InternedString::empty());
    EXPECT_EQ(widget->getStyleName(), GP::InternedString::empty());
    EXPECT_EQ(widget->getHelpKey(), -1);
    EXPECT_EQ(widget->getSize(), (Size{0, 0}));
    EXPECT_EQ(widget->getMinimumSize(), (Size{0, 0}));
    EXPECT_EQ(widget->getMaximumSize(), (Size{0, 0}));

    // No setSize is called here. The size grows from 0 x 0 to 18 x 18 because init raises the
    // minimum and the current size is clamped to it. The style is left marked dirty for a later
    // pass to apply.
    widget->init("panel");
    EXPECT_EQ(widget->getMinimumSize(), (Size{18, 18}));
    EXPECT_EQ(widget->getSize(), (Size{18, 18}));
    EXPECT_EQ(widget->getStyleName(), name("panel"));
    EXPECT_TRUE(widget->getFlags() & kWidgetStyleDirty);
}

TEST(WidgetState, SizeLimits) {
    struct Case {
        Size minimum, maximum, requested, expected;
    };
    // The minimum is applied first and the maximum second. In the third row 15 x 30 is raised to
    // 20 x 30 by the minimum, then cut to 10 x 10 by the maximum; the reverse order would give 20
    // x 20. Width and height are handled separately, as the second row shows: its width is
    // unlimited while its height stops at 40.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {500, 700}, {500, 700}},  // maximum 0 never limits
        {{0, 0}, {-3, 40}, {500, 700}, {500, 40}}, // nor does a negative one
        {{20, 20}, {10, 10}, {15, 30}, {10, 10}},  // a maximum below the minimum wins
        {{20, 30}, {0, 0}, {5, 5}, {20, 30}},      // below the minimum
        {{0, 0}, {50, 50}, {50, 49}, {50, 49}},
    };
    for (const Case& c : cases) {
        auto widget = std::make_shared<TestWidget>();
        widget->setMinimumSize(c.minimum);
        widget->setMaximumSize(c.maximum);
        widget->setSize(c.requested);
        EXPECT_EQ(widget->getSize(), c.expected) << c.requested.width << "x" << c.requested.height;
    }
}

// Each setter must compare with the current value before it requests work; otherwise code that
// sets the same geometry repeatedly would keep the pane busy.
TEST(WidgetState, UnchangedSettersRequestNothing) {
    Tree tree;
    auto child = tree.add(*tree.root, {5, 5}, {10, 10});
    tree.settle();
    // Adding the child has itself requested work, so the pass must have cleared the flags first.
    // Without this the zero expected below would prove nothing about the setters.
    ASSERT_EQ(tree.pane.getFlags(), 0u);
    child->setPosition({5, 5});
    child->setSize({10, 10});
    child->setMargin(0, 0, 0, 0);
    child->setZIndex(0);
    EXPECT_EQ(tree.pane.getFlags(), 0u);
    EXPECT_FALSE(child->isRelayoutPending());

    // A change of one unit in one coordinate is enough. The request is recorded twice: in the
    // pane's flags, so that a pass runs, and on the child, so that the pass knows which widget to
    // lay out.
    child->setPosition({6, 5});
    EXPECT_EQ(tree.pane.getFlags(), kPaneLayout | kPaneRepaint);
    EXPECT_TRUE(child->isRelayoutPending());
}

// The child is not disabled itself; it is ineffective through its parent alone. Enabling it
// therefore cannot be skipped as unchanged, and the request is made although the effective state
// stays false.
TEST(WidgetState, EnablingUnderADisabledParentStillRequestsLayout) {
    Tree tree;
    auto parent = tree.add(*tree.root, {0, 0}, {50, 50});
    auto child = tree.add(*parent, {0, 0}, {10, 10});
    parent->setEnabled(false);
    tree.settle();
    EXPECT_FALSE(child->isEffectivelyEnabled());
    // The second round repeats the call after a pass has handled the first, which shows that the
    // settled state does not turn the setter into a no-op while the parent is still disabled.
    for (int i = 0; i < 2; ++i) {
        child->setEnabled(true);
        EXPECT_TRUE(child->isRelayoutPending()) << i;
        tree.settle();
        EXPECT_FALSE(child->isEffectivelyEnabled());
    }
    // The child is not touched here: its effective state follows from the parent in the next pass.
    parent->setEnabled(true);
    tree.settle();
    EXPECT_TRUE(child->isEffectivelyEnabled());
}

TEST(WidgetState, StyleNameWaitsButAChangedPropertyRestyles) {
    Tree tree;
    auto child = tree.add(*tree.root, {0, 0}, {10, 10});
    auto grandChild = tree.add(*child, {0, 0}, {5, 5});
    tree.settle();
    // Attaching has already styled the child, so later checks count relative to this value.
    const int before = child->styleApplications;

    child->setStyleName("other");
    tree.settle();
    EXPECT_EQ(child->styleApplications, before);

    // The result says whether the value changed. A change restyles the widget and its descendants,
    // which is why the grandchild's count rises too; setting the same value again returns false
    // and restyles nothing.
    EXPECT_TRUE(child->setProperty(name("kind"), "a"));
    tree.settle();
    EXPECT_EQ(child->styleApplications, before + 1);
    EXPECT_EQ(grandChild->styleApplications, 2); // once when attached, once for the parent's property
    EXPECT_FALSE(child->setProperty(name("kind"), "a"));
    tree.settle();
    EXPECT_EQ(child->styleApplications, before + 1);
    // findProperty returns a pointer, null for a key that was not set, so the pointer has to be
    // checked before it is read.
    ASSERT_NE(child->findProperty(name("kind")), nullptr);
    EXPECT_EQ(*child->findProperty(name("kind")), "a");
    EXPECT_EQ(child->findProperty(name("missing")), nullptr);
}

TEST(WidgetState, StyleIsAppliedOncePerPassBeforeGeometry) {
    Tree tree;
    auto child = std::make_shared<TestWidget>();
    Size sizeSeenByLayout;
    // The hook records the size at the moment the children are laid out. Had the style been
    // applied after that, the layout would have worked with a size that is about to change.
    child->onLayoutChildren = [&](TestWidget& w) { sizeSeenByLayout = w.getSize(); };
    child->setMinimumSize({30, 30}); // applyStyle re-clamps: the pass sees the clamped size
    tree.root->addChild(child, "c");
    tree.settle();
    EXPECT_EQ(child->styleApplications, 1);
    EXPECT_EQ(sizeSeenByLayout, (Size{30, 30}));
    // The clip rectangle starts at the origin because no position was set, and its extent is the
    // clamped size, so geometry was computed after the style.
    EXPECT_EQ(child->getClipRect(), (Rect{0, 0, 30, 30}));
}

TEST(WidgetTree, AddingAPresentChildMovesItToTheEnd) {
    auto parent = TestWidget::make();
    auto a = TestWidget::make();
    auto b = TestWidget::make();
    parent->addChild(a, "a");
    TestWidget* typed = parent->addChild(b, "b");
    // addChild returns a raw pointer of the type passed in, so the caller can go on with the
    // derived class without a cast. Ownership stays with the shared pointers.
    EXPECT_EQ(typed, b.get());
    // Adding a child again must not list it twice. It leaves its old place, goes to the end and
    // takes the new id, so [a, b] becomes [b, a].
    parent->addChild(a, "again");
    ASSERT_EQ(parent->getChildren().size(), 2u);
    EXPECT_EQ(parent->getChildren()[0], b);
    EXPECT_EQ(parent->getChildren()[1], a);
    EXPECT_EQ(a->getId(), name("again"));

    auto other = TestWidget::make();
    // A widget has one parent at a time: adding it elsewhere takes it out of the first parent's
    // list, with no separate remove call.
    other->addChild(a, "moved");
    EXPECT_EQ(parent->getChildren().size(), 1u);
    EXPECT_EQ(a->getParent(), other.get());
}

TEST(WidgetTree, RemovingWhatIsNotAChildChangesNothing) {
    auto parent = TestWidget::make();
    auto child = TestWidget::make();
    auto stranger = TestWidget::make();
    parent->addChild(child, "c");
    // Three ways to ask for an impossible removal: a widget with no relation to the parent, the
    // end iterator, and a widget without a parent. Each returns false and leaves the list alone.
    EXPECT_FALSE(parent->removeChild(stranger));
    EXPECT_FALSE(parent->removeChildAt(parent->getChildren().cend()));
    EXPECT_FALSE(stranger->removeFromParent());
    EXPECT_EQ(parent->getChildren().size(), 1u);
    EXPECT_TRUE(child->removeFromParent());
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_TRUE(parent->getChildren().empty());
}

// Both calls work from the highest or lowest z-index among the siblings, the widget's own
// included. Starting at a = 0 and b = 4: b goes to 4 + 1 = 5, a to 5 + 1 = 6, then b to 5 - 1 = 4
// and a to 4 - 1 = 3.
TEST(WidgetTree, BringToFrontAndSendToBack) {
    auto parent = TestWidget::make();
    auto a = TestWidget::make();
    auto b = TestWidget::make();
    parent->addChild(a, "a");
    parent->addChild(b, "b");
    b->setZIndex(4);
    b->bringToFront(); // already on top: still one higher
    EXPECT_EQ(b->getZIndex(), 5);
    a->bringToFront();
    EXPECT_EQ(a->getZIndex(), 6);
    b->sendToBack(); // already the lowest: still one lower
    EXPECT_EQ(b->getZIndex(), 4);
    a->sendToBack();
    EXPECT_EQ(a->getZIndex(), 3);
    // The z-ordered list is kept apart from the child list. No pane runs a pass for these widgets,
    // so the sort is called directly before the list is read.
    parent->sortChildrenByZ();
    EXPECT_EQ(parent->getZOrderedChildren().front(), a);
}

TEST(WidgetTree, EqualZIndexPaintsInChildOrderAndHitsInReverse) {
    Tree tree;
    // The two rectangles overlap from (10, 10) to (19, 19), so (15, 15) lies in both and is
    // decided by order, while (5, 5) lies in the first alone.
    auto first = tree.add(*tree.root, {0, 0}, {20, 20}, "first");
    auto second = tree.add(*tree.root, {10, 10}, {20, 20}, "second");
    tree.settle();
    tree.root->sortChildrenByZ();
    EXPECT_EQ(tree.root->getZOrderedChildren()[0], first);
    EXPECT_EQ(tree.root->getZOrderedChildren()[1], second);
    // Painting goes from front to back of the list, so the last painted widget is the one seen on
    // top. Hit testing has to walk the other way to find that same widget.
    EXPECT_EQ(tree.pane.widgetAt({15, 15}), second);
    EXPECT_EQ(tree.pane.widgetAt({5, 5}), first);
    // A point that no child covers falls back to the root; a point outside the root's 100 x 100
    // gives null.
    EXPECT_EQ(tree.pane.widgetAt({50, 50}), tree.root);
    EXPECT_EQ(tree.pane.widgetAt({150, 50}), nullptr);

    first->setZIndex(1);
    tree.settle();
    EXPECT_EQ(tree.pane.widgetAt({15, 15}), first);

    // The predicate narrows the rectangle. First is on top by z-index, but 15 < 12 fails and the
    // search goes on to second; 11 < 12 holds, so first keeps (11, 15) although second covers it
    // too.
    first->setHitTest([](const Point& p) { return p.x < 12; }); // widget coordinates
    EXPECT_EQ(tree.pane.widgetAt({15, 15}), second);
    EXPECT_EQ(tree.pane.widgetAt({11, 15}), first);
    // A disabled widget is passed over by the search, and the point goes to what lies beneath,
    // here the root.
    first->setEnabled(false);
    tree.settle();
    EXPECT_EQ(tree.pane.widgetAt({5, 5}), tree.root);
}

TEST(WidgetTree, SortByZMatchesAStableSort) {
    // The fixed seed makes a failure repeatable. With seven possible z values even 32 children
    // must share some, so the order among equals is put to the test at each size.
    std::mt19937 random(57);
    for (const int count : {32, 33, 600}) {
        auto parent = TestWidget::make();
        std::uniform_int_distribution<int> z(-3, 3); // many ties
        for (int i = 0; i < count; ++i) {
            auto child = std::make_shared<TestWidget>();
            child->setZIndex(z(random));
            parent->addChild(child, std::to_string(i));
        }
        // This is a copy, so sorting it leaves the parent's own child order as it was. The
        // comparison below is by pointer, hence equal z values in a swapped order would be
        // noticed.
        std::vector<std::shared_ptr<Widget>> expected = parent->getChildren();
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a->getZIndex() < b->getZIndex(); });
        parent->sortChildrenByZ();
        EXPECT_EQ(parent->getZOrderedChildren(), expected) << count;
    }
}

TEST(WidgetTree, TimersWaitForThePaneAndStopWithZero) {
    Tree tree;
    auto child = TestWidget::make();
    // Without a pane there is nowhere to register the timer, so the ticks wait in the widget.
    // Attaching does not move them yet; the next pass hands them to the pane and resets the
    // pending count.
    child->startTimer(5);
    EXPECT_EQ(child->getPendingTimerTicks(), 5);
    tree.root->addChild(child, "c");
    EXPECT_EQ(tree.pane.getWidgetTimers().count(child.get()), 0u);
    tree.settle();
    EXPECT_EQ(tree.pane.getWidgetTimers().at(child.get()), 5);
    EXPECT_EQ(child->getPendingTimerTicks(), 0);

    child->startTimer(-2); // counts as 0: the entry stays, at 0, for the pane to erase
    // at() throws for a missing key, so this also proves that the entry still exists.
    EXPECT_EQ(tree.pane.getWidgetTimers().at(child.get()), 0);
    // Starting again reuses the stopped entry and overwrites its 0.
    child->startTimer(3);
    EXPECT_EQ(tree.pane.getWidgetTimers().at(child.get()), 3);

    // Removal stops the timer in the same way, by setting its entry to 0 instead of erasing it
    // from the map.
    child->removeFromParent();
    EXPECT_EQ(tree.pane.getWidgetTimers().at(child.get()), 0);
}

TEST(WidgetTree, FlaggedDescendantsFollowTheTree) {
    auto top = TestWidget::make();
    auto middle = TestWidget::make();
    auto leaf = TestWidget::make();
    // The flag is set before the leaf has a parent, so the count has to be picked up on attaching.
    // Middle then brings its count of 1 along when it joins top.
    leaf->setWantsAfterPaint(true);
    middle->addChild(leaf, "leaf");
    top->addChild(middle, "middle");
    EXPECT_EQ(middle->getFlaggedDescendants(), 1);
    EXPECT_EQ(top->getFlaggedDescendants(), 1);
    // The removal is subtracted from every ancestor up to the top, not just from the direct
    // parent.
    middle->removeAllChildren();
    EXPECT_EQ(middle->getFlaggedDescendants(), 0);
    EXPECT_EQ(top->getFlaggedDescendants(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Live changes and roles

TEST(WidgetLife, WidgetsBecomeLiveInTheNextPass) {
    Tree tree;
    auto child = TestWidget::make();
    auto grandChild = TestWidget::make();
    child->addChild(grandChild, "g");
    tree.root->addChild(child, "c");
    // Belonging to a pane and being live are separate states: the pane pointer is set down the
    // subtree at once, while the live notification waits for the pass.
    EXPECT_EQ(child->getPane(), &tree.pane);
    EXPECT_FALSE(child->isLive());
    tree.settle();
    EXPECT_TRUE(child->isLive());
    EXPECT_TRUE(grandChild->isLive());
    EXPECT_EQ(child->events, std::vector<std::string>{"live"});

    // The grandchild's own setting is untouched; it goes unlive because an ancestor is inactive.
    // The pass tells descendants as well as the widget that was changed.
    child->setActive(false);
    tree.settle();
    EXPECT_FALSE(child->isLive());
    EXPECT_FALSE(grandChild->isLive());
    EXPECT_FALSE(grandChild->isEffectivelyActive());
    EXPECT_EQ(grandChild->events, (std::vector<std::string>{"live", "unlive"}));

    child->setActive(true);
    tree.settle();
    EXPECT_TRUE(grandChild->isLive());
    // Unlike activation, leaving the pane takes effect at once: no settle follows, yet the last
    // "unlive" is already recorded.
    child->removeFromParent();
    EXPECT_EQ(child->getPane(), nullptr);
    EXPECT_EQ(grandChild->getPane(), nullptr);
    EXPECT_EQ(grandChild->events, (std::vector<std::string>{"live", "unlive", "live", "unlive"}));
}

TEST(WidgetLife, FocusMovesToTheParentOfASubtreeGoingInactive) {
    Tree tree;
    auto panel = tree.add(*tree.root, {0, 0}, {50, 50}, "panel");
    auto field = tree.add(*panel, {0, 0}, {10, 10}, "field");
    panel->setFocusable(true);
    field->setFocusable(true);
    tree.settle();
    field->setFocus();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(panel->containsFocus());

    // The pass moves the focus up to the nearest focusable ancestor, so keyboard focus does not
    // remain on an inactive widget. The field is still remembered as the previous focus.
    field->setActive(false);
    tree.settle();
    EXPECT_TRUE(panel->hasFocus());
    EXPECT_EQ(tree.pane.getPreviousFocusWidget(), field.get());
}

TEST(WidgetLife, LeavingThePaneGivesUpEveryRole) {
    Tree tree;
    auto panel = tree.add(*tree.root, {0, 0}, {50, 50}, "panel");
    auto field = tree.add(*panel, {0, 0}, {10, 10}, "field");
    panel->setFocusable(true);
    field->setFocusable(true);
    field->setAcceptsInput(true);
    tree.settle();
    // Becoming the input widget also brings the focus, as one change and not two, which the
    // counter below confirms.
    tree.pane.setInputWidget(field.get());
    tree.pane.setHoverWidget(field.get());
    tree.pane.setPressedWidget(field.get());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(field->isInputWidget());
    EXPECT_EQ(field->focusChanges, 1);

    // The pane's getters hand out raw pointers, so each role must be given up before the widget
    // can go away. Input, hover and press fall back to null; the focus goes to the focusable
    // parent.
    field->removeFromParent();
    EXPECT_EQ(tree.pane.getInputWidget(), nullptr);
    EXPECT_EQ(tree.pane.getHoverWidget(), nullptr);
    EXPECT_EQ(tree.pane.getPressedWidget(), nullptr);
    EXPECT_EQ(tree.pane.getFocusWidget(), panel.get());
}

TEST(PaneRoles, FocusGoesToTheNearestFocusableWidget) {
    Tree tree;
    auto panel = tree.add(*tree.root, {0, 0}, {50, 50}, "panel");
    auto label = tree.add(*panel, {0, 0}, {10, 10}, "label");
    tree.settle();

    tree.pane.setFocusWidget(label.get()); // nothing focusable up to the root, and no focus to drop
    EXPECT_EQ(tree.pane.getFocusWidget(), nullptr);
    EXPECT_EQ(tree.pane.dropFocusCalls, 0);

    // The search starts at the given widget and climbs: label is not focusable, so panel gets the
    // focus.
    panel->setFocusable(true);
    tree.pane.setFocusWidget(label.get());
    EXPECT_EQ(tree.pane.getFocusWidget(), panel.get());
    EXPECT_EQ(tree.pane.focusChangedCalls, 1);
    tree.pane.setFocusWidget(panel.get()); // unchanged
    EXPECT_EQ(tree.pane.focusChangedCalls, 1);

    // With panel no longer focusable the search finds nothing again, but this time there was a
    // focus, so exactly one drop is counted.
    panel->setFocusable(false);
    tree.pane.setFocusWidget(label.get());
    EXPECT_EQ(tree.pane.dropFocusCalls, 1);

    panel->setFocusable(true);
    label->setFocusable(true);
    tree.pane.setFocusWidget(label.get());
    EXPECT_EQ(tree.pane.getPreviousFocusWidget(), panel.get());
    // The focused and the previous widget trade places: (label, panel) becomes (panel, label).
    tree.pane.restorePreviousFocus();
    EXPECT_EQ(tree.pane.getFocusWidget(), panel.get());
    EXPECT_EQ(tree.pane.getPreviousFocusWidget(), label.get());

    // clearFocus acts when the focus lies in the widget it is called on, so one widget cannot take
    // the focus from another outside it.
    label->clearFocus(); // the focus is on panel, outside label
    EXPECT_EQ(tree.pane.dropFocusCalls, 1);
    panel->clearFocus();
    EXPECT_EQ(tree.pane.dropFocusCalls, 2);
}

TEST(PaneRoles, InputGoesToTheNearestEnabledAcceptingWidget) {
    Tree tree;
    auto edit = tree.add(*tree.root, {0, 0}, {50, 50}, "edit");
    auto inner = tree.add(*edit, {0, 0}, {10, 10}, "inner");
    edit->setAcceptsInput(true);
    tree.settle();

    // Inner does not accept input, so the request climbs to edit, and edit is the one told about
    // the change.
    tree.pane.setInputWidget(inner.get());
    EXPECT_EQ(tree.pane.getInputWidget(), edit.get());
    EXPECT_EQ(edit->focusChanges, 1);
    EXPECT_EQ(tree.pane.inputChangedCalls, 1);

    edit->setEnabled(false);
    tree.settle();
    // Clearing first makes the next call start with no input widget. Edit is disabled and nothing
    // else accepts input, so the result stays null. The count ends at 2, one change for gaining
    // and one for losing the input; the refused request adds none.
    tree.pane.setInputWidget(nullptr);
    tree.pane.setInputWidget(inner.get());
    EXPECT_EQ(tree.pane.getInputWidget(), nullptr);
    EXPECT_EQ(edit->focusChanges, 2);
}

TEST(PaneRoles, HoverAndPressInvalidate) {
    Tree tree;
    auto a = tree.add(*tree.root, {0, 0}, {10, 10}, "a");
    auto b = tree.add(*tree.root, {20, 0}, {10, 10}, "b");
    a->setHoverSensitive(true);
    tree.settle();

    tree.pane.setHoverWidget(a.get());
    EXPECT_NE(a->getDirtyBits(), 0u);
    // Each settle clears the dirty bits, so that the next check sees just the effect of the call
    // before it.
    tree.settle();
    tree.pane.setHoverWidget(b.get()); // b is not hover-sensitive; a is, and loses the hover
    EXPECT_NE(a->getDirtyBits(), 0u);
    EXPECT_EQ(b->getDirtyBits(), 0u);
    tree.settle();

    // A press invalidates b although it is not hover-sensitive: the sensitivity governs hover
    // alone.
    tree.pane.setPressedWidget(b.get());
    EXPECT_NE(b->getDirtyBits(), 0u);
    tree.pane.cancelPointer();
    EXPECT_EQ(tree.pane.getHoverWidget(), nullptr);
    EXPECT_EQ(tree.pane.getPressedWidget(), nullptr);

    tree.pane.setHoverWidget(a.get());
    // Turning the sensitivity off while the widget is hovered also ends the hover.
    a->setHoverSensitive(false);
    EXPECT_EQ(tree.pane.getHoverWidget(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Pane

TEST(PaneTree, SetRootMakesTheTreeLiveAndStyledAtOnce) {
    // A bare CountingPane is used since the moment of setting the root is itself under test.
    CountingPane pane;
    pane.setSize(40, 30);
    auto root = TestWidget::make();
    auto child = TestWidget::make();
    root->addChild(child, "c");
    pane.setRootWidget(root, "main");
    // No update has run in between: setRootWidget itself makes the tree live, applies the style
    // and gives the root the pane's size. Layout is left to the next update.
    EXPECT_TRUE(root->isLive());
    EXPECT_TRUE(child->isLive());
    EXPECT_EQ(root->getId(), name("main"));
    EXPECT_EQ(root->getSize(), (Size{40, 30}));
    EXPECT_FALSE(child->getFlags() & kWidgetStyleDirty);
    // The next update lays the tree out against the real pane rectangle.
    EXPECT_TRUE(pane.getFlags() & kPaneLayout);
    GP::Region dirty;
    pane.update(dirty);
    EXPECT_EQ(root->getClipRect(), (Rect{0, 0, 40, 30}));

    auto other = TestWidget::make();
    // Replacing the root detaches the old tree at once. The local pointers keep its widgets alive
    // for the checks.
    pane.setRootWidget(other, "other");
    EXPECT_EQ(root->getPane(), nullptr);
    EXPECT_FALSE(child->isLive());
}

TEST(PaneTree, PopupsSignalAndCloseOnResize) {
    Tree tree;
    std::vector<bool> signalled;
    // The connection is declared after the vector and so is destroyed before it; the slot cannot
    // write to a vector that is gone.
    GP::ScopedConnection connection = tree.pane.popupsOpenSignal.connect([&](bool open) { signalled.push_back(open); });
    auto anchor = tree.add(*tree.root, {0, 0}, {10, 10}, "anchor");
    auto first = tree.add(*anchor, {0, 0}, {30, 30}, "first");
    auto second = tree.add(*anchor, {0, 0}, {30, 30}, "second");
    first->setPopupLayer(true);
    second->setPopupLayer(true);
    // Setting the layer again reorders the list without adding an entry. The signal reports the
    // change between no popups and some, so three calls give a single true.
    first->setPopupLayer(true); // moves to the top
    ASSERT_EQ(tree.pane.getPopups().size(), 2u);
    EXPECT_EQ(tree.pane.getPopups().back(), first);
    EXPECT_EQ(signalled, std::vector<bool>{true});

    tree.settle();
    // The anchor and both popups cover this point; the last popup in the list wins.
    EXPECT_EQ(tree.pane.widgetAt({5, 5}), first);

    tree.pane.setSize(100, 100); // unchanged: nothing closes
    EXPECT_EQ(tree.pane.getPopups().size(), 2u);
    // A real size change closes all popups: the list empties, the widgets lose their parent, and
    // one false is signalled for both together.
    tree.pane.setSize(120, 100);
    EXPECT_TRUE(tree.pane.getPopups().empty());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(signalled, (std::vector<bool>{true, false}));
}

TEST(PaneTree, TimingSettings) {
    Pane pane;
    EXPECT_EQ(pane.getTimingSetting(0), 5);
    EXPECT_EQ(pane.getTimingSetting(1), 1);
    EXPECT_EQ(pane.getTimingSetting(3), 10);
    EXPECT_EQ(pane.getTimingSetting(4), 5);
    // Indexes past the last setting and negative ones are answered with 0.
    EXPECT_EQ(pane.getTimingSetting(5), 0);
    EXPECT_EQ(pane.getTimingSetting(-1), 0);
}

TEST(PaneTree, DestroyingThePaneLeavesDetachedWidgets) {
    auto root = TestWidget::make();
    auto child = TestWidget::make();
    root->addChild(child, "c");
    {
        // The inner scope ends the pane before its widgets, which the outer pointers still own.
        // The pane must clear its pointer in the whole tree, not just in the root.
        Pane pane;
        pane.setSize(10, 10);
        pane.setRootWidget(root, "r");
        EXPECT_TRUE(child->isLive());
    }
    EXPECT_EQ(root->getPane(), nullptr);
    EXPECT_EQ(child->getPane(), nullptr);
    EXPECT_EQ(child->events, std::vector<std::string>{"live"}); // no slot called by the pane's end
    // There is nothing to compare here: the calls have to work on a widget whose pane no longer
    // exists.
    child->invalidate();
    child->requestLayout();
}

} // namespace
} // namespace OV::QWL
