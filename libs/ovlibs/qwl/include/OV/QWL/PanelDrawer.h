#pragma once

// The default painter of a widget: background colour and border, picture and dye mask from the widget's computed
// style for its state now, and texts with the style's font, colour, alignment and displacement. Held by value in
// each painting widget; it keeps no state between operations beyond its configuration.

#include "OV/GP/TextTransform.h"
#include "OV/QWL/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace OV::UIA {
class Font;
}

namespace OV::QWL {

class ComputedStyle;
class Widget;
struct PaintContext;

class PanelDrawer {
public:
    using TextTransformer = std::function<std::string(std::string_view text, UIA::Font& font, std::int32_t width)>;
    using FrameFilter = std::function<void(std::int32_t& frame)>;

    // The widget's computed style, made empty when it has none yet; null before the library starts.
    ComputedStyle* refreshStyle(const Widget& widget);

    // Background, border and picture of phase 0, then the dye mask. Text is not part of it.
    void paintPanel(const Widget& widget, PaintContext& context);
    // Fill and frame of one colour phase (0 background, 1 selection ...); phase 0 also draws the picture.
    void paintBox(const Widget& widget, const Rect& rect, std::int32_t phase, PaintContext& context);
    // The text in the widget's inner rectangle with the style's alignment.
    void paintText(const Widget& widget, const std::string& text, PaintContext& context, bool rotated);
    void drawTextIn(const Widget& widget, const std::string& text, const Rect& rect, PaintContext& context,
                    bool rotated);
    // The same with the caller's alignment flags.
    void drawTextLines(const Widget& widget, const std::string& text, const Rect& rect, PaintContext& context,
                       std::int32_t flags, bool rotated);
    // The style font at the widget's scale; null without one.
    UIA::Font* fontFor(const Widget& widget);
    // The text for a width in logical units, through the transformer when set.
    std::string transformText(float scale, const std::string& text, UIA::Font& font, float width) const;

    TextTransformer textTransformer;
    FrameFilter frameFilter;
    GP::TextTransform defaultTextTransform;
    std::int32_t paletteColorNumber = 0;

private:
    ComputedStyle* m_style = nullptr;
};

// The widget's inner rectangle in its own coordinates: the size less the margins.
Rect innerRectOf(const Widget& widget);

} // namespace OV::QWL
