#pragma once

// Menus in three pieces. MenuBar is a plain model: actions, separators and sub-menus (each a MenuBar of its own),
// without widgets. PopupMenu is a popup showing a MenuBar as a vertical typed list of buttons; it opens a sub-menu
// right of its row after the row's hover delay ("submenu-delay", 7 ticks) or on a click, and choosing an action
// closes the whole chain before the action runs. ButtonMenu is a button that owns a MenuBar and opens a PopupMenu
// below itself on a press; releasing over a row after dragging from the button chooses that row, and the button
// can take the chosen label as its text.
//
// A menu chain is a top menu and at most one open sub-menu per level, each the child "popup" of the level above.
// Escape closes one level; a press outside closes the top menu of a ButtonMenu or of a context menu, and its
// sub-menus with it. The rows read the model on every layout. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Popup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {

class MenuBar;
template <class T> class Vector;

// Kinds of menu items.
inline constexpr std::int32_t kMenuItemAction = 0;
inline constexpr std::int32_t kMenuItemSubMenu = 1;
inline constexpr std::int32_t kMenuItemSeparator = 2;

struct MenuItem {
    std::int32_t kind = kMenuItemAction;
    // UTF-8.
    std::string label;
    // Empty for sub-menus and separators.
    std::function<void()> action;
    // Set only for sub-menu items.
    std::shared_ptr<MenuBar> subMenu;
    // A disabled action or sub-menu shows as a disabled row that cannot take the focus.
    bool enabled = true;
};

class MenuBar {
public:
    // The new item; the pointer is valid until the next append.
    MenuItem* addItem(const std::string& label, std::function<void()> action);
    // A separator row, labelled "--------".
    void addSeparator();
    // The new, empty sub-menu.
    std::shared_ptr<MenuBar> addSubMenu(const std::string& label);

    std::vector<MenuItem> items;
    // Called after every binding of a row with the row and the item index, so that the owner can adjust rows.
    std::function<void(Button&, std::uint64_t)> decorateRow;
};

class ButtonMenu;

class PopupMenu : public Popup {
public:
    explicit PopupMenu(bool closeOnOutsidePress);
    ~PopupMenu() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // The popup's layout, then the item list fitted into the menu and the open sub-menu kept at its row.
    void layoutChildren() override;
    // Live: the open sub-menu closes and the item list takes the keyboard focus.
    void onLiveChanged(bool live) override;
    // Escape closes this menu (a sub-menu hands the focus back to its parent's item list); other keys travel on.
    bool onKey(unsigned code, void* data) override;
    // "menu-offset-x", "menu-offset-y" and "submenu-delay", then the widget's style.
    void applyStyle() override;

    // The popup's builder, and the item list's (vertical, the same style name, at least 1 by 1).
    PopupMenu& initPopupMenu(const char* styleName);
    // Filled by the owner before the menu becomes live.
    const std::shared_ptr<MenuBar>& getMenu() const { return m_model; }

    // Shows the item on the row: signals re-wired for the item's kind, state, hover delay and label, then the
    // model's decorateRow.
    void bindMenuRow(Button& row, std::uint64_t index);
    // Opens the sub-menu right of the row, in place of another open one; nothing when the row's is open already.
    void openSubMenu(const std::shared_ptr<MenuBar>& subMenu, Button& row);
    void closeSubMenu();
    // Removes the topmost menu of the chain from its parent.
    void closeMenuChain();

    Vector<Button>& getItemList() const { return *m_itemList; }
    PopupMenu* getSubMenu() const { return m_subMenu.get(); }
    PopupMenu* getParentMenu() const { return m_parentMenu; }
    Button* getOpenerRow() const { return m_openerRow; }
    std::int32_t getSubMenuDelay() const { return m_subMenuDelay; }

private:
    friend class ButtonMenu;

    void setUp();
    void chooseItem(std::uint64_t index);
    // The opener row of the open sub-menu is selected exactly when it is the row entered.
    void trackOpener(const Button& entered);
    // The anchor of a sub-menu opened from the row: the row's rectangle inset by this menu's offsets.
    Rect subMenuAnchor(const Button& row, const Point& contentOffset) const;
    void reanchorSubMenu();

    std::shared_ptr<MenuBar> m_model;
    std::shared_ptr<Vector<Button>> m_itemList;
    std::shared_ptr<PopupMenu> m_subMenu;
    Button* m_openerRow = nullptr;
    PopupMenu* m_parentMenu = nullptr;
    ButtonMenu* m_ownerButton = nullptr;
    std::int32_t m_menuOffsetX = 0;
    std::int32_t m_menuOffsetY = 0;
    std::int32_t m_subMenuDelay = 7;
};

class ButtonMenu : public Button {
public:
    ButtonMenu();
    ~ButtonMenu() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // An open menu is kept below the button.
    void layoutChildren() override;
    // A release over a row of the open menu clicks that row; a move with the first button held over the menu
    // moves the hover there.
    void onPointer(unsigned code, void* data) override;
    // "menu-offset-x" and "menu-offset-y", then the text panel's style.
    void applyStyle() override;
    // Leaving the pane: the menu that closed with it is removed too, so that it does not show again when the button
    // comes back.
    void onLiveChanged(bool live) override;

    // Connected to pressed: opens the menu, or closes the open one. A repeated Return press is ignored.
    void openOrCloseMenu(tSignalData* data);
    const std::shared_ptr<MenuBar>& getMenu() const { return m_model; }
    ButtonMenu& setLabelFollowsChoice(bool follows);
    bool isLabelFollowingChoice() const { return m_labelFollowsChoice; }
    PopupMenu* getOpenMenu() const { return m_openMenu.get(); }

    // Emitted just before the menu is built, so that the owner can refill the model.
    GP::Signal<void()> aboutToOpen;

private:
    // The button's rectangle inset by the offsets, in its own coordinates.
    Rect menuAnchor() const;
    // The widget under the pane point when it lies inside the button's subtree (a row of its open menu).
    std::shared_ptr<Widget> menuWidgetAt(const Point& panePoint) const;

    std::shared_ptr<MenuBar> m_model;
    std::shared_ptr<PopupMenu> m_openMenu;
    std::int32_t m_menuOffsetX = 0;
    std::int32_t m_menuOffsetY = 0;
    bool m_labelFollowsChoice = false;
    GP::ScopedConnection m_pressConnection;
    GP::ScopedConnection m_closedConnection;
};

} // namespace OV::QWL
