/*
 * Rasterises character codes 0 to 255 of a font into one strip with FreeType's one-bit renderer.
 * It first picks a pixel size, then copies each glyph's ink into a cell of its own, and only then,
 * when the sum of the cell widths is known, creates the picture and places the cells from left to
 * right.
 */
#include "PixelFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace OV::ResGen {

namespace {

constexpr std::uint32_t kInk = 0xff000000;
constexpr std::uint32_t kMarker = 0xff0000ff;

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// One glyph cell: its width and the ink of its rows.
struct GlyphCell {
    int width = 1;
    std::vector<bool> ink; // width x rows
};

bool isControlCode(unsigned code) {
    return code < 0x20 || (code >= 0x7f && code < 0xa0);
}

} // namespace

Picture renderPixelFont(const std::string& fontPath, int glyphRows) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        throw std::runtime_error("cannot start the font engine");
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontPath.c_str(), 0, &rawFace) != 0)
        throw std::runtime_error("cannot read the font " + fontPath);
    // Declared after library and therefore released before it. FT_Done_FreeType also frees the
    // faces still open, so the other order would release this face twice.
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face(rawFace);

    // The largest pixel size whose ascent and descent fit the glyph rows.
    int ascent = 0;
    for (int pixels = glyphRows + 4; pixels >= 4; --pixels) {
        if (FT_Set_Pixel_Sizes(face.get(), 0, FT_UInt(pixels)) != 0)
            continue;
        // Metrics are in 1/64 pixel: an ascender of 704 gives 11 and a descender of -192 gives 3,
        // which together need 14 rows.
        ascent = int(face->size->metrics.ascender >> 6);
        const int descent = int(-(face->size->metrics.descender >> 6));
        if (ascent + descent <= glyphRows)
            break;
    }
    if (ascent <= 0)
        throw std::runtime_error("no usable pixel size in " + fontPath);

    std::vector<GlyphCell> cells(256);
    for (unsigned code = 0; code < 256; ++code) {
        GlyphCell& cell = cells[code];
        if (isControlCode(code)) {
            // Control codes keep the default width of 1 and stay blank, so that the cell index
            // remains equal to the character code.
            cell.ink.assign(std::size_t(glyphRows), false);
            continue;
        }
        if (FT_Load_Char(face.get(), code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            throw std::runtime_error("cannot draw character " + std::to_string(code) + " of " + fontPath);
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // The advance is rounded to the nearest pixel: 480/64 = 7.5 becomes 8. The minimum of 1
        // gives each glyph a marker column of its own.
        cell.width = std::max(1, int((glyph->advance.x + 32) >> 6));
        cell.ink.assign(std::size_t(cell.width) * glyphRows, false);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // bitmap_top is the height of the top row above the baseline: with an ascent of 11 and
            // a top of 8, row 0 lands on y = 3. Ink outside the cell is dropped.
            const int y = ascent - glyph->bitmap_top + int(row);
            if (y < 0 || y >= glyphRows)
                continue;
            const unsigned char* bits = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = glyph->bitmap_left + int(column);
                if (x < 0 || x >= cell.width)
                    continue;
                // Eight pixels per byte, leftmost in the high bit: column 10 is tested in byte 1
                // with mask 0x20.
                if ((bits[column / 8] & (0x80 >> (column % 8))) != 0)
                    cell.ink[std::size_t(y) * cell.width + x] = true;
            }
        }
    }

    int totalWidth = 0;
    for (const GlyphCell& cell : cells)
        totalWidth += cell.width;
    Picture picture(totalWidth, glyphRows + 1, 0);
    int start = 0;
    for (const GlyphCell& cell : cells) {
        picture.at(start, 0) = kMarker;
        for (int y = 0; y < glyphRows; ++y)
            for (int x = 0; x < cell.width; ++x)
                if (cell.ink[std::size_t(y) * cell.width + x])
                    picture.at(start + x, y + 1) = kInk;
        start += cell.width;
    }
    return picture;
}

} // namespace OV::ResGen
