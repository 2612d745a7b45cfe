#pragma once

// Numbers shared by the font sources: the line-feed character and the clamp of 64-bit pixel arithmetic to 32 bits.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace OV::UIA::FontNumbers {

inline constexpr std::int32_t kLineFeed = '\n';

inline std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace OV::UIA::FontNumbers
