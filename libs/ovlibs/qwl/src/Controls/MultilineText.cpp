// Word-wrapped text: the line starts and the positions inside the lines.

#include "OV/QWL/MultilineText.h"

#include "LineBreaking.h"
#include "OV/GP/StringUtils.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/TextCursor.h"

#include <algorithm>
#include <cmath>

namespace OV::QWL::DETAIL {

namespace {

// Keeps a cleaned text together with the byte offsets where its wrapped lines start, and turns a
// column and line into a point. A change of text, style or inner width leads to breakLines, which
// replaces the offsets as a whole; getLine and textPosition then only read them. Fonts measure in
// scaled pixels while widget geometry is in unscaled units, so each measured length is divided by
// the scale here, with a scale of zero or less taken as 1. Wrapping and measuring need a pane, and
// until there is one the text counts as a single line.
std::int32_t toUnits(std::int64_t pixels, float scale) {
    return std::int32_t(std::llround(double(pixels) / double(scale > 0.0f ? scale : 1.0f)));
}

// Where a line of the given width starts in the inner width: text at least as wide starts at the left edge.
std::int32_t alignedOffset(std::int32_t alignment, std::int32_t lineWidth, std::int32_t innerWidth) {
    // The alignment is tested as flags, and with neither left nor right set the line is centred. A
    // line of 40 in an inner width of 101 starts at 61 when right-aligned and at 31 when centred,
    // the odd unit going to the left.
    if ((alignment & UIA::kAlignLeft) != 0 || lineWidth >= innerWidth)
        return 0;
    if ((alignment & UIA::kAlignRight) != 0)
        return innerWidth - lineWidth;
    return (innerWidth - lineWidth + 1) / 2;
}

} // namespace

MultilineText::MultilineText() = default;

MultilineText::~MultilineText() = default;

// Drops control bytes except the line feed, so "a", tab, "b", carriage return, line feed becomes
// "ab" and a line feed. The unsigned cast matters: where char is signed, bytes from 128 up would
// be negative and every non-ASCII character would be lost.
std::string MultilineText::sanitizeText(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char byte : text)
        if (static_cast<unsigned char>(byte) >= 32 || byte == '\n')
            kept += byte;
    // Repair comes last so that it sees the bytes as they will be stored; breakTextIntoLines
    // throws on malformed UTF-8.
    return GP::repairUtf8(kept);
}

void MultilineText::setText(const std::string& text) {
    if (text == m_text)
        return;
    m_text = sanitizeText(text);
    // The old offsets may lie beyond the end of the new text. One line over the whole text keeps
    // getLine valid even when breakLines returns early for want of a pane.
    m_lineStarts = {0, m_text.size()};
    breakLines();
}

std::int32_t MultilineText::innerWidth() const {
    const Margins& margin = getMargin();
    return getSize().width - margin.left - margin.right;
}

UIA::Font* MultilineText::measuringFont() {
    return getPane() != nullptr ? m_panelDrawer.fontFor(*this) : nullptr;
}

void MultilineText::breakLines() {
    if (getPane() == nullptr)
        return;
    m_lineStarts = breakTextIntoLines(m_text, measuringFont(), getScaleFactor(), innerWidth());
    invalidate();
}

void MultilineText::layoutChildren() {
    const std::int32_t width = innerWidth();
    // Only a changed inner width can move the breaks during layout; text and style changes call
    // breakLines themselves and do not depend on this cached value.
    if (width == m_cachedInnerWidth)
        return;
    m_cachedInnerWidth = width;
    breakLines();
}

void MultilineText::applyStyle() {
    m_lineSpacing = getStyleInt("line-spacing", 0);
    Widget::applyStyle();
    breakLines();
    invalidate();
}

bool MultilineText::isBreakOpportunity(std::size_t position) const {
    return isBreakOpportunityAt(m_text, position);
}

// Line n runs from entry n to entry n + 1, so the offsets need one entry more than there are
// lines. The view includes a closing line feed and points into m_text, so it must not be kept
// across setText.
std::string_view MultilineText::getLine(std::int32_t line) const {
    if (line < 0 || line >= getLineCount())
        return {};
    const std::size_t start = m_lineStarts[std::size_t(line)];
    const std::size_t end = std::max(start, m_lineStarts[std::size_t(line) + 1]);
    return std::string_view(m_text).substr(start, end - start);
}

std::int32_t MultilineText::lineHeight() {
    const UIA::Font* font = measuringFont();
    return font != nullptr ? toUnits(font->lineHeight(), getScaleFactor()) : 0;
}

// The line is clamped to the existing ones, and a column past the end gives the end of the line.
// Without a font the result is the line's left edge, whatever the alignment.
Point MultilineText::textPosition(std::int32_t column, std::int32_t line) {
    line = std::clamp(line, 0, std::max(getLineCount() - 1, 0));
    const std::string_view text = getLine(line);
    const Margins& margin = getMargin();
    const Point top{margin.left, margin.top + getReservedSpace().y + line * linePitch()};
    const UIA::Font* font = measuringFont();
    if (font == nullptr)
        return top;

    // The bytes of the first column code points (at most the whole line).
    UIA::TextCursor cursor(text.data(), text.size());
    // Columns count code points but the font measures bytes, so the cursor converts one to the
    // other. A column of zero or less leaves zero bytes.
    std::size_t bytes = 0;
    for (std::int32_t i = 0; i < column && cursor.utf8Decode() > 0; ++i)
        bytes = cursor.position();
    const float scale = getScaleFactor();
    const std::int32_t lineWidth = toUnits(font->textWidth(text.data(), std::ptrdiff_t(text.size())), scale);
    const std::int32_t before = toUnits(font->textWidth(text.data(), std::ptrdiff_t(bytes)), scale);
    return {top.x + alignedOffset(m_horizontalAlignment, lineWidth, innerWidth()) + before, top.y};
}

} // namespace OV::QWL::DETAIL
