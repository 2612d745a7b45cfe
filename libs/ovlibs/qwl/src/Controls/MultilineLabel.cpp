// The painted multi-line label.

#include "OV/QWL/MultilineText.h"

#include "OV/QWL/ComputedStyle.h"
#include "OV/UIA/Font.h"

#include <algorithm>

namespace OV::QWL {

// Paints wrapped text on a panel and, when automatic height is on, sizes the widget to the text. A
// style change or a new wrap goes through breakLines, which lets MultilineText compute the line
// starts and then derives the height from their number. Painting reuses those line starts without
// measuring: each line gets a box one pitch high, moved down by verticalOffset. So the line starts
// must match the current text, width and font before paint runs.
MultilineLabel::MultilineLabel() = default;

MultilineLabel::~MultilineLabel() = default;

GP::InternedString MultilineLabel::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("MultilineLabel");
    return symbol;
}

void MultilineLabel::applyStyle() {
    m_horizontalAlignment = parseHorizontalAlignment(getStyleString("horizontal-alignment", "left"));
    m_verticalAlignment = parseVerticalAlignment(getStyleString("vertical-alignment", "top"));
    m_lineSpacing = getStyleInt("line-spacing", 0);
    Widget::applyStyle();
    breakLines();
    invalidate();
}

void MultilineLabel::breakLines() {
    // Without a pane there is no measuring font, so the height must not be derived from lines that
    // were never wrapped.
    if (getPane() == nullptr)
        return;
    MultilineText::breakLines();
    if (!m_autoHeight)
        return;
    // The lines start below the top margin, so the height holds both margins besides the lines.
    const Margins& margin = getMargin();
    // With a pitch of 20, three lines and margins of 4 and 4 the height is 68. A maximum height of
    // 0 means no limit.
    std::int32_t height = linePitch() * getLineCount() + margin.top + margin.bottom;
    const std::int32_t maximum = getMaximumSize().height;
    if (maximum != 0 && maximum < height)
        height = maximum;
    // The width goes back unchanged, so the inner width that MultilineText::layoutChildren
    // compares stays the same and the new height alone causes no second wrap.
    setSize({getSize().width, height});
}

std::int32_t MultilineLabel::verticalOffset(std::int32_t pitch) const {
    if (m_autoHeight)
        return 0;
    const Margins& margin = getMargin();
    const std::int32_t innerHeight = getSize().height - margin.top - margin.bottom;
    // Height 100, margins 10 and 10 and three lines of pitch 20 leave 20 spare: centred text moves
    // down by 10, bottom text by 20. More lines than fit make this negative, and the first lines
    // then start above the inner area.
    const std::int32_t spare = innerHeight - getLineCount() * pitch;
    if (m_verticalAlignment == 0)
        return spare / 2;
    if (m_verticalAlignment == UIA::kAlignBottom)
        return spare;
    return 0;
}

void MultilineLabel::paint(PaintContext& context) {
    m_panelDrawer.paintPanel(*this, context);
    const std::int32_t lines = getLineCount();
    if (lines < 1)
        return;
    const std::int32_t pitch = linePitch();
    const std::int32_t offset = verticalOffset(pitch);
    const Rect inner = innerRectOf(*this);
    const std::int32_t height = getSize().height;
    const std::int32_t flags = m_horizontalAlignment | UIA::kAlignTop;
    // The line tops of textPosition, without measuring the lines.
    const std::int32_t firstTop = getMargin().top + getReservedSpace().y + offset;
    for (std::int32_t line = 0; line < lines; ++line) {
        const std::int32_t top = firstTop + line * pitch;
        const Rect box{inner.left, top, inner.right, top + pitch};
        if (pitch > 0 && top >= inner.bottom)
            return; // this line and all below it are under the inner rectangle
        if (box.isEmpty() || box.bottom <= inner.top || box.top >= inner.bottom || box.right <= inner.left ||
            box.left >= inner.right)
            continue;
        std::string text(getLine(line));
        // At a fixed height, the line whose successor would reach the widget's bottom edge is the
        // last one drawn and ends in two dots. With height 90, pitch 20 and tops 0, 20, 40, 60 the
        // third line stays plain (40 + 40 = 80) and the fourth gets the dots (60 + 40 = 100).
        if (!m_autoHeight && line + 1 < lines && box.top + 2 * pitch >= height) {
            // A line keeps its closing line feed, which would otherwise put the dots on a row of
            // their own.
            std::erase(text, '\n');
            m_panelDrawer.drawTextLines(*this, text + "..", box, context, flags, false);
            return;
        }
        m_panelDrawer.drawTextLines(*this, text, box, context, flags, false);
    }
}

} // namespace OV::QWL
