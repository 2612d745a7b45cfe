#pragma once

// Menu bars and popup menus. The menus themselves live in a process-wide table of this layer and are reached by
// handle; a handle of a destroyed menu is refused, never followed. The wrappers never destroy their menu: a bar
// attached to a window belongs to the window, and a popup inserted into another menu belongs to that menu.

#include "OV/UIA/AcceleratorManagerImplMap.h"

#include <cstdint>
#include <string>

namespace OV::UIA {

using MenuHandle = uintptr_t; // 0: no menu

// Item flags of insertItem.
inline constexpr uint32_t kMenuItemGreyed = 1;
inline constexpr uint32_t kMenuItemChecked = 2;
inline constexpr uint32_t kMenuItemNewColumn = 4;
inline constexpr uint32_t kMenuItemDefault = 8;

// One item of a menu as the menu keeps it (the drawn menus and the scripted tests read these).
struct MenuItemInfo {
    enum Kind : uint32_t { Text = 0, Submenu = 1, Separator = 2 };
    Kind kind = Text;
    std::string text;       // with its shortcut text after a tab
    uint32_t flags = 0;     // kMenuItem* bits
    int32_t id = 0;         // command id
    uint32_t data = 0;      // the key code of a text item
    MenuHandle submenu = 0; // the popup of a submenu entry
};

class HMenu {
public:
    virtual ~HMenu() = default;

    // Position -1 appends at the end.
    bool insertItem(int position, const std::string& text, int32_t id, uint32_t flags, uint32_t keyCode);
    bool insertSeparator(int position);
    bool insertSubmenu(int position, const std::string& title, const HMenu& popup);
    bool deleteItem(int position);
    int itemCount() const;
    int32_t itemId(int position) const;
    // 1 for a submenu, 2 for a separator, 0 otherwise.
    uint32_t itemKind(int position) const;
    void enableItem(int32_t id, bool enabled);
    bool findItem(int32_t id, MenuHandle& menu, int& position) const;

    MenuHandle handle = 0;
};

class HMenuBar : public HMenu {
public:
    bool createMenuBar();
};

class HPopupMenu : public HMenu {
public:
    bool createPopupMenu();
};

// The data of the menu events 1201 and 1202: the item's command id, then the menu concerned.
struct MenuItemQuery {
    int32_t id = 0;
    HMenu* menu = nullptr;
    void setEnabled(bool enabled) const {
        if (menu != nullptr) {
            menu->enableItem(id, enabled);
        }
    }
};

// Reads the menu table. False for a handle of no live menu or a position out of range.
bool readMenuItem(MenuHandle menu, int position, MenuItemInfo& item);
int menuItemCount(MenuHandle menu); // -1 for no live menu
bool isMenuBar(MenuHandle menu);

// Destroys a menu and the submenus it holds (what a window does with its bar when it is replaced or destroyed).
void destroyMenu(MenuHandle menu);

// Clears the map, then adds the shortcut of every text item reachable from the bar (the bar first, then each
// submenu as it is found).
void collectAccelerators(MenuHandle bar, AcceleratorManagerImpl& accelerators);

} // namespace OV::UIA
