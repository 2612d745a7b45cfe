#pragma once

// A text panel that shows one text over its panel, along its width or, built with a vertical-text value other than
// 0, across its height.

#include "OV/QWL/TextPanel.h"

#include <cstdint>
#include <functional>
#include <string>

namespace OV::QWL {

class Label : public TextPanel<Label> {
public:
    explicit Label(std::int32_t verticalTextValue = 0);
    ~Label() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }

    // The builder: painted by paintFunction, the text set (and fitted when autoSize is on), then the style name.
    virtual Label& initLabel(const std::string& text, const char* styleName);

    // The panel, then the text with the label's vertical-text value.
    static void paintFunction(Label& label, PaintContext& context);

    // A shortening of the label's text to the width it is painted in: (shown text, text, width in pixels, font).
    using TextTransform =
        std::function<void(std::string& shown, const std::string& text, std::int32_t width, const UIA::Font& font)>;
    // Paints the text through the transform from now on (an empty one restores the painter's default) and repaints.
    void setTextTransform(TextTransform transform);
};

} // namespace OV::QWL
