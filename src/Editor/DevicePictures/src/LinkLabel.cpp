/*
 * Draws a line of text that behaves as a link: it takes a hover colour and an underline while the
 * pointer is over it, and a press hands the link target to an opener function. Pointer events only
 * change state and ask for a repaint; the drawing itself happens in paintLink, which reads that
 * state. The text shown is the display text, or the link itself while no display text is set.
 */
#include "OV/DevicePictures/LinkLabel.h"

#include "OV/GP/TextTransform.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/TextTransform.h"
#include "OV/UIA/WindowEvents.h"

#include "platform/shellopen/ShellOpen.h"

#include <utility>

namespace OV {

namespace {

// Room the text leaves at the right.
constexpr std::int32_t kTextInset = 20;
constexpr unsigned kFirstButtonPressed = QWL::kWidgetPressCode + 1;

} // namespace

LinkLabel::LinkLabel() : m_opener([](const std::string& target) { Platform::openWithDesktop(target); }) {
    initLabel("", nullptr);
    setPaintFunction(
        [](QWL::Label& label, QWL::PaintContext& context) { paintLink(static_cast<LinkLabel&>(label), context); });
}

LinkLabel::~LinkLabel() = default;

void LinkLabel::setText(const std::string& text) {
    // Kept apart from the base label's text, so that an empty value still tells shownText to fall
    // back to m_link.
    m_displayText = text;
    QWL::Label::setText(text.empty() ? m_link : text);
}

void LinkLabel::onPointer(unsigned code, void* /*data*/) {
    // Without a pane the cursor is left alone, but the hover state and the repaint still follow.
    QWL::Pane* pane = getPane();
    switch (code) {
    case UIA::kPointerEnterEventCode:
        m_hover = true;
        if (pane != nullptr)
            pane->setCursorShape(kHandCursor);
        invalidate();
        break;
    case UIA::kPointerLeaveEventCode:
        m_hover = false;
        if (pane != nullptr)
            pane->resetCursor();
        invalidate();
        break;
    case kFirstButtonPressed:
        if (!m_link.empty() && m_opener)
            m_opener(m_link);
        break;
    default:
        break;
    }
}

std::string LinkLabel::shownText() const {
    const std::string& text = m_displayText.empty() ? m_link : m_displayText;
    UIA::Font* font = getStyleFont("font", getFont());
    // A label 200 wide gives its text 180. Wider text is cut to that room with "..." for drawing
    // only; the stored text stays whole.
    const std::int32_t room = getSize().width - kTextInset;
    if (font == nullptr || font->textWidth(text) <= room)
        return text;
    const GP::TextTransform transform(GP::kTextTransformCutPath, "...");
    return transform.apply(text, *font, room);
}

void LinkLabel::paintLink(LinkLabel& label, QWL::PaintContext& context) {
    label.getPanelDrawer().paintPanel(label, context);
    UIA::Font* font = label.getStyleFont("font", label.getFont());
    if (font == nullptr)
        return;
    const std::string text = label.shownText();
    const QWL::Size& size = label.getSize();
    // A text colour from the style sheet wins over the link's own, so that the link reads on the sheet's surfaces.
    const std::uint32_t colour = label.getStyleColor("foreground-color", label.m_hover ? kHoverColour : kTextColour);
    context.drawText(text, QWL::Rect{0, 0, size.width, size.height}, *font, colour, UIA::kAlignLeft, false);
    if (label.m_hover) {
        const std::int32_t width = font->textWidth(text) + 1;
        // The lower edge of a text line centred in the label: height 30 and line height 16 give
        // (30 + 16) / 2 = 23.
        const std::int32_t baseline = (size.height + font->lineHeight()) / 2;
        context.drawHorizontalLine(QWL::Point{0, baseline}, width, colour);
    }
}

} // namespace OV
