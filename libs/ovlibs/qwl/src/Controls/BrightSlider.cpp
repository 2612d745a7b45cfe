// The bright slider's fill.

#include "OV/QWL/BrightSlider.h"

#include "OV/QWL/Grip.h"
#include "OV/QWL/Label.h"

#include <algorithm>

namespace OV::QWL {

BrightSlider::BrightSlider() : m_fill(std::make_shared<Label>()) {
    m_fill->initLabel("", nullptr);
    // The fill is empty while the thumb is at the start: no 18 by 18 minimum from the label's builder.
    m_fill->setMinimumSize({0, 0});
    m_fill->setPosition(Point{0, 0});
    m_fill->setEnabled(false);
    m_fill->setFreePosition(true);
    addChild(m_fill, "label");
    m_thumbMovedConnection = thumbMoved.connect([this] { updateFill(); });
}

BrightSlider::~BrightSlider() = default;

void BrightSlider::updateFill() {
    const Margins& outer = m_fill->getOuterMargin();
    const Margins& margin = getMargin();
    const Point& thumb = getThumb().getPosition();
    m_fill->setPosition(Point{outer.left, outer.top});
    if (isHorizontal())
        m_fill->setSize({std::max(0, thumb.x - outer.right - outer.left),
                         getSize().height - outer.bottom - outer.top - margin.bottom - margin.top});
    else
        m_fill->setSize({getSize().width - margin.right - outer.right - outer.left - margin.left,
                         std::max(0, thumb.y - outer.bottom - outer.top)});
}

} // namespace OV::QWL
