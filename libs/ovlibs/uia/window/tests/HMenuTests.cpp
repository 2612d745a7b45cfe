/*
 * Checks menus that are addressed by handle: building a tree, reading items back, finding and
 * enabling them by id, filling the accelerator map from the tree and refusing handles of destroyed
 * menus. The fixture builds the same bar for each test and destroys it through the bar's handle.
 * The ids and positions set there are the numbers that the tests compare against.
 */
#include "OV/UIA/HMenu.h"

#include "OV/UIA/AcceleratorManagerImplMap.h"
#include "OV/UIA/Application.h"

#include <gtest/gtest.h>

namespace OV::UIA {
namespace {

// A bar "&File" (Open, separator, Recent > (One, Two)) and "&View" (Toggle &Labels with Ctrl+L, Help with F1).
class MenuTreeTests : public ::testing::Test {
protected:
    // Position -1 appends, so the order of these calls fixes the positions used in the tests. Each
    // step is asserted because a missing item would shift those after it.
    void SetUp() override {
        ASSERT_TRUE(m_bar.createMenuBar());
        ASSERT_TRUE(m_file.createPopupMenu());
        ASSERT_TRUE(m_recent.createPopupMenu());
        ASSERT_TRUE(m_view.createPopupMenu());
        // The last argument packs modifier bits and a key, and the shortcut text is derived from
        // it: 0x2000004F is the Ctrl bit 0x20000000 plus 0x4F, the letter O.
        ASSERT_TRUE(m_recent.insertItem(-1, "One", 301, 0, 0x20000031));
        ASSERT_TRUE(m_recent.insertItem(-1, "Two", 302, kMenuItemGreyed, 0));
        ASSERT_TRUE(m_file.insertItem(-1, "&Open...", 101, kMenuItemDefault, 0x2000004F));
        ASSERT_TRUE(m_file.insertSeparator(-1));
        ASSERT_TRUE(m_file.insertSubmenu(-1, "Recent", m_recent));
        ASSERT_TRUE(m_view.insertItem(-1, "Toggle &Labels", 201, kMenuItemChecked, 0x2000004C));
        ASSERT_TRUE(m_view.insertItem(-1, "&Open Manual...", 202, kMenuItemNewColumn, 0x10001));
        ASSERT_TRUE(m_bar.insertSubmenu(-1, "&File", m_file));
        ASSERT_TRUE(m_bar.insertSubmenu(-1, "&View", m_view));
    }
    // A destroyed menu takes its attached submenus with it, so the bar is enough.
    void TearDown() override { destroyMenu(m_bar.handle); }

    HMenuBar m_bar;
    HPopupMenu m_file, m_recent, m_view;
};

TEST_F(MenuTreeTests, ItemsKeepTextShortcutStateAndKeyCode) {
    MenuItemInfo item;
    ASSERT_TRUE(readMenuItem(m_view.handle, 0, item));
    // The derived shortcut follows the item's own text after a tab.
    EXPECT_EQ(item.text, "Toggle &Labels\tCtrl+L");
    EXPECT_EQ(item.flags, kMenuItemChecked);
    EXPECT_EQ(item.data, 0x2000004Cu);
    ASSERT_TRUE(readMenuItem(m_view.handle, 1, item));
    EXPECT_EQ(item.text, "&Open Manual...\tF1");
    EXPECT_EQ(item.flags, kMenuItemNewColumn);
    ASSERT_TRUE(readMenuItem(m_recent.handle, 1, item));
    EXPECT_EQ(item.text, "Two"); // key part 0: no shortcut text
    EXPECT_TRUE(isMenuBar(m_bar.handle));
    EXPECT_FALSE(isMenuBar(m_file.handle));

    EXPECT_EQ(m_file.itemCount(), 3);
    // The kinds are 0 for a plain item, 2 for a separator and 1 for a submenu.
    EXPECT_EQ(m_file.itemKind(0), 0u);
    EXPECT_EQ(m_file.itemKind(1), 2u);
    EXPECT_EQ(m_file.itemKind(2), 1u);
    EXPECT_EQ(m_file.itemId(0), 101);
    // A submenu entry has no command, which is reported as -1.
    EXPECT_EQ(m_file.itemId(2), -1);
    // The positions are 0 to 2, so 3 is just past the end.
    EXPECT_FALSE(readMenuItem(m_file.handle, 3, item));
}

TEST_F(MenuTreeTests, PositionsInsertAndDelete) {
    // Inserting at 0 gives 300, 301, 302; inserting at 2 then puts 305 in front of 302.
    ASSERT_TRUE(m_recent.insertItem(0, "Zero", 300, 0, 0));
    ASSERT_TRUE(m_recent.insertItem(2, "Between", 305, 0, 0));
    // A position past the end is refused and not moved to the end, and -2 is refused although -1
    // appends.
    EXPECT_FALSE(m_recent.insertItem(9, "Far", 306, 0, 0));
    EXPECT_FALSE(m_recent.insertItem(-2, "Before", 307, 0, 0));
    const int32_t ids[] = {300, 301, 305, 302};
    ASSERT_EQ(m_recent.itemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_recent.itemId(i), ids[i]) << i;
    }
    EXPECT_TRUE(m_recent.deleteItem(0));
    // Three items are left after the first deletion, so the last position is 2.
    EXPECT_FALSE(m_recent.deleteItem(3));
    EXPECT_EQ(m_recent.itemId(0), 301);
}

TEST_F(MenuTreeTests, FindAndEnableReachThroughSubmenusAndSeparators) {
    MenuHandle menu = 0;
    int position = -1;
    // The search starts at the bar but returns the menu that directly holds the item, here two
    // levels down, and the position within that menu.
    ASSERT_TRUE(m_bar.findItem(302, menu, position));
    EXPECT_EQ(menu, m_recent.handle);
    EXPECT_EQ(position, 1);
    ASSERT_TRUE(m_bar.findItem(202, menu, position));
    EXPECT_EQ(menu, m_view.handle);
    EXPECT_EQ(position, 1);

    m_bar.enableItem(302, true);
    m_bar.enableItem(201, false);
    MenuItemInfo item;
    ASSERT_TRUE(readMenuItem(m_recent.handle, 1, item));
    EXPECT_EQ(item.flags, 0u);
    ASSERT_TRUE(readMenuItem(m_view.handle, 0, item));
    // Disabling adds the greyed bit and keeps the check mark.
    EXPECT_EQ(item.flags, kMenuItemChecked | kMenuItemGreyed);

    const MenuItemQuery query{101, &m_file};
    query.setEnabled(false);
    ASSERT_TRUE(readMenuItem(m_file.handle, 0, item));
    EXPECT_EQ(item.flags, kMenuItemDefault | kMenuItemGreyed);

    // Unknown ids change nothing; a separator's id is never matched.
    m_bar.enableItem(999, false);
    EXPECT_FALSE(m_bar.findItem(999, menu, position));
    EXPECT_FALSE(m_bar.findItem(0, menu, position));
}

TEST_F(MenuTreeTests, InstallingTheBarFillsTheApplicationsAcceleratorsFromNestedSubmenus) {
    Application application;
    AcceleratorManagerImplMap& map = application.acceleratorMap();
    map.add(0x00000041, 999); // cleared first
    application.installMenuBar(m_bar);
    EXPECT_EQ(application.menuBar().handle, m_bar.handle);
    struct Case {
        uint32_t keyCode;
        int32_t command;
    };
    // 0x41 gives 0 because installing the bar dropped the earlier entry. 0x20800031 is the key of
    // item 301 with the keypad bit 0x00800000 added, and it finds the same command.
    const Case cases[] = {
        {0x2000004F, 101}, {0x2000004C, 201}, {0x00010001, 202}, {0x20000031, 301},
        {0x20800031, 301}, {0x00000041, 0},   {0x00000000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.lookup(c.keyCode), c.command) << std::hex << c.keyCode;
    }
}

TEST_F(MenuTreeTests, DestroyedMenusAreRefusedNotFollowed) {
    const MenuHandle recent = m_recent.handle;
    const MenuHandle file = m_file.handle;
    // A menu inside itself would be a cycle, which a search through submenus could follow without
    // end.
    EXPECT_FALSE(m_recent.insertSubmenu(-1, "Self", m_recent));
    ASSERT_TRUE(m_bar.deleteItem(0));
    destroyMenu(file); // takes its submenu with it
    EXPECT_EQ(menuItemCount(file), -1);
    EXPECT_EQ(menuItemCount(recent), -1);
    // The wrapper objects still hold the old handles, so these calls have to notice that the menu
    // behind them is gone.
    EXPECT_FALSE(m_recent.insertItem(-1, "Late", 1, 0, 0));
    EXPECT_FALSE(m_bar.insertSubmenu(-1, "Gone", m_file));
    // The wrapper reports 0 for a destroyed menu, where menuItemCount reports -1.
    EXPECT_EQ(m_file.itemCount(), 0);
    MenuHandle menu = 0;
    int position = 0;
    EXPECT_FALSE(m_bar.findItem(301, menu, position));
    EXPECT_TRUE(m_bar.findItem(201, menu, position));
}

} // namespace
} // namespace OV::UIA
