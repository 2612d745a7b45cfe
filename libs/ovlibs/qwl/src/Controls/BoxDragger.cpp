// The box dragger: its place over the parent, its hit test and the rubber band.

#include "OV/QWL/BoxDragger.h"

#include "ControlCodes.h"
#include "OV/QWL/Label.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>

namespace OV::QWL {

// The band is a child label that stays hidden and disabled until a press. Its 1 by 1 minimum
// matches the size a press gives it.
BoxDragger::BoxDragger() : m_rubberBand(std::make_shared<Label>()) {
    addChild(m_rubberBand, "label");
    m_rubberBand->setFreePosition(true);
    m_rubberBand->setVisible(false);
    m_rubberBand->setEnabled(false);
    m_rubberBand->setMinimumSize({1, 1});
    setFreePosition(true);
    // The hit test captures this, so it relies on the dragger staying at its address.
    setHitTest([this](const Point& point) { return acceptsPoint(point); });
}

BoxDragger::~BoxDragger() = default;

GP::InternedString BoxDragger::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("BoxDragger");
    return symbol;
}

// Covers the parent's area inside its margins: a parent 200 wide with margins of 10 left and right
// gives a width of 180.
void BoxDragger::layoutChildren() {
    const Widget* parent = getParent();
    if (parent == nullptr)
        return;
    const Margins& margin = parent->getMargin();
    const Size& size = parent->getSize();
    setPosition(Point{0, 0});
    setSize({size.width - margin.left - margin.right, size.height - margin.top - margin.bottom});
}

bool BoxDragger::acceptsPoint(const Point& point) {
    Widget* parent = getParent();
    // During a drag every point is accepted, so a sibling under the pointer cannot interrupt the
    // selection.
    if (m_dragging || parent == nullptr)
        return true;
    const Point& origin = getAbsolutePosition();
    const Point inPane{point.x + origin.x, point.y + origin.y};
    const ChildList& siblings = parent->getChildren();
    const auto self = std::find_if(siblings.begin(), siblings.end(),
                                   [this](const std::shared_ptr<Widget>& child) { return child.get() == this; });
    // Walks back from this widget to the first child. A sibling listed earlier that has a widget
    // at the point wins it, so a drag starts only where those siblings leave room.
    for (auto sibling = self; sibling != siblings.begin();) {
        --sibling;
        if ((*sibling)->widgetAt(inPane))
            return false;
    }
    return true;
}

// Orders the corners and holds the moving one inside the dragger: a start of (50, 40) and a
// pointer at (-10, 70) in a 200 by 100 area give {0, 40, 50, 70}. The inner max keeps the clamp's
// bounds in order when margins make a size negative.
Rect BoxDragger::rectangleTo(const Point& point) const {
    const std::int32_t x = std::clamp(point.x, 0, std::max(0, getSize().width));
    const std::int32_t y = std::clamp(point.y, 0, std::max(0, getSize().height));
    return {std::min(m_start.x, x), std::min(m_start.y, y), std::max(m_start.x, x), std::max(m_start.y, y)};
}

void BoxDragger::placeRubberBand(const Rect& rect) {
    m_rubberBand->setPosition(Point{rect.left, rect.top});
    m_rubberBand->setSize({rect.right - rect.left, rect.bottom - rect.top});
}

void BoxDragger::onPointer(unsigned code, void* data) {
    const auto* event = static_cast<const UIA::MouseEventData*>(data);
    if (event == nullptr)
        return;
    const Point position{event->x, event->y};
    switch (code) {
    case PointerCodes::kFirstPressed:
        m_dragging = true;
        m_start = position;
        m_rubberBand->setPosition(position);
        m_rubberBand->setSize({1, 1});
        m_rubberBand->setVisible(true);
        break;
    case PointerCodes::kFirstDragged:
        if (m_dragging) {
            const Rect rect = rectangleTo(position);
            placeRubberBand(rect);
            selectionChanging(rect);
        }
        break;
    // The drag state is cleared and the band hidden before selectionFinished runs, so its handler
    // sees the dragger at rest. A release without a preceding press is ignored.
    case PointerCodes::kFirstReleased:
        if (m_dragging) {
            m_dragging = false;
            m_rubberBand->setVisible(false);
            selectionFinished(rectangleTo(position));
        }
        break;
    default:
        break;
    }
}

} // namespace OV::QWL
