#pragma once

// TrueType fonts that measure UTF-8 text and draw it into pictures. A font takes its glyph sets from a face cache:
// one for scale 1 at construction and one more for each scale it is set to. Widths are in pixels at the current
// scale and come from the glyph advances (no kerning): at scale 1 each glyph's own advance in whole pixels, at any
// other scale that scale-1 advance times the scale, so that a line keeps its scale-1 layout magnified (boxes are laid
// out at scale 1 and scaled: a text that fits its box at scale 1 fits it at every scale). The glyph images come from
// the scaled size. A font without a glyph set for its current scale (no face, or the size failed) has line height 10,
// measures every text as 0 and draws nothing.

#include "OV/UIA/FontFaceCache.h"
#include "OV/UIA/Picture.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::UIA {

class TextCursor;

// styleFlags bits. Bold and italic select nothing in the font itself: a bold or italic face is its own resource.
enum FontStyleFlag : std::int32_t {
    kFontStyleBold = 0x1,
    kFontStyleItalic = 0x2,
    kFontStyleUnderline = 0x4,
    kFontStyleHinting = 0x10,
};

// What a font is made from; the widget library fills it from style keys.
struct FontDescription {
    std::string name;                   // face key when resourceNumber is 0 ("font-name")
    std::int32_t resourceNumber = 0;    // number of the compiled-in "TTFd" resource, 0 for none ("font-resid")
    std::int32_t size = 0;              // pixel size at scale 1 ("font-size")
    std::int32_t styleFlags = 0;        // FontStyleFlag bits ("font-style", "font-hinting")
    FontFaceCache* faceCache = nullptr; // not owned
};

// Alignment flags of the drawing operations; without a horizontal flag the text is centred, likewise vertically.
enum TextAlignmentFlag : std::int32_t {
    kAlignRight = 0x1,
    kAlignBottom = 0x10,
    kAlignTop = 0x100,
    kAlignLeft = 0x1000,
};

// How fitText treats the character that crosses the width.
enum TextFitMode : std::int32_t {
    kFitNearer = 0,    // counted when it ends nearer the width than it starts
    kFitExclusive = 1, // never counted
    kFitInclusive = 2, // always counted
};

class Font {
public:
    // A font of the compiled-in resource the description names (see loadFace).
    explicit Font(const FontDescription& description);
    // A font of the font file in the stream, read whole from its start; the face key is the resource number when
    // it is not 0, else the name. A face the cache holds under that key already is used without reading the
    // stream, and a stream over a compiled-in resource is used in place, without a copy.
    Font(GP::Stream& stream, const FontDescription& description);

    // Loads the compiled-in "TTFd" resource of the description's number. False when the font has a glyph set
    // already or the number is 0; otherwise true when a glyph set was made.
    bool loadFace(const FontDescription& description);

    // Selects the glyph set of the scaled pixel size (lroundf(size * scale)), making it from a face already in the
    // cache when the font has none for that scale.
    void setScale(float scale);
    float scale() const { return m_scale; }

    // The glyph set in use, or null.
    const std::shared_ptr<DETAIL::FTRenderCache>& glyphSet() const { return m_active; }

    FontFaceCache* faceCache() const { return m_faceCache; }
    std::int32_t resourceNumber() const { return m_resourceNumber; }
    const std::string& name() const { return m_name; }
    std::int32_t size() const { return m_size; }
    bool underline() const { return m_underline; }
    bool hinting() const { return m_hinting; }

    // --- measuring (characters end at the first line feed) ---

    std::int32_t lineHeight() const;
    std::int32_t ascent() const;
    // The pixel advance of the code point's glyph at the current scale (see above); 0 without one.
    std::int32_t glyphAdvance(char32_t codePoint) const;
    // The width of the characters within length bytes (-1: the whole zero-terminated text) up to the first line
    // feed.
    std::int32_t textWidth(const char* text, std::ptrdiff_t length = -1) const;
    std::int32_t textWidth(const std::string& text, std::ptrdiff_t length = -1) const;
    // The greatest width among the lines.
    std::int32_t measureLines(const std::string& text) const;
    // Bytes of the first line that fit into width; a width of 0 or less gives 0. mode is a TextFitMode.
    std::size_t fitText(const char* text, std::int32_t width, std::int32_t mode) const;
    // fitText with kFitExclusive when include is set, else with kFitInclusive.
    std::size_t charsFitting(const char* text, std::int32_t width, bool include) const;
    // Where the first line starts inside width for the alignment flags; 0 for text at least as wide as width.
    std::int32_t alignmentOffset(const char* text, std::int32_t flags, std::int32_t width) const;

    // --- drawing (colour 0xAARRGGBB, rectangles in the picture's drawing coordinates) ---

    // The first line, aligned in the rectangle and clipped to it.
    void drawText(Picture& picture, const PictureRect& rect, const char* text, std::uint32_t colour,
                  std::int32_t flags) const;
    // Every line (never broken inside a line), the block aligned in the rectangle; lines are lineHeight + spacing
    // apart.
    void drawTextWrapped(Picture& picture, const PictureRect& rect, const std::string& text, std::uint32_t colour,
                         std::int32_t flags, std::int32_t spacing) const;
    // One glyph with the pen at x on the baseline, inside the picture's clip; with underline, its piece of the bar,
    // as wide as the glyph's own pixel advance.
    void drawGlyph(Picture& picture, std::int32_t x, std::int32_t baseline, const DETAIL::Glyph& glyph,
                   std::uint32_t colour) const;

private:
    bool setUpFromBytes(const FontDescription& description, std::vector<std::uint8_t> bytes);
    // The same with the constant bytes of a compiled-in font, which the face cache uses in place.
    bool setUpFromConstantBytes(const FontDescription& description, std::span<const std::uint8_t> bytes);
    // Takes the description's settings; false without a face cache.
    bool takeDescription(const FontDescription& description);
    bool useGlyphSet(std::shared_ptr<DETAIL::FTRenderCache> glyphSet);
    void selectActiveGlyphSet();
    FontFaceKey faceKey() const;
    static FontFaceKey faceKeyOf(std::int32_t resourceNumber, const std::string& name);
    // Width of the first line of the text's length bytes, stopping once it reaches limit.
    std::int64_t firstLineWidth(const char* text, std::size_t length, std::int64_t limit) const;
    std::int32_t lineOffset(const char* text, std::size_t length, std::int32_t flags, std::int32_t width) const;
    // Draws the line from the cursor's position up to the next line feed or the end; answers whether a line feed
    // ended it.
    bool drawLine(Picture& picture, TextCursor& cursor, std::int32_t penX, std::int32_t x1, std::int32_t baseline,
                  std::uint32_t colour, bool visible) const;
    // The pen advance of the code point whose glyph at the current scale is the one given.
    std::int32_t penAdvance(char32_t codePoint, const DETAIL::Glyph& glyph) const;
    // drawGlyph with the underline piece as wide as the pen advance.
    void drawGlyphAdvancing(Picture& picture, std::int32_t x, std::int32_t baseline, const DETAIL::Glyph& glyph,
                            std::int32_t advance, std::uint32_t colour) const;

    FontFaceCache* m_faceCache = nullptr;
    std::map<float, std::shared_ptr<DETAIL::FTRenderCache>> m_glyphSets;
    std::int32_t m_resourceNumber = 0;
    std::string m_name;
    std::int32_t m_size = 0;
    float m_scale = 1.0f;
    bool m_underline = false;
    bool m_hinting = false;
    std::shared_ptr<DETAIL::FTRenderCache> m_active; // m_glyphSets under m_scale, or null
    // The glyph set under scale 1 while another scale is active (its advances give the pen's), else null.
    DETAIL::FTRenderCache* m_unscaled = nullptr;
};

// Font::drawText with the string's characters.
void drawTextInRect(const Font& font, Picture& picture, const PictureRect& rect, const std::string& text,
                    std::uint32_t colour, std::int32_t flags);

} // namespace OV::UIA
