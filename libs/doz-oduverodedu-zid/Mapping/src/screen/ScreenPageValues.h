#pragma once

// What the mono and the colour screen pages share: printf into a screen text, and the flags of the knob records as
// the pages read them.

#include "OV/QHL2/DisplayList.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace OV::QHL2::ScreenPageValues {

// printf into a std::string, cut to a screen text's size.
template <typename... Args> std::string format(const char* pattern, Args... args) {
    char text[kScreenTextSize];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

inline std::string_view textOf(const ScreenText& text) {
    return screenText(text);
}

inline constexpr int32_t kKnobAssigned = 0x01;
inline constexpr int32_t kKnobCentred = 0x02;
inline constexpr int32_t kKnobPitchBend = 0x04;
inline constexpr int32_t kKnobFraction = 0x10;
inline constexpr int32_t kKnobVertical = 0x40;
inline constexpr int32_t kKnobNumberOnly = 0x80;
inline constexpr int32_t kKnobNoCentreSubtraction = 0x100;

} // namespace OV::QHL2::ScreenPageValues
