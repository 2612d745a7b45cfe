#pragma once

// Encodes 8-bit RGBA pictures as PNG files (colour type 6, no interlacing, zlib-compressed rows).

#include <cstdint>
#include <vector>

namespace OV::ResGen {

// A picture of 0xAARRGGBB pixels, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Picture(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    std::uint32_t& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

std::vector<std::uint8_t> encodePng(const Picture& picture);

// Uncompressed 32-bit true-colour TGA (type 2), top row first, 8 alpha bits.
std::vector<std::uint8_t> encodeTga(const Picture& picture);

} // namespace OV::ResGen
