#pragma once

// The library's linear layout container: a bar lines its children up along its length axis in one of four
// directions with a fixed spacing, can hand the remaining length to one flexible child, stretches every child across
// its breadth axis (a child bar that sizes that extent from its own children excepted) and can take its own length,
// breadth or size limits from its children (through its breadth hook and its after-layout hook). Children that are
// inactive or out of flow (free position, popup layers) are left where they are.

#include "OV/QWL/Widget.h"

#include <cstdint>
#include <functional>

namespace OV::QWL {

// Directions of a bar (and of the other widgets that run along an axis).
inline constexpr std::int32_t kDirectionLeftToRight = 1;
inline constexpr std::int32_t kDirectionTopToBottom = 16;
inline constexpr std::int32_t kDirectionBottomToTop = 256;
inline constexpr std::int32_t kDirectionRightToLeft = 4096;

class Bar : public WidgetTemplate<Bar> {
public:
    using Hook = std::function<void(Bar&)>;

    Bar();
    ~Bar() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    void layoutChildren() override;
    // The style's "spacing", the widget's own style, then the contradiction checks of the automatic sizes.
    void applyStyle() override;
    // A bar that takes its length from its children ignores a width (horizontal) or height (vertical) from outside.
    void setWidth(std::int32_t width) override;
    void setHeight(std::int32_t height) override;

    // --- builders ---

    Bar& initBar(std::int32_t direction, const char* styleName);
    Bar& setDirection(std::int32_t direction);
    Bar& setSpacing(std::int32_t spacing);
    Bar& setFlexIndex(std::int32_t index);
    // The child's index in the list, -1 (none) when it is not a child.
    Bar& setFlexChild(const Widget* child);
    Bar& setLengthFromChildren();
    Bar& setBreadthFromChildren();
    Bar& setSizeFromChildren();
    Bar& setSizeLimitsFromChildren();
    Bar& setBreadthLimitsFromChildren();
    void setBreadthHook(Hook hook) { m_breadthHook = std::move(hook); }

    // --- automatic sizes, usable as hooks ---

    // Length extents of the active, visible children in flow with the spacing between them (starting at minus one
    // spacing), plus the bar's margins of the length axis when asked; 0 for a direction outside the four.
    std::int32_t sumChildLengths(bool withMargins) const;
    void computeLengthFromChildren();
    void computeBreadthFromChildren();
    void computeSizeLimitsFromChildren();
    // Places the active children in flow, relative to the bar's inner origin, and stretches them across.
    void arrangeChildren(std::int32_t direction, std::int32_t spacing);

    // --- queries ---

    std::int32_t indexOfChild(const Widget* child) const;
    std::int32_t getDirection() const { return m_direction; }
    std::int32_t getSpacing() const { return m_spacing; }
    std::int32_t getFlex() const { return m_flex; }
    bool isLengthByExtend() const { return m_lengthByExtend; }
    // Whether the bar computes its width (horizontal axis) or its height itself from its children, so that a parent
    // bar that stretches its children across leaves that extent alone.
    bool sizesItselfAlong(bool horizontalAxis) const {
        return horizontalAxis == isHorizontal() ? m_lengthByExtend : m_breadthByExtend;
    }
    bool isHorizontal() const { return isHorizontalDirection(m_direction); }
    static bool isHorizontalDirection(std::int32_t direction) {
        return direction == kDirectionLeftToRight || direction == kDirectionRightToLeft;
    }

private:
    std::int32_t m_direction = kDirectionTopToBottom;
    std::int32_t m_spacing = 0;
    std::int32_t m_flex = -1;
    Hook m_breadthHook;
    bool m_lengthByExtend = false;
    // The breadth hook sets the breadth from the children (not only its limits).
    bool m_breadthByExtend = false;
};

} // namespace OV::QWL
