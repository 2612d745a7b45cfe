// The progress bar: value and marquee, and the indicator's geometry.

#include "OV/QWL/ProgressBar.h"

#include "OV/QWL/Label.h"

#include <algorithm>
#include <cmath>

namespace OV::QWL {

namespace {

// Rounded to the nearest integer, ties to even.
std::int32_t roundedLength(std::int32_t length, double fraction) {
    // The product is formed in double, so a large length cannot overflow; halves go to the even
    // side, 2.5 to 2 and 3.5 to 4.
    return std::int32_t(std::nearbyint(double(length) * fraction));
}

} // namespace

// The indicator is a child label placed freely, because layoutIndicator alone decides its size and
// position. A zero minimum lets it shrink to nothing at value 0.
ProgressBar::ProgressBar() : m_indicator(std::make_shared<Label>()) {
    addChild(m_indicator, "indicator");
    m_indicator->setFreePosition(true);
    m_indicator->setFocusable(false);
    m_indicator->setMinimumSize({0, 0});
}

ProgressBar::~ProgressBar() = default;

GP::InternedString ProgressBar::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("ProgressBar");
    return symbol;
}

ProgressBar& ProgressBar::initProgressBar(bool horizontal, std::int32_t total, std::int32_t mode,
                                          const char* styleName) {
    m_mode = mode;
    setHoverSensitive(true);
    if (horizontal != m_horizontal) {
        m_horizontal = horizontal;
        layoutIndicator();
        invalidate();
    }
    if (isDeterminate() && total != m_total) {
        m_total = total;
        // Clamps the held value to the new total: 80 of 100 becomes 50 when the total drops to 50.
        setValue(m_value);
        // Needed besides setValue, which returns early when the value is unchanged: 50 of 100
        // fills half, 50 of 200 only a quarter.
        layoutIndicator();
        invalidate();
    }
    setPaintFunction([](ProgressBar& bar, PaintContext& context) { bar.m_drawer.paintPanel(bar, context); });
    initStyleName(styleName);
    m_indicator->initLabel("", styleName);
    // The label's builder gives it the default minimum size; an empty bar must show no indicator.
    m_indicator->setMinimumSize({0, 0});
    layoutIndicator();
    return *this;
}

// The indicator is laid out after the base has applied the style, since its geometry depends on
// the bar's margins.
void ProgressBar::applyStyle() {
    Widget::applyStyle();
    layoutIndicator();
}

void ProgressBar::setValue(std::int32_t value) {
    if (isDeterminate()) {
        // The inner maximum keeps the clamp's bounds in order, so a negative total holds the value
        // at 0.
        const std::int32_t held = std::clamp(value, 0, std::max(0, m_total));
        if (held == m_value)
            return;
        m_value = held;
    } else {
        // In marquee mode the argument is ignored: each call is one step of 2, in the direction
        // that layoutIndicator last chose.
        m_marqueeOffset += m_marqueeForward ? 2 : -2;
    }
    layoutIndicator();
    invalidate();
}

// Recomputes the indicator from the current state and may be called at any time. Margins larger
// than the bar count as an inner length of 0.
void ProgressBar::layoutIndicator() {
    const Margins& margin = getMargin();
    const std::int32_t innerWidth = std::max(0, getSize().width - margin.left - margin.right);
    const std::int32_t innerHeight = std::max(0, getSize().height - margin.top - margin.bottom);
    if (!isDeterminate()) {
        const std::int32_t extent = m_horizontal ? m_indicator->getSize().width : m_indicator->getSize().height;
        // The marquee runs fully out of view at both ends before it turns. With an inner width of
        // 100 and an indicator of 30 it turns at 100 and at -30. Only the flag changes here; the
        // next setValue moves the other way.
        if (m_marqueeOffset >= (m_horizontal ? innerWidth : innerHeight))
            m_marqueeForward = false;
        else if (m_marqueeOffset <= -extent)
            m_marqueeForward = true;
        m_indicator->setPosition(m_horizontal ? Point{m_marqueeOffset, 0} : Point{0, m_marqueeOffset});
        return;
    }
    // A total below 1 has no fraction to show: an empty indicator, not 0 / 0.
    const double fraction = m_total >= 1 ? double(m_value) / double(m_total) : 0.0;
    if (m_horizontal) {
        // A value of 30 out of 120 in an inner width of 200 gives an indicator 50 wide, starting
        // at the left.
        m_indicator->setSize({roundedLength(innerWidth, fraction), innerHeight});
        m_indicator->setPosition(Point{0, 0});
    } else {
        const std::int32_t height = roundedLength(innerHeight, fraction);
        m_indicator->setSize({innerWidth, height});
        // A vertical bar fills from the bottom: at a quarter of an inner height of 200 the
        // indicator is 50 high and starts at 150.
        m_indicator->setPosition(Point{0, innerHeight - height});
    }
}

} // namespace OV::QWL
