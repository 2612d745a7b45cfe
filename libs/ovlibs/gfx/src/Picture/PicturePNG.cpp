// PNG reading through libpng. Errors jump back out of the library with its long-jump mechanism; each function that
// calls into libpng arms the jump itself and holds no object with a destructor.

#include "OV/GP/Storage.h"
#include "OV/GP/Stream.h"
#include "OV/UIA/Picture.h"

#include <png.h>

#include <vector>

namespace OV::UIA {

namespace {

void readFromStorage(png_structp png, png_bytep data, std::size_t length) {
    auto* storage = static_cast<GP::IStorage*>(png_get_io_ptr(png));
    if (storage->read(data, length) != length) {
        png_error(png, "unexpected end of data");
    }
}

// Errors are turned into a false result without a message; warnings are ignored.
[[noreturn]] void jumpOnError(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int colourType = 0;
};

// Reads the header and sets up the transformations to 8-bit blue, green, red, alpha.
bool readHeader(png_structp png, png_infop info, PngHeader& header) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    int bitDepth = 0;
    png_get_IHDR(png, info, &header.width, &header.height, &bitDepth, &header.colourType, nullptr, nullptr, nullptr);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    switch (header.colourType) {
    case PNG_COLOR_TYPE_GRAY:
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(png);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_bgr(png);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_palette_to_rgb(png);
        png_set_bgr(png);
        break;
    default:
        return false;
    }
    png_read_update_info(png, info);
    // Every supported type ends as four bytes a pixel; anything else would not fit the picture's rows.
    return png_get_rowbytes(png, info) == std::size_t{header.width} * 4;
}

bool readImage(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

class PngReadStructures {
public:
    PngReadStructures() {
        m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
        if (m_png != nullptr) {
            m_info = png_create_info_struct(m_png);
        }
    }
    ~PngReadStructures() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngReadStructures(const PngReadStructures&) = delete;
    PngReadStructures& operator=(const PngReadStructures&) = delete;

    bool valid() const { return m_png != nullptr && m_info != nullptr; }
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

bool hasTranslucentPixel(const std::uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if ((pixels[i] >> 24) != 0xFF) {
            return true;
        }
    }
    return false;
}

} // namespace

bool Picture::loadPNG(GP::Stream& stream, bool detectTransparency) {
    GP::IStorage* storage = stream.storage();
    if (storage == nullptr) {
        return false;
    }
    PngReadStructures structures;
    if (!structures.valid()) {
        return false;
    }
    png_set_read_fn(structures.png(), storage, readFromStorage);

    PngHeader header;
    if (!readHeader(structures.png(), structures.info(), header)) {
        return false;
    }
    // libpng keeps width and height below 2^31; setSize refuses what exceeds the picture byte cap.
    if (!setSize(static_cast<std::int32_t>(header.width), static_cast<std::int32_t>(header.height), true)) {
        return false;
    }
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 row = 0; row < header.height; ++row) {
        rows[row] = reinterpret_cast<png_bytep>(m_pixels + std::size_t{row} * header.width);
    }
    if (!readImage(structures.png(), structures.info(), rows.data())) {
        return false;
    }

    const std::size_t count = std::size_t{header.width} * header.height;
    const bool mayHaveAlpha = header.colourType == PNG_COLOR_TYPE_PALETTE ||
                              header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                              header.colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    const bool transparent = detectTransparency && mayHaveAlpha && count > 0 && hasTranslucentPixel(m_pixels, count);
    setKind(transparent ? kPictureTransparent : kPictureOpaque);
    return true;
}

} // namespace OV::UIA
