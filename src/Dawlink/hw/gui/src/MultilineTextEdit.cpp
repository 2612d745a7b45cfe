/*
 * Adds vertical centring to the library's multiline text widget by setting the content's top
 * margin, if the style asks for it.
 */
#include "OV/dawcontrol/hw/gui/MultilineTextEdit.h"

#include <algorithm>

namespace OV::dawcontrol::hw::gui {

MultilineTextEdit::MultilineTextEdit() = default;

MultilineTextEdit::~MultilineTextEdit() = default;

void MultilineTextEdit::applyStyle() {
    QWL::MultilineTextEdit::applyStyle();
    centerVertically = getStyleString("vertical-alignment", "") == "center";
}

void MultilineTextEdit::layoutChildren() {
    // Done first so that the base class lays out with the new margin.
    if (centerVertically)
        centreText();
    QWL::MultilineTextEdit::layoutChildren();
}

void MultilineTextEdit::centreText() {
    auto& content = getContent();
    const QWL::Margins margin = content.getMargin();
    // Height 60 with text 20 gives 20; text taller than the widget starts at 0.
    const std::int32_t top = std::max(0, (getSize().height - content.textHeight()) / 2);
    if (top != margin.top)
        content.setMargin(margin.left, top, margin.right, margin.bottom);
}

} // namespace OV::dawcontrol::hw::gui
