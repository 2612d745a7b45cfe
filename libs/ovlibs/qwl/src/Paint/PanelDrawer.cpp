// The default panel painter.

#include "OV/QWL/PanelDrawer.h"

#include "OV/QWL/ComputedStyle.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/PaintContext.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/Widget.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/TextTransform.h"

#include <cmath>

namespace OV::QWL {

namespace {

Rect moved(const Rect& r, const GP::Point& by) {
    return offsetRect(r, by.x, by.y);
}

// The whole widget, or its inner rectangle unless the picture includes the margins.
Rect pictureArea(const Widget& widget, const Rect& whole, const ComputedStyle& style) {
    return style.pictureIncludesMargin() ? whole : innerRectOf(widget);
}

// A missing index means frame 0. The filter, if set, sees that default as well and can replace the
// frame.
std::int32_t filteredFrame(const std::optional<std::int32_t>& index, const PanelDrawer::FrameFilter& filter) {
    std::int32_t frame = index.value_or(0);
    if (filter)
        filter(frame);
    return frame;
}

} // namespace

void paintDefaultPanel(const Widget& widget, PaintContext& context) {
    // A new drawer for each call, so no style or setting carries over from one widget to the next.
    PanelDrawer drawer;
    drawer.paintPanel(widget, context);
}

Rect innerRectOf(const Widget& widget) {
    const Margins& m = widget.getMargin();
    const Size& size = widget.getSize();
    // A widget of 100 x 40 with margins of 4 on all sides gives 4, 4, 96, 36 in the widget's own
    // coordinates.
    return {m.left, m.top, size.width - m.right, size.height - m.bottom};
}

// Looks up the style for the widget and remembers it in m_style, which holds the result of the
// latest call only. It is null when there is no manager container, and the painting methods then
// draw nothing.
ComputedStyle* PanelDrawer::refreshStyle(const Widget& widget) {
    ManagerContainer* container = ManagerContainer::instance();
    m_style = container != nullptr ? &container->styleSheets().computedStyleFor(widget) : nullptr;
    return m_style;
}

void PanelDrawer::paintBox(const Widget& widget, const Rect& rect, std::int32_t phase, PaintContext& context) {
    const ComputedStyle* style = refreshStyle(widget);
    if (style == nullptr)
        return;
    const std::uint32_t fill = style->resolveColor(phase, false, paletteColorNumber);
    const std::uint32_t frame = style->resolveColor(phase, true, paletteColorNumber);
    // Fill and frame go out in one call; it is skipped when both colours are zero.
    if (fill != 0 || frame != 0)
        context.fillAndFrame(rect, fill, frame);
    // Only phase 0 goes on to the picture; the other phases paint colours alone.
    if (phase != 0)
        return;
    const UIA::Picture* picture = style->pictureAt(context.scale);
    if (picture == nullptr)
        return;
    // The given rectangle matters only for a picture that includes the margins. Otherwise the
    // picture goes into the widget's inner rectangle, whichever box is being painted.
    const Rect destination = moved(style->pictureIncludesMargin() ? rect : innerRectOf(widget),
                                   style->pictureDisplacement().value_or(GP::Point{}));
    context.drawPicture(destination, *picture, filteredFrame(style->animationIndex(), frameFilter), false);
}

void PanelDrawer::paintPanel(const Widget& widget, PaintContext& context) {
    const Rect whole{0, 0, widget.getSize().width, widget.getSize().height};
    paintBox(widget, whole, 0, context);
    // This is the style that paintBox has just looked up, so the call above must come first.
    const ComputedStyle* style = m_style;
    if (style == nullptr)
        return;
    const LazyPicture* mask = style->dyeMask();
    if (mask == nullptr || mask->isEmpty())
        return;
    const std::int32_t frame = filteredFrame(style->dyeMaskAnimationIndex(), frameFilter);
    const std::uint32_t colour = style->resolveColor(kDyeColor, false, paletteColorNumber);
    // The mask gets the same area and displacement as the picture in paintBox, so the two line up.
    // The dye comes last and lies over the picture.
    const Rect destination =
        moved(pictureArea(widget, whole, *style), style->pictureDisplacement().value_or(GP::Point{}));
    context.dye(destination, colour, *mask, frame);
}

void PanelDrawer::paintText(const Widget& widget, const std::string& text, PaintContext& context, bool rotated) {
    drawTextIn(widget, text, innerRectOf(widget), context, rotated);
}

void PanelDrawer::drawTextIn(const Widget& widget, const std::string& text, const Rect& rect, PaintContext& context,
                             bool rotated) {
    const ComputedStyle* style = refreshStyle(widget);
    if (style == nullptr)
        return;
    // The alignment comes from the style here; callers of drawTextLines pass their own flags
    // instead.
    drawTextLines(widget, text, rect, context, style->alignmentFlags(), rotated);
}

void PanelDrawer::drawTextLines(const Widget& widget, const std::string& text, const Rect& rect, PaintContext& context,
                                std::int32_t flags, bool rotated) {
    const ComputedStyle* style = refreshStyle(widget);
    if (style == nullptr)
        return;
    const std::uint32_t colour = style->resolveColor(kForegroundColor, false, paletteColorNumber);
    if (colour == 0)
        return;
    // This also sets the font's scale, so it has to come before the text is measured and drawn.
    UIA::Font* font = fontFor(widget);
    if (font == nullptr)
        return;
    const GP::Point displacement = style->textDisplacement().value_or(GP::Point{});
    // Rotated text runs along the height, so that is the room it has. A rectangle of 100 x 30 with
    // displacement (5, 2) leaves 95 for normal text and 28 for rotated text.
    const std::int32_t width =
        rotated ? (rect.bottom - rect.top) - displacement.y : (rect.right - rect.left) - displacement.x;
    const std::string shown = transformText(widget.getScaleFactor(), text, *font, float(width));
    context.drawText(shown, moved(rect, displacement), *font, colour, flags, rotated);
}

UIA::Font* PanelDrawer::fontFor(const Widget& widget) {
    const ComputedStyle* style = refreshStyle(widget);
    UIA::Font* font = style != nullptr ? style->font() : nullptr;
    // The scale stays on the font object after the call, so it is set anew for each widget that
    // draws with it.
    if (font != nullptr)
        font->setScale(widget.getScaleFactor());
    return font;
}

std::string PanelDrawer::transformText(float scale, const std::string& text, UIA::Font& font, float width) const {
    // Turns the width into whole scaled pixels, halves rounded away from zero: 95 at scale 1.5 is
    // 142.5 and becomes 143.
    const auto pixels = static_cast<std::int32_t>(std::lroundf(width * scale));
    // A custom transformer replaces the default one entirely; the two are not chained.
    if (textTransformer)
        return textTransformer(text, font, pixels);
    return defaultTextTransform.apply(text, font, pixels);
}

} // namespace OV::QWL
