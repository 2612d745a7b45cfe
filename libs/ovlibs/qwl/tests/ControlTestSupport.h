#pragma once

// Helpers of the control tests.

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Pane.h"

namespace OV::QWL::Testing {

// Paints the pane's tree into a canvas of the scale: the pane takes its scale from the canvas it paints into.
inline void paintAtScale(Pane& pane, float scale) {
    BackgroundDrawingCanvas canvas;
    canvas.setScale(scale);
    canvas.resize({pane.getSize().width, pane.getSize().height});
    GP::Region whole;
    pane.paint(canvas, whole, kPaintAllLayers);
}

} // namespace OV::QWL::Testing
