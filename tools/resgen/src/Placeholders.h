#pragma once

// Contents ovresgen computes: the box skin of the device screens' pages, and a comment-only style sheet for a sheet
// that is not yet written as a source.

#include "PictureEncoder.h"

#include <string>

namespace OV::ResGen {

// Square cells stacked vertically, each with a 3-pixel border: neutral, grey, white, blue, yellow, black, and then
// the same colours again.
Picture boxSkin(int cellSize, int frames);

// A style sheet that holds only a comment naming itself.
std::string placeholderStyleSheet(const std::string& name);

} // namespace OV::ResGen
