/*
 * Keeps the process's menus in one table keyed by handle, which the HMenu methods and the free
 * functions read and change through short callbacks under its mutex. Items name their submenus by
 * handle, so a destroyed submenu reads as missing instead of dangling. Walks over a menu tree, in
 * findItem and collectAccelerators, copy one item at a time and take the lock anew for each, so
 * the tree is not frozen while they run.
 */
#include "OV/UIA/HMenu.h"

#include "OV/UIA/KeyNames.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace OV::UIA {

namespace {

struct NativeMenu {
    bool bar = false;
    std::vector<MenuItemInfo> items;
};

// Every live menu of the process by handle. Handles count up and are never reused, so a stale handle finds nothing.
class MenuTable {
public:
    MenuHandle create(bool bar) {
        std::lock_guard lock(m_mutex);
        const MenuHandle handle = ++m_lastHandle;
        m_menus[handle].bar = bar;
        return handle;
    }

    // Takes the menu and everything below it, using a worklist instead of recursion. A submenu
    // reached twice, or through a loop, is gone by the second visit and is skipped. Items in other
    // menus that name a destroyed one stay where they are.
    void destroy(MenuHandle handle) {
        std::lock_guard lock(m_mutex);
        std::vector<MenuHandle> pending{handle};
        while (!pending.empty()) {
            const MenuHandle next = pending.back();
            pending.pop_back();
            const auto found = m_menus.find(next);
            if (found == m_menus.end()) {
                continue;
            }
            // The submenus are noted before the erase, which destroys the items that name them.
            for (const MenuItemInfo& item : found->second.items) {
                if (item.kind == MenuItemInfo::Submenu) {
                    pending.push_back(item.submenu);
                }
            }
            m_menus.erase(found);
        }
    }

    // Runs `use` on the live menu, under the table's lock; false when there is none.
    template <typename Use> bool with(MenuHandle handle, Use&& use) {
        std::lock_guard lock(m_mutex);
        const auto found = m_menus.find(handle);
        if (found == m_menus.end()) {
            return false;
        }
        // The mutex is not recursive: `use` must not reach the table again, not even through
        // menuItemCount or readMenuItem.
        use(found->second);
        return true;
    }

private:
    std::mutex m_mutex;
    std::map<MenuHandle, NativeMenu> m_menus;
    MenuHandle m_lastHandle = 0;
};

MenuTable& menus() {
    static MenuTable table;
    return table;
}

// Position -1 appends, otherwise the item goes before the one at that position. With 3 items, 3
// and -1 both append, while 4 and -2 insert nothing and return false, as does a handle without a
// menu.
bool insert(MenuHandle menu, int position, MenuItemInfo item) {
    bool inserted = false;
    menus().with(menu, [&](NativeMenu& m) {
        if (position < -1 || position > int(m.items.size())) {
            return;
        }
        m.items.insert(position == -1 ? m.items.end() : m.items.begin() + position, std::move(item));
        inserted = true;
    });
    return inserted;
}

} // namespace

bool HMenuBar::createMenuBar() {
    handle = menus().create(true);
    return true;
}

bool HPopupMenu::createPopupMenu() {
    handle = menus().create(false);
    return true;
}

bool HMenu::insertItem(int position, const std::string& text, int32_t id, uint32_t flags, uint32_t keyCode) {
    MenuItemInfo item;
    item.text = text;
    const std::string shortcut = shortcutText(keyCode);
    if (!shortcut.empty()) {
        // parseMenuLabel splits the text at the first tab again to draw the shortcut apart.
        item.text += '\t' + shortcut;
    }
    item.flags = flags & (kMenuItemGreyed | kMenuItemChecked | kMenuItemNewColumn | kMenuItemDefault);
    item.id = id;
    // collectAccelerators reads the key code from here; 0 means the item has none.
    item.data = keyCode;
    return insert(handle, position, std::move(item));
}

bool HMenu::insertSeparator(int position) {
    MenuItemInfo item;
    item.kind = MenuItemInfo::Separator;
    return insert(handle, position, std::move(item));
}

bool HMenu::insertSubmenu(int position, const std::string& title, const HMenu& popup) {
    // Only direct self-insertion is caught here. Two menus can still hold each other, and the
    // visited lists in findItem and collectAccelerators end such a walk.
    if (popup.handle == handle || menuItemCount(popup.handle) < 0) {
        return false; // a menu never holds itself, nor a menu that does not exist
    }
    MenuItemInfo item;
    item.kind = MenuItemInfo::Submenu;
    item.text = title;
    item.submenu = popup.handle;
    return insert(handle, position, std::move(item));
}

// Deleting a Submenu item leaves the menu it names alive in the table; destroyMenu on that handle
// removes it.
bool HMenu::deleteItem(int position) {
    bool deleted = false;
    menus().with(handle, [&](NativeMenu& m) {
        if (position >= 0 && position < int(m.items.size())) {
            m.items.erase(m.items.begin() + position);
            deleted = true;
        }
    });
    return deleted;
}

int HMenu::itemCount() const {
    // A missing menu counts -1 in menuItemCount and reads as empty here.
    return std::max(menuItemCount(handle), 0);
}

int32_t HMenu::itemId(int position) const {
    MenuItemInfo item;
    return readMenuItem(handle, position, item) && item.kind == MenuItemInfo::Text ? item.id : -1;
}

uint32_t HMenu::itemKind(int position) const {
    MenuItemInfo item;
    return readMenuItem(handle, position, item) ? uint32_t(item.kind) : 0;
}

void HMenu::enableItem(int32_t id, bool enabled) {
    MenuHandle menu = 0;
    int position = 0;
    // The search locks the table for itself, so it has to be over before `with` takes the lock
    // below.
    if (!findItem(id, menu, position)) {
        return; // no item has that id: nothing changes
    }
    menus().with(menu, [&](NativeMenu& m) {
        uint32_t& flags = m.items[size_t(position)].flags;
        flags = enabled ? flags & ~kMenuItemGreyed : flags | kMenuItemGreyed;
    });
}

// On a miss, menu and position keep their values. If a submenu holding id 7 stands before a plain
// item with id 7, the one inside the submenu is found, and menu is the submenu's handle rather
// than this one.
bool HMenu::findItem(int32_t id, MenuHandle& menu, int& position) const {
    // Depth first, the first hit wins; a menu already visited is not searched again.
    std::vector<MenuHandle> visited;
    // The lambda receives itself as `self`, since its body cannot use the name `search` while its
    // type is still being deduced.
    const auto search = [&](auto&& self, MenuHandle current) -> bool {
        for (MenuHandle seen : visited) {
            if (seen == current) {
                return false;
            }
        }
        visited.push_back(current);
        // -1 for a stale submenu handle, so the loop below does not run.
        const int count = menuItemCount(current);
        for (int i = 0; i < count; ++i) {
            MenuItemInfo item;
            if (!readMenuItem(current, i, item) || item.kind == MenuItemInfo::Separator) {
                continue;
            }
            if (item.kind == MenuItemInfo::Submenu) {
                if (self(self, item.submenu)) {
                    return true;
                }
                continue;
            }
            if (item.id == id) {
                menu = current;
                position = i;
                return true;
            }
        }
        return false;
    };
    return search(search, handle);
}

// Copies the item out, so the caller holds no reference into the table once the lock is released.
// On false, item is left untouched.
bool readMenuItem(MenuHandle menu, int position, MenuItemInfo& item) {
    bool found = false;
    menus().with(menu, [&](NativeMenu& m) {
        if (position >= 0 && position < int(m.items.size())) {
            item = m.items[size_t(position)];
            found = true;
        }
    });
    return found;
}

// -1 tells a missing menu from an empty one, which gives 0; insertSubmenu relies on this.
int menuItemCount(MenuHandle menu) {
    int count = -1;
    menus().with(menu, [&](NativeMenu& m) { count = int(m.items.size()); });
    return count;
}

bool isMenuBar(MenuHandle menu) {
    bool bar = false;
    menus().with(menu, [&](NativeMenu& m) { bar = m.bar; });
    return bar;
}

void destroyMenu(MenuHandle menu) {
    menus().destroy(menu);
}

// Rebuilds the accelerators from nothing, level by level. `list` is both the queue and the record
// of menus seen, so a shared or looping submenu contributes once. It is walked by index because
// push_back may move its storage.
void collectAccelerators(MenuHandle bar, AcceleratorManagerImpl& accelerators) {
    accelerators.clear();
    std::vector<MenuHandle> list{bar};
    for (size_t next = 0; next < list.size(); ++next) {
        const int count = menuItemCount(list[next]);
        for (int i = 0; i < count; ++i) {
            MenuItemInfo item;
            if (!readMenuItem(list[next], i, item)) {
                continue;
            }
            if (item.kind == MenuItemInfo::Submenu) {
                bool known = false;
                for (MenuHandle seen : list) {
                    known = known || seen == item.submenu;
                }
                if (!known) {
                    list.push_back(item.submenu);
                }
            } else if (item.kind == MenuItemInfo::Text && item.data != 0) {
                accelerators.add(item.data, item.id);
            }
        }
    }
}

} // namespace OV::UIA
