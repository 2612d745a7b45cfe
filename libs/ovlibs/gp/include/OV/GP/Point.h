#pragma once

// A point in integer coordinates: pane and widget positions, and sizes where a pair of extents is asked for.

#include <cstdint>

namespace OV::GP {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const Point&, const Point&) = default;
};

} // namespace OV::GP
