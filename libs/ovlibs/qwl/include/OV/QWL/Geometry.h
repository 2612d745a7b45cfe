#pragma once

// The geometry records of the widget library, all in logical units (pixels at scale 1).

#include "OV/GP/Point.h"
#include "OV/GP/Region.h"

#include <cstdint>

namespace OV::QWL {

using Point = GP::Point;
using Rect = GP::Rect;

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Margins {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend constexpr bool operator==(const Margins&, const Margins&) = default;
};

// The pixels two rectangles share; (0, 0, 0, 0) when they share none.
constexpr Rect intersectRects(const Rect& a, const Rect& b) {
    const Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                 a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return r.isEmpty() ? Rect{} : r;
}

// The rectangle moved by (dx, dy).
constexpr Rect offsetRect(const Rect& r, std::int32_t dx, std::int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace OV::QWL
