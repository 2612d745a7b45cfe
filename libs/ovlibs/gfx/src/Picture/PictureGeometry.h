#pragma once

// Rectangle arithmetic shared by the picture sources. Coordinates are widened to 64 bits while rectangles are
// formed from a position and a size, so that no sum can wrap.

#include "OV/UIA/Picture.h"

#include <algorithm>
#include <cstdint>

namespace OV::UIA::Geometry {

// A rectangle from 64-bit corners, intersected with limit; empty results are (0, 0, 0, 0).
inline PictureRect intersect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                             const PictureRect& limit) {
    const std::int64_t ix0 = std::max<std::int64_t>(x0, limit.x0);
    const std::int64_t iy0 = std::max<std::int64_t>(y0, limit.y0);
    const std::int64_t ix1 = std::min<std::int64_t>(x1, limit.x1);
    const std::int64_t iy1 = std::min<std::int64_t>(y1, limit.y1);
    if (ix0 >= ix1 || iy0 >= iy1) {
        return {};
    }
    return {static_cast<std::int32_t>(ix0), static_cast<std::int32_t>(iy0), static_cast<std::int32_t>(ix1),
            static_cast<std::int32_t>(iy1)};
}

inline PictureRect intersect(const PictureRect& a, const PictureRect& b) {
    return intersect(a.x0, a.y0, a.x1, a.y1, b);
}

// The rectangle (x, y, x + w, y + h) in 64 bits, with negative sizes swapping the corners.
struct WideRect {
    std::int64_t x0;
    std::int64_t y0;
    std::int64_t x1;
    std::int64_t y1;
};

inline WideRect normalise(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    WideRect rect{x, y, std::int64_t(x) + w, std::int64_t(y) + h};
    if (rect.x1 < rect.x0) {
        std::swap(rect.x0, rect.x1);
    }
    if (rect.y1 < rect.y0) {
        std::swap(rect.y0, rect.y1);
    }
    return rect;
}

inline PictureRect intersect(const WideRect& rect, const PictureRect& limit) {
    return intersect(rect.x0, rect.y0, rect.x1, rect.y1, limit);
}

// The rectangle (x, y, x + w, y + h), normalised, intersected with limit.
inline PictureRect normalisedIntersect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                       const PictureRect& limit) {
    return intersect(normalise(x, y, w, h), limit);
}

} // namespace OV::UIA::Geometry
