#pragma once

// A text panel that shows one text over its panel, along its width or, built with a vertical-text value other than
// 0, across its height.

#include "OV/QWL/TextPanel.h"

#include <cstdint>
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
};

} // namespace OV::QWL
