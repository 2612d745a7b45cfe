// The splitter: finding the siblings, the prepared limits, the drag and the cursor.

#include "OV/QWL/Splitter.h"

#include "ControlCodes.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>

namespace OV::QWL {

namespace {

// Lets the user drag the border between two children of a bar. findSiblings looks for the nearest
// active child on each side; on a press it also caps the size of the one before and gives the flex
// role to the one after, having saved the old values. The drag then resizes the one before from
// its size at the press and asks the bar for a new layout. The release puts the saved limit and
// flex index back, so preparing and restoring must stay paired.
constexpr std::int32_t kCursorSizeNS = 7;
constexpr std::int32_t kCursorSizeWE = 9;

std::int32_t extentAlong(const Size& size, bool horizontal) {
    return horizontal ? size.width : size.height;
}

// Changes the maximum along one axis and leaves the other as it is.
void setMaximumAlong(Widget& widget, bool horizontal, std::int32_t extent) {
    Size maximum = widget.getMaximumSize();
    (horizontal ? maximum.width : maximum.height) = extent;
    widget.setMaximumSize(maximum);
}

} // namespace

Splitter::Splitter() = default;

Splitter::~Splitter() = default;

GP::InternedString Splitter::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("Splitter");
    return symbol;
}

Splitter& Splitter::initSplitter(const char* styleName) {
    setHoverSensitive(true);
    setPaintFunction(
        [](Splitter& splitter, PaintContext& context) { splitter.m_drawer.paintPanel(splitter, context); });
    initStyleName(styleName);
    return *this;
}

Bar* Splitter::parentBar() const {
    return dynamic_cast<Bar*>(getParent());
}

void Splitter::applyStyle() {
    Widget::applyStyle();
    if (const Bar* bar = parentBar()) {
        static const GP::InternedString property = GP::InternedString::fromString("isHorizontal");
        // The splitter's line runs across its bar, so in a horizontal bar the property is "false".
        setProperty(property, bar->isHorizontal() ? "false" : "true");
    }
}

// With probeOnly it just finds out whether there is something to resize, as the cursor needs on
// entering; otherwise it also saves and changes the limits. On failure m_resized is left empty,
// and the drag then does nothing.
bool Splitter::findSiblings(bool probeOnly) {
    m_resized.reset();
    Bar* bar = parentBar();
    if (bar == nullptr)
        return false;
    const ChildList& children = bar->getChildren();
    const std::int32_t self = bar->indexOfChild(this);
    // A splitter at index 0 has no child before it to resize.
    if (self <= 0)
        return false;
    std::shared_ptr<Widget> before;
    for (std::int32_t i = self; i-- > 0;) {
        if (children[std::size_t(i)]->isEffectivelyActive()) {
            before = children[std::size_t(i)];
            break;
        }
    }
    std::shared_ptr<Widget> after;
    for (std::size_t i = std::size_t(self) + 1; i < children.size(); ++i) {
        if (children[i]->isEffectivelyActive()) {
            after = children[i];
            break;
        }
    }
    if (!before || !after)
        return false;
    m_resized = before;
    if (probeOnly)
        return true;
    const bool horizontal = bar->isHorizontal();
    m_savedFlexIndex = bar->getFlex();
    // The child after takes up the room that the resized one gives or needs.
    bar->setFlexChild(after.get());
    m_savedMaximum = extentAlong(before->getMaximumSize(), horizontal);
    // The one before may grow until the one after is at its minimum: with 200 and 300 and a
    // minimum of 50 the limit is 450. A smaller maximum of its own still holds, and 0 counts as
    // having none.
    std::int64_t maximum = std::int64_t(extentAlong(before->getSize(), horizontal)) +
                           extentAlong(after->getSize(), horizontal) - extentAlong(after->getMinimumSize(), horizontal);
    if (m_savedMaximum != 0)
        maximum = std::min<std::int64_t>(maximum, m_savedMaximum);
    // A maximum of 0 would mean none: the sibling keeps at least one pixel of room.
    setMaximumAlong(*before, horizontal, std::int32_t(std::clamp<std::int64_t>(maximum, 1, INT32_MAX)));
    // Kept apart from m_resized, which each findSiblings call resets, so that a probe cannot lose
    // track of whose limits are to be restored.
    m_limitsSibling = before;
    m_limitsSaved = true;
    return true;
}

void Splitter::restoreLimits() {
    if (!m_limitsSaved)
        return;
    // Cleared first, so that a second call, or one after the sibling has gone, changes nothing.
    m_limitsSaved = false;
    const std::shared_ptr<Widget> sibling = m_limitsSibling.lock();
    m_limitsSibling.reset();
    // The bar is taken from the sibling rather than from the splitter, so the restore does not
    // depend on where the splitter is now.
    Bar* bar = sibling ? dynamic_cast<Bar*>(sibling->getParent()) : nullptr;
    if (bar == nullptr)
        return;
    setMaximumAlong(*sibling, bar->isHorizontal(), m_savedMaximum);
    bar->setFlexIndex(m_savedFlexIndex);
}

void Splitter::onPointer(unsigned code, void* data) {
    auto* event = static_cast<UIA::MouseEventData*>(data);
    Pane* pane = getPane();
    switch (code) {
    case UIA::kPointerEnterEventCode:
        if (findSiblings(true) && pane != nullptr) {
            if (m_customCursor != 0)
                pane->setCursor(std::int32_t(m_customCursor));
            else
                pane->setCursorShape(parentBar()->isHorizontal() ? kCursorSizeWE : kCursorSizeNS);
        }
        break;
    case UIA::kPointerLeaveEventCode:
        if (pane != nullptr)
            pane->resetCursor();
        break;
    case PointerCodes::kFirstPressed:
        // Limits left prepared by a drag whose release went elsewhere go back before new ones are saved.
        restoreLimits();
        if (findSiblings(false)) {
            // Size and pointer are recorded once, and each drag event measures from them. Nothing
            // adds up from event to event, and a pointer that returns to its start gives the
            // starting size again.
            m_startSize = m_resized->getSize();
            m_startPointer = pane != nullptr ? pane->getLastPointer() : Point{};
            pressed(event);
        }
        break;
    case PointerCodes::kFirstDragged: {
        Bar* bar = parentBar();
        if (!m_resized || bar == nullptr || pane == nullptr)
            break;
        const Point& now = pane->getLastPointer();
        const std::int64_t dx = std::int64_t(now.x) - m_startPointer.x;
        const std::int64_t dy = std::int64_t(now.y) - m_startPointer.y;
        if (dx == 0 && dy == 0)
            break;
        std::int64_t width = m_startSize.width;
        std::int64_t height = m_startSize.height;
        // The sign depends on which side of the splitter the earlier child lies. From right to
        // left it lies on the right, so a pointer moved 10 to the left has dx = -10 and makes it
        // 10 wider. The default case is top to bottom.
        switch (bar->getDirection()) {
        case kDirectionLeftToRight:
            width += dx;
            break;
        case kDirectionRightToLeft:
            width -= dx;
            break;
        case kDirectionBottomToTop:
            height -= dy;
            break;
        default:
            height += dy;
            break;
        }
        // Dragging beyond the child's far edge gives 0 instead of a negative size.
        const auto held = [](std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, 0, INT32_MAX)); };
        m_resized->setSize({held(width), held(height)});
        bar->requestLayout();
        moved();
        break;
    }
    case PointerCodes::kFirstReleased:
        if (m_resized)
            restoreLimits();
        released(event);
        break;
    default:
        break;
    }
}

} // namespace OV::QWL
