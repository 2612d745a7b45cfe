#pragma once

// The colour tables of devices with RGB LEDs. Row r is colour number r (0-15 the hues, 16 black, 17 grey,
// 18 white, 19 the keyboard's red, which only the keyboard's key zones use: the other tables leave it 0); each row
// holds three 0xFFRRGGBB words: the lit colour and the dim colour of an LED (channels 0-127) and the same colour at
// full scale (channels 0-255), which is also the colour the editor shows.

#include <array>
#include <cstdint>

namespace OV::QHL2::Interfaces {

struct PaletteRow {
    uint32_t lit = 0;
    uint32_t dim = 0;
    uint32_t fullScale = 0;

    friend constexpr bool operator==(const PaletteRow&, const PaletteRow&) = default;
};

inline constexpr std::size_t kPaletteRows = 20;
// The last row of the LED colours that every table has.
inline constexpr std::size_t kWhiteRow = 18;
using Palette = std::array<PaletteRow, kPaletteRows>;

namespace Palettes {
extern const Palette Default;
extern const Palette B;
// Palette B with its own full-scale hues.
extern const Palette Studio;
extern const Palette C;
// Palette C with a warmer lit white.
extern const Palette S5;
extern const Palette D;
// Palette D with four lit words of its own.
extern const Palette X1MK2;
extern const Palette Plenara;
} // namespace Palettes

} // namespace OV::QHL2::Interfaces
