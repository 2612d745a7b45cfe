/*
 * Measures and paints menu bars and popups. A layout call reads the items of a menu into rows with
 * rectangles, a draw call paints those rows into a picture, and menuRowAt() maps a point back to a
 * row using the same rectangles. Rows are addressed by their index in the layout, which differs
 * from the item's position in the menu once an item has been left out. Measuring and drawing both
 * go through parseMenuLabel() and fontFor(), and must keep doing so for the text to fit its row.
 */
#include "MenuPainter.h"

#include "OV/GP/ResourceLists.h"

#include <algorithm>

namespace OV::UIA::DETAIL {

namespace {

// The compiled-in faces: DejaVu Sans and DejaVu Sans Bold.
constexpr int32_t kRegularFace = 1;
constexpr int32_t kBoldFace = 2;
constexpr int32_t kFontSize = 13;

constexpr int32_t kBarPadding = 8;       // left and right of a bar title
constexpr int32_t kRowPadding = 3;       // above and below a row's text
constexpr int32_t kSeparatorHeight = 7;
constexpr int32_t kCheckColumn = 22;     // the check mark's column left of the text
constexpr int32_t kShortcutGap = 24;     // between the text and its shortcut
constexpr int32_t kArrowColumn = 18;     // the submenu arrow's column at the right
constexpr int32_t kMinimumPopupWidth = 120;
constexpr int32_t kBorder = 1;

constexpr uint32_t kFace = 0xFFF0F0F0;
constexpr uint32_t kFrame = 0xFF808080;
constexpr uint32_t kSeparatorLine = 0xFFC0C0C0;
constexpr uint32_t kText = 0xFF000000;
constexpr uint32_t kGreyedText = 0xFFA0A0A0;
constexpr uint32_t kHotFace = 0xFF3070C0;
constexpr uint32_t kHotText = 0xFFFFFFFF;

// Byte length of a UTF-8 character, judged by its first byte alone: 0xC3 gives 2, 0xE2 gives 3. A
// stray continuation byte such as 0x80 counts as 1.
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

// Splits at the first tab and resolves the "&" marks: "&Open\tCtrl+O" gives text "Open", mnemonic
// 0 and shortcut "Ctrl+O", while "A&&B" gives "A&B" without a mnemonic. The mnemonic is a byte
// offset into the stripped text, not into the item's text. Only the first mark counts; later
// single marks are removed without effect. Marks in the shortcut are left as they are.
MenuLabel parseMenuLabel(const std::string& itemText) {
    MenuLabel label;
    const size_t tab = itemText.find('\t');
    // Without a tab, find() returned npos and this takes the whole string.
    const std::string text = itemText.substr(0, tab);
    if (tab != std::string::npos) {
        label.shortcut = itemText.substr(tab + 1);
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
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

MenuPainter::MenuPainter() : m_faces(std::make_unique<FontFaceCache>()) {
    // Once per process; a program that carries the resources registered them before main already.
    GP::registerEmbeddedResources();
    FontDescription description;
    description.resourceNumber = kRegularFace;
    description.size = kFontSize;
    description.faceCache = m_faces.get();
    m_regular = std::make_unique<Font>(description);
    // The rest of the description is reused, so both fonts share one size and one face cache.
    description.resourceNumber = kBoldFace;
    m_bold = std::make_unique<Font>(description);
}

MenuPainter::~MenuPainter() = default;

// Built on first use, which is when the resources are registered and the fonts made.
MenuPainter& MenuPainter::instance() {
    static MenuPainter painter;
    return painter;
}

// Default items are bold, and therefore wider; a width measured with the other font would not
// match what is drawn.
const Font& MenuPainter::fontFor(const MenuItemInfo& item) const {
    return (item.flags & kMenuItemDefault) != 0 ? *m_bold : *m_regular;
}

int32_t MenuPainter::rowHeight() const {
    return m_regular->lineHeight() + 2 * kRowPadding;
}

// One pixel above and one below the titles; drawBar() puts its separator line in the lower one.
int32_t MenuPainter::barHeight() const {
    return rowHeight() + 2;
}

// Places the titles from left to right without wrapping. The given width only sizes the bar, so
// titles may extend beyond it. Separators and unreadable items get no row: with File, a separator
// and Help, rows 0 and 1 have positions 0 and 2.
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
        row.position = i;
        const MenuLabel label = parseMenuLabel(row.item.text);
        const int32_t itemWidth = fontFor(row.item).textWidth(label.text) + 2 * kBarPadding;
        row.rect = {x, 1, x + itemWidth, layout.height - 1};
        x += itemWidth;
        layout.rows.push_back(std::move(row));
    }
    return layout;
}

// Works in two passes. The first stacks rows into columns and finds each column's widest row; the
// second fills in the x coordinates, which cannot be known before every column's width is final.
MenuLayout MenuPainter::layoutPopup(MenuHandle popup) const {
    MenuLayout layout;
    layout.menu = popup;
    struct Column {
        size_t firstRow = 0;
        int32_t width = kMinimumPopupWidth;
        int32_t height = 0;
    };
    std::vector<Column> columns(1);
    const int count = menuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        MenuRow row;
        if (!readMenuItem(popup, i, row.item)) {
            continue;
        }
        row.position = i;
        // The flag is ignored on the first row, which would otherwise leave an empty column at the
        // left.
        if ((row.item.flags & kMenuItemNewColumn) != 0 && !layout.rows.empty()) {
            columns.push_back({layout.rows.size(), kMinimumPopupWidth, 0});
        }
        // Fetched anew for each row, since the push_back above can move the columns in memory.
        Column& column = columns.back();
        int32_t height = kSeparatorHeight;
        if (row.item.kind != MenuItemInfo::Separator) {
            const MenuLabel label = parseMenuLabel(row.item.text);
            const Font& font = fontFor(row.item);
            int32_t width = kCheckColumn + font.textWidth(label.text) + kArrowColumn;
            if (!label.shortcut.empty()) {
                width += kShortcutGap + font.textWidth(label.shortcut);
            }
            // A text of 50 pixels with a shortcut of 40 needs 22 + 50 + 18 + 24 + 40 = 154, which
            // beats the minimum of 120.
            column.width = std::max(column.width, width);
            height = rowHeight();
        }
        // Provisional: y is counted from the top of the column without the border, and the zero x
        // values are replaced in the second pass.
        row.rect = {0, column.height, 0, column.height + height};
        column.height += height;
        layout.rows.push_back(std::move(row));
    }
    int32_t x = kBorder;
    int32_t tallest = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        // A column ends where the next one starts; the last ends with the rows.
        const size_t end = c + 1 < columns.size() ? columns[c + 1].firstRow : layout.rows.size();
        for (size_t r = columns[c].firstRow; r < end; ++r) {
            PictureRect& rect = layout.rows[r].rect;
            rect = {x, rect.y0 + kBorder, x + columns[c].width, rect.y1 + kBorder};
        }
        // Leaves one pixel between neighbouring columns for the dividing line. Two columns of 120
        // cover x 1 to 121 and 122 to 242, end exclusive, and the popup becomes 243 wide.
        x += columns[c].width + (c + 1 < columns.size() ? kBorder : 0);
        tallest = std::max(tallest, columns[c].height);
    }
    layout.width = x + kBorder;
    // A popup without items still gets the height of one text row.
    layout.height = std::max(tallest, rowHeight()) + 2 * kBorder;
    return layout;
}

void MenuPainter::drawLabel(Picture& picture, const PictureRect& rect, const MenuItemInfo& item, uint32_t colour,
                            bool withShortcut) const {
    const Font& font = fontFor(item);
    const MenuLabel label = parseMenuLabel(item.text);
    drawTextInRect(font, picture, rect, label.text, colour, kAlignLeft);
    if (label.mnemonic >= 0 && size_t(label.mnemonic) < label.text.size()) {
        const int32_t start = rect.x0 + font.textWidth(label.text.c_str(), label.mnemonic);
        // The mnemonic can be a multi-byte character, so its whole sequence is measured; one byte
        // would give a wrong underline width.
        const size_t length = utf8Length(static_cast<unsigned char>(label.text[size_t(label.mnemonic)]));
        const int32_t width = font.textWidth(label.text.c_str() + label.mnemonic, std::ptrdiff_t(length));
        // One pixel below the baseline of vertically centred text: in a 21 pixel row with line
        // height 15 and ascent 12 this is y0 + 3 + 12 + 1.
        const int32_t baseline = rect.y0 + (rect.height() - font.lineHeight()) / 2 + font.ascent() + 1;
        picture.drawHorizontalLine(start, baseline, width, colour);
    }
    if (withShortcut && !label.shortcut.empty()) {
        drawTextInRect(font, picture, rect, label.shortcut, colour, kAlignRight);
    }
}

// hot is a row index, not a menu position; -1, as menuRowAt() returns for a miss, highlights
// nothing. A greyed row is not highlighted even when it is hot.
void MenuPainter::drawBar(Picture& picture, const MenuLayout& layout, int hot) const {
    picture.setSize(std::max(layout.width, 1), layout.height, false);
    picture.fill(kFace);
    picture.drawHorizontalLine(0, layout.height - 1, layout.width, kSeparatorLine);
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        const MenuRow& row = layout.rows[r];
        const bool isHot = int(r) == hot && (row.item.flags & kMenuItemGreyed) == 0;
        if (isHot) {
            picture.fillRect(row.rect.x0, row.rect.y0, row.rect.width(), row.rect.height(), kHotFace);
        }
        const uint32_t colour = isHot ? kHotText : (row.item.flags & kMenuItemGreyed) != 0 ? kGreyedText : kText;
        // Undoes the padding added in layoutBar() and leaves the text one pixel more than its
        // measured width.
        const PictureRect text{row.rect.x0 + kBarPadding, row.rect.y0, row.rect.x1 - kBarPadding + 1, row.rect.y1};
        drawLabel(picture, text, row.item, colour, false);
    }
}

void MenuPainter::drawPopup(Picture& picture, const MenuLayout& layout, int hot) const {
    picture.setSize(layout.width, layout.height, false);
    picture.fill(kFace);
    picture.drawRect(0, 0, layout.width, layout.height, kFrame);
    // Row x values start at the border, so -1 safely means that no row has been drawn yet and the
    // first column gets no dividing line.
    int32_t lastColumn = -1;
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        const MenuRow& row = layout.rows[r];
        if (lastColumn >= 0 && row.rect.x0 != lastColumn) {
            // A new column: a line down its left side.
            picture.drawVerticalLine(row.rect.x0 - 1, kBorder, layout.height - 2 * kBorder, kSeparatorLine);
        }
        lastColumn = row.rect.x0;
        if (row.item.kind == MenuItemInfo::Separator) {
            // Half of 7 is 3, the middle line of the separator row; the line stops two pixels
            // short of each side.
            picture.drawHorizontalLine(row.rect.x0 + 2, row.rect.y0 + kSeparatorHeight / 2, row.rect.width() - 4,
                                       kSeparatorLine);
            continue;
        }
        const bool greyed = (row.item.flags & kMenuItemGreyed) != 0;
        const bool isHot = int(r) == hot && !greyed;
        if (isHot) {
            picture.fillRect(row.rect.x0, row.rect.y0, row.rect.width(), row.rect.height(), kHotFace);
        }
        const uint32_t colour = isHot ? kHotText : greyed ? kGreyedText : kText;
        if ((row.item.flags & kMenuItemChecked) != 0) {
            // A tick in the check column.
            const int32_t x = row.rect.x0 + 6;
            const int32_t y = row.rect.y0 + row.rect.height() / 2;
            // Two strokes form the tick, and the second pair repeats them one pixel lower to make
            // it thicker.
            picture.drawLine(x, y, x + 3, y + 3, colour);
            picture.drawLine(x + 3, y + 3, x + 9, y - 3, colour);
            picture.drawLine(x, y + 1, x + 3, y + 4, colour);
            picture.drawLine(x + 3, y + 4, x + 9, y - 2, colour);
        }
        if (row.item.kind == MenuItemInfo::Submenu) {
            // A small arrow pointing right in the arrow column.
            const int32_t x = row.rect.x1 - kArrowColumn + 6;
            const int32_t y = row.rect.y0 + row.rect.height() / 2;
            for (int32_t i = 0; i < 4; ++i) {
                // The four lines have heights 7, 5, 3 and 1, all centred on y, so the tip is at
                // the right.
                picture.drawVerticalLine(x + i, y - 3 + i, 7 - 2 * i, colour);
            }
        }
        const PictureRect text{row.rect.x0 + kCheckColumn, row.rect.y0, row.rect.x1 - kArrowColumn, row.rect.y1};
        drawLabel(picture, text, row.item, colour, true);
    }
}

// The right and bottom edges are exclusive, so a point on a shared edge belongs to one row only.
// Separators and greyed rows are reported like others; the caller has to check the item before
// acting on it. Borders and dividing lines give -1.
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
