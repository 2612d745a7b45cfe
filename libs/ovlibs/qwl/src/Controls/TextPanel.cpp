// Fitting a text panel's size to its text.

#include "OV/QWL/TextPanel.h"

#include "OV/UIA/Font.h"

#include <algorithm>
#include <cmath>

namespace OV::QWL::DETAIL {

namespace {

// Device pixels back to widget units, halves away from zero, plus the two margins, limited by a maximum above 0.
std::int32_t fittedExtent(std::int32_t measured, float scale, std::int32_t margins, std::int32_t maximum) {
    const std::int64_t extent = std::lround(double(measured) / double(scale)) + std::int64_t(margins);
    const std::int64_t limited = maximum > 0 && maximum < extent ? maximum : extent;
    return std::int32_t(std::clamp<std::int64_t>(limited, INT32_MIN, INT32_MAX));
}

// The font scaled to the widget's pane; null without one.
UIA::Font* scaledFont(const Widget& widget) {
    UIA::Font* font = widget.getFont();
    if (font != nullptr)
        font->setScale(widget.getScaleFactor());
    return font;
}

} // namespace

void fitSizeToText(Widget& widget, const std::string& text, std::int32_t verticalText) {
    if (widget.getPane() == nullptr)
        return;
    const float scale = widget.getScaleFactor();
    const auto lines = std::int64_t(std::count(text.begin(), text.end(), '\n')) + 1;
    const auto stackedLines = [&](const UIA::Font& font) {
        return std::int32_t(std::min<std::int64_t>(font.lineHeight() * lines, INT32_MAX));
    };
    const Margins& margin = widget.getMargin();

    const UIA::Font* font = scaledFont(widget);
    if (font == nullptr)
        return;
    const std::int32_t across = verticalText == 0 ? font->measureLines(text) : stackedLines(*font);
    widget.setSize({fittedExtent(across, scale, margin.left + margin.right, widget.getMaximumSize().width),
                    widget.getSize().height});

    font = scaledFont(widget);
    if (font == nullptr)
        return;
    const std::int32_t down = verticalText == 0 ? stackedLines(*font) : font->measureLines(text);
    widget.setSize({widget.getSize().width,
                    fittedExtent(down, scale, margin.top + margin.bottom, widget.getMaximumSize().height)});
}

} // namespace OV::QWL::DETAIL
