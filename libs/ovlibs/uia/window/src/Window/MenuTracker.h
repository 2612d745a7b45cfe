#pragma once

// The open drop-downs of a window's menu bar. One menu is open at a time in the process: pressing a title of the
// bar opens its drop-down (after the window was asked for the item states), moving over a submenu entry opens the
// submenu beside it, releasing the button over an enabled item closes everything and sends the item's command,
// and a press anywhere else, or the window losing the focus, closes everything. While a menu is open the pointer
// is grabbed for the window and every pointer input goes here. UI thread.

#include "../Menu/MenuPainter.h"

#include "platform/window/WindowSystem.h"

#include <vector>

namespace OV::UIA::DETAIL {

class WindowImplSystem;

// The keys that work an open menu.
enum class MenuKey { Escape, Left, Right, Up, Down, Enter };

class MenuTracker {
public:
    static MenuTracker& instance();

    // Opens the drop-down of the bar title at the physical client x of the window; false when none opened. A title
    // that is a command of its own sends it instead.
    bool openFromBar(WindowImplSystem& window, int32_t x);
    bool isOpen() const { return m_window != nullptr; }
    // The bar title whose drop-down is open in the window, -1 for none.
    int openBarItem(const WindowImplSystem& window) const;
    // Takes the input of the drop-downs, and every pointer input while a menu is open; true when taken.
    bool takeInput(const Platform::WindowInput& input);
    // A menu key while a menu is open; true when taken (false while none is open). Up and Down move through the
    // deepest drop-down's items (separators skipped, wrapping round); Right opens the submenu of the item, or else
    // the next title's drop-down; Left closes a submenu, or else opens the previous title's; Enter chooses the
    // item as a click would (a submenu opens); Escape closes the deepest drop-down and with the last one the menu.
    bool takeKey(MenuKey key);
    // The item under the pointer or the keyboard in the deepest drop-down, -1 for none.
    int hotItem() const { return m_open.empty() ? -1 : m_open.back().hot; }
    // Closes every drop-down.
    void close();
    // The window or its bar goes away: closes when its menu is open, without drawing anything.
    void forget(const WindowImplSystem& window);
    // The open drop-downs' native windows, the first below the bar.
    std::vector<Platform::NativeWindow> openWindows() const;

private:
    struct OpenMenu {
        MenuLayout layout;
        Platform::NativeWindow native = 0;
        Platform::ScreenPoint origin;
        int hot = -1;
        float scale = 1.0f; // the window's DPI over 96
    };

    // Asks the window for the states, then shows the menu's drop-down at the screen point.
    bool openMenu(MenuHandle menu, Platform::ScreenPoint at);
    void closeFrom(size_t level);
    void draw(const OpenMenu& open) const;
    void setHot(size_t level, int row);
    void onPointer(const Platform::WindowInput& input);
    // The bar title under the screen point, -1 when the point is not on the bar.
    int barItemAt(Platform::ScreenPoint point) const;
    bool switchToBarItem(int item);
    // Opens the submenu of the row of the deepest drop-down, its first item under the keyboard.
    bool openSubmenuOf(int row);
    // Closes everything and sends the command of the item.
    void choose(const MenuItemInfo& item);

    WindowImplSystem* m_window = nullptr;
    int m_barItem = -1;
    std::vector<OpenMenu> m_open;
};

} // namespace OV::UIA::DETAIL
