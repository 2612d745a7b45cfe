/*
 * Lets the user pick a palette colour from a 4 by 4 matrix that opens from a menu button showing
 * the current swatch and name. The menu holds one placeholder row; when the popup creates that
 * row, decorateRow places the matrix on it and sends its presses to onMatrixClicked(). The click
 * position is turned into a colour index, which goes to the chosen handler and then to the button
 * and the open matrix. Setting the colour from outside does not call the handler.
 */
#include "OV/Assignery/Inspector/ColorValueEdit.h"

#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QWL/Label.h"

namespace OV {

namespace {

constexpr int32_t kCellSize = 23;
constexpr int32_t kCellPitch = 26;
// Clicks are hit-tested on a slightly wider pitch than the cells are drawn on.
constexpr int32_t kHitPitch = 27;
constexpr int32_t kMatrixOrigin = 3;
constexpr int32_t kMatrixEnd = 103;
constexpr int32_t kExtraCellTop = 107;
constexpr int32_t kSwatchSize = 11;
constexpr uint32_t kCellFrame = 0x55000000;
constexpr uint32_t kHighlightFrame = 0xFF000000;
constexpr uint32_t kHighlightLine = 0xFF7F7F7F;
constexpr uint32_t kSelectedSwatchFrame = 0xC0FFFFFF;

uint32_t displayColour(const QHL2::Interfaces::Palette& table, int32_t index) {
    return table[static_cast<std::size_t>(index)].fullScale;
}

// The frame colour of the swatch's shading: the style's background colour of the widget or its nearest ancestor
// that sets one; none (0) otherwise.
uint32_t shadingColour(const QWL::Widget& widget) {
    for (const QWL::Widget* w = &widget; w != nullptr; w = w->getParent()) {
        bool found = false;
        const uint32_t colour = w->getStyleColor("background-color", 0, &found);
        if (found)
            return colour;
    }
    return 0;
}

} // namespace

// --- the menu button ---

void ColorValueEdit::tButtonMenuButton::setColor(int32_t index, bool mixed) {
    // An index outside the palette leaves the old text in place, and paint() then draws no swatch.
    // The five leading spaces in the text keep the name clear of the swatch painted over its left
    // end.
    m_color = index;
    m_mixed = mixed;
    if (mixed)
        setText(kMixedText);
    else if (index >= 0 && index <= kLastColour)
        setText("     " + std::string(QHL2::Interfaces::colorName(static_cast<uint32_t>(index))));
    invalidate();
}

void ColorValueEdit::tButtonMenuButton::paint(QWL::PaintContext& context) {
    QWL::ButtonMenu::paint(context);
    if (m_mixed || m_color < 0 || m_color > kLastColour || m_edit.getTable() == nullptr)
        return;
    // Centres the swatch vertically and insets it by the same margin plus 2. A button 23 high
    // gives m = (23 - 11) / 2 = 6, so the swatch runs from (8, 6) to (19, 17).
    const int32_t m = (getSize().height - kSwatchSize) / 2;
    const QWL::Rect swatch{m + 2, m, m + 2 + kSwatchSize, m + kSwatchSize};
    context.fillAndFrame(swatch, displayColour(*m_edit.getTable(), m_color),
                         isSelected() ? kSelectedSwatchFrame : kCellFrame);
    const uint32_t shade = shadingColour(*this);
    // A zero alpha byte covers both cases that need no shading: no style colour was found, or the
    // colour found is fully transparent.
    if ((shade >> 24) == 0)
        return;
    // The two edges below and right of the swatch: once in the colour, once half transparent.
    context.drawHorizontalLine({swatch.left + 1, swatch.bottom}, kSwatchSize, shade);
    context.drawLine({swatch.right, swatch.top + 1}, {swatch.right, swatch.bottom},
                     (shade & 0x00FFFFFFu) | 0x7F000000u);
}

// --- the matrix ---

ColorValueEdit::tMenuButton::tMenuButton(const QHL2::Interfaces::Palette* table, int32_t highlighted, bool allowWhite,
                                         bool allowBlack)
    : m_table(table), m_highlighted(highlighted), m_allowWhite(allowWhite), m_allowBlack(allowBlack) {}

void ColorValueEdit::tMenuButton::paintCell(QWL::PaintContext& context, int32_t x, int32_t y, int32_t index) const {
    const QWL::Rect cell{x, y, x + kCellSize, y + kCellSize};
    if (index != m_highlighted) {
        context.fillAndFrame(cell, displayColour(*m_table, index), kCellFrame);
        return;
    }
    // The highlight is three nested frames, dark, grey and dark, each one pixel further in. The
    // inner two pass a fill with zero alpha; the cell's own colour is given in the first call
    // alone.
    context.fillAndFrame(cell, displayColour(*m_table, index), kHighlightFrame);
    context.fillAndFrame({cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1}, 0, kHighlightLine);
    context.fillAndFrame({cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2}, 0, kHighlightFrame);
}

void ColorValueEdit::tMenuButton::paint(QWL::PaintContext& context) {
    QWL::Button::paint(context);
    if (m_table == nullptr)
        return;
    // Cells run row by row. Cell 6 is in column 2 of row 1, so it is drawn at x = 3 + 26 * 2 = 55
    // and y = 3 + 26 = 29. pickAt() must keep the same order.
    for (int32_t j = 0; j < 16; ++j)
        paintCell(context, kMatrixOrigin + kCellPitch * (j % 4), kMatrixOrigin + kCellPitch * (j / 4), j);
    // There is room for one extra cell below the matrix. If both extras are allowed white takes
    // it, and pickAt() tests them in the same order.
    if (m_allowWhite)
        paintCell(context, kMatrixOrigin, kExtraCellTop, kWhite);
    else if (m_allowBlack)
        paintCell(context, kMatrixOrigin, kExtraCellTop, kBlack);
}

// --- the edit ---

ColorValueEdit::ColorValueEdit(const std::string& caption)
    : m_table(&QHL2::Interfaces::Palettes::Default), m_menu(std::make_shared<tButtonMenuButton>(*this)) {
    initBar(QWL::kDirectionLeftToRight, nullptr);
    setBreadthFromChildren();
    auto label = std::make_shared<QWL::Label>();
    label->initLabel(caption, "LeftColumn");
    addChild(label, "Label");
    addChild(m_menu, "ColorEditMenu");
    m_menu->initTextPanel(std::string(), "ColorEditStyle");
    setFlexIndex(1);
    // The row's action is empty because the menu action cannot tell where in the row the click
    // fell; the press handler set in decorateMatrixRow() does the work.
    m_menu->getMenu()->addItem("ColorMatrix", [] {});
    m_menu->getMenu()->decorateRow = [this](QWL::Button& row, std::uint64_t index) {
        if (index == 0)
            decorateMatrixRow(row);
    };
}

ColorValueEdit::~ColorValueEdit() {
    // An open popup may outlive the edit for a moment: its rows no longer reach it.
    m_menu->getMenu()->decorateRow = nullptr;
}

void ColorValueEdit::setCurrentColor(int32_t index, bool mixed) {
    m_current = index;
    m_menu->setColor(index, mixed);
}

void ColorValueEdit::decorateMatrixRow(QWL::Button& row) {
    row.setText(std::string());
    // The row's existing press handlers are dropped, so the position-based handler is the one left
    // to react.
    row.pressed.disconnectAll();
    row.pressed.connect([this](QWL::Button::tSignalData*, GP::Point& at) { onMatrixClicked(at.x, at.y); });
    if (!m_allowWhite && !m_allowBlack)
        row.setProperty(WidgetPropertyNames::showExtraColor, "false");
    // The matrix takes the table, the highlight and the extra colours as they are when the row is
    // created. A later setCurrentColor() does not move the highlight of a matrix already open.
    m_matrix = std::make_shared<tMenuButton>(m_table, m_current, m_allowWhite, m_allowBlack);
    row.addChild(m_matrix, "ColorMatrix");
    // Disabled, the matrix lets the clicks through to the row.
    m_matrix->setEnabled(false);
    m_matrix->setFreePosition(true);
    m_matrix->setPosition({0, 0});
    m_matrix->setSize({kMatrixWidth, kMatrixHeight});
}

int32_t ColorValueEdit::pickAt(int32_t x, int32_t y) const {
    // With no chosen handler set nothing can be picked, and every click gives -1.
    if (!m_colorChosen || x < kMatrixOrigin || x > kMatrixEnd)
        return -1;
    // Whole-number division finds column and row. A click at (60, 30) gives 60 / 27 = 2 and 30 /
    // 27 = 1, so index 2 + 4 * 1 = 6. The upper limit 103 keeps both quotients at 3 or less.
    if (y >= kMatrixOrigin && y <= kMatrixEnd)
        return (x / kHitPitch + 4 * (y / kHitPitch)) % 16;
    if (m_allowWhite && x < kCellPitch)
        return kWhite;
    if (m_allowBlack && x <= kCellPitch - 1)
        return kBlack;
    return -1;
}

void ColorValueEdit::onMatrixClicked(int32_t x, int32_t y) {
    const int32_t index = pickAt(x, y);
    if (index < 0)
        return;
    m_current = index;
    m_colorChosen(index);
    m_menu->setColor(index, false);
    // The open matrix moves its highlight for palette colours up to kLastColour; a higher index
    // leaves the highlight where it was.
    if (m_matrix && index <= kLastColour) {
        m_matrix->setHighlighted(index);
        m_matrix->invalidate();
    }
}

} // namespace OV
