#pragma once

// One range control in a pane for the slider and scroll-bar tests: a 200 x 200 pane whose root records the keys and
// wheel events that reach it, the control at (10, 10), and the pointer, wheel and tick steps the tests script.

#include "InputTestSupport.h"
#include "WidgetTestSupport.h"

#include <memory>

namespace OV::QWL::Testing {

// P is the pane: a CountingPane, or a pane that also records its host services.
template <class W, class P = CountingPane> struct RangeTree {
    RangeTree(std::shared_ptr<W> widget, Size size) : control(std::move(widget)) {
        pane.setSize(200, 200);
        root = Recorder::make("root", log, {200, 200});
        pane.setRootWidget(root, "root");
        control->setSize(size);
        root->addChild(control, "control");
        control->setPosition(Point{10, 10});
    }
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }
    // Ticks of the host: the widget timers, then the passes.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            pane.fireTimers();
            settle();
        }
    }
    void press(int x, int y, int kind = UIA::kMousePress, int button = 1) {
        UIA::MouseEventData data = mouse(x, y, button, kind);
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    void drag(int x, int y) {
        UIA::MouseEventData data = mouse(x, y);
        pane.onEvent(UIA::kPointerCapturedMoveEventCode, &data);
    }
    void release(int x, int y, int button = 1) {
        UIA::MouseEventData data = mouse(x, y, button, UIA::kMouseRelease);
        pane.onEvent(UIA::kPointerButtonEventCode, &data);
    }
    // One notch towards the end of a range.
    void wheel(int x, int y, int axis) {
        UIA::MouseWheelEventData data{x, y, 0, -UIA::kWheelStep, axis};
        pane.onEvent(UIA::kWheelEventCode, &data);
    }

    Log log;
    P pane;
    std::shared_ptr<Recorder> root;
    std::shared_ptr<W> control;
};

} // namespace OV::QWL::Testing
