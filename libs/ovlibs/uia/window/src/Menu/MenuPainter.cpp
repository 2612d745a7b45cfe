/*
 * Lays out and paints menu bars and drop-downs. layoutBar and layoutPopup copy the items from the
 * menu table into rows with rectangles; drawBar and drawPopup paint those rows and menuRowAt finds
 * one by point, so picture and pointer agree while they share a layout. A later change to the menu
 * shows only after a new layout. Paddings and columns are scaled through px, while borders and
 * separator lines stay one pixel thick. The hot index counts layout rows, not menu positions.
 */
#include "MenuPainter.h"

#include "OV/GP/ResourceLists.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace OV::UIA::DETAIL {

namespace {

// The compiled-in faces: DejaVu Sans and DejaVu Sans Bold.
constexpr int32_t kMenuRegularFace = 1;
constexpr int32_t kMenuBoldFace = 2;
constexpr int32_t kMenuFontSize = 13;

constexpr int32_t kMenuBarPadding = 8; // left and right of a bar title
constexpr int32_t kMenuRowPadding = 3; // above and below a row's text
constexpr int32_t kMenuSeparatorHeight = 7;
constexpr int32_t kMenuCheckColumn = 22; // the check mark's column left of the text
constexpr int32_t kMenuShortcutGap = 24; // between the text and its shortcut
constexpr int32_t kMenuArrowColumn = 18; // the submenu arrow's column at the right
constexpr int32_t kMenuMinimumPopupWidth = 120;
constexpr int32_t kMenuBorder = 1;

// Bytes in a UTF-8 character, judged by its first byte: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3
// and 0xF0 gives 4. A continuation byte such as 0x80 counts as 1.
size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

} // namespace

// "&Save && exit", a tab and "Ctrl+S" give the text "Save & exit", mnemonic 0 and shortcut
// "Ctrl+S".
MenuLabel parseMenuLabel(const std::string& itemText) {
    MenuLabel label;
    const size_t tab = itemText.find('\t');
    // Without a tab, npos as the length takes the whole string.
    const std::string text = itemText.substr(0, tab);
    if (tab != std::string::npos) {
        label.shortcut = itemText.substr(tab + 1);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // The first marked character wins; later marks only lose their "&". The offset is
            // taken before the character is appended, so it points at that character.
            if (text[i] != '&' && label.mnemonic < 0) {
                label.mnemonic = int32_t(label.text.size());
            }
        } else if (text[i] == '&') {
            continue; // a lone "&" at the end marks nothing
        }
        label.text += text[i];
    }
    return label;
}

// A scale that is zero, negative or NaN becomes 1. The resources must be registered before the
// fonts ask for their faces by number. m_faces is declared before both fonts and so is destroyed
// after them, which keeps the cache pointer they are given valid for their whole life.
MenuPainter::MenuPainter(float scale) : m_scale(scale > 0 ? scale : 1.0f), m_faces(std::make_unique<FontFaceCache>()) {
    // Once per process; a program that carries the resources registered them before main already.
    GP::registerEmbeddedResources();
    FontDescription description;
    description.resourceNumber = kMenuRegularFace;
    description.size = px(kMenuFontSize);
    description.faceCache = m_faces.get();
    m_regular = std::make_unique<Font>(description);
    description.resourceNumber = kMenuBoldFace;
    m_bold = std::make_unique<Font>(description);
}

MenuPainter::~MenuPainter() = default;

// Painters are kept until the process ends, so the returned reference stays valid when others are
// added. The map has no lock, so calls belong on the UI thread.
MenuPainter& MenuPainter::forScale(float scale) {
    static std::map<float, std::unique_ptr<MenuPainter>> painters;
    std::unique_ptr<MenuPainter>& painter = painters[scale];
    if (!painter) {
        painter = std::make_unique<MenuPainter>(scale);
    }
    return *painter;
}

// Rounds to the nearest pixel, halves away from zero: at scale 1.5, 3 is 4.5 and becomes 5. Sums
// depend on where the rounding happens: px(3) + px(3) is 10 there, but px(6) is 9. Layout and
// drawing must therefore scale the same parts.
int32_t MenuPainter::px(int32_t value) const {
    return int32_t(std::lround(double(value) * double(m_scale)));
}

const Font& MenuPainter::fontFor(const MenuItemInfo& item) const {
    return (item.flags & kMenuItemDefault) != 0 ? *m_bold : *m_regular;
}

// Measured with the regular face for bold rows too, so text rows share one height.
int32_t MenuPainter::rowHeight() const {
    return m_regular->lineHeight() + 2 * px(kMenuRowPadding);
}

// The two extra pixels are the one above the titles and the one below, where drawBar puts its
// separator line; layoutBar's rectangles leave both free.
int32_t MenuPainter::barHeight() const {
    return rowHeight() + 2;
}

MenuLayout MenuPainter::layoutBar(MenuHandle bar, int32_t width) const {
    MenuLayout layout;
    layout.menu = bar;
    layout.width = std::max(width, 0);
    layout.height = barHeight();
    int32_t x = 0;
    const int count = menuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        MenuRow row;
        if (!readMenuItem(bar, i, row.item) || row.item.kind == MenuItemInfo::Separator) {
            continue;
        }
        // Skipped separators make row index and menu position differ: text, separator, text gives
        // rows 0 and 1 with positions 0 and 2.
        row.position = i;
        const MenuLabel label = parseMenuLabel(row.item.text);
        const int32_t itemWidth = fontFor(row.item).textWidth(label.text) + 2 * px(kMenuBarPadding);
        row.rect = {x, 1, x + itemWidth, layout.height - 1};
        x += itemWidth;
        layout.rows.push_back(std::move(row));
    }
    return layout;
}

// Works in two passes, because a column's width is known only after its last item. The first
// stacks the rows with x left at 0 and the second fills in x. At scale 1, columns 150 and 120 wide
// span 1 to 151 and 152 to 272, and the layout is 273 wide.
MenuLayout MenuPainter::layoutPopup(MenuHandle popup) const {
    MenuLayout layout;
    layout.menu = popup;
    struct Column {
        size_t firstRow = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    std::vector<Column> columns{{0, px(kMenuMinimumPopupWidth), 0}};
    const int count = menuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        MenuRow row;
        if (!readMenuItem(popup, i, row.item)) {
            continue;
        }
        row.position = i;
        // On the first row the flag is ignored, as it would leave an empty column before it.
        if ((row.item.flags & kMenuItemNewColumn) != 0 && !layout.rows.empty()) {
            columns.push_back({layout.rows.size(), px(kMenuMinimumPopupWidth), 0});
        }
        // Bound only after the push_back above, which may move the columns.
        Column& column = columns.back();
        int32_t height = px(kMenuSeparatorHeight);
        if (row.item.kind != MenuItemInfo::Separator) {
            const MenuLabel label = parseMenuLabel(row.item.text);
            const Font& font = fontFor(row.item);
            // The check and arrow columns count for every text row, used or not, so the texts of a
            // column line up.
            int32_t width = px(kMenuCheckColumn) + font.textWidth(label.text) + px(kMenuArrowColumn);
            if (!label.shortcut.empty()) {
                width += px(kMenuShortcutGap) + font.textWidth(label.shortcut);
            }
            column.width = std::max(column.width, width);
            height = rowHeight();
        }
        row.rect = {0, column.height, 0, column.height + height};
        column.height += height;
        layout.rows.push_back(std::move(row));
    }
    int32_t x = kMenuBorder;
    int32_t tallest = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        const size_t end = c + 1 < columns.size() ? columns[c + 1].firstRow : layout.rows.size();
        for (size_t r = columns[c].firstRow; r < end; ++r) {
            PictureRect& rect = layout.rows[r].rect;
            rect = {x, rect.y0 + kMenuBorder, x + columns[c].width, rect.y1 + kMenuBorder};
        }
        // Leaves one pixel between columns, where drawPopup draws the dividing line.
        x += columns[c].width + (c + 1 < columns.size() ? kMenuBorder : 0);
        tallest = std::max(tallest, columns[c].height);
    }
    layout.width = x + kMenuBorder;
    // A popup without items still gets the height of one row, and its width comes from the minimum
    // column.
    layout.height = std::max(tallest, rowHeight()) + 2 * kMenuBorder;
    return layout;
}

void MenuPainter::drawLabel(Picture& picture, const PictureRect& rect, const MenuItemInfo& item, uint32_t colour,
                            bool withShortcut) const {
    const Font& font = fontFor(item);
    const MenuLabel label = parseMenuLabel(item.text);
    drawTextInRect(font, picture, rect, label.text, colour, kAlignLeft);
    if (label.mnemonic >= 0 && size_t(label.mnemonic) < label.text.size()) {
        const int32_t start = rect.x0 + font.textWidth(label.text.c_str(), label.mnemonic);
        // The marked character may take several bytes; the underline has to measure them all, not
        // just the first.
        const size_t length = utf8Length(static_cast<unsigned char>(label.text[size_t(label.mnemonic)]));
        const int32_t width = font.textWidth(label.text.c_str() + label.mnemonic, std::ptrdiff_t(length));
        // One pixel below the baseline of a line centred in the rectangle: height 22, line height
        // 16 and ascent 12 give y0 + 3 + 12 + 1.
        const int32_t baseline = rect.y0 + (rect.height() - font.lineHeight()) / 2 + font.ascent() + 1;
        picture.drawHorizontalLine(start, baseline, width, colour);
    }
    if (withShortcut && !label.shortcut.empty()) {
        drawTextInRect(font, picture, rect, label.shortcut, colour, kAlignRight);
    }
}

void MenuPainter::drawBar(Picture& picture, const MenuLayout& layout, int hot, const MenuColours& colours) const {
    // A bar of width 0 still gets a picture one pixel wide.
    picture.setSize(std::max(layout.width, 1), layout.height, false);
    picture.fill(colours.face);
    picture.drawHorizontalLine(0, layout.height - 1, layout.width, colours.separator);
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        const MenuRow& row = layout.rows[r];
        // A greyed title does not light up, even when hot names its row.
        const bool isHot = int(r) == hot && (row.item.flags & kMenuItemGreyed) == 0;
        if (isHot) {
            picture.fillRect(row.rect.x0, row.rect.y0, row.rect.width(), row.rect.height(), colours.hotFace);
        }
        const uint32_t colour = isHot                                     ? colours.hotText
                                : (row.item.flags & kMenuItemGreyed) != 0 ? colours.greyedText
                                                                          : colours.text;
        const PictureRect text{row.rect.x0 + px(kMenuBarPadding), row.rect.y0, row.rect.x1 - px(kMenuBarPadding) + 1,
                               row.rect.y1};
        drawLabel(picture, text, row.item, colour, false);
    }
}

void MenuPainter::drawPopup(Picture& picture, const MenuLayout& layout, int hot, const MenuColours& colours) const {
    picture.setSize(layout.width, layout.height, false);
    picture.fill(colours.face);
    picture.drawRect(0, 0, layout.width, layout.height, colours.frame);
    // Rows of one column share their x0, so a changed x0 means a new column. The -1 keeps the
    // leftmost column from getting a line.
    int32_t lastColumn = -1;
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        const MenuRow& row = layout.rows[r];
        if (lastColumn >= 0 && row.rect.x0 != lastColumn) {
            // A new column: a line down its left side.
            picture.drawVerticalLine(row.rect.x0 - 1, kMenuBorder, layout.height - 2 * kMenuBorder, colours.separator);
        }
        lastColumn = row.rect.x0;
        if (row.item.kind == MenuItemInfo::Separator) {
            picture.drawHorizontalLine(row.rect.x0 + 2, row.rect.y0 + px(kMenuSeparatorHeight) / 2,
                                       row.rect.width() - 4, colours.separator);
            // Separators end here: they are neither highlighted nor labelled, even when hot names
            // one.
            continue;
        }
        const bool greyed = (row.item.flags & kMenuItemGreyed) != 0;
        const bool isHot = int(r) == hot && !greyed;
        if (isHot) {
            picture.fillRect(row.rect.x0, row.rect.y0, row.rect.width(), row.rect.height(), colours.hotFace);
        }
        const uint32_t colour = isHot ? colours.hotText : greyed ? colours.greyedText : colours.text;
        if ((row.item.flags & kMenuItemChecked) != 0) {
            // A tick in the check column.
            const int32_t x = row.rect.x0 + px(6);
            const int32_t y = row.rect.y0 + row.rect.height() / 2;
            // Each pass repeats both strokes one pixel lower to thicken the tick. At scale 1 it
            // runs from x down to x + 3 and up to x + 9, twice.
            for (int32_t thick = 0; thick < std::max(px(2), 2); ++thick) {
                picture.drawLine(x, y + thick, x + px(3), y + px(3) + thick, colour);
                picture.drawLine(x + px(3), y + px(3) + thick, x + px(9), y - px(3) + thick, colour);
            }
        }
        if (row.item.kind == MenuItemInfo::Submenu) {
            // A small arrow pointing right in the arrow column.
            const int32_t x = row.rect.x1 - px(kMenuArrowColumn) + px(6);
            const int32_t y = row.rect.y0 + row.rect.height() / 2;
            const int32_t half = px(3);
            // Each vertical line is two pixels shorter than the one before: half = 3 gives 7, 5, 3
            // and 1, ending in the tip.
            for (int32_t i = 0; i <= half; ++i) {
                picture.drawVerticalLine(x + i, y - half + i, 2 * (half - i) + 1, colour);
            }
        }
        // Label and shortcut share this rectangle, one aligned left and the other right; the gap
        // that layoutPopup adds to the width keeps them apart.
        const PictureRect text{row.rect.x0 + px(kMenuCheckColumn), row.rect.y0, row.rect.x1 - px(kMenuArrowColumn),
                               row.rect.y1};
        drawLabel(picture, text, row.item, colour, true);
    }
}

// Right and bottom edges are exclusive, so a point on the edge between two rows belongs to the
// lower one. Separators and greyed rows are returned too; borders and the space under a short
// column give -1.
int menuRowAt(const MenuLayout& layout, int32_t x, int32_t y) {
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        const PictureRect& rect = layout.rows[r].rect;
        if (x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1) {
            return int(r);
        }
    }
    return -1;
}

} // namespace OV::UIA::DETAIL
