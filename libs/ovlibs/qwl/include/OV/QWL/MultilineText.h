#pragma once

// Word-wrapped text: MultilineText keeps a text and where each of its lines starts for the widget's inner width,
// and re-breaks the lines whenever the text, the inner width or the style changes (while the widget is in a pane).
// MultilineLabel paints such a text, aligned, and can take its height from its lines; a text edit builds on the
// same layout.

#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/Widget.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QWL {

namespace DETAIL {

class MultilineText : public WidgetTemplate<MultilineText> {
public:
    MultilineText();
    ~MultilineText() override;

    // Re-breaks the lines when the inner width differs from the one they were broken for.
    void layoutChildren() override;
    // "line-spacing", the widget's style, then the lines again.
    void applyStyle() override;

    // A text different from the current one is sanitised and broken into lines.
    virtual void setText(const std::string& text);
    // Rebuilds the line starts for the inner width and repaints; nothing outside a pane.
    virtual void breakLines();

    // The text without control bytes (below 32) other than line feeds and without the bytes of malformed UTF-8.
    static std::string sanitizeText(std::string_view text);

    // Widget coordinates of the point before the column-th code point of the line: the margins, the line's own
    // alignment offset in the inner width, the width of the code points before it; the line's top. Lines and
    // columns outside the text are taken to its nearest line and the line's end.
    Point textPosition(std::int32_t column, std::int32_t line);
    // A break character that is not the text's last code point and is not followed by another break character.
    bool isBreakOpportunity(std::size_t position) const;

    const std::string& getText() const { return m_text; }
    // Byte offsets of every line start, then the text's end.
    const std::vector<std::size_t>& getLineStarts() const { return m_lineStarts; }
    std::int32_t getLineCount() const { return std::int32_t(m_lineStarts.size()) - 1; }
    // The bytes of the line, its line feed included.
    std::string_view getLine(std::int32_t line) const;
    std::int32_t getLineSpacing() const { return m_lineSpacing; }
    // The measuring font's line height in widget units; 0 without a font.
    std::int32_t lineHeight();
    // Line height plus line spacing.
    std::int32_t linePitch() { return lineHeight() + m_lineSpacing; }
    std::int32_t innerWidth() const;
    PanelDrawer& getPanelDrawer() { return m_panelDrawer; }

protected:
    // The style's font at the pane's scale; null without one.
    UIA::Font* measuringFont();

    PanelDrawer m_panelDrawer;
    std::int32_t m_lineSpacing = 0;
    std::string m_text;
    std::vector<std::size_t> m_lineStarts{0, 0};
    std::int32_t m_cachedInnerWidth = 0;
    // How textPosition aligns each line (a horizontal alignment value: left 4096, right 1, centre 0).
    std::int32_t m_horizontalAlignment = 4096;
};

} // namespace DETAIL

class MultilineLabel : public DETAIL::MultilineText {
public:
    MultilineLabel();
    ~MultilineLabel() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // "horizontal-alignment", "vertical-alignment", "line-spacing", the widget's style, then the lines again.
    void applyStyle() override;
    // With auto height, the height then follows the lines (and the top and bottom margins), up to a maximum height
    // other than 0.
    void breakLines() override;
    // The panel, then each line that shows; the last line that fits ends with ".." when more lines follow.
    void paint(PaintContext& context) override;

    // Takes effect at the next re-break.
    void setAutoHeight(bool autoHeight) { m_autoHeight = autoHeight; }
    bool isAutoHeight() const { return m_autoHeight; }
    std::int32_t getHorizontalAlignment() const { return m_horizontalAlignment; }
    std::int32_t getVerticalAlignment() const { return m_verticalAlignment; }

private:
    // Where the first line's box starts below the inner top: 0 with auto height, else by the vertical alignment.
    std::int32_t verticalOffset(std::int32_t pitch) const;

    bool m_autoHeight = false;
    std::int32_t m_verticalAlignment = 256;
};

} // namespace OV::QWL
