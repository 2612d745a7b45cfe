#pragma once

// Premultiplied alpha for pictures with per-pixel alpha: each colour channel of 0xAARRGGBB becomes
// channel * alpha / 255 (integer division), as compositors take them.

#include <cstddef>
#include <cstdint>

namespace OV::Platform {

// x / 255 for x up to 255 * 255 without a division: (x + 1 + (x >> 8)) >> 8. Red and blue travel together in the
// two 16-bit halves of one word, which no sum here overflows.
inline uint32_t premultipliedPixel(uint32_t pixel) {
    const uint32_t alpha = pixel >> 24;
    uint32_t redBlue = (pixel & 0x00FF00FFu) * alpha;
    uint32_t green = ((pixel >> 8) & 0xFFu) * alpha;
    redBlue = ((redBlue + 0x00010001u + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    green = (green + 1 + (green >> 8)) >> 8;
    return (alpha << 24) | redBlue | (green << 8);
}

void premultiplyPixels(const uint32_t* source, uint32_t* destination, size_t count);

// Writes the premultiplied source over the destination; true when any destination pixel changed.
bool premultiplyChanged(const uint32_t* source, uint32_t* destination, size_t count);

} // namespace OV::Platform
