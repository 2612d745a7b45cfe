#pragma once

// LED colour palettes: 16 colour values 0xFFRRGGBB per palette, each channel in the device's 7-bit range. Coloured
// LEDs and pads take a colour index into the palette their assignment names.

#include <cstdint>
#include <vector>

namespace OV::QHL2 {

// The colours of palette 0-5, or an empty sequence for any other id. Built once, on first use.
const std::vector<uint32_t>& ledColourPalette(int32_t paletteId);

// True when the colour is in the palette; index is then its first position, limited to 0..18 (19 and above give
// 0). False leaves index untouched.
bool findPaletteColourIndex(int32_t paletteId, uint32_t colour, int32_t& index);

} // namespace OV::QHL2
