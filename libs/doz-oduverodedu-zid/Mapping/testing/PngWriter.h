#pragma once

#include <filesystem>

namespace OV::UIA {
class Picture;
}

namespace OV::ScreenPages {

// Writes the picture as an 8-bit RGBA PNG; false when the file cannot be written.
bool writePNG(const UIA::Picture& picture, const std::filesystem::path& file);

} // namespace OV::ScreenPages
