/*
 * Runs the menu of a window's bar as a stack of popup windows, where each level belongs to a
 * submenu of the level before. Pointer inputs enter through takeInput and keys through takeKey;
 * both end in switchToBarItem, openMenu, setHot, closeFrom or choose. m_window is set for as long
 * as a menu is open, even while the stack is empty, because a greyed or plain command title can be
 * current without a drop-down. Calls into the window can run handlers that close the menu, so
 * state is checked again or copied around them.
 */
#include "MenuTracker.h"

#include "WindowImplSystem.h"

#include <algorithm>

namespace OV::UIA::DETAIL {

namespace {

bool isPointerInput(Platform::WindowInputKind kind) {
    return kind == Platform::WindowInputKind::Button || kind == Platform::WindowInputKind::Motion;
}

// Submenus, separators and greyed entries never send a command.
bool canBeChosen(const MenuItemInfo& item) {
    return item.kind == MenuItemInfo::Text && (item.flags & kMenuItemGreyed) == 0;
}

} // namespace

MenuTracker& MenuTracker::instance() {
    static MenuTracker tracker;
    return tracker;
}

int MenuTracker::openBarItem(const WindowImplSystem& window) const {
    return m_window == &window ? m_barItem : -1;
}

std::vector<Platform::NativeWindow> MenuTracker::openWindows() const {
    std::vector<Platform::NativeWindow> windows;
    for (const OpenMenu& open : m_open) {
        windows.push_back(open.native);
    }
    return windows;
}

bool MenuTracker::openFromBar(WindowImplSystem& window, int32_t x) {
    if (window.nativeHandle() == 0 || window.menuBar() == 0) {
        return false;
    }
    if (m_window != nullptr && m_window != &window) {
        close();
    }
    const MenuLayout bar = window.menuBarLayout();
    // The first title's top edge serves as y, so the hit depends on x alone.
    const int item = menuRowAt(bar, x, bar.rows.empty() ? 0 : bar.rows.front().rect.y0);
    if (item < 0) {
        return false;
    }
    const MenuItemInfo& title = bar.rows[size_t(item)].item;
    if (title.kind == MenuItemInfo::Text) {
        // A command of the bar itself: sent at once, nothing opens.
        if (canBeChosen(title)) {
            window.menuCommand(title.id);
        }
        return false;
    }
    // Set first because switchToBarItem works on m_window; close() undoes it if the switch fails.
    m_window = &window;
    if (!switchToBarItem(item)) {
        close();
        return false;
    }
    Platform::windowSystem().grabPointer(window.nativeHandle());
    return true;
}

// Returns true whenever the title has become the current one, even if no drop-down belongs to it,
// so callers that go on to select an item also check that m_open is not empty. On false the caller
// decides whether to close the menu.
bool MenuTracker::switchToBarItem(int item) {
    closeFrom(0);
    const MenuLayout bar = m_window->menuBarLayout();
    if (item < 0 || size_t(item) >= bar.rows.size()) {
        return false;
    }
    const MenuItemInfo& title = bar.rows[size_t(item)].item;
    // Set before the bar is redrawn, so openBarItem already answers with the new title.
    m_barItem = item;
    m_window->drawMenuBar();
    if (title.kind != MenuItemInfo::Submenu || (title.flags & kMenuItemGreyed) != 0) {
        return true; // a command or greyed title shows no drop-down
    }
    const auto origin = Platform::windowSystem().clientOrigin(m_window->nativeHandle());
    if (!origin) {
        return false;
    }
    // The client area starts right below the bar, so its top is where the drop-down begins.
    return openMenu(title.submenu, {origin->x + bar.rows[size_t(item)].rect.x0, origin->y});
}

bool MenuTracker::openMenu(MenuHandle menu, Platform::ScreenPoint at) {
    if (m_window == nullptr || menuItemCount(menu) < 0) {
        return false;
    }
    m_window->initMenuPopup(menu);
    if (m_window == nullptr || menuItemCount(menu) < 0) {
        return false; // a handler closed the menu, destroyed its window or the menu
    }
    OpenMenu open;
    open.scale = m_window->getDpiScale();
    // Measured after initMenuPopup, so that the item states set by the window's handler are in the
    // layout.
    open.layout = MenuPainter::forScale(open.scale).layoutPopup(menu);
    Platform::WindowSystem& system = Platform::windowSystem();
    // Kept on the screen: moved left and up as far as it needs.
    const Platform::ScreenRect screen = system.screenArea();
    // With a screen ending at 1920 and a menu 200 wide, x = 1800 becomes 1720. The outer max makes
    // the left and top edges win when a menu is larger than the screen.
    at.x = std::max(screen.left, std::min(at.x, screen.right - open.layout.width));
    at.y = std::max(screen.top, std::min(at.y, screen.bottom - open.layout.height));
    open.origin = at;
    Platform::NativeWindowOptions options;
    options.popupMenu = true;
    options.owner = m_window->nativeHandle();
    options.rect = {at.x, at.y, at.x + open.layout.width, at.y + open.layout.height};
    open.native = system.createNativeWindow(options);
    if (open.native == 0) {
        return false;
    }
    system.show(open.native, true);
    draw(open);
    // May move the stack's storage: references to its elements held by callers are no longer valid
    // after openMenu.
    m_open.push_back(std::move(open));
    return true;
}

void MenuTracker::draw(const OpenMenu& open) const {
    Picture picture;
    MenuPainter::forScale(open.scale)
        .drawPopup(picture, open.layout, open.hot, m_window != nullptr ? m_window->menuColours() : MenuColours{});
    if (picture.pixels() == nullptr) {
        return;
    }
    Platform::windowSystem().putPixels(open.native,
                                       {picture.pixels(), picture.width(), picture.height(), picture.width()},
                                       {0, 0, picture.width(), picture.height()}, {0, 0});
}

// Keeps the first levels and destroys the rest from the deepest up; 0 closes all of them, and a
// level beyond the stack does nothing.
void MenuTracker::closeFrom(size_t level) {
    while (m_open.size() > level) {
        Platform::windowSystem().destroyWindow(m_open.back().native);
        m_open.pop_back();
    }
}

void MenuTracker::close() {
    closeFrom(0);
    WindowImplSystem* window = m_window;
    // Cleared before the bar is redrawn, so that openBarItem answers -1 and no title counts as
    // open.
    m_window = nullptr;
    m_barItem = -1;
    if (window != nullptr) {
        Platform::WindowSystem& system = Platform::windowSystem();
        // The grab is released only if this window holds it and has not captured the pointer for
        // itself, as a capture relies on the same grab.
        if (window->nativeHandle() != 0 && system.pointerGrab() == window->nativeHandle() && !window->captured()) {
            system.ungrabPointer();
        }
        window->drawMenuBar();
    }
}

void MenuTracker::forget(const WindowImplSystem& window) {
    if (m_window != &window) {
        return;
    }
    // Does the work of close() except for redrawing the bar.
    closeFrom(0);
    m_window = nullptr;
    m_barItem = -1;
    Platform::WindowSystem& system = Platform::windowSystem();
    if (window.nativeHandle() != 0 && system.pointerGrab() == window.nativeHandle() && !window.captured()) {
        system.ungrabPointer();
    }
}

// Redraws only on a change, as motion inputs arrive far more often than the row changes.
void MenuTracker::setHot(size_t level, int row) {
    OpenMenu& open = m_open[level];
    if (open.hot != row) {
        open.hot = row;
        draw(open);
    }
}

int MenuTracker::barItemAt(Platform::ScreenPoint point) const {
    const auto origin = Platform::windowSystem().clientOrigin(m_window->nativeHandle());
    if (!origin) {
        return -1;
    }
    const MenuLayout bar = m_window->menuBarLayout();
    // The bar lies directly above the client area. With the client origin at y = 130 and a bar 20
    // high it covers 110 to 129, so a point at 115 gives 5.
    const int32_t y = point.y - (origin->y - bar.height);
    if (y < 0 || y >= bar.height) {
        return -1;
    }
    return menuRowAt(bar, point.x - origin->x, bar.rows.empty() ? 0 : bar.rows.front().rect.y0);
}

bool MenuTracker::takeInput(const Platform::WindowInput& input) {
    const auto dropDown =
        std::find_if(m_open.begin(), m_open.end(), [&](const OpenMenu& open) { return open.native == input.window; });
    const bool ofDropDown = dropDown != m_open.end();
    // Checked before m_window, because a drop-down repaints itself from its stored layout and
    // needs no window for that.
    if (ofDropDown && input.kind == Platform::WindowInputKind::Exposed) {
        draw(*dropDown);
        return true;
    }
    if (m_window == nullptr) {
        return false;
    }
    const bool ofWindow = input.window == m_window->nativeHandle();
    if (ofWindow &&
        (input.kind == Platform::WindowInputKind::Destroyed || input.kind == Platform::WindowInputKind::FocusLost)) {
        close();
        return false; // the window still hears of it
    }
    if (ofWindow && input.kind == Platform::WindowInputKind::GrabLost) {
        close();
        return true;
    }
    // Whichever window the input names, since the pointer is grabbed; onPointer goes by screen
    // coordinates instead.
    if (isPointerInput(input.kind)) {
        onPointer(input);
        return true;
    }
    return ofDropDown; // nothing else of a drop-down reaches the windows
}

void MenuTracker::onPointer(const Platform::WindowInput& input) {
    const Platform::ScreenPoint point = input.root;
    const bool press = input.kind == Platform::WindowInputKind::Button && input.click != Platform::ClickKind::Release;
    const bool release = input.kind == Platform::WindowInputKind::Button && input.click == Platform::ClickKind::Release;
    // The deepest drop-down under the pointer.
    for (size_t level = m_open.size(); level-- > 0;) {
        OpenMenu& open = m_open[level];
        const int row = menuRowAt(open.layout, point.x - open.origin.x, point.y - open.origin.y);
        if (point.x < open.origin.x || point.y < open.origin.y || point.x >= open.origin.x + open.layout.width ||
            point.y >= open.origin.y + open.layout.height) {
            continue;
        }
        // Inside the drop-down but on no row: the highlight goes and deeper levels stay open.
        if (row < 0) {
            setHot(level, -1);
            return;
        }
        // A copy, because choose() and openMenu() change the stack that the row lives in.
        const MenuRow menuRow = open.layout.rows[size_t(row)];
        // Has to be read before setHot, which makes hot equal to row in every case. It keeps an
        // open submenu from being closed and reopened on each motion over its entry.
        const bool sameSubmenuOpen = level + 1 < m_open.size() && m_open[level].hot == row;
        setHot(level, row);
        if (menuRow.item.kind == MenuItemInfo::Submenu && (menuRow.item.flags & kMenuItemGreyed) == 0) {
            if (!sameSubmenuOpen) {
                closeFrom(level + 1);
                openMenu(menuRow.item.submenu, {open.origin.x + menuRow.rect.x1, open.origin.y + menuRow.rect.y0 - 1});
            }
            return;
        }
        if (!sameSubmenuOpen) {
            closeFrom(level + 1);
        }
        if (release && canBeChosen(menuRow.item)) {
            choose(menuRow.item);
        }
        return;
    }
    const int barItem = barItemAt(point);
    if (barItem >= 0) {
        const MenuLayout bar = m_window->menuBarLayout();
        const MenuItemInfo& title = bar.rows[size_t(barItem)].item;
        if (press && title.kind == MenuItemInfo::Text) {
            // Kept in a local because close() clears m_window; the command goes out once the menu
            // is gone.
            WindowImplSystem* window = m_window;
            close();
            if (canBeChosen(title)) {
                window->menuCommand(title.id);
            }
        } else if (press && barItem == m_barItem) {
            close();
        } else if (barItem != m_barItem && (press || input.kind == Platform::WindowInputKind::Motion)) {
            if (!switchToBarItem(barItem)) {
                close();
            }
        }
        return;
    }
    if (press) {
        close(); // a click elsewhere
    }
}

// The item must not be a reference into m_open, since close() empties the stack before the id is
// read; callers pass copies. The command comes last, as its handler may do anything to the window.
void MenuTracker::choose(const MenuItemInfo& item) {
    WindowImplSystem* window = m_window;
    close();
    window->menuCommand(item.id);
}

bool MenuTracker::openSubmenuOf(int row) {
    const size_t level = m_open.size() - 1;
    // Row and origin are copied because openMenu may reallocate the stack.
    const MenuRow menuRow = m_open[level].layout.rows[size_t(row)];
    if (menuRow.item.kind != MenuItemInfo::Submenu || (menuRow.item.flags & kMenuItemGreyed) != 0) {
        return false;
    }
    const Platform::ScreenPoint origin = m_open[level].origin;
    closeFrom(level + 1);
    if (!openMenu(menuRow.item.submenu, {origin.x + menuRow.rect.x1, origin.y + menuRow.rect.y0 - 1})) {
        return false;
    }
    // The new drop-down is now the deepest and has no hot row, so Down lands on its first entry
    // that is no separator.
    takeKey(MenuKey::Down); // the first item
    return true;
}

bool MenuTracker::takeKey(MenuKey key) {
    if (m_window == nullptr) {
        return false;
    }
    if (m_open.empty()) {
        // A title without a drop-down is open: leaving, moving along the bar, or sending its own command.
        const MenuLayout bar = m_window->menuBarLayout();
        if (key == MenuKey::Escape) {
            close();
        } else if (key == MenuKey::Enter && m_barItem >= 0 && size_t(m_barItem) < bar.rows.size()) {
            const MenuItemInfo title = bar.rows[size_t(m_barItem)].item;
            if (canBeChosen(title)) {
                choose(title);
            }
        } else if (key == MenuKey::Left || key == MenuKey::Right) {
            const int count = int(bar.rows.size());
            // Adding count - 1 steps left without a negative operand: from title 0 of 4, (0 + 3) %
            // 4 = 3. Right from title 3 wraps to 0.
            if (count > 0 && switchToBarItem((m_barItem + (key == MenuKey::Right ? 1 : count - 1)) % count) &&
                !m_open.empty()) {
                takeKey(MenuKey::Down);
            }
        }
        return true;
    }
    const size_t level = m_open.size() - 1;
    OpenMenu& open = m_open[level];
    const int count = int(open.layout.rows.size());
    switch (key) {
    case MenuKey::Escape:
        if (level == 0) {
            close();
        } else {
            closeFrom(level);
        }
        return true;
    case MenuKey::Up:
    case MenuKey::Down: {
        const int step = key == MenuKey::Down ? 1 : count - 1;
        int row = open.hot;
        // At most one full round, so a menu of nothing but separators ends the loop with hot
        // unchanged, and an empty one never reaches the modulo. Greyed items can be highlighted,
        // though Enter does not choose them.
        for (int tried = 0; tried < count; ++tried) {
            row = row < 0 ? (key == MenuKey::Down ? 0 : count - 1) : (row + step) % count;
            if (open.layout.rows[size_t(row)].item.kind != MenuItemInfo::Separator) {
                setHot(level, row);
                break;
            }
        }
        return true;
    }
    case MenuKey::Right:
        if (open.hot >= 0 && openSubmenuOf(open.hot)) {
            return true;
        }
        [[fallthrough]];
    case MenuKey::Left: {
        // The key is tested again because Right falls through to here when the hot item opens no
        // submenu; both keys then move along the bar.
        if (key == MenuKey::Left && level > 0) {
            closeFrom(level);
            return true;
        }
        const int titles = int(m_window->menuBarLayout().rows.size());
        if (titles > 0 && switchToBarItem((m_barItem + (key == MenuKey::Right ? 1 : titles - 1)) % titles) &&
            !m_open.empty()) {
            takeKey(MenuKey::Down);
        }
        return true;
    }
    case MenuKey::Enter:
        if (open.hot >= 0) {
            // Copied before openSubmenuOf, which can change the stack. It returns false for a
            // plain item, which is then chosen if it is enabled.
            const MenuItemInfo item = open.layout.rows[size_t(open.hot)].item;
            if (!openSubmenuOf(open.hot) && canBeChosen(item)) {
                choose(item);
            }
        }
        return true;
    }
    return true;
}

} // namespace OV::UIA::DETAIL
