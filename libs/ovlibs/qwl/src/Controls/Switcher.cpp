// The switcher: an index cycled through a range.

#include "OV/QWL/Switcher.h"

#include "OV/QWL/Pane.h"
#include "ReturnKey.h"

#include <algorithm>

namespace OV::QWL {

namespace {

// Cycles an index through count values from first and shows it as text over a panel. A left click
// or the Return key calls advance, which goes through setIndex, where a change is stored,
// signalled on request and repainted. The panel drawer calls frameFilter, so the frame can depend
// on the index.
std::int32_t clampToIndex(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

Switcher::Switcher() = default;

Switcher::~Switcher() = default;

GP::InternedString Switcher::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("Switcher");
    return symbol;
}

Switcher& Switcher::initSwitcher(const std::string& text, std::int32_t first, std::int32_t count,
                                 const char* styleName) {
    setHoverSensitive(true);
    setText(text);
    m_first = first;
    m_count = count;
    moveIntoRange(true);
    m_panelDrawer.frameFilter = [this](std::int32_t& frame) { frameFilter(frame); };
    setPaintFunction(&Switcher::paintFunction);
    invalidate();
    initStyleName(styleName);
    setText(text);
    return *this;
}

void Switcher::setIndex(std::int32_t index, bool notify) {
    if (index == m_index)
        return;
    // Stored before the signal, so a handler reads the new index.
    m_index = index;
    if (notify)
        valueChanged(index);
    invalidate();
}

void Switcher::setRange(std::int32_t first, std::int32_t count, bool notify) {
    m_first = first;
    m_count = count;
    moveIntoRange(notify);
}

// Moves an index outside the range to its nearer end and leaves one inside alone, without a
// signal.
void Switcher::moveIntoRange(bool notify) {
    // Taken in 64 bits, as first + count can pass the int range. First 3 with count 4 ends at 6.
    const std::int64_t last = std::int64_t(m_first) + m_count - 1;
    if (m_index < m_first)
        setIndex(m_first, notify);
    else if (m_index > last)
        setIndex(clampToIndex(last), notify);
}

// With first 1 and count 3 the index runs 1, 2, 3 and then 1 again, with a signal on each change.
void Switcher::advance() {
    const std::int64_t next = std::int64_t(m_index) + 1;
    // Past the range's end (or past the largest index) the index starts again at first.
    const bool wraps = next == std::int64_t(m_first) + m_count || next > INT32_MAX;
    setIndex(wraps ? m_first : std::int32_t(next), true);
}

void Switcher::onPointer(unsigned code, void* data) {
    auto* event = static_cast<UIA::MouseEventData*>(data);
    switch (code) {
    case kWidgetClickCode + UIA::kMouseButtonLeft:
        advance();
        break;
    case kWidgetClickCode + UIA::kMouseButtonRight:
        secondClicked(event);
        break;
    case kWidgetDoubleClickCode + UIA::kMouseButtonLeft:
        doubleClicked(event);
        break;
    default:
        break;
    }
}

bool Switcher::onKey(unsigned code, void* data) {
    // Keys for which returnKeyDown gives null are reported as not handled.
    if (DETAIL::returnKeyDown(code, data) == nullptr)
        return false;
    advance();
    return true;
}

void Switcher::applyStyle() {
    // The current value is the fallback, so a style without this entry leaves it unchanged.
    m_animationsForRange = getStyleInt("animations_for_range", m_animationsForRange);
    Widget::applyStyle();
    sizeToText();
}

void Switcher::frameFilter(std::int32_t& frame) const {
    if (m_animationsForRange <= 0 || m_count <= 0)
        return;
    // Spreads the animations evenly over the range: with 12 animations and count 3, the second
    // index moves the frame on by 12 * 1 / 3 = 4. The product is taken in 64 bits before dividing,
    // so that small shares are not lost to rounding.
    const std::int64_t share = std::int64_t(m_animationsForRange) * (std::int64_t(m_index) - m_first) / m_count;
    frame = clampToIndex(frame + share);
}

void Switcher::paintFunction(Switcher& switcher, PaintContext& context) {
    textPaintFunction(switcher, context);
}

} // namespace OV::QWL
