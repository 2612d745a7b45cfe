#pragma once

// Pixel fonts drawn from a TrueType font: 256 glyphs (character codes 0-255, Latin-1) side by side in one picture.
// The top row is a marker row with a non-zero pixel in the first column of every glyph; the glyph rows follow,
// ink opaque black (0xff000000) on transparent black (0x00000000).

#include "PictureEncoder.h"

#include <string>

namespace OV::ResGen {

// Draws the font file's glyphs, sized so that ascent and descent fit into glyphRows. Throws std::runtime_error when
// the font cannot be read.
Picture renderPixelFont(const std::string& fontPath, int glyphRows);

} // namespace OV::ResGen
