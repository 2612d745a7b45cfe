#pragma once

// Geometry sums computed in 64 bits and held to the 32-bit range, so that far-away positions never wrap.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace OV::QWL {

inline std::int32_t saturated(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace OV::QWL
