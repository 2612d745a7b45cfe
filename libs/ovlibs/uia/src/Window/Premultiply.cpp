#include "WindowImplSystem.h"

namespace OV::UIA::DETAIL {

namespace {

// x / 255 for x up to 255 * 255 without a division: (x + 1 + (x >> 8)) >> 8. Red and blue travel together in the
// two 16-bit halves of one word, which no sum here overflows.
inline uint32_t premultiplyOne(uint32_t pixel) {
    const uint32_t alpha = pixel >> 24;
    uint32_t redBlue = (pixel & 0x00FF00FFu) * alpha;
    uint32_t green = ((pixel >> 8) & 0xFFu) * alpha;
    redBlue = ((redBlue + 0x00010001u + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    green = (green + 1 + (green >> 8)) >> 8;
    return (alpha << 24) | redBlue | (green << 8);
}

} // namespace

uint32_t premultiply(uint32_t pixel) {
    return premultiplyOne(pixel);
}

void premultiplyPixels(const uint32_t* source, uint32_t* destination, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        destination[i] = premultiplyOne(source[i]);
    }
}

} // namespace OV::UIA::DETAIL
