#pragma once

// Pictures for the display tests: one colour all over, and single pixels set.

#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace OV::QHL2::Testing {

inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kBlack = 0xFF000000;

inline std::unique_ptr<UIA::Picture> picture(int32_t width, int32_t height, uint32_t colour = kWhite) {
    auto p = std::make_unique<UIA::Picture>();
    EXPECT_TRUE(p->setSize(width, height, true));
    p->fill(colour);
    return p;
}

inline void set(UIA::Picture& p, int32_t x, int32_t y, uint32_t colour) {
    p.pixels()[y * p.width() + x] = colour;
}

} // namespace OV::QHL2::Testing
