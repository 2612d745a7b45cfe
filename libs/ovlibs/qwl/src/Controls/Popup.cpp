// The popup: its areas around the anchor, the side search and placement, and the outside press that closes it.

#include "OV/QWL/Popup.h"

#include "../Core/Saturate.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>
#include <array>
#include <limits>

namespace OV::QWL {

namespace {

// Places a panel next to an anchor, on whichever side of it has room, and closes it on a press
// outside. The anchor setters store a rectangle in the parent's coordinates and request a layout;
// the layout measures the children, caps the size by the areas around the anchor and hands it to
// placeWithSize. That method searches the sides in pane coordinates and converts the result back
// to the parent's. Lengths and edges are computed in 64 bits and saturated when stored, so extreme
// coordinates do not wrap around.
std::int64_t widthOf(const Rect& r) {
    return std::int64_t(r.right) - r.left;
}

std::int64_t heightOf(const Rect& r) {
    return std::int64_t(r.bottom) - r.top;
}

// The side after the given one: 0 follows 3 and every larger value.
std::int32_t nextSide(std::int32_t side) {
    return side >= kPopupLeft || side < kPopupBelow ? kPopupBelow : side + 1;
}

} // namespace

Popup::Popup(bool closeOnOutsidePress) : m_closeOnOutsidePress(closeOnOutsidePress) {
    setFreePosition(true);
    initPanel(nullptr);
}

GP::InternedString Popup::getTypeName() const {
    static const GP::InternedString type = GP::InternedString::fromString("Popup");
    return type;
}

Popup& Popup::initPopup(const char* styleName) {
    return initPanel(styleName);
}

Popup& Popup::setAnchorPoint(const Point& point) {
    // A point is kept as an empty rectangle, so the area below starts at the point itself plus the
    // top outer margin.
    m_anchor = {point.x, point.y, point.x, point.y};
    m_preferredSide = kPopupBelow;
    requestLayout();
    return *this;
}

Popup& Popup::setAnchorRect(const Rect& anchor, std::int32_t side) {
    m_anchor = anchor;
    m_preferredSide = side;
    requestLayout();
    return *this;
}

// The part of the pane on one side of the anchor, in pane coordinates, with the facing outer
// margin kept as a gap. An anchor bottom of 40, a parent at y 100 and a gap of 5 make the area
// below start at 145. An anchor beyond the pane's edge gives a negative width or height, which
// callers must expect; an unknown side gives an empty rectangle.
Rect Popup::availableArea(std::int32_t side) const {
    const Rect pane = m_pane != nullptr ? m_pane->getRect() : Rect{};
    const Point parent = m_parent != nullptr ? m_parent->getAbsolutePosition() : Point{};
    const Margins& gap = m_outerMargin;
    switch (side) {
    case kPopupBelow:
        return {pane.left, saturated(std::int64_t(m_anchor.bottom) + gap.top + parent.y), pane.right, pane.bottom};
    case kPopupAbove:
        return {pane.left, pane.top, pane.right, saturated(std::int64_t(m_anchor.top) - gap.bottom + parent.y)};
    case kPopupRight:
        return {saturated(std::int64_t(m_anchor.right) + gap.left + parent.x), pane.top, pane.right, pane.bottom};
    case kPopupLeft:
        return {pane.left, pane.top, saturated(std::int64_t(m_anchor.left) - gap.right + parent.x), pane.bottom};
    default:
        return {};
    }
}

// The size that reaches the farthest right and bottom edges of the children in the flow, plus the
// popup's own margins. Children out of the flow do not enlarge it, and without children only the
// margins remain.
Size Popup::fittedSize() const {
    std::int64_t width = 0;
    std::int64_t height = 0;
    for (const auto& child : m_children) {
        if (child->isOutOfFlow())
            continue;
        width = std::max(width, std::int64_t(child->getPosition().x) + child->getSize().width);
        height = std::max(height, std::int64_t(child->getPosition().y) + child->getSize().height);
    }
    return limitedSize(
        {saturated(width + m_margin.left + m_margin.right), saturated(height + m_margin.top + m_margin.bottom)});
}

void Popup::layoutChildren() {
    // The search for the maximum starts at the lowest value because areas can have negative
    // lengths.
    std::int64_t widest = std::numeric_limits<std::int32_t>::min();
    std::int64_t tallest = std::numeric_limits<std::int32_t>::min();
    for (std::int32_t side = kPopupBelow; side <= kPopupLeft; ++side) {
        const Rect area = availableArea(side);
        widest = std::max(widest, widthOf(area));
        tallest = std::max(tallest, heightOf(area));
    }
    // Width and height are maximised separately and may come from different sides: 800 x 200 below
    // and 300 x 600 to the right allow 800 x 600. The popup may therefore fit no single side, and
    // placeWithSize trims it to the one taken.
    setMaximumSize({saturated(widest), saturated(tallest)});
    placeWithSize(fittedSize());
}

// Searches a side again for the current size, without measuring the children or changing the
// maximum.
void Popup::placeAtAnchor() {
    placeWithSize(getSize());
}

void Popup::placeWithSize(const Size& size) {
    const std::int64_t w = size.width;
    const std::int64_t h = size.height;

    // The side search: the first candidate with room for the whole popup, else the tallest area wide enough.
    std::int32_t side = m_preferredSide;
    const Rect preferred = availableArea(side);
    std::int32_t best = side;
    std::int64_t bestHeight = heightOf(preferred);
    bool widthMissing = widthOf(preferred) <= w;
    std::int32_t taken = -1;
    // The search starts at the preferred side and goes round: from 2 it tries 2, 3, 0, 1. Room
    // must exceed the size, so an area exactly as wide as the popup is passed over.
    for (int candidate = 0; candidate < 4; ++candidate, side = nextSide(side)) {
        const Rect area = availableArea(side);
        if (widthOf(area) <= w)
            continue;
        if (heightOf(area) > h) {
            taken = side;
            break;
        }
        // If the preferred side is too narrow, the first area wide enough replaces it whatever its
        // height; after that only a taller one does. For a popup 300 high with 200 below and 250
        // above, the area above wins and the height is cut to 250. If no area is wide enough, the
        // preferred side stays.
        if (heightOf(area) > bestHeight || widthMissing) {
            best = side;
            bestHeight = heightOf(area);
            widthMissing = false;
        }
    }
    if (taken < 0)
        taken = best;

    const Rect area = availableArea(taken);
    const std::int64_t l = area.left;
    const std::int64_t t = area.top;
    const std::int64_t r = area.right;
    const std::int64_t b = area.bottom;
    const Point parent = m_parent != nullptr ? m_parent->getAbsolutePosition() : Point{};
    const std::int64_t ax = std::int64_t(m_anchor.left) + parent.x;
    const std::int64_t ay = std::int64_t(m_anchor.top) + parent.y;
    std::array<std::int64_t, 4> placed{}; // left, top, right, bottom
    const auto horizontalFromAnchor = [&] {
        // The popup lines up with the anchor's left edge and is pushed back only if it would cross
        // the right edge. In a pane from 0 to 800, an anchor at 700 and a width of 200 give 600 to
        // 800. A popup wider than the area starts at its left edge and is trimmed.
        const std::int64_t x = w > r - ax ? std::max(l, r - w) : ax;
        placed[0] = x;
        placed[2] = x + std::min(w, r - x);
    };
    const auto verticalFromAnchor = [&] {
        const std::int64_t y = h > b - ay ? std::max(t, b - h) : ay;
        placed[1] = y;
        placed[3] = y + std::min(h, b - y);
    };
    switch (taken) {
    case kPopupBelow:
        horizontalFromAnchor();
        placed[1] = t;
        placed[3] = t + std::min(h, b - t);
        break;
    case kPopupAbove:
        horizontalFromAnchor();
        // Above the anchor the bottom edge is the fixed one, so a short popup still touches the
        // gap and an overlong one loses height at the top.
        placed[1] = std::max(t, b - h);
        placed[3] = b;
        break;
    case kPopupRight:
        placed[0] = l;
        placed[2] = l + std::min(w, r - l);
        verticalFromAnchor();
        break;
    case kPopupLeft:
        placed[0] = std::max(l, r - w);
        placed[2] = r;
        verticalFromAnchor();
        break;
    default:
        break; // the empty rectangle at the pane origin
    }

    // The position is relative to where the parent places its children: its absolute position moved by its margin
    // and reserved space, so that the popup lands exactly on the rectangle found.
    std::int64_t originX = parent.x;
    std::int64_t originY = parent.y;
    if (m_parent != nullptr) {
        originX += std::int64_t(m_parent->getMargin().left) + m_parent->getReservedSpace().x;
        originY += std::int64_t(m_parent->getMargin().top) + m_parent->getReservedSpace().y;
    }
    setPosition({saturated(placed[0] - originX), saturated(placed[1] - originY)});
    setSize({saturated(placed[2] - placed[0]), saturated(placed[3] - placed[1])});
}

// The layer is set each time the popup goes live. On the way out closed runs first, and the pane's
// root is invalidated because the popup may have covered places outside its parent.
void Popup::onLiveChanged(bool live) {
    if (live) {
        setPopupLayer(true);
        return;
    }
    closed();
    if (m_pane != nullptr)
        m_pane->invalidateRoot();
}

bool Popup::interceptsPointer(bool inside, unsigned code, void* data) {
    return onOutsidePointer(inside ? this : nullptr, code, data);
}

// Returns true only when the press has removed the popup. A hit on one of its descendants, such as
// an open sub-menu, does not count as outside.
bool Popup::onOutsidePointer(Widget* hit, unsigned code, void* data) {
    if (!m_closeOnOutsidePress || (hit != nullptr && hit->hasAncestor(this)))
        return false;
    // The code is checked before the cast, since data is read as a mouse event only under this
    // code.
    if (code != UIA::kPointerButtonEventCode || data == nullptr)
        return false;
    const auto& event = *static_cast<const UIA::MouseEventData*>(data);
    const bool button = event.button == UIA::kMouseButtonLeft || event.button == UIA::kMouseButtonRight ||
                        event.button == UIA::kMouseButtonMiddle;
    if (!button || event.kind == UIA::kMouseRelease || m_parent == nullptr)
        return false;
    // The removal may release the last reference to this popup, so no member may be used after it.
    m_parent->removeChildByPointer(this);
    return true;
}

} // namespace OV::QWL
