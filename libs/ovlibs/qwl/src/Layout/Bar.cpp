// The bar: flexible sizing, arrangement in four directions and the automatic sizes.

#include "OV/QWL/Bar.h"

#include "OV/QWL/WidgetLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace OV::QWL {

namespace {

// Decides which children take up room along the bar. Visibility is not asked for here;
// sumChildLengths tests it in addition.
bool inFlow(const Widget& child) {
    return child.isEffectivelyActive() && !child.isOutOfFlow();
}

// The child's extent along the bar's length axis (horizontal: its width) or across it, outer margins included.
std::int32_t lengthExtent(const Widget& child, bool horizontal) {
    const Margins& outer = child.getOuterMargin();
    return horizontal ? child.getSize().width + outer.left + outer.right
                      : child.getSize().height + outer.top + outer.bottom;
}

// The breadth is the length along the other axis, so flipping the flag is enough; outer margins
// are included here too.
std::int32_t breadthExtent(const Widget& child, bool horizontal) {
    return lengthExtent(child, !horizontal);
}

// A child bar that computes this extent from its own children would only set it back in its own pass, and its
// parent's next pass would stretch it again: the layout would never settle.
bool stretchedAlong(const Widget& child, bool horizontalAxis) {
    const auto* bar = dynamic_cast<const Bar*>(&child);
    return bar == nullptr || !bar->sizesItselfAlong(horizontalAxis);
}

// Arrangement and the length computation both do nothing for a direction outside these four, so
// children and bar keep their sizes and positions.
bool knownDirection(std::int32_t direction) {
    return direction == kDirectionLeftToRight || direction == kDirectionTopToBottom ||
           direction == kDirectionBottomToTop || direction == kDirectionRightToLeft;
}

} // namespace

Bar::Bar() = default;

Bar::~Bar() = default;

GP::InternedString Bar::classSymbol() {
    // The symbol is interned once, on the first call, and the same one is returned from then on.
    static const GP::InternedString symbol = GP::InternedString::fromString("Bar");
    return symbol;
}

// ---------------------------------------------------------------------------------------------------------------
// Builders

Bar& Bar::initBar(std::int32_t direction, const char* styleName) {
    setDirection(direction);
    setPaintFunction([](Bar& bar, PaintContext& context) { paintDefaultPanel(bar, context); });
    initStyleName(styleName);
    return *this;
}

Bar& Bar::setDirection(std::int32_t direction) {
    // Only a real change asks for a layout, so setting the same value repeatedly costs no further
    // pass. The spacing and flex setters follow the same rule.
    if (direction != m_direction) {
        m_direction = direction;
        requestLayout();
    }
    return *this;
}

Bar& Bar::setSpacing(std::int32_t spacing) {
    if (spacing != m_spacing) {
        m_spacing = spacing;
        requestLayout();
    }
    return *this;
}

Bar& Bar::setFlexIndex(std::int32_t index) {
    if (index != m_flex) {
        m_flex = index;
        requestLayout();
    }
    return *this;
}

// Only the index is kept, not the child. The child must already be in the bar, and a later
// insertion or removal before it makes the index mean another child. A child that is not found
// gives -1, which switches the flexible element off.
Bar& Bar::setFlexChild(const Widget* child) {
    return setFlexIndex(indexOfChild(child));
}

// The flag makes setWidth or setHeight ignore values along the length axis, and the after-layout
// function supplies the length instead. The breadth hook is left alone, so setSizeFromChildren and
// setSizeLimitsFromChildren can install theirs first and then call this.
Bar& Bar::setLengthFromChildren() {
    m_lengthByExtend = true;
    setAfterLayoutFunction([](Bar& bar) { bar.computeLengthFromChildren(); });
    return *this;
}

// The breadth is computed by the hook, before layoutChildren stretches the children across, and
// again by the after-layout function. Clearing m_lengthByExtend lets the length be set from
// outside again, so a call after setLengthFromChildren ends the automatic length.
Bar& Bar::setBreadthFromChildren() {
    m_breadthHook = [](Bar& bar) { bar.computeBreadthFromChildren(); };
    m_breadthByExtend = true;
    setAfterLayoutFunction([](Bar& bar) { bar.computeBreadthFromChildren(); });
    m_lengthByExtend = false;
    return *this;
}

// Both axes are automatic here: the hook handles the breadth at the start of layoutChildren, and
// the after-layout function handles the length once the children have their sizes.
Bar& Bar::setSizeFromChildren() {
    m_breadthHook = [](Bar& bar) { bar.computeBreadthFromChildren(); };
    m_breadthByExtend = true;
    return setLengthFromChildren();
}

// The length still follows the children, but across the bar only the minimum and maximum sizes are
// derived. The breadth itself is not computed, hence the cleared m_breadthByExtend.
Bar& Bar::setSizeLimitsFromChildren() {
    m_breadthHook = [](Bar& bar) { bar.computeSizeLimitsFromChildren(); };
    m_breadthByExtend = false;
    return setLengthFromChildren();
}

// Limits across the bar only; the length stays under the control of whoever sets the bar's size.
Bar& Bar::setBreadthLimitsFromChildren() {
    m_breadthHook = [](Bar& bar) { bar.computeSizeLimitsFromChildren(); };
    m_breadthByExtend = false;
    setAfterLayoutFunction([](Bar& bar) { bar.computeSizeLimitsFromChildren(); });
    m_lengthByExtend = false;
    return *this;
}

std::int32_t Bar::indexOfChild(const Widget* child) const {
    const ChildList& children = getChildren();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == child)
            return std::int32_t(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Slots

void Bar::setWidth(std::int32_t width) {
    // With the length taken from the children, a horizontal bar drops a width from outside but
    // accepts a height; a vertical bar does the reverse in setHeight.
    if (m_lengthByExtend && isHorizontal())
        return;
    Widget::setWidth(width);
}

void Bar::setHeight(std::int32_t height) {
    if (m_lengthByExtend && !isHorizontal())
        return;
    Widget::setHeight(height);
}

void Bar::applyStyle() {
    // The current spacing is the fallback, so a value from setSpacing survives when the style has
    // none and is replaced when it has one.
    m_spacing = getStyleInt("spacing", m_spacing);
    Widget::applyStyle();
    // A flexible child takes what the bar's length leaves over, while an automatic length is the
    // sum of the children, so each would depend on the other. The conflict is only reported; both
    // settings stay in force.
    if (m_lengthByExtend && m_flex != -1) {
        const auto id = getId().view();
        reportWidgetLibraryError(
            fmt::format(" Layout contradiction - Bar {0} has a flexible element, but is also computed automatically by "
                        "styleLengthXXX!!!",
                        std::string_view(id.data(), id.size())));
    }
}

// The order matters: the hook settles breadth or limits first, then the flexible child gets its
// length, and the arrangement comes last because it reads the sizes set before it.
void Bar::layoutChildren() {
    if (m_breadthHook)
        m_breadthHook(*this);
    const ChildList& children = getChildren();
    // The index may be -1 or point past the end after children were removed; the bar is then
    // arranged without a flexible child.
    if (m_flex >= 0 && std::size_t(m_flex) < children.size()) {
        // This copy of the shared pointer keeps the child alive while its size is being changed.
        const std::shared_ptr<Widget> flexible = children[std::size_t(m_flex)];
        const Margins& margin = getMargin();
        const Margins& outer = flexible->getOuterMargin();
        std::int64_t others = 0;
        const bool horizontal = isHorizontal();
        for (const auto& child : children) {
            if (child == flexible || !inFlow(*child))
                continue;
            // Each sibling brings one spacing with it, which matches the number of gaps once the
            // flexible child is counted. A bar 200 wide with margins of 10 on both sides, spacing
            // 5 and siblings 30 and 40 wide has others = 35 + 45 = 80, leaving 200 - 20 - 80 = 100
            // for the flexible child, if no child has outer margins.
            others += std::int64_t(lengthExtent(*child, horizontal)) + m_spacing;
        }
        // The sums run in 64 bits and are narrowed only here, so extreme sizes stop at the 32-bit
        // limits instead of wrapping around.
        const auto clamp = [](std::int64_t v) {
            return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max()));
        };
        if (horizontal) {
            const std::int64_t width =
                std::int64_t(getSize().width) - margin.right - margin.left - outer.right - outer.left - others;
            flexible->setSize({clamp(width), flexible->getSize().height});
        } else if (m_direction == kDirectionTopToBottom || m_direction == kDirectionBottomToTop) {
            const std::int64_t height =
                std::int64_t(getSize().height) - margin.bottom - margin.top - outer.bottom - outer.top - others;
            flexible->setSize({flexible->getSize().width, clamp(height)});
        }
    }
    arrangeChildren(m_direction, m_spacing);
}

// ---------------------------------------------------------------------------------------------------------------
// Arrangement

void Bar::arrangeChildren(std::int32_t direction, std::int32_t spacing) {
    if (!knownDirection(direction))
        return;
    const Margins& margin = getMargin();
    const Point& reserved = getReservedSpace();
    const Size& size = getSize();
    // What the bar gives each child across: its inner breadth less the child's outer margins.
    const std::int32_t innerHeight = size.height - margin.bottom - margin.top - reserved.y;
    const std::int32_t innerWidth = size.width - margin.right - reserved.x - margin.left;
    // The forward directions advance run from zero, while the reverse ones move edge back from the
    // far side. With spacing 5 and children 30 and 40 wide without outer margins, left to right
    // places them at 0 and 35. Right to left in a bar 200 wide with a right margin of 10 starts at
    // edge 190 and places them at 160 and 115.
    std::int32_t run = 0;
    std::int32_t edge = direction == kDirectionBottomToTop   ? size.height - margin.bottom
                        : direction == kDirectionRightToLeft ? size.width - margin.right
                                                             : 0;
    // The list is copied on purpose of iteration: should a size or position change alter the bar's
    // children, the loop still walks an unchanged list of living widgets.
    const ChildList children = getChildren();
    for (const auto& child : children) {
        if (!inFlow(*child))
            continue;
        const Margins& outer = child->getOuterMargin();
        switch (direction) {
        case kDirectionLeftToRight:
            child->setPosition({run + outer.left, outer.top});
            if (stretchedAlong(*child, false))
                child->setHeight(innerHeight - outer.bottom - outer.top);
            // The width is read after the height was set, so a child whose width reacts to its
            // height moves the next child by its new width.
            run += child->getSize().width + outer.right + outer.left + spacing;
            break;
        case kDirectionTopToBottom:
            child->setPosition({outer.left, run + outer.top});
            if (stretchedAlong(*child, true))
                child->setWidth(innerWidth - outer.right - outer.left);
            run += outer.bottom + outer.top + child->getSize().height + spacing;
            break;
        case kDirectionBottomToTop: {
            // The edge marks the child's far side, so its height must be known before it can be
            // placed.
            const std::int32_t top = edge - outer.bottom - child->getSize().height;
            child->setPosition({outer.left, top});
            if (stretchedAlong(*child, true))
                child->setWidth(innerWidth - outer.right - outer.left);
            edge = top - outer.top - spacing;
            break;
        }
        default: { // right to left
            const std::int32_t left = edge - child->getSize().width - outer.right;
            child->setPosition({left, outer.top});
            if (stretchedAlong(*child, false))
                child->setHeight(innerHeight - outer.bottom - outer.top);
            edge = left - outer.left - spacing;
            break;
        }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Automatic sizes

std::int32_t Bar::sumChildLengths(bool withMargins) const {
    if (!knownDirection(m_direction))
        return 0;
    const bool horizontal = isHorizontal();
    // Starting one spacing below zero cancels the one too many that the loop adds. Children 30 and
    // 40 long with spacing 5 give -5 + 35 + 45 = 75.
    std::int64_t sum = -std::int64_t(m_spacing);
    for (const auto& child : getChildren()) {
        // A hidden child adds neither its extent nor a spacing.
        if (inFlow(*child) && child->isVisible())
            sum += std::int64_t(lengthExtent(*child, horizontal)) + m_spacing;
    }
    if (withMargins) {
        const Margins& margin = getMargin();
        sum += horizontal ? std::int64_t(margin.left) + margin.right : std::int64_t(margin.top) + margin.bottom;
    }
    return std::int32_t(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// Sets the length to the children's sum plus the bar's own margins and keeps the breadth. It
// writes through setSize, since setWidth and setHeight turn away values along the length axis
// while m_lengthByExtend is set.
void Bar::computeLengthFromChildren() {
    if (!knownDirection(m_direction))
        return;
    const std::int32_t length = sumChildLengths(true);
    if (isHorizontal())
        setSize({length, getSize().height});
    else
        setSize({getSize().width, length});
}

// The largest child decides, outer margins included: children 20 and 30 high in a horizontal bar
// with top and bottom margins of 4 give a height of 38. Without active children only the margins
// remain.
void Bar::computeBreadthFromChildren() {
    const bool horizontal = isHorizontal();
    std::int32_t largest = 0;
    for (const auto& child : getChildren())
        if (child->isEffectivelyActive())
            largest = std::max(largest, breadthExtent(*child, horizontal));
    const Margins& margin = getMargin();
    if (horizontal)
        setSize({getSize().width, margin.top + margin.bottom + largest});
    else
        setSize({margin.left + margin.right + largest, getSize().height});
}

// Derives limits that suit all children in the flow: the largest minimum and the smallest maximum
// across the bar. Minimum heights 20 and 30 with maximum heights 0 and 50, in a horizontal bar
// with top and bottom margins of 5, give a minimum of 40 and a maximum of 60.
void Bar::computeSizeLimitsFromChildren() {
    const bool horizontal = isHorizontal();
    std::int32_t largestMinimum = 0;
    std::int32_t smallestMaximum = 0;
    bool anyMaximum = false;
    for (const auto& child : getChildren()) {
        if (!inFlow(*child))
            continue;
        const Margins& outer = child->getOuterMargin();
        const std::int32_t outerSum = horizontal ? outer.top + outer.bottom : outer.left + outer.right;
        const std::int32_t minimum = horizontal ? child->getMinimumSize().height : child->getMinimumSize().width;
        const std::int32_t maximum = horizontal ? child->getMaximumSize().height : child->getMaximumSize().width;
        largestMinimum = std::max(largestMinimum, minimum + outerSum);
        // A maximum of zero means that the child sets no upper limit, so it must not take part in
        // the comparison.
        if (maximum > 0) {
            // The first maximum is taken as it is; comparing it with the initial zero would always
            // yield zero.
            smallestMaximum = anyMaximum ? std::min(smallestMaximum, maximum + outerSum) : maximum + outerSum;
            anyMaximum = true;
        }
    }
    const Margins& margin = getMargin();
    const std::int32_t m = horizontal ? margin.top + margin.bottom : margin.left + margin.right;
    // Replaces only the value across the bar, so limits along its length are kept.
    const auto setLimit = [&](const Size& current, std::int32_t value) {
        return horizontal ? Size{current.width, value} : Size{value, current.height};
    };
    if (smallestMaximum != 0) {
        // The children contradict each other, for example a minimum of 60 beside a maximum of 50.
        // Both limits then stay as they were.
        if (smallestMaximum < largestMinimum)
            return;
        setMinimumSize(setLimit(getMinimumSize(), largestMinimum + m));
        setMaximumSize(setLimit(getMaximumSize(), smallestMaximum + m));
    } else if (largestMinimum > 0) {
        // No child has a maximum, so a maximum set on the bar earlier is left in place.
        setMinimumSize(setLimit(getMinimumSize(), largestMinimum + m));
    }
}

} // namespace OV::QWL
