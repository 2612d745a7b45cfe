// The stack: one child shown at a time.

#include "OV/QWL/Stack.h"

#include <algorithm>

namespace OV::QWL {

// Shows one child at a time and gives it the whole inner area. Choosing a child stores its index
// and requests a layout; the layout then activates that child and deactivates the others in the
// flow.
Stack::Stack() = default;

Stack::~Stack() = default;

GP::InternedString Stack::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("Stack");
    return symbol;
}

std::int32_t Stack::indexOf(const Widget* child) const {
    const ChildList& children = getChildren();
    const auto found = std::find_if(children.begin(), children.end(),
                                    [child](const std::shared_ptr<Widget>& c) { return c.get() == child; });
    return found != children.end() ? std::int32_t(found - children.begin()) : -1;
}

// A null pointer or a widget that is not a child gives index -1, and the next layout then shows
// none of the children in the flow.
void Stack::setCurrentWidget(const Widget* child) {
    const std::int32_t index = indexOf(child);
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    requestLayout();
}

void Stack::layoutChildren() {
    const Margins& margin = getMargin();
    const ChildList& children = getChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Widget& child = *children[i];
        // Children out of the flow keep their own place and active state.
        if (child.isOutOfFlow())
            continue;
        if (std::int32_t(i) != m_currentIndex) {
            child.setActive(false);
            continue;
        }
        const Margins& outer = child.getOuterMargin();
        child.setPosition({outer.left, outer.top});
        // Both the stack's margins and the child's outer margins come off: a width of 100 with 5
        // and 2 on each side leaves 86.
        child.setSize({getSize().width - margin.right - margin.left - outer.left - outer.right,
                       getSize().height - margin.bottom - margin.top - outer.top - outer.bottom});
        child.setActive(true);
    }
}

} // namespace OV::QWL
