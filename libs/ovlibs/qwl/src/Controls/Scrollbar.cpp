// The scroll bar: arrow stepping, the wheel, the relayed signals and the visibility rules while the page covers
// the range.

#include "OV/QWL/Scrollbar.h"

#include "OV/QWL/Button.h"
#include "OV/QWL/Grip.h"
#include "OV/QWL/Slider.h"
#include "OV/UIA/WindowEvents.h"

namespace OV::QWL {

// Builds a scroll bar from two buttons with a slider between them and keeps no range or position
// of its own: range, page, step and position live in the slider, and the accessors read and write
// them there. The constructor wires the children, so a press or repeat of a button ends in
// scrollBy, while the slider's position and its thumb's press and release go out again through the
// bar's own signals. Changes of range, button steps and changes of the hide setting finish in
// updateVisibility, which decides from page and total what is shown.
Scrollbar::Scrollbar()
    : m_dec(std::make_shared<Button>()), m_inc(std::make_shared<Button>()), m_value(std::make_shared<Slider>()) {
    addChild(m_dec, "dec");
    m_connections[0] = m_dec->pressed.connect([this](Button::tSignalData*, GP::Point&) { scrollBy(-1); });
    m_connections[1] = m_dec->repeated.connect([this] { scrollBy(-1); });
    m_dec->setFocusable(false);
    addChild(m_value, "value");
    m_connections[2] = m_value->getThumb().pressed.connect([this](UIA::MouseEventData* e) { thumbPressed(e); });
    m_connections[3] = m_value->positionChanged.connect([this](std::int32_t p, float) { positionChanged(p); });
    m_connections[4] = m_value->getThumb().released.connect([this](UIA::MouseEventData* e) { thumbReleased(e); });
    m_value->setFocusable(false);
    addChild(m_inc, "inc");
    m_connections[5] = m_inc->pressed.connect([this](Button::tSignalData*, GP::Point&) { scrollBy(1); });
    m_connections[6] = m_inc->repeated.connect([this] { scrollBy(1); });
    m_inc->setFocusable(false);
    setFocusable(false);
    // The slider takes the length that the two buttons leave over.
    setFlexChild(m_value.get());
    setAfterLayoutFunction([](Bar& bar) { bar.computeSizeLimitsFromChildren(); });
    updateVisibility();
}

Scrollbar::~Scrollbar() = default;

GP::InternedString Scrollbar::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("Scrollbar");
    return symbol;
}

Scrollbar& Scrollbar::initScrollbar(bool horizontal, std::int32_t total, std::int32_t page, const char* styleName) {
    initBar(horizontal ? kDirectionLeftToRight : kDirectionTopToBottom, styleName);
    m_value->initSlider(horizontal, total, page, styleName);
    m_dec->initTextPanel("", styleName);
    m_inc->initTextPanel("", styleName);
    // Along the bar's direction the minimum must hold the smallest thumb, both buttons and the two
    // gaps between the three children. With a thumb of 10, buttons of 16 and a spacing of 2 that
    // is 10 + 16 + 16 + 4 = 46. Across the bar the minimum stays as it was.
    const Size& thumb = m_value->getThumb().getMinimumSize();
    const Size& inc = m_inc->getSize();
    const Size& dec = m_dec->getSize();
    const std::int32_t spacing = 2 * getSpacing();
    if (horizontal)
        setMinimumSize({thumb.width + inc.width + dec.width + spacing, getMinimumSize().height});
    else
        setMinimumSize({getMinimumSize().width, thumb.height + inc.height + dec.height + spacing});
    updateVisibility();
    return *this;
}

// ---------------------------------------------------------------------------------------------------------------
// Range and position

bool Scrollbar::pageCoversRange() const {
    return m_value->getPage() >= m_value->getTotal();
}

// Dormant means that the bar stays in place with its children inactive, the state updateVisibility
// sets up when there is nothing to scroll.
bool Scrollbar::isDormant() const {
    return m_dormantWhenFull && pageCoversRange();
}

void Scrollbar::setRange(std::int32_t total, std::int32_t page) {
    m_value->setRange(total, page, true);
    updateVisibility();
}

void Scrollbar::scrollBy(std::int32_t steps) {
    m_value->step(steps);
    updateVisibility();
}

// Scrolls by the least amount that brings the index onto the page; a negative index or one already
// on the page changes nothing.
void Scrollbar::ensureVisible(std::int32_t index) {
    const std::int32_t position = m_value->getPosition();
    const std::int32_t page = m_value->getPage();
    if (index < 0 || (index >= position && std::int64_t(index) < std::int64_t(position) + page))
        return;
    // An index before the page becomes its first entry, one after it the last. With position 10
    // and page 5 the page shows 10 to 14, so index 17 gives 17 - 5 + 1 = 13 and the page then
    // shows 13 to 17.
    if (index < position)
        m_value->setPosition(index, true);
    else
        m_value->setPosition(std::int32_t(std::int64_t(index) - page + 1), true);
}

std::int32_t Scrollbar::maximumPosition() const {
    return m_value->maximumPosition();
}

std::int32_t Scrollbar::getTotal() const {
    return m_value->getTotal();
}

std::int32_t Scrollbar::getPage() const {
    return m_value->getPage();
}

std::int32_t Scrollbar::getPosition() const {
    return m_value->getPosition();
}

void Scrollbar::setPosition(std::int32_t position, bool notify) {
    m_value->setPosition(position, notify);
}

void Scrollbar::setStep(std::int32_t step) {
    m_value->setStep(step);
}

// Takes wheel turns along the bar's own axis and ignores the others. The delta counts steps, which
// the slider multiplies by its step size.
void Scrollbar::onWheel(UIA::MouseWheelEventData* data) {
    const int axis = isHorizontal() ? 0 : 1;
    if (data == nullptr || data->vertical != axis)
        return;
    scrollBy(data->delta);
}

// ---------------------------------------------------------------------------------------------------------------
// Visibility

void Scrollbar::setHideWhenFull(bool hide) {
    m_hideWhenFull = hide;
    updateVisibility();
}

// Hiding the whole bar comes before dormancy when both are set, and both apply just while the page
// covers the range. Otherwise the slider is active and the buttons follow m_showButtons.
void Scrollbar::updateVisibility() {
    if (pageCoversRange()) {
        if (m_hideWhenFull) {
            setActive(false);
            return;
        }
        if (m_dormantWhenFull) {
            m_dec->setActive(false);
            m_inc->setActive(false);
            m_value->setActive(false);
            return;
        }
    }
    m_dec->setActive(m_showButtons);
    m_inc->setActive(m_showButtons);
    m_value->setActive(true);
    if (m_hideWhenFull)
        setActive(true);
}

} // namespace OV::QWL
