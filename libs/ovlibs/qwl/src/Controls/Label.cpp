// The one-text label.

#include "OV/QWL/Label.h"

#include <string_view>
#include <utility>

namespace OV::QWL {

// Shows a single text, drawn by the shared text paint function, with an optional transform that
// rewrites what is shown.
Label::Label(std::int32_t verticalTextValue) {
    verticalText = verticalTextValue;
}

Label::~Label() = default;

GP::InternedString Label::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("Label");
    return symbol;
}

Label& Label::initLabel(const std::string& text, const char* styleName) {
    setPaintFunction(&Label::paintFunction);
    invalidate();
    setText(text);
    initStyleName(styleName);
    return *this;
}

void Label::paintFunction(Label& label, PaintContext& context) {
    textPaintFunction(label, context);
}

void Label::setTextTransform(TextTransform transform) {
    if (transform) {
        // Adapts a transform that fills an output string to the drawer's form, which returns one.
        // The stored text is not altered, and an empty transform removes the rewriting again.
        m_panelDrawer.textTransformer = [transform = std::move(transform)](std::string_view text, UIA::Font& font,
                                                                           std::int32_t width) {
            std::string shown;
            transform(shown, std::string(text), width, font);
            return shown;
        };
    } else {
        m_panelDrawer.textTransformer = nullptr;
    }
    invalidate();
}

} // namespace OV::QWL
