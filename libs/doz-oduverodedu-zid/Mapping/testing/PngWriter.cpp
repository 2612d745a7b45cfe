/*
 * Passes the picture to UIA::writePNGFile and returns its result unchanged.
 */
#include "PngWriter.h"

#include "OV/UIA/PictureFile.h"

namespace OV::ScreenPages {

bool writePNG(const UIA::Picture& picture, const std::filesystem::path& file) {
    return UIA::writePNGFile(picture, file);
}

} // namespace OV::ScreenPages
