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
    // Closes every drop-down.
    void close();
    // The window or its bar goes away: closes when its menu is open.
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

    WindowImplSystem* m_window = nullptr;
    int m_barItem = -1;
    std::vector<OpenMenu> m_open;
};

} // namespace OV::UIA::DETAIL
