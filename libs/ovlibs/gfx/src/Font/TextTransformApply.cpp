/*
 * Measures and fits text with the given font while transform does the work; both lambdas hold the
 * font by reference, so they must not outlive this call.
 */
#include "OV/UIA/TextTransform.h"

namespace OV::GP {

std::string TextTransform::apply(const std::string& text, const UIA::Font& font, std::int32_t width) const {
    const TextMeasure measure = [&font](const char* part) { return font.textWidth(part, -1); };
    const TextFit fit = [&font](const char* part, std::int32_t partWidth) {
        return font.fitText(part, partWidth, UIA::kFitExclusive);
    };
    return transform(text, width, measure, fit);
}

} // namespace OV::GP
