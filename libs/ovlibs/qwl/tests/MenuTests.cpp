// Menus: the model, rows bound for each kind of item, the button menu's press-drag-release choice, sub-menus on
// hover and click, Escape, Return on a focused row, the label that follows the choice, the menu's width against the
// button's, a context menu at the pointer and a chain removed while its own row's click runs.

#include "InputTestSupport.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Vector.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::mouse;

// In the pane's coordinates, which is what the pointer helpers send. The button at (10, 10) with a
// size of 80 x 20 gives (50, 20).
Point centreOf(const Widget& widget) {
    const Rect r = widget.getAbsoluteRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Takes one of the Row values or the index within a sub-menu. The cast relies on the item list
// being a Vector<Button>, and at() throws when the menu has fewer rows. The reference is good only
// as long as the menu is open.
Button& rowOf(const PopupMenu& menu, std::size_t k) {
    return static_cast<Button&>(*menu.getItemList().getRows().getChildren().at(k));
}

// A property that was never set reads as "(none)", so a test can tell it from one that is set but
// empty.
std::string propertyOf(const Widget& widget, const char* name) {
    const std::string* value = widget.findProperty(GP::InternedString::fromString(name));
    return value != nullptr ? *value : "(none)";
}

// A 400 x 300 pane with an 80 x 20 button menu "Choose" at (10, 10): "One", "Two", "Three", a separator, the
// sub-menus "More" (Sub A, Sub B) and "Other" (Other A), and the disabled "Off". Actions and the button's repeats
// are logged.
class MenuFixture : public ::testing::Test {
protected:
    // Must follow the order of the add calls in the constructor, since the values index both the
    // rows on screen and the items of the model.
    enum Row { kOne, kTwo, kThree, kSeparator, kMore, kOther, kOff };

    MenuFixture() {
        button = std::make_shared<ButtonMenu>();
        button->initTextPanel("Choose", nullptr);
        tree.root->addChild(button, "menu");
        button->setPosition({10, 10});
        button->setSize({80, 20});
        MenuBar& menu = *button->getMenu();
        for (const char* label : {"One", "Two", "Three"})
            menu.addItem(label, logging(label));
        menu.addSeparator();
        const auto more = menu.addSubMenu("More");
        more->addItem("Sub A", logging("Sub A"));
        more->addItem("Sub B", logging("Sub B"));
        menu.addSubMenu("Other")->addItem("Other A", logging("Other A"));
        menu.addItem("Off", logging("Off"))->enabled = false;
        // Repeats go into the same log as the actions, so a repeat that fires when it should not
        // breaks the comparison of the whole log in a test.
        button->repeated.connect([this] { log.push_back("repeated"); });
        settle();
    }
    std::function<void()> logging(const std::string& what) {
        return [this, what] { log.push_back(what); };
    }
    // Settles three times so that work set off by one round can be finished in a later one before
    // a test looks at the tree.
    void settle() {
        for (int i = 0; i < 3; ++i)
            tree.settle();
    }
    // Each event is followed by settling, so menus that opened or closed are in place before the
    // next event, and rectangles read afterwards are current.
    void pointer(unsigned code, UIA::MouseEventData data) {
        tree.pane.onEvent(code, &data);
        settle();
    }
    void move(Point at) { pointer(UIA::kPointerMoveEventCode, mouse(at.x, at.y)); }
    void press(Point at, int button = 1) {
        pointer(UIA::kPointerButtonEventCode, mouse(at.x, at.y, button, UIA::kMousePress));
    }
    void release(Point at, int button = 1) {
        pointer(UIA::kPointerButtonEventCode, mouse(at.x, at.y, button, UIA::kMouseRelease));
    }
    void click(Point at) {
        press(at);
        release(at);
    }
    // The unit in which the tests count delays: one tick fires the pane's timers once and settles.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            tree.pane.fireTimers();
            settle();
        }
    }
    // Tells whether the pane reports the key as handled, which the tests check besides its effect.
    bool key(std::uint32_t word) {
        UIA::KeyDownEventData data{word, -1, 1};
        const bool handled = tree.pane.dispatchKey(UIA::kKeyDownEventCode, &data);
        settle();
        return handled;
    }
    // Opens the menu with a click on the button and returns it.
    PopupMenu& open() {
        // Expects the menu to be closed: a click on the button of an open menu closes it.
        click(centreOf(*button));
        EXPECT_NE(button->getOpenMenu(), nullptr);
        return *button->getOpenMenu();
    }

    // Declared before the tree so that it is built first and destroyed last, with the widgets gone
    // by then.
    Testing::LibraryScope library;
    Testing::Tree tree{{400, 300}};
    std::shared_ptr<ButtonMenu> button;
    std::vector<std::string> log;
};

TEST(MenuBarTests, ItemsOfTheThreeKinds) {
    MenuBar menu;
    int runs = 0;
    MenuItem* item = menu.addItem("Open", [&runs] { ++runs; });
    EXPECT_EQ(item->kind, kMenuItemAction);
    EXPECT_EQ(item->label, "Open");
    EXPECT_TRUE(item->enabled);
    EXPECT_EQ(item->subMenu, nullptr);
    // Calls the action directly, with no widget involved: the model works by itself.
    item->action();
    EXPECT_EQ(runs, 1);
    menu.addSeparator();
    const std::shared_ptr<MenuBar> sub = menu.addSubMenu("Recent");
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[1].kind, kMenuItemSeparator);
    EXPECT_EQ(menu.items[1].label, "--------");
    EXPECT_FALSE(menu.items[1].action);
    EXPECT_EQ(menu.items[2].kind, kMenuItemSubMenu);
    EXPECT_EQ(menu.items[2].subMenu, sub);
    EXPECT_TRUE(sub->items.empty());
}

TEST_F(MenuFixture, APressOpensTheMenuBelowTheButtonWithARowPerItem) {
    int aboutToOpen = 0;
    button->aboutToOpen.connect([&aboutToOpen] { ++aboutToOpen; });
    // The press alone opens the menu. The release over the button must leave it open, and the two
    // together must announce the opening once.
    press(centreOf(*button));
    release(centreOf(*button));
    PopupMenu* menu = button->getOpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(aboutToOpen, 1);
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(menu->getId().equals("popup"));
    EXPECT_TRUE(menu->getTypeName().equals("PopupMenu"));
    EXPECT_TRUE(menu->getItemList().getTypeName().equals("Vector<Button>"));
    EXPECT_TRUE(menu->getItemList().getId().equals("menuitemlist"));
    EXPECT_TRUE(menu->isLive());
    // The button starts at 10 and is 20 high, so its lower edge is at 30.
    EXPECT_EQ(menu->getAbsoluteRect().top, 30) << "below the button";
    EXPECT_EQ(menu->getAbsoluteRect().left, 10);
    ASSERT_EQ(menu->getItemList().getRows().getChildren().size(), 7u);

    EXPECT_EQ(rowOf(*menu, kThree).getText(), "Three");
    EXPECT_EQ(rowOf(*menu, kThree).mode, kButtonReturnClicks);
    // The default delay in ticks before a sub-menu opens on hover. Plain rows carry it too.
    EXPECT_EQ(rowOf(*menu, kThree).hoverDelay, 7);
    EXPECT_TRUE(rowOf(*menu, kThree).isFocusable());
    EXPECT_EQ(propertyOf(rowOf(*menu, kThree), "isSeparator"), "false");
    EXPECT_EQ(propertyOf(rowOf(*menu, kThree), "isSubMenu"), "false");

    const Button& separator = rowOf(*menu, kSeparator);
    EXPECT_EQ(separator.getText(), "--------");
    EXPECT_EQ(propertyOf(separator, "isSeparator"), "true");
    EXPECT_FALSE(separator.isFocusable());
    EXPECT_EQ(separator.clicked.slotCount(), 0u);

    EXPECT_EQ(propertyOf(rowOf(*menu, kMore), "isSubMenu"), "true");
    const Button& off = rowOf(*menu, kOff);
    EXPECT_FALSE(off.isEffectivelyEnabled());
    EXPECT_FALSE(off.isFocusable());
    EXPECT_EQ(off.clicked.slotCount(), 1u) << "still wired, but a disabled row gets no pointer events";
    // The disabled row is clicked as well as inspected: its handler is connected, so only the
    // missing pointer events keep "Off" out of the log.
    click(centreOf(off));
    EXPECT_TRUE(log.empty());

    // Rows follow each other down the menu.
    EXPECT_LT(rowOf(*menu, kOne).getAbsoluteRect().bottom, rowOf(*menu, kThree).getAbsoluteRect().top + 1);
}

TEST_F(MenuFixture, PressDragOntoTheThirdRowAndReleaseChoosesItOnce) {
    press(centreOf(*button));
    PopupMenu* menu = button->getOpenMenu();
    ASSERT_NE(menu, nullptr);
    // The rows exist only once the press has opened the menu, so their centres cannot be worked
    // out earlier.
    const Point third = centreOf(rowOf(*menu, kThree));
    const Point second = centreOf(rowOf(*menu, kTwo));
    move(second);
    EXPECT_TRUE(rowOf(*menu, kTwo).isOver()) << "the hover follows the drag into the menu";
    move(third);
    EXPECT_TRUE(rowOf(*menu, kThree).isOver());
    // No press ever happened on this row. The release alone chooses it, because the gesture began
    // on the button.
    release(third);
    EXPECT_EQ(log, std::vector<std::string>{"Three"});
    EXPECT_EQ(button->getOpenMenu(), nullptr);
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(tree.pane.getPopups().empty());
    // Long enough for a repeat that was still running to write "repeated" into the log.
    ticks(12);
    EXPECT_EQ(log, std::vector<std::string>{"Three"}) << "the press's repeat stopped with the release";
}

TEST_F(MenuFixture, PressingTheOpenButtonOnlyClosesTheMenu) {
    PopupMenu& menu = open();
    (void)menu;
    // The press closes the menu, and the release that follows must not open it again.
    click(centreOf(*button));
    EXPECT_EQ(button->getOpenMenu(), nullptr);
    EXPECT_FALSE(button->isSelected());
    click(centreOf(*button));
    EXPECT_NE(button->getOpenMenu(), nullptr) << "the next press opens it again";
    // This point lies outside both the menu and the button, so the press can only count as one
    // outside.
    press({300, 250});
    EXPECT_EQ(button->getOpenMenu(), nullptr) << "a press outside closes it";
}

TEST_F(MenuFixture, AButtonThatLeavesThePaneTakesItsClosedMenuAlong) {
    open();
    const std::shared_ptr<Widget> kept = button;
    button->removeFromParent();
    // Leaving the pane closes the menu at once, without a settle in between.
    EXPECT_EQ(button->getOpenMenu(), nullptr);
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(button->getChildren().empty()) << "the closed menu is no child any more";
    tree.root->addChild(kept, "menu");
    settle();
    EXPECT_TRUE(tree.pane.getPopups().empty()) << "it does not show again with the button";
    open();
    // Exactly one child: the new menu, with nothing left over from the closed one.
    EXPECT_EQ(button->getChildren().size(), 1u);
}

TEST_F(MenuFixture, ASubMenuOpensAfterTheHoverDelayAndClosesSevenTicksAfterLeavingItsRow) {
    PopupMenu& menu = open();
    Button& more = rowOf(menu, kMore);
    move(centreOf(more));
    // Six ticks are one short of the delay of 7, so together with the next step this pins the
    // exact tick on which the sub-menu opens.
    ticks(6);
    EXPECT_EQ(menu.getSubMenu(), nullptr);
    ticks(1);
    PopupMenu* sub = menu.getSubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getOpenerRow(), &more);
    EXPECT_EQ(sub->getParentMenu(), &menu);
    EXPECT_EQ(propertyOf(*sub, "isSubMenu"), "true");
    EXPECT_FALSE(sub->closesOnOutsidePress());
    EXPECT_TRUE(more.isSelected());
    EXPECT_EQ(sub->getAbsoluteRect().left, more.getAbsoluteRect().right) << "right of its row";
    EXPECT_EQ(sub->getAbsoluteRect().top, more.getAbsoluteRect().top);
    EXPECT_EQ(rowOf(*sub, 1).getText(), "Sub B");

    // The pointer crosses the disabled row, which gets no pointer events, before it enters an
    // enabled one. The opener loses its selection at once, but the sub-menu stays for six more
    // ticks and closes on the seventh, which leaves time to come back to it.
    move(centreOf(rowOf(menu, kOff)));
    move(centreOf(rowOf(menu, kThree)));
    EXPECT_FALSE(more.isSelected()) << "the opener is unselected at once";
    ticks(6);
    EXPECT_EQ(menu.getSubMenu(), sub);
    ticks(1);
    EXPECT_EQ(menu.getSubMenu(), nullptr);
}

TEST_F(MenuFixture, ClickingTheOpenSubMenusRowKeepsItAndAnotherRowReplacesIt) {
    PopupMenu& menu = open();
    click(centreOf(rowOf(menu, kMore)));
    PopupMenu* sub = menu.getSubMenu();
    ASSERT_NE(sub, nullptr);
    // Unlike the button, a sub-menu's row does not toggle: a second click leaves the same menu
    // open.
    click(centreOf(rowOf(menu, kMore)));
    EXPECT_EQ(menu.getSubMenu(), sub);
    click(centreOf(rowOf(menu, kOther)));
    ASSERT_NE(menu.getSubMenu(), nullptr);
    EXPECT_NE(menu.getSubMenu(), sub);
    // The text of the first row shows that the menu now open belongs to the other item.
    EXPECT_EQ(rowOf(*menu.getSubMenu(), 0).getText(), "Other A");
    EXPECT_FALSE(rowOf(menu, kMore).isSelected());
    EXPECT_TRUE(rowOf(menu, kOther).isSelected());
}

TEST_F(MenuFixture, OnlyAChoiceInTheTopMenuBecomesTheButtonsLabel) {
    button->setLabelFollowsChoice(true);
    PopupMenu& menu = open();
    click(centreOf(rowOf(menu, kMore)));
    ASSERT_NE(menu.getSubMenu(), nullptr);
    // The action runs and all menus close, but the button keeps "Choose", since the choice was
    // made one level down.
    click(centreOf(rowOf(*menu.getSubMenu(), 1)));
    EXPECT_EQ(log, std::vector<std::string>{"Sub B"});
    EXPECT_EQ(button->getOpenMenu(), nullptr) << "the whole chain closed";
    EXPECT_TRUE(tree.pane.getPopups().empty());
    EXPECT_EQ(button->getText(), "Choose");

    PopupMenu& again = open();
    click(centreOf(rowOf(again, kTwo)));
    EXPECT_EQ(button->getText(), "Two");
    EXPECT_EQ(button->getOpenMenu(), nullptr);
}

TEST_F(MenuFixture, EscapeInASubMenuClosesOnlyThatMenu) {
    PopupMenu& menu = open();
    click(centreOf(rowOf(menu, kMore)));
    ASSERT_NE(menu.getSubMenu(), nullptr);
    EXPECT_TRUE(menu.getSubMenu()->getItemList().hasFocus()) << "a live menu gives its item list the focus";
    // Escape goes to the innermost menu, which has the focus. The focus then returns to the
    // parent's item list, so that the next Escape reaches the parent.
    EXPECT_TRUE(key(UIA::kKeyEscape));
    EXPECT_EQ(menu.getSubMenu(), nullptr);
    EXPECT_EQ(button->getOpenMenu(), &menu);
    EXPECT_TRUE(menu.getItemList().hasFocus());
    EXPECT_FALSE(rowOf(menu, kMore).isSelected());
    click(centreOf(rowOf(menu, kMore)));
    EXPECT_NE(menu.getSubMenu(), nullptr) << "its row opens it again";

    // The sub-menu was opened again just above, so it takes two presses: one for it and one for
    // the top menu.
    EXPECT_TRUE(key(UIA::kKeyEscape));
    EXPECT_TRUE(key(UIA::kKeyEscape));
    EXPECT_EQ(button->getOpenMenu(), nullptr) << "Escape in the top menu closes it";
    EXPECT_FALSE(button->isSelected());
}

TEST_F(MenuFixture, ReturnOnAFocusedRowChoosesIt) {
    PopupMenu& menu = open();
    EXPECT_TRUE(menu.getItemList().hasFocus());
    // At first the list itself has the focus and no row has it, so the first Down goes to "One"
    // and the second to "Two".
    EXPECT_TRUE(key(UIA::kKeyDown));
    EXPECT_TRUE(rowOf(menu, kOne).hasFocus());
    EXPECT_TRUE(key(UIA::kKeyDown));
    EXPECT_TRUE(rowOf(menu, kTwo).hasFocus());
    EXPECT_TRUE(key(UIA::kKeyEnter));
    EXPECT_EQ(log, std::vector<std::string>{"Two"});
    EXPECT_EQ(button->getOpenMenu(), nullptr);
}

TEST_F(MenuFixture, AMenuIsAtLeastAsWideAsItsButton) {
    PopupMenu& narrow = open();
    EXPECT_EQ(narrow.getSize().width, 80) << "rows narrower than the button are widened to it";
    EXPECT_EQ(rowOf(narrow, kOne).getSize().width, 80);
    // Closes the menu, because open() would otherwise close it instead of opening it.
    press({300, 250});

    button->setSize({20, 20});
    settle();
    PopupMenu& wide = open();
    EXPECT_GT(wide.getSize().width, 20) << "a menu wider than its button keeps its width";
    // With a button of only 20 the rows set the width, and the menu is exactly as wide as they
    // are.
    EXPECT_EQ(wide.getSize().width, rowOf(wide, kThree).getSize().width);
}

TEST_F(MenuFixture, SubmenuDelayZeroOpensSubMenusOnlyOnAClick) {
    ASSERT_TRUE(ManagerContainer::instance()->styleSheets().mainSheet().loadText("PopupMenu { submenu-delay: 0; }"));
    // The tree was settled under the old rules in the fixture's constructor, so the styles have to
    // be marked for the new sheet to take effect.
    tree.root->markStyleDirty();
    settle();
    PopupMenu& menu = open();
    EXPECT_EQ(menu.getSubMenuDelay(), 0);
    EXPECT_EQ(rowOf(menu, kMore).hoverDelay, 0);
    move(centreOf(rowOf(menu, kMore)));
    // Nearly three times the default delay of 7, so a delay that had stayed at the default would
    // show.
    ticks(20);
    EXPECT_EQ(menu.getSubMenu(), nullptr);
    click(centreOf(rowOf(menu, kMore)));
    ASSERT_NE(menu.getSubMenu(), nullptr);
    // The rule matches by type, so it applies to the sub-menu as well as to the menu that opened
    // it.
    EXPECT_EQ(menu.getSubMenu()->getSubMenuDelay(), 0);
}

TEST_F(MenuFixture, AContextMenuOpensAtThePointAndClosesOnAPressOutside) {
    auto context = std::make_shared<PopupMenu>(true);
    context->initPopupMenu(nullptr);
    context->getMenu()->addItem("Cut", logging("Cut"));
    context->getMenu()->addItem("Paste", logging("Paste"));
    // The point is set before the menu joins the tree, so it is known when the menu is first laid
    // out.
    context->setAnchorPoint({200, 120});
    tree.root->addChild(context, "context");
    settle();
    EXPECT_EQ(context->getAbsoluteRect().left, 200);
    EXPECT_EQ(context->getAbsoluteRect().top, 120);
    EXPECT_TRUE(context->getItemList().hasFocus());
    click(centreOf(rowOf(*context, 1)));
    EXPECT_EQ(log, std::vector<std::string>{"Paste"});
    // The menu can still be asked because the test holds its own reference after the tree has let
    // go.
    EXPECT_EQ(context->getParent(), nullptr) << "the menu removed itself";

    auto second = std::make_shared<PopupMenu>(true);
    second->initPopupMenu(nullptr).setAnchorPoint({200, 120});
    second->getMenu()->addItem("Cut", logging("Cut"));
    tree.root->addChild(second, "context");
    settle();
    press({20, 250});
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"Paste"});
}

TEST_F(MenuFixture, ARowReusedForASeparatorChoosesNothing) {
    PopupMenu& menu = open();
    MenuItem& two = button->getMenu()->items[kTwo];
    // The item is changed in place while its row is on screen. The layout requested next binds the
    // existing row anew, which must also take away the action of "Two".
    two = {kMenuItemSeparator, "--------", nullptr, nullptr, true};
    menu.getItemList().requestLayout();
    settle();
    EXPECT_EQ(rowOf(menu, kTwo).getText(), "--------");
    click(centreOf(rowOf(menu, kTwo)));
    EXPECT_TRUE(log.empty()) << "the row dropped the action of the item it showed before";
    // A click on a separator does not count as a choice either, so the menu stays open.
    EXPECT_EQ(button->getOpenMenu(), &menu);
}

TEST_F(MenuFixture, DecorateRowFollowsEveryBinding) {
    std::vector<std::uint64_t> decorated;
    // Set before the menu opens, so that the first binding of the rows already calls it.
    button->getMenu()->decorateRow = [&decorated](Button& row, std::uint64_t index) {
        decorated.push_back(index);
        row.setProperty(GP::InternedString::fromString("decorated"), "yes");
    };
    PopupMenu& menu = open();
    // One call per row is the least. A later layout may bind a row again, so the count is not
    // fixed.
    EXPECT_GE(decorated.size(), 7u);
    EXPECT_EQ(propertyOf(rowOf(menu, kSeparator), "decorated"), "yes");
}

// The action of a sub-menu row removes the button menu from the tree and lets go of it: the chain, its rows and
// the button are destroyed while the row's click is still being delivered (clean under AddressSanitizer).
TEST_F(MenuFixture, AChainRemovedWithinItsOwnRowsClick) {
    PopupMenu& menu = open();
    click(centreOf(rowOf(menu, kMore)));
    PopupMenu* sub = menu.getSubMenu();
    ASSERT_NE(sub, nullptr);
    // Worked out beforehand, since the row does not survive its own click.
    const Point subRow = centreOf(rowOf(*sub, 0));
    std::weak_ptr<ButtonMenu> watched = button;
    // Replaced while the sub-menu is already showing: the click must run the action the item has
    // at that moment. The expired pointer below proves it, since the action set in the constructor
    // also logs "Sub A" but removes nothing.
    button->getMenu()->items[kMore].subMenu->items[0].action = [this] {
        log.push_back("Sub A");
        button->removeFromParent();
        // This must come last: giving up the reference can destroy the model that holds this very
        // lambda, and with it the captured this, so no capture may be read afterwards.
        button.reset();
    };
    click(subRow);
    EXPECT_EQ(log, std::vector<std::string>{"Sub A"});
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(tree.pane.getPopups().empty());
    // More ticks than the hover delay of 7 and a move elsewhere make the pane run its timers and
    // look for the widget under the pointer, which would touch any row it still remembered.
    ticks(10);
    move({5, 290});
}

} // namespace
} // namespace OV::QWL
