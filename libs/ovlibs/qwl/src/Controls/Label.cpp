// The one-text label.

#include "OV/QWL/Label.h"

namespace OV::QWL {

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

} // namespace OV::QWL
