// The grip and its label: dragging inside the parent's track, the label's placement and the move borders.

#include "OV/QWL/Grip.h"

#include "ControlCodes.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>

namespace OV::QWL {

namespace {

// One axis of a drag: the start coordinate moved by the pointer's travel, kept inside the track; the far limit wins
// when the track is shorter than the widget.
std::int32_t dragCoordinate(std::int32_t start, std::int32_t travel, std::int32_t trackStart, std::int32_t trackEnd,
                            std::int32_t extent) {
    // The sum is made in 64 bits so it cannot overflow. Start 10, travel 500, track 0 to 100 and
    // extent 30 give 510, then 70. In a track of 0 to 20 the same widget ends at -10, because the
    // far limit is applied last.
    std::int64_t coordinate = std::int64_t(start) + travel;
    coordinate = std::max<std::int64_t>(coordinate, trackStart);
    coordinate = std::min<std::int64_t>(coordinate, std::int64_t(trackEnd) - extent);
    return std::int32_t(std::clamp<std::int64_t>(coordinate, INT32_MIN, INT32_MAX));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GripLabel

GripLabel::GripLabel() {
    setHoverSensitive(true);
    setFocusable(false);
    setPaintFunction([](GripLabel& label, PaintContext& context) { label.m_drawer.paintPanel(label, context); });
}

GripLabel::~GripLabel() = default;

GP::InternedString GripLabel::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("GripLabel");
    return symbol;
}

// Passes the event on unchanged, so a press or drag on the label works the grip beneath it. Grip
// takes its drag coordinates from the pane's last pointer, so nothing has to be converted here.
void GripLabel::onPointer(unsigned code, void* data) {
    if (Widget* parent = getParent())
        parent->onPointer(code, data);
}

// ---------------------------------------------------------------------------------------------------------------
// Grip

Grip::Grip() : m_label(std::make_shared<GripLabel>()) {
    addChild(m_label, "label");
}

Grip::~Grip() = default;

GP::InternedString Grip::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("Grip");
    return symbol;
}

Grip& Grip::initGrip(std::int32_t direction, const char* styleName) {
    m_direction = direction;
    // Cleared before the style name is set, so that borders read by applyStyle from the new style
    // are not wiped afterwards.
    m_moveBorders = {};
    setHoverSensitive(true);
    setPaintFunction(&Grip::paintFunction);
    invalidate();
    initStyleName(styleName);
    return *this;
}

void Grip::setMoveBorders(const Margins& borders) {
    m_moveBorders = borders;
}

void Grip::setMovedWidget(const std::shared_ptr<Widget>& widget) {
    m_movedWidget = widget;
    // Remembers that a widget was named, even after it has expired. Without this, draggedWidget
    // could not tell "none set", where the grip drags itself, from "gone", where nothing is
    // dragged.
    m_hasMovedWidget = widget != nullptr;
}

void Grip::setPaletteColorNumber(std::uint64_t number) {
    if (number == m_paletteColorNumber)
        return;
    m_paletteColorNumber = number;
    invalidate();
}

void Grip::paintFunction(Grip& grip, PaintContext& context) {
    PanelDrawer drawer;
    drawer.paletteColorNumber = std::int32_t(grip.m_paletteColorNumber);
    drawer.paintPanel(grip, context);
}

std::shared_ptr<Widget> Grip::draggedWidget() {
    if (m_hasMovedWidget)
        return m_movedWidget.lock();
    // The grip itself is pointed to, not owned (it need not be a shared object): it is handling the event.
    return std::shared_ptr<Widget>(std::shared_ptr<Widget>(), this);
}

// Gives the limits in the coordinates of the holder's inner area: right and bottom are far edges,
// not sizes. A holder of 200 by 100 with margins of 10 and move borders of 5 gives 5, 5, 175, 75.
// The holder is the parent of whichever widget moves.
Rect Grip::trackRect() const {
    const std::shared_ptr<Widget> moved = m_hasMovedWidget ? m_movedWidget.lock() : nullptr;
    const Widget* holder = moved ? moved->getParent() : getParent();
    Size inner;
    if (holder != nullptr) {
        const Margins& margin = holder->getMargin();
        inner = {holder->getSize().width - margin.left - margin.right,
                 holder->getSize().height - margin.top - margin.bottom};
    }
    return {m_moveBorders.left, m_moveBorders.top, inner.width - m_moveBorders.right,
            inner.height - m_moveBorders.bottom};
}

void Grip::onPointer(unsigned code, void* data) {
    auto* event = static_cast<UIA::MouseEventData*>(data);
    switch (code) {
    case PointerCodes::kFirstPressed:
        // Without a pane or a living widget no drag starts, yet the pressed signal is still sent.
        if (const std::shared_ptr<Widget> dragged = draggedWidget(); dragged && getPane() != nullptr) {
            m_dragging = true;
            m_dragStartPosition = dragged->getPosition();
            m_dragStartPointer = getPane()->getLastPointer();
        }
        pressed(event);
        break;
    case PointerCodes::kFirstDragged:
        if (m_dragging && getPane() != nullptr)
            dragTo(getPane()->getLastPointer());
        break;
    case PointerCodes::kFirstReleased:
        // Cleared before the signal, so handlers of released already find the drag ended.
        m_dragging = false;
        released(event);
        break;
    case PointerCodes::kSecondClicked:
        secondClicked(event);
        break;
    case PointerCodes::kFirstDoubleClicked:
        doubleClicked(event);
        break;
    default:
        break;
    }
}

void Grip::dragTo(const Point& pointer) {
    const std::shared_ptr<Widget> dragged = draggedWidget();
    if (!dragged)
        return;
    const Rect track = trackRect();
    // Works from the position at the press plus the whole travel, not from the last step. A
    // pointer that overshoots the track and returns therefore meets the widget at the same offset
    // as before. An axis missing from the direction bits keeps its start coordinate.
    Point target = m_dragStartPosition;
    if ((m_direction & kGripHorizontal) != 0)
        target.x = dragCoordinate(m_dragStartPosition.x, pointer.x - m_dragStartPointer.x, track.left, track.right,
                                  dragged->getSize().width);
    if ((m_direction & kGripVertical) != 0)
        target.y = dragCoordinate(m_dragStartPosition.y, pointer.y - m_dragStartPointer.y, track.top, track.bottom,
                                  dragged->getSize().height);
    // A pointer that moves on while the widget rests at a limit causes no further moved signal.
    if (target == dragged->getPosition())
        return;
    dragged->setPosition(target);
    moved();
}

void Grip::layoutChildren() {
    const Size& label = m_label->getSize();
    const Point& at = m_label->getPosition();
    // The equality test, unlike the bit test in dragTo, means that a grip with both directions
    // hides its label. The label must also be strictly smaller than the grip along the axis; a
    // label of 20 in a grip of 100 goes to 40, and its other coordinate stays.
    if (m_direction == kGripHorizontal && label.width < getSize().width) {
        m_label->setVisible(true);
        m_label->setPosition({(getSize().width - label.width) / 2, at.y});
    } else if (m_direction == kGripVertical && label.height < getSize().height) {
        m_label->setVisible(true);
        m_label->setPosition({at.x, (getSize().height - label.height) / 2});
    } else {
        m_label->setVisible(false);
    }
}

void Grip::applyStyle() {
    bool found = false;
    // The common border goes first and each side then overrides it, falling back to the value
    // already held. A style with "move-border" 4 and "move-border-left" 10 gives 10 on the left
    // and 4 elsewhere; a style with none of them leaves the borders from setMoveBorders alone.
    const std::int32_t all = getStyleInt("move-border", 0, &found);
    if (found)
        m_moveBorders = {all, all, all, all};
    m_moveBorders.left = getStyleInt("move-border-left", m_moveBorders.left);
    m_moveBorders.right = getStyleInt("move-border-right", m_moveBorders.right);
    m_moveBorders.top = getStyleInt("move-border-top", m_moveBorders.top);
    m_moveBorders.bottom = getStyleInt("move-border-bottom", m_moveBorders.bottom);
    Widget::applyStyle();
}

} // namespace OV::QWL
