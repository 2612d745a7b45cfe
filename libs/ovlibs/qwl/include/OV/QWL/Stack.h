#pragma once

// A container that shows one of its children at a time: the current child fills the stack's inner rectangle less
// its own outer margins; every other child is inactive (not laid out, painted or hit).

#include "OV/QWL/Widget.h"

#include <cstdint>

namespace OV::QWL {

class Stack : public WidgetTemplate<Stack> {
public:
    Stack();
    ~Stack() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    void layoutChildren() override;

    // The child's position among the children, -1 when it is not one.
    std::int32_t indexOf(const Widget* child) const;
    // Shows the child; a widget that is not a child leaves the stack showing nothing.
    void setCurrentWidget(const Widget* child);
    std::int32_t getCurrentIndex() const { return m_currentIndex; }

protected:
    std::int32_t m_currentIndex = -1;
};

} // namespace OV::QWL
