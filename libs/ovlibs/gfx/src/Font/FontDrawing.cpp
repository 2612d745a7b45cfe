/*
 * Draws text into a picture by blending glyph coverage bitmaps over its pixels, within a box.
 * drawText places one line and drawTextWrapped a block of lines through drawLine;
 * drawGlyphAdvancing then paints each glyph's underline strip and bitmap. Horizontal placement
 * comes from lineOffset and pen steps from penAdvance, the same sums that measuring uses.
 * Positions are worked out in 64 bits and narrowed when handed on, so that extreme rectangles do
 * not overflow.
 */
#include "OV/UIA/Font.h"

#include "FontNumbers.h"
#include "OV/UIA/PictureClipScope.h"
#include "OV/UIA/TextCursor.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace OV::UIA {

namespace {

using FontNumbers::clampToInt32;
using FontNumbers::kLineFeed;

// The differences are taken in 64 bits, so edges such as -2000000000 and 2000000000 count as a
// wide box instead of overflowing.
bool isDrawable(const PictureRect& rect) {
    return std::int64_t{rect.x1} - rect.x0 > 0 && std::int64_t{rect.y1} - rect.y0 > 0;
}

std::int32_t boxWidth(const PictureRect& rect) {
    return clampToInt32(std::int64_t{rect.x1} - rect.x0);
}

// Coverage g (0 to 255) of the colour over the pixel: each channel (g * C + (256 - g) * D) >> 8, the alpha
// min(g + Ad, 255).
std::uint32_t blendCoverage(std::uint32_t pixel, std::uint32_t colour, std::uint32_t g) {
    std::uint32_t result = std::min<std::uint32_t>(g + (pixel >> 24), 255) << 24;
    for (const int shift : {16, 8, 0}) {
        const std::uint32_t c = (colour >> shift) & 0xFF;
        const std::uint32_t d = (pixel >> shift) & 0xFF;
        // The weights add up to 256, so a channel stays within 255: g 128 with colour 200 over 100
        // gives (25600 + 12800) >> 8 = 150. The colour's own alpha plays no part here, as the
        // caller has folded it into g.
        result |= (((g * c + (256 - g) * d) >> 8) & 0xFF) << shift;
    }
    return result;
}

} // namespace

// Draws from the cursor to the end of the line and returns true when a line feed ended it, that
// is, when another line follows. A hidden line, or the rest of one past x1, is still read so that
// the cursor lands on the next line's first byte. m_active must be set.
bool Font::drawLine(Picture& picture, TextCursor& cursor, std::int32_t penX, std::int32_t x1, std::int32_t baseline,
                    std::uint32_t colour, bool visible) const {
    std::int64_t pen = penX;
    for (std::int32_t codePoint = cursor.next(); codePoint > 0; codePoint = cursor.next()) {
        if (codePoint == kLineFeed)
            return true;
        if (!visible || pen >= x1)
            continue; // read on to the line's end
        const DETAIL::Glyph* glyph = m_active->glyph(static_cast<char32_t>(codePoint));
        if (glyph == nullptr)
            continue;
        const std::int32_t advance = penAdvance(static_cast<char32_t>(codePoint), *glyph);
        drawGlyphAdvancing(picture, static_cast<std::int32_t>(pen), baseline, *glyph, advance, colour);
        pen += advance;
    }
    return false;
}

void Font::drawText(Picture& picture, const PictureRect& rect, const char* text, std::uint32_t colour,
                    std::int32_t flags) const {
    if (!m_active || text == nullptr || *text == '\0' || !isDrawable(rect))
        return;
    const PictureClipScope clipScope(picture, rect);

    const std::int64_t height = lineHeight();
    std::int64_t baseline;
    // With a box from 10 to 40, line height 20 and ascent 15, the baseline is 35 at the bottom, 25
    // at the top and 30 centred. Text taller than the box gets no centring and so begins at the
    // top edge.
    if (flags & kAlignBottom) {
        baseline = std::int64_t{rect.y1} + ascent() - height;
    } else {
        baseline = std::int64_t{rect.y0} + ascent();
        const std::int64_t centring = (std::int64_t{rect.y1} - rect.y0 - height) / 2;
        if (!(flags & kAlignTop) && centring > 0)
            baseline += centring;
    }
    const std::size_t length = std::strlen(text);
    std::int64_t penX = std::int64_t{rect.x0} + lineOffset(text, length, flags, boxWidth(rect));

    // Only the first line: what follows a line feed is not drawn.
    TextCursor cursor(text, length);
    // Unlike drawLine, this loop can stop at the right edge, since no later line has to be found.
    for (std::int32_t codePoint = cursor.next(); codePoint > 0 && codePoint != kLineFeed && penX < rect.x1;
         codePoint = cursor.next()) {
        const DETAIL::Glyph* glyph = m_active->glyph(static_cast<char32_t>(codePoint));
        if (glyph == nullptr)
            continue;
        const std::int32_t advance = penAdvance(static_cast<char32_t>(codePoint), *glyph);
        drawGlyphAdvancing(picture, static_cast<std::int32_t>(penX), clampToInt32(baseline), *glyph, advance, colour);
        penX += advance;
    }
}

// Lines break only at line feeds; one wider than the box is not folded.
void Font::drawTextWrapped(Picture& picture, const PictureRect& rect, const std::string& text, std::uint32_t colour,
                           std::int32_t flags, std::int32_t spacing) const {
    if (!m_active || text.empty() || !isDrawable(rect))
        return;
    const PictureClipScope clipScope(picture, rect);

    const std::int64_t height = lineHeight();
    const std::int64_t lineFeeds = std::count(text.begin(), text.end(), '\n');
    // Two line feeds with height 20 and spacing 4 give 2 * 4 + 3 * 20 = 68. A trailing line feed
    // counts as one more, empty line.
    const std::int64_t blockHeight = spacing * lineFeeds + height * (lineFeeds + 1);
    std::int64_t baseline;
    if (flags & kAlignBottom) {
        baseline = std::int64_t{rect.y1} + ascent() - blockHeight;
    } else {
        baseline = std::int64_t{rect.y0} + ascent();
        // Unlike in drawText, a block taller than the box is centred too and runs out at both
        // ends: 68 in a box of 40 starts 14 pixels higher than with top alignment.
        if (!(flags & kAlignTop))
            baseline += (std::int64_t{rect.y1} - rect.y0 - blockHeight) / 2;
    }

    const std::int32_t width = boxWidth(rect);
    TextCursor cursor(text.data(), text.size());
    for (;;) {
        if (baseline > rect.y1)
            break; // this line and every later one lie below the box
        // A line wholly above the box is read past without drawing.
        const bool visible = baseline + height >= rect.y0;
        std::int64_t penX = rect.x0;
        if (visible) {
            const std::size_t lineStart = cursor.position();
            // The whole rest of the text is passed, as lineOffset itself stops at the line feed.
            penX += lineOffset(text.data() + lineStart, text.size() - lineStart, flags, width);
        }
        // A zero character or an undecodable byte ends the block here, just as the end of the text
        // does.
        if (!drawLine(picture, cursor, clampToInt32(penX), rect.x1, clampToInt32(baseline), colour, visible))
            break;
        baseline += height + spacing;
    }
}

void Font::drawGlyph(Picture& picture, std::int32_t x, std::int32_t baseline, const DETAIL::Glyph& glyph,
                     std::uint32_t colour) const {
    drawGlyphAdvancing(picture, x, baseline, glyph, glyph.pixelAdvance(), colour);
}

// advance sets only the width of the underline; moving the pen is left to the caller. The
// underline comes before the bitmap checks, so a space without a bitmap is underlined too and the
// strips of neighbouring characters join.
void Font::drawGlyphAdvancing(Picture& picture, std::int32_t x, std::int32_t baseline, const DETAIL::Glyph& glyph,
                              std::int32_t advance, std::uint32_t colour) const {
    if (m_underline && m_active) {
        // The position is measured upwards from the baseline and therefore subtracted: -2 at
        // baseline 30 starts the strip at 32.
        picture.fillRect(x, clampToInt32(std::int64_t{baseline} - m_active->underlinePosition()), advance,
                         m_active->underlineThickness(), colour);
    }

    const std::uint32_t alpha = colour >> 24;
    std::uint32_t* pixels = picture.pixels();
    // The size check lets the loops below index the bitmap without testing its bounds again.
    if (alpha == 0 || pixels == nullptr || glyph.rows <= 0 || glyph.width <= 0 || glyph.pitch < glyph.width ||
        glyph.bitmap.size() < static_cast<std::size_t>(glyph.pitch) * static_cast<std::size_t>(glyph.rows))
        return;

    // The bitmap's row r and column k land on (x + left + k, baseline - top + r); only pixels in the clip change.
    const PictureRect clip = picture.effectiveClip();
    const PicturePoint origin = picture.origin();
    const std::int64_t top = std::int64_t{baseline} - glyph.top;
    const std::int64_t left = std::int64_t{x} + glyph.left;
    // For baseline 30, glyph.top 12 and 14 rows the bitmap covers 18 to 31; a clip from 20 to 28
    // leaves rows 2 to 9. Where bitmap and clip do not meet, the end is not above the start and
    // nothing is drawn.
    const std::int64_t firstRow = std::max<std::int64_t>(0, clip.y0 - top);
    const std::int64_t endRow = std::min<std::int64_t>(glyph.rows, clip.y1 - top);
    const std::int64_t firstColumn = std::max<std::int64_t>(0, clip.x0 - left);
    const std::int64_t endColumn = std::min<std::int64_t>(glyph.width, clip.x1 - left);
    const std::int64_t stride = picture.width();

    for (std::int64_t r = firstRow; r < endRow; ++r) {
        const std::uint8_t* coverage = glyph.bitmap.data() + r * glyph.pitch;
        // The origin turns drawing coordinates into places in the pixel array. row already
        // includes left, so k indexes coverage and pixels alike.
        std::uint32_t* row = pixels + (top + r + origin.y) * stride + origin.x + left;
        for (std::int64_t k = firstColumn; k < endColumn; ++k) {
            // An opaque colour keeps the coverage as it is; alpha 128 turns 200 into 25600 / 255 =
            // 100.
            const std::uint32_t g = coverage[k] * alpha / 255;
            if (g > 0)
                row[k] = blendCoverage(row[k], colour, g);
        }
    }
}

// As in drawText, only the first line appears, and a zero character inside the string ends it.
void drawTextInRect(const Font& font, Picture& picture, const PictureRect& rect, const std::string& text,
                    std::uint32_t colour, std::int32_t flags) {
    font.drawText(picture, rect, text.c_str(), colour, flags);
}

} // namespace OV::UIA
