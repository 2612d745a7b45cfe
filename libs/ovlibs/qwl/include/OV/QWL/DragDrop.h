#pragma once

// The two drag-and-drop parts of every widget. A widget is an event target first, so that the platform's drop
// target reaches it with the drag codes, and a drag source second, asked by the pane before a pointer code reaches
// the widget. Accepting drops and starting drags are added to these classes with widget drag and drop.

#include "OV/UIA/EventTarget.h"

namespace OV::QWL {

class DragDropEventTarget : public UIA::EventTarget {};

class DragDropSource {
public:
    virtual ~DragDropSource() = default;
};

} // namespace OV::QWL
