/*
 * Fits a text to a width in a given font, by cutting its middle or by abbreviating its words, with
 * the result written to the first argument.
 */
#include "OV/dawcontrol/hw/gui/TextFitting.h"

#include "OV/GP/TextTransform.h"

namespace OV::dawcontrol::hw::gui {

namespace {

const std::string kMarker = "...";

} // namespace

void ellipsizeMiddle(std::string& shown, const std::string& text, std::int32_t width, const UIA::Font& font) {
    // Built on the first call and reused by later ones.
    static const GP::TextTransform transform(GP::kTextTransformCutMiddle, kMarker);
    shown = transform.apply(text, font, width);
}

void abbreviateWords(std::string& shown, const std::string& text, std::int32_t width, const UIA::Font& font) {
    static const GP::TextTransform transform(GP::kTextTransformAbbreviateWords, kMarker);
    shown = transform.apply(text, font, width);
}

} // namespace OV::dawcontrol::hw::gui
