#pragma once

// Font faces and their glyph sets. A face cache keeps the bytes of every font file it was given (a font compiled into
// the program is used in place, never copied) and, per face, the glyph sets of the pixel sizes in use; a glyph set
// renders each glyph once and keeps its coverage bitmap. Glyph sets are shared between fonts of the same face and size
// and live as long as some font holds them. A cache, its glyph sets and the fonts made from it have no lock: one thread
// uses them at a time. The rasteriser starts with the first glyph set a cache opens, so that a cache made for a screen
// that never shows text costs no more than its object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace OV::UIA {

// The key of a face: a resource number or a font name. A number never equals a name.
using FontFaceKey = std::variant<std::int32_t, std::string>;

namespace DETAIL {

// One rasteriser instance. The face cache and every glyph set made from it share it, so that it is released only
// after the last face opened with it, even when glyph sets outlive their cache.
class FreeTypeLibrary {
public:
    FreeTypeLibrary();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    // Null when the rasteriser could not be initialised.
    FT_LibraryRec_* handle() const { return m_library; }

private:
    FT_LibraryRec_* m_library = nullptr;
};

// The bytes of one font file: a copy the face cache owns, or constant bytes compiled into the program, used where
// they are.
class FontFileBytes {
public:
    explicit FontFileBytes(std::vector<std::uint8_t> owned) : m_owned(std::move(owned)), m_bytes(m_owned) {}
    explicit FontFileBytes(std::span<const std::uint8_t> constant) : m_bytes(constant) {}
    FontFileBytes(const FontFileBytes&) = delete;
    FontFileBytes& operator=(const FontFileBytes&) = delete;

    std::span<const std::uint8_t> bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_owned;
    std::span<const std::uint8_t> m_bytes;
};

// One rendered glyph: its advance in 1/64 pixel, the bitmap's place relative to the pen and the baseline, and a copy
// of the 8-bit coverage bitmap (pitch bytes a row, rows top to bottom).
struct Glyph {
    std::int32_t advance = 0;
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    std::int32_t pitch = 0;
    std::vector<std::uint8_t> bitmap;

    // The advance rounded to whole pixels, halves to even.
    std::int32_t pixelAdvance() const;
};

// The glyphs of one face at one pixel size and hinting mode. Glyphs are rendered on first use and never evicted.
class FTRenderCache {
public:
    // Opens a face of its own from the font file's bytes (face 0) with the Unicode character map at the pixel size;
    // null when any of that fails.
    static std::shared_ptr<FTRenderCache> open(std::shared_ptr<FreeTypeLibrary> library,
                                               std::shared_ptr<const FontFileBytes> bytes, std::int32_t pixelSize,
                                               bool hinting);
    ~FTRenderCache();
    FTRenderCache(const FTRenderCache&) = delete;
    FTRenderCache& operator=(const FTRenderCache&) = delete;

    // The glyph of the code point; a code point the face cannot render gives the glyph of '?', and null when the face
    // has no '?' either. A failing code point is not remembered, so it is tried again at its next use.
    const Glyph* glyph(char32_t codePoint);

    std::int32_t pixelSize() const { return m_pixelSize; }
    bool hinting() const { return m_hinting; }
    std::int32_t lineHeight() const { return m_lineHeight; }
    std::int32_t ascent() const { return m_ascent; }
    // Negative below the baseline, as in the font.
    std::int32_t underlinePosition() const { return m_underlinePosition; }
    std::int32_t underlineThickness() const { return m_underlineThickness; }
    std::size_t cachedGlyphCount() const { return m_glyphs.size(); }

private:
    FTRenderCache(std::shared_ptr<FreeTypeLibrary> library, std::shared_ptr<const FontFileBytes> bytes,
                  FT_FaceRec_* face, std::int32_t pixelSize, bool hinting);
    const Glyph* render(char32_t codePoint);

    // The library and the bytes stay alive while the face is open.
    std::shared_ptr<FreeTypeLibrary> m_library;
    std::shared_ptr<const FontFileBytes> m_bytes;
    FT_FaceRec_* m_face;
    std::int32_t m_pixelSize;
    bool m_hinting;
    std::int32_t m_lineHeight = 0;
    std::int32_t m_ascent = 0;
    std::int32_t m_underlinePosition = 0;
    std::int32_t m_underlineThickness = 0;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    // The ASCII glyphs of the map again, found without hashing.
    std::array<const Glyph*, 128> m_asciiGlyphs{};
};

} // namespace DETAIL

class FontFaceCache {
public:
    FontFaceCache();
    ~FontFaceCache();
    FontFaceCache(const FontFaceCache&) = delete;
    FontFaceCache& operator=(const FontFaceCache&) = delete;

    // The glyph set of the face at (pixelSize, hinting): the live one when a font holds it, else a new one. Without
    // bytes only faces already added can be used; with bytes, a face not known yet is added with them (the bytes of
    // a known face are left unused). Null when there is no such face or the face cannot be opened at that size.
    std::shared_ptr<DETAIL::FTRenderCache> glyphSet(const FontFaceKey& key, std::int32_t pixelSize, bool hinting);
    std::shared_ptr<DETAIL::FTRenderCache> glyphSet(const FontFaceKey& key, std::int32_t pixelSize, bool hinting,
                                                    std::vector<std::uint8_t> bytes);
    // The same with constant bytes that outlive the cache (a font compiled into the program): used in place.
    std::shared_ptr<DETAIL::FTRenderCache> glyphSet(const FontFaceKey& key, std::int32_t pixelSize, bool hinting,
                                                    std::span<const std::uint8_t> constantBytes);

    bool hasFace(const FontFaceKey& key) const { return m_faces.contains(key); }
    // Whether the rasteriser was started: a glyph set was asked for.
    bool hasStartedRasteriser() const { return m_library != nullptr; }

private:
    struct SizeKey {
        std::int32_t pixelSize;
        bool hinting;
        friend bool operator==(const SizeKey&, const SizeKey&) = default;
    };
    struct SizeKeyHash {
        std::size_t operator()(const SizeKey& key) const {
            return std::hash<std::int64_t>()((std::int64_t{key.pixelSize} << 1) | (key.hinting ? 1 : 0));
        }
    };
    struct FaceEntry {
        std::shared_ptr<const DETAIL::FontFileBytes> bytes;
        std::unordered_map<SizeKey, std::weak_ptr<DETAIL::FTRenderCache>, SizeKeyHash> glyphSets;
    };

    std::shared_ptr<DETAIL::FTRenderCache> glyphSetOf(FaceEntry& face, std::int32_t pixelSize, bool hinting);
    // The glyph set of the face, added with the bytes when the key is not known yet.
    template <typename Bytes>
    std::shared_ptr<DETAIL::FTRenderCache> glyphSetAdding(const FontFaceKey& key, std::int32_t pixelSize, bool hinting,
                                                          Bytes&& bytes);

    std::shared_ptr<DETAIL::FreeTypeLibrary> m_library; // null until the first glyph set is opened
    std::unordered_map<FontFaceKey, FaceEntry> m_faces;
};

// The process-wide face cache, made on first call and destroyed at exit. The widget library makes its fonts from it.
FontFaceCache& freeTypeLibrary();

// A face cache of the caller's own.
std::unique_ptr<FontFaceCache> createFreeTypeHolder();

} // namespace OV::UIA
