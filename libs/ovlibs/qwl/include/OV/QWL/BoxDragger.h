#pragma once

// A transparent layer over its parent's content on which the first pointer button drags a rubber-band rectangle
// (a label, "label", shown while dragging). It only takes presses on empty background: where one of the siblings
// before it has a widget, the pointer goes to that widget. The rectangle is reported in the layer's coordinates,
// held to its size, while it changes and when the button is released. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/Widget.h"

#include <memory>

namespace OV::QWL {

class Label;

class BoxDragger : public Widget {
public:
    BoxDragger();
    ~BoxDragger() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // With a parent: at (0, 0), as large as the parent's inner size.
    void layoutChildren() override;
    void onPointer(unsigned code, void* data) override;

    // The hit-test hook: true while dragging or without a parent, else true only where none of the siblings before
    // the layer has a widget at the point (relative to the layer).
    bool acceptsPoint(const Point& point);

    bool isDragging() const { return m_dragging; }
    Label& getRubberBand() const { return *m_rubberBand; }

    GP::Signal<void(const Rect&)> selectionChanging;
    GP::Signal<void(const Rect&)> selectionFinished;

private:
    // The rectangle from the drag start to the point, the point held to the layer.
    Rect rectangleTo(const Point& point) const;
    void placeRubberBand(const Rect& rect);

    std::shared_ptr<Label> m_rubberBand;
    Point m_start;
    bool m_dragging = false;
};

} // namespace OV::QWL
