#pragma once

// The selection box of the device pictures: the widget library's box dragger that also remembers whether Shift and
// Ctrl were held at its last pointer event, so that a finished box over one control can select it as a click with
// those keys would. The picture that creates it (ControllerWidget::createBoxDraggers) connects its signals and
// installs its hit filter. UI thread only.

#include "OV/QWL/BoxDragger.h"

namespace OV {

class CustomBoxDragger : public QWL::BoxDragger {
public:
    // Stores the Shift and Ctrl bits of every event that carries event data, then drags as a box dragger.
    void onPointer(unsigned code, void* data) override;

    bool shiftHeld = false;
    bool ctrlHeld = false;
};

} // namespace OV
