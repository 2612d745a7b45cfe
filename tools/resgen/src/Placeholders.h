#pragma once

// Placeholder contents for the pictures and style sheets whose real artwork the programs do not ship.

#include "PictureEncoder.h"

#include <string>

namespace OV::ResGen {

// A picture filled with a colour derived from its name, with a darker one-pixel frame.
Picture placeholderPicture(const std::string& name, int width, int height);

// Square cells stacked vertically, each with a 3-pixel border: neutral, grey, white, blue, yellow, black, and then
// the same colours again.
Picture boxSkin(int cellSize, int frames);

// A style sheet that holds only a comment naming itself.
std::string placeholderStyleSheet(const std::string& name);

} // namespace OV::ResGen
