#pragma once

// The two drag-and-drop parts of every widget. A widget is an event target first, so that the platform's drop
// target reaches it with the drag codes, and a drag source second, asked by the pane before a pointer code reaches
// the widget. Accepting drops and starting drags are added to these classes with widget drag and drop.

#include "OV/UIA/EventTarget.h"

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::QWL {

class Pane;

class DragDropEventTarget : public UIA::EventTarget {};

class DragDropSource {
public:
    virtual ~DragDropSource() = default;

    // Offered every pointer code the pane sends the widget before its onPointer: 0 lets onPointer run, 1 and 2
    // take the code (a drag starting). No widget starts drags yet: 0.
    int filterPointer(unsigned /*code*/, UIA::MouseEventData* /*data*/, Pane* /*pane*/) { return 0; }
};

} // namespace OV::QWL
