#pragma once

// Picture files beside Picture::load, loadPNG, loadTGA and writeTGA: the JPEG loader, resource streams of
// compiled-in pictures and the names of high-density picture variants.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace OV::GP {
class Stream;
class ResourceStream;
} // namespace OV::GP

namespace OV::UIA {

class Picture;

// Reads a JPEG (grey, RGB, YCbCr, CMYK or YCCK) into the picture as opaque pixels. RGB and CMYK data are converted
// to sRGB through an embedded ICC profile when the file has one; a profile that cannot be used fails the load.
// With transparency detection the kind becomes 0.
bool loadJPEG(Picture& picture, GP::Stream& stream, bool detectTransparency);

// Writes the picture as an 8-bit RGBA PNG file; false when the file cannot be written.
bool writePNGFile(const Picture& picture, const std::filesystem::path& file);

// A stream on the compiled-in resource of that number and type (the program's own resources first, then the
// embedded registry), with the given byte order; none when there is no such resource.
std::unique_ptr<GP::ResourceStream> openResourceStream(std::int32_t number, std::string_view type,
                                                       std::int32_t byteOrder);

// The name of a picture's high-density variant: unchanged at scale 1, else the same folder and extension with
// "@2x" after the stem.
std::string scaledPictureName(const std::string& name, float scale);

} // namespace OV::UIA
