#pragma once

// Helpers of the control tests.

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Pane.h"

namespace OV::QWL::Testing {

// One update of the pane, then a paint of its whole tree into the canvas.
inline void updateAndPaint(Pane& pane, Canvas& canvas) {
    GP::Region dirty;
    pane.update(dirty);
    GP::Region whole;
    pane.paint(canvas, whole, kPaintAllLayers);
}

// Paints the pane's tree into a canvas of the scale: the pane takes its scale from the canvas it paints into.
inline void paintAtScale(Pane& pane, float scale) {
    BackgroundDrawingCanvas canvas;
    canvas.setScale(scale);
    canvas.resize({pane.getSize().width, pane.getSize().height});
    GP::Region whole;
    pane.paint(canvas, whole, kPaintAllLayers);
}

} // namespace OV::QWL::Testing
