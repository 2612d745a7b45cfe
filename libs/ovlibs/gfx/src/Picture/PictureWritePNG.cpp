// Pictures written as PNG files (the demo and screen tools show what they draw this way).

#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include <cstdio>
#include <memory>
#include <png.h>
#include <vector>

namespace OV::UIA {

namespace {

// Saves a picture as an 8-bit RGBA PNG through libpng, converting and writing one row at a time.
// libpng reports errors by jumping back to the setjmp point, so the file, the row buffer and both
// libpng structures are created before it and released on either way out. The unique_ptr calls
// this closer only for a file that was opened.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool writePNGFile(const Picture& picture, const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        // Covers both failures: png may be null here, or valid without its info structure.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const auto width = static_cast<size_t>(picture.width());
    std::vector<png_byte> row(width * 4);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.get());
    png_set_IHDR(png, info, picture.width(), picture.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < picture.height(); ++y) {
        const uint32_t* pixels = picture.pixels() + static_cast<size_t>(y) * width;
        for (size_t x = 0; x < width; ++x) {
            // Shifts make the order R, G, B, A on any machine: 0x80FF4020 becomes FF 40 20 80. PNG
            // also keeps colour unpremultiplied, so the values need no scaling.
            row[4 * x + 0] = static_cast<png_byte>(pixels[x] >> 16);
            row[4 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
            row[4 * x + 2] = static_cast<png_byte>(pixels[x]);
            row[4 * x + 3] = static_cast<png_byte>(pixels[x] >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace OV::UIA
