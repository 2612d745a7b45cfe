#pragma once

// How the layer draws its menus: the bar above a window's client area and the drop-downs, laid out from the menu
// table and drawn into pictures with the compiled-in DejaVu faces. Physical pixels throughout. UI thread.

#include "OV/UIA/Font.h"
#include "OV/UIA/HMenu.h"
#include "OV/UIA/MenuColours.h"
#include "OV/UIA/Picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::UIA::DETAIL {

// An item text read for drawing: "&" marks the next character as the mnemonic ("&&" is "&"), and what follows a
// tab is the shortcut, shown right-aligned.
struct MenuLabel {
    std::string text;
    int32_t mnemonic = -1; // byte offset of the marked character in text, -1 for none
    std::string shortcut;
    bool operator==(const MenuLabel&) const = default;
};
MenuLabel parseMenuLabel(const std::string& itemText);

struct MenuRow {
    int position = 0; // in the menu
    MenuItemInfo item;
    PictureRect rect; // in the bar's or drop-down's picture
};

struct MenuLayout {
    MenuHandle menu = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<MenuRow> rows;
};

class MenuPainter {
public:
    // Sizes are those at 96 DPI times the scale.
    explicit MenuPainter(float scale = 1.0f);
    ~MenuPainter();
    MenuPainter(const MenuPainter&) = delete;
    MenuPainter& operator=(const MenuPainter&) = delete;

    // The process's painter for the scale (a window's DPI over 96), made on first use.
    static MenuPainter& forScale(float scale);
    static MenuPainter& instance() { return forScale(1.0f); }

    int32_t barHeight() const;
    // The bar's items in a row from the left, over the width.
    MenuLayout layoutBar(MenuHandle bar, int32_t width) const;
    // One column after another (an item with the new-column flag starts one), each as wide as its widest item.
    MenuLayout layoutPopup(MenuHandle popup) const;
    // hot: the row under the pointer or open, -1 for none.
    void drawBar(Picture& picture, const MenuLayout& layout, int hot, const MenuColours& colours) const;
    void drawPopup(Picture& picture, const MenuLayout& layout, int hot, const MenuColours& colours) const;

private:
    int32_t px(int32_t value) const;
    const Font& fontFor(const MenuItemInfo& item) const;
    int32_t rowHeight() const;
    void drawLabel(Picture& picture, const PictureRect& rect, const MenuItemInfo& item, uint32_t colour,
                   bool withShortcut) const;

    float m_scale = 1.0f;
    std::unique_ptr<FontFaceCache> m_faces;
    std::unique_ptr<Font> m_regular;
    std::unique_ptr<Font> m_bold;
};

// The row at the point, or -1.
int menuRowAt(const MenuLayout& layout, int32_t x, int32_t y);

} // namespace OV::UIA::DETAIL
