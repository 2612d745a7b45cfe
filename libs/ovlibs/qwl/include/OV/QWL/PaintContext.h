#pragma once

// What every paint function receives.

#include "OV/QWL/Geometry.h"

#include <cstdint>

namespace OV::QWL {

class Canvas;

// Low two bits of PaintContext::phase.
inline constexpr std::int32_t kPaintBackground = 1;
inline constexpr std::int32_t kPaintForeground = 2;

struct PaintContext {
    // Drawn into in the widget's coordinates: the paint pass sets the origin to the widget's absolute position.
    Canvas* canvas = nullptr;
    // The pane coordinates this paint refreshes.
    const GP::Region* dirtyRegion = nullptr;
    // The painted widget's clip rectangle, in pane coordinates.
    const Rect* clipRect = nullptr;
    // The canvas scale at the time of painting.
    float scale = 1.0f;
    std::int32_t phase = kPaintBackground;

    // Canvas, region and clip from the arguments, the scale from the canvas, phase 1.
    void init(Canvas& target, const GP::Region& dirty, const Rect& clip);
};

} // namespace OV::QWL
