#pragma once

// A handle that the user drags inside its parent: a press remembers where the dragged widget and the pointer were,
// every move with the first button held places the widget by the pointer's travel, kept inside the track (the
// parent's inner area less the move borders) and along the allowed axes only. The dragged widget is the grip itself
// or, when one is set, the moved widget (a title grip that drags its dialog). The grip's label child passes every
// pointer event on to the grip, so the label drags too.

#include "OV/GP/Signal.h"
#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/Widget.h"

#include <cstdint>
#include <memory>

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::QWL {

// Direction bits of a grip.
inline constexpr std::int32_t kGripHorizontal = 1;
inline constexpr std::int32_t kGripVertical = 2;

// The label of a grip: a plain panel that hands its pointer events to the grip.
class GripLabel : public WidgetTemplate<GripLabel> {
public:
    GripLabel();
    ~GripLabel() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    void onPointer(unsigned code, void* data) override;

private:
    PanelDrawer m_drawer;
};

class Grip : public WidgetTemplate<Grip> {
public:
    Grip();
    ~Grip() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // Centres the label along the direction, or hides it when it does not fit.
    void layoutChildren() override;
    void onPointer(unsigned code, void* data) override;
    // "move-border" and its four sides, then the widget's own style.
    void applyStyle() override;

    // The builder: direction, zero move borders, hover-sensitive, painted by paintFunction, styled by the name.
    Grip& initGrip(std::int32_t direction, const char* styleName);
    // The travel area in the content coordinates of the dragged widget's parent.
    Rect trackRect() const;
    // The panel, with the grip's palette colour number.
    static void paintFunction(Grip& grip, PaintContext& context);

    // kGripHorizontal, kGripVertical or both.
    void setDirection(std::int32_t direction) { m_direction = direction; }
    std::int32_t getDirection() const { return m_direction; }
    void setMoveBorders(const Margins& borders);
    const Margins& getMoveBorders() const { return m_moveBorders; }
    // Dragging moves this widget instead of the grip; empty moves the grip. Held weakly: it is usually an ancestor.
    void setMovedWidget(const std::shared_ptr<Widget>& widget);
    void setPaletteColorNumber(std::uint64_t number);
    std::uint64_t getPaletteColorNumber() const { return m_paletteColorNumber; }
    GripLabel& getLabel() const { return *m_label; }

    GP::Signal<void(UIA::MouseEventData*)> pressed;
    GP::Signal<void()> moved;
    GP::Signal<void(UIA::MouseEventData*)> released;
    GP::Signal<void(UIA::MouseEventData*)> doubleClicked;
    GP::Signal<void(UIA::MouseEventData*)> secondClicked;

private:
    // The widget a drag places: the moved widget when one is set (null when it has gone), else the grip.
    std::shared_ptr<Widget> draggedWidget();
    void dragTo(const Point& pointer);

    std::int32_t m_direction = kGripHorizontal;
    Margins m_moveBorders;
    std::weak_ptr<Widget> m_movedWidget;
    bool m_hasMovedWidget = false;
    std::shared_ptr<GripLabel> m_label;
    std::uint64_t m_paletteColorNumber = 0;
    // From the press to the release: where the dragged widget and the pane's pointer were at the press.
    bool m_dragging = false;
    Point m_dragStartPosition;
    Point m_dragStartPointer;
};

} // namespace OV::QWL
