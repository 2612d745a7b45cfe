#include "OV/UIA/FontFaceCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

namespace OV::UIA::DETAIL {

namespace {

constexpr char32_t kReplacementCharacter = U'?';

// Rendering with the face's own hinting, or with none; never the automatic hinter.
FT_Int32 loadFlags(bool hinting) {
    return FT_LOAD_RENDER | (hinting ? FT_LOAD_NO_AUTOHINT : FT_LOAD_NO_HINTING);
}

// Copies the slot's bitmap as 8-bit coverage, top row first. Grey bitmaps are copied as they are; one-bit bitmaps
// become full or no coverage. Other layouts give an empty bitmap, leaving the advance.
void copyBitmap(const FT_Bitmap& source, Glyph& glyph) {
    const auto rows = static_cast<std::int32_t>(source.rows);
    const auto width = static_cast<std::int32_t>(source.width);
    if (rows == 0 || width == 0 || source.buffer == nullptr || source.pitch < 0)
        return;

    if (source.pixel_mode == FT_PIXEL_MODE_GRAY) {
        glyph.rows = rows;
        glyph.width = width;
        glyph.pitch = source.pitch;
        const std::size_t bytes = static_cast<std::size_t>(source.pitch) * static_cast<std::size_t>(rows);
        glyph.bitmap.assign(source.buffer, source.buffer + bytes);
    } else if (source.pixel_mode == FT_PIXEL_MODE_MONO) {
        glyph.rows = rows;
        glyph.width = width;
        glyph.pitch = width;
        glyph.bitmap.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
        for (std::int32_t r = 0; r < rows; ++r) {
            const unsigned char* row = source.buffer + static_cast<std::ptrdiff_t>(r) * source.pitch;
            for (std::int32_t k = 0; k < width; ++k) {
                const bool set = (row[k >> 3] & (0x80 >> (k & 7))) != 0;
                glyph.bitmap[static_cast<std::size_t>(r * width + k)] = set ? 255 : 0;
            }
        }
    }
}

} // namespace

std::int32_t Glyph::pixelAdvance() const {
    // advance / 64 to the nearest integer, halves to the even neighbour; the shift floors negative values too.
    const std::int32_t whole = advance >> 6;
    const std::int32_t fraction = advance & 63;
    return whole + ((fraction > 32 || (fraction == 32 && (whole & 1) != 0)) ? 1 : 0);
}

FreeTypeLibrary::FreeTypeLibrary() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        m_library = library;
}

FreeTypeLibrary::~FreeTypeLibrary() {
    if (m_library)
        FT_Done_FreeType(m_library);
}

std::shared_ptr<FTRenderCache> FTRenderCache::open(std::shared_ptr<FreeTypeLibrary> library,
                                                   std::shared_ptr<const FontFileBytes> bytes, std::int32_t pixelSize,
                                                   bool hinting) {
    if (!library || !library->handle() || !bytes || bytes->bytes().empty() || pixelSize <= 0)
        return nullptr;

    FT_Face face = nullptr;
    const std::span<const std::uint8_t> file = bytes->bytes();
    if (FT_New_Memory_Face(library->handle(), file.data(), static_cast<FT_Long>(file.size()), 0, &face) != 0)
        return nullptr;
    // Metrics are taken from the face's design units: a face without them (bitmap only) cannot be used.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return std::shared_ptr<FTRenderCache>(
        new FTRenderCache(std::move(library), std::move(bytes), face, pixelSize, hinting));
}

FTRenderCache::FTRenderCache(std::shared_ptr<FreeTypeLibrary> library, std::shared_ptr<const FontFileBytes> bytes,
                             FT_FaceRec_* face, std::int32_t pixelSize, bool hinting)
    : m_library(std::move(library)), m_bytes(std::move(bytes)), m_face(face), m_pixelSize(pixelSize),
      m_hinting(hinting) {
    const double size = pixelSize;
    const double unitsPerEM = m_face->units_per_EM;
    m_lineHeight = static_cast<std::int32_t>(std::lround(size * (m_face->bbox.yMax - m_face->bbox.yMin) / unitsPerEM));
    m_ascent = static_cast<std::int32_t>(std::lround(size * m_face->bbox.yMax / unitsPerEM));
    m_underlinePosition = static_cast<std::int32_t>(std::lround(size * m_face->underline_position / unitsPerEM));
    m_underlineThickness = static_cast<std::int32_t>(std::ceil(size * m_face->underline_thickness / unitsPerEM));
    // Room for the underline when it would reach the next line.
    if (m_ascent - m_underlinePosition >= m_lineHeight)
        ++m_lineHeight;
}

FTRenderCache::~FTRenderCache() {
    FT_Done_Face(m_face);
}

const Glyph* FTRenderCache::glyph(char32_t codePoint) {
    if (codePoint < m_asciiGlyphs.size() && m_asciiGlyphs[codePoint] != nullptr)
        return m_asciiGlyphs[codePoint];
    if (const auto found = m_glyphs.find(codePoint); found != m_glyphs.end())
        return &found->second;
    if (const Glyph* rendered = render(codePoint)) {
        if (codePoint < m_asciiGlyphs.size())
            m_asciiGlyphs[codePoint] = rendered; // the map's nodes never move
        return rendered;
    }
    if (codePoint == kReplacementCharacter)
        return nullptr;
    return glyph(kReplacementCharacter);
}

const Glyph* FTRenderCache::render(char32_t codePoint) {
    // A character the face lacks would render as the face's empty box; it counts as not loadable.
    if (FT_Get_Char_Index(m_face, codePoint) == 0 || FT_Load_Char(m_face, codePoint, loadFlags(m_hinting)) != 0)
        return nullptr;

    const FT_GlyphSlot slot = m_face->glyph;
    Glyph glyph;
    glyph.advance = static_cast<std::int32_t>(slot->advance.x);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    copyBitmap(slot->bitmap, glyph);
    return &m_glyphs.emplace(codePoint, std::move(glyph)).first->second;
}

} // namespace OV::UIA::DETAIL
