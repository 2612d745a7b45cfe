#pragma once

// Logical units to pixels: v becomes lroundf(v * scale) (single-precision product, half away from zero). Results
// beyond the 32-bit range stop at its ends instead of wrapping.

#include "OV/QWL/Geometry.h"
#include "OV/UIA/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace OV::QWL {

inline std::int32_t scaleCoordinate(std::int32_t value, float scale) {
    const long scaled = std::lroundf(static_cast<float>(value) * scale);
    return static_cast<std::int32_t>(
        std::clamp<long>(scaled, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

inline Point scalePoint(const Point& p, float scale) {
    return {scaleCoordinate(p.x, scale), scaleCoordinate(p.y, scale)};
}

// Each edge on its own, so that rectangles sharing an edge still share it.
inline Rect scaleRect(const Rect& r, float scale) {
    return {scaleCoordinate(r.left, scale), scaleCoordinate(r.top, scale), scaleCoordinate(r.right, scale),
            scaleCoordinate(r.bottom, scale)};
}

// A pixel rectangle whose edges may lie far outside the picture; 64 bits so that its extents never overflow.
struct PixelRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

// How far outside the picture an edge is kept: far enough that it stays invisible.
inline constexpr std::int64_t kReachMargin = 1;

// The scaled rectangle with each edge held within one pixel of the picture's area (drawing coordinates). What
// shows of it is unchanged, an edge outside stays outside, and widths and heights fit in 32 bits.
inline PixelRect scaledRectWithinReach(const Rect& r, float scale, const UIA::PictureRect& area) {
    const auto hold = [](std::int32_t v, std::int64_t low, std::int64_t high) {
        return std::clamp<std::int64_t>(v, low - kReachMargin, high + kReachMargin);
    };
    const Rect s = scaleRect(r, scale);
    return {hold(s.left, area.x0, area.x1), hold(s.top, area.y0, area.y1), hold(s.right, area.x0, area.x1),
            hold(s.bottom, area.y0, area.y1)};
}

} // namespace OV::QWL
