#include "OV/QHL2/ScreenDrawing.h"

#include "OV/QHL2/DisplayDrawers.h"
#include "OV/UIA/TextTransform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace OV::QHL2 {

namespace {

// The one text fitting of the screens: kind 1 (cut at the end) with the marker ".".
const GP::TextTransform& screenTextFitting() {
    static const GP::TextTransform fitting(GP::kTextTransformCutEnd, ".");
    return fitting;
}

bool insideClip(const UIA::Picture& picture, int32_t x, int32_t y) {
    const UIA::PictureRect clip = picture.effectiveClip();
    return x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
}

void putPixel(UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour, bool unclipped) {
    if (unclipped || insideClip(picture, x, y))
        picture.blendPixel(x, y, colour);
}

void horizontalLine(UIA::Picture& picture, int32_t x, int32_t y, int32_t length, uint32_t colour, bool unclipped) {
    if (unclipped)
        picture.drawHorizontalLineUnclipped(x, y, length, colour);
    else
        picture.drawHorizontalLine(x, y, length, colour);
}

struct FontSlot {
    int32_t resourceNumber;
    int32_t size;
};

// TTFd numbers and pixel sizes of the six slots.
constexpr std::array<FontSlot, kDisplayFontCount> kDisplayFontSlots = {{
    {12, 8}, // "TTFD_QHL2_BRAKKA_NORMAL_BOLD"
    {11, 8}, // "TTFD_QHL2_BRAKKA_NORMAL"
    {13, 6}, // "TTFD_QHL2_BRAKKA_SMALL_BOLD"
    {14, 8}, // "TTFD_QHL2_BRAKKA_SMALL"
    {17, 8}, // "TTFD_QHL2_BRAKKA_QUILL_NORMAL"
    {15, 8}, // "TTFD_QHL2_BRAKKA_MONO"
}};

} // namespace

namespace DisplayFont {

UIA::Font empty() {
    return UIA::Font(UIA::FontDescription{});
}

void reset(UIA::Font& font) {
    font = empty();
}

} // namespace DisplayFont

DisplayFontSet emptyDisplayFonts() {
    return {DisplayFont::empty(), DisplayFont::empty(), DisplayFont::empty(),
            DisplayFont::empty(), DisplayFont::empty(), DisplayFont::empty()};
}

void loadDisplayFonts(DisplayFontSet& fonts, UIA::FontFaceCache& renderCache) {
    for (size_t slot = 0; slot < kDisplayFontCount; ++slot) {
        UIA::FontDescription description;
        description.resourceNumber = kDisplayFontSlots[slot].resourceNumber;
        description.size = kDisplayFontSlots[slot].size;
        description.faceCache = &renderCache;
        fonts[slot] = UIA::Font(description);
    }
}

void releaseDisplayFonts(DisplayFontSet& fonts) {
    for (UIA::Font& font : fonts)
        DisplayFont::reset(font);
}

size_t wellFormedUtf8Length(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        size_t length = 0;
        uint32_t minimum = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, code = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, code = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, code = lead & 0x07u;
        } else {
            return at;
        }
        if (at + length > text.size())
            return at;
        for (size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return at;
            code = code << 6 | (next & 0x3Fu);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return at;
        at += length;
    }
    return at;
}

const char* touchLevelLabel(float level) {
    static constexpr std::array<const char*, 3> kLabels = {"LOW", "MED", "HIGH"};
    const double doubled = 2.0 * static_cast<double>(level);
    // A level that is not a number shows the lowest label.
    const int32_t index = std::isnan(doubled)
                              ? 0
                              : std::clamp(static_cast<int32_t>(std::nearbyint(std::clamp(doubled, -8.0, 8.0))), 0, 2);
    return kLabels[static_cast<size_t>(index)];
}

std::string fitScreenText(const UIA::Font& font, std::string_view text, int32_t width) {
    // A label cut before its first malformed byte: the fitting counts whole code points and must never fail a draw.
    std::string whole(text.substr(0, wellFormedUtf8Length(text)));
    // Most texts fit: measured once, they skip the transform's set-up.
    if (font.textWidth(whole) <= width)
        return whole;
    return screenTextFitting().apply(whole, font, width);
}

void blitMono(UIA::Picture& picture, const char* const* rows, char key, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            putPixel(picture, x, y, rows[y][x] == key ? kScreenBlack : kScreenWhite, false);
}

void drawCursorMarker(UIA::Picture& picture, int32_t x, int32_t y, bool unclipped) {
    for (int32_t row = 0; row < 3; ++row) {
        putPixel(picture, x - 2, y + row, kScreenWhite, unclipped);
        for (int32_t column = -1; column <= 1; ++column)
            putPixel(picture, x + column, y + row, kScreenBlack, unclipped);
        putPixel(picture, x + 2, y + row, kScreenWhite, unclipped);
    }
}

namespace {

// length pixels from (x, y) in steps of (dx, dy), black at even steps and white at odd ones.
void drawDottedLine(UIA::Picture& picture, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t length,
                    bool unclipped) {
    const UIA::PictureRect clip = picture.effectiveClip();
    for (int32_t i = 0; i < length; ++i) {
        const int32_t px = x + i * dx, py = y + i * dy;
        if (unclipped || (px >= clip.x0 && px < clip.x1 && py >= clip.y0 && py < clip.y1))
            picture.blendPixel(px, py, (i & 1) == 0 ? kScreenBlack : kScreenWhite);
    }
}

} // namespace

void drawDottedLineH(UIA::Picture& picture, int32_t x, int32_t y, int32_t length, bool unclipped) {
    drawDottedLine(picture, x, y, 1, 0, length, unclipped);
}

void drawDottedLineV(UIA::Picture& picture, int32_t x, int32_t y, int32_t length, bool unclipped) {
    drawDottedLine(picture, x, y, 0, 1, length, unclipped);
}

void drawFrame(UIA::Picture& picture, const Rect& rect, uint32_t style, bool unclipped) {
    const int32_t l = rect.x0, t = rect.y0, r = rect.x1, b = rect.y1;
    const bool filled = (style & (kFrameFilled | kFrameBand)) != 0;
    if (filled) {
        if (unclipped)
            picture.fillRectUnclipped(l, t, r - l, b - t, kScreenBlack);
        else
            picture.fillRect(l, t, r - l, b - t, kScreenBlack);
    } else if ((style & kFrameDotted) == 0) {
        if (unclipped)
            picture.drawRectUnclipped(l, t, r - l, b - t, kScreenBlack);
        else
            picture.drawRect(l, t, r - l, b - t, kScreenBlack);
    }
    if ((style & kFrameDotted) != 0) {
        if ((style & kFrameOpenTop) == 0)
            drawDottedLineH(picture, l + 1, t, r - l - 2, unclipped);
        if ((style & kFrameOpenBottom) == 0)
            drawDottedLineH(picture, l + 1, b - 1, r - l - 2, unclipped);
        drawDottedLineV(picture, l, t + 1, b - t - 2, unclipped);
        drawDottedLineV(picture, r - 1, t + 1, b - t - 2, unclipped);
    }
    if ((style & kFrameFilled) == 0) {
        if ((style & kFrameOpenTop) != 0)
            horizontalLine(picture, l + 1, t, r - l - 2, kScreenWhite, unclipped);
        if ((style & kFrameOpenBottom) != 0)
            horizontalLine(picture, l + 1, b - 1, r - l - 2, kScreenWhite, unclipped);
    }
    if ((style & kFrameBand) != 0)
        return;
    if ((style & kFrameOpenBottom) == 0) {
        putPixel(picture, l, b - 1, kScreenWhite, unclipped);
        putPixel(picture, r - 1, b - 1, kScreenWhite, unclipped);
    }
    if ((style & kFrameOpenTop) == 0) {
        putPixel(picture, l, t, kScreenWhite, unclipped);
        putPixel(picture, r - 1, t, kScreenWhite, unclipped);
    }
}

void drawScreenTextInRect(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view text,
                          int32_t textFlags, int32_t dx, int32_t dy, uint32_t style) {
    if (style != 0)
        drawFrame(picture, rect, style, true);
    if (text.empty())
        return;
    const Rect moved(rect.x0 + dx, rect.y0 + dy, rect.x1, rect.y1);
    const uint32_t colour = (style & (kFrameFilled | kFrameBand)) != 0 ? kScreenWhite : kScreenBlack;
    const std::string fitted = fitScreenText(font, text, moved.width());
    font.drawText(picture, moved, fitted.c_str(), colour, textFlags);
}

void drawTextClipped(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view text,
                     uint32_t colour, int32_t textFlags) {
    if (text.empty())
        return;
    const std::string fitted = fitScreenText(font, text, rect.width());
    font.drawText(picture, rect, fitted.c_str(), colour, textFlags);
}

namespace {

// The band or frame under a row of columns.
void drawRowBackground(UIA::Picture& picture, const Rect& rect, uint32_t style) {
    if ((style & kFrameBand) != 0)
        picture.fillRect(0, rect.y0 + 1, 255, rect.height() - 2, kScreenBlack);
    else if (style != 0)
        drawFrame(picture, rect, style, true);
}

} // namespace

void drawTextLine(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view leftText,
                  std::string_view rightText, int32_t split, int32_t leftFlags, int32_t rightFlags, int32_t dx,
                  int32_t dy, uint32_t style) {
    drawRowBackground(picture, rect, style);
    const int32_t top = rect.y0 + 1, bottom = rect.y1 - 1;
    drawScreenTextInRect(picture, font, Rect(rect.x0, top, rect.x0 + split, bottom), leftText, leftFlags, dx, dy,
                         style);
    drawScreenTextInRect(picture, font, Rect(rect.x0 + split, top, rect.x1, bottom), rightText, rightFlags, dx, dy,
                         style);
}

void drawTextRowFramed(UIA::Picture& picture, const UIA::Font& font, const Rect& rect,
                       const std::array<std::string_view, 3>& texts, int32_t firstWidth, int32_t secondWidth,
                       const std::array<int32_t, 3>& flags, int32_t dx, int32_t dy, uint32_t style) {
    drawRowBackground(picture, rect, style);
    const int32_t top = rect.y0 + 1, bottom = rect.y1 - 1;
    const int32_t second = rect.x0 + firstWidth, third = second + secondWidth;
    drawScreenTextInRect(picture, font, Rect(rect.x0, top, second, bottom), texts[0], flags[0], dx, dy, style);
    drawScreenTextInRect(picture, font, Rect(second, top, third, bottom), texts[1], flags[1], dx, dy, style);
    drawScreenTextInRect(picture, font, Rect(third, top, rect.x1, bottom), texts[2], flags[2], dx, dy, style);
}

void drawFormattedRow(UIA::Picture& picture, const UIA::Font& font, int32_t split, const Rect& rect,
                      std::string_view topLeft, std::string_view bottomLeft, std::string_view topRight,
                      std::string_view bottomRight, uint32_t styleBits) {
    const int32_t half = rect.height() / 2;
    const Rect top(rect.x0, rect.y0, rect.x1, rect.y0 + half);
    const Rect bottom(rect.x0, rect.y0 + half, rect.x1, rect.y0 + 2 * half);
    drawTextLine(picture, font, top, topLeft, topRight, split, kTextLeft, kTextLeft, 0, 0,
                 (styleBits & kHighlightTopLine) != 0 ? kFrameBand : 0);
    drawTextLine(picture, font, bottom, bottomLeft, bottomRight, split, kTextLeft, kTextLeft, 0, 0,
                 (styleBits & kHighlightBottomLine) != 0 ? kFrameBand : 0);
}

void drawFormattedRow2(UIA::Picture& picture, const UIA::Font& font, int32_t firstWidth, const Rect& rect,
                       const std::array<std::string_view, 6>& texts, uint32_t styleBits) {
    constexpr std::array<int32_t, 3> kFlags = {kTextLeft, kTextRight, kTextLeft};
    const int32_t half = rect.height() / 2;
    const Rect top(rect.x0, rect.y0, rect.x1, rect.y0 + half);
    const Rect bottom(rect.x0, rect.y0 + half, rect.x1, rect.y0 + 2 * half);
    drawTextRowFramed(picture, font, top, {texts[0], texts[2], texts[4]}, firstWidth, 15, kFlags, 0, 0,
                      (styleBits & kHighlightTopLine) != 0 ? kFrameBand : 0);
    drawTextRowFramed(picture, font, bottom, {texts[1], texts[3], texts[5]}, firstWidth, 15, kFlags, 0, 0,
                      (styleBits & kHighlightBottomLine) != 0 ? kFrameBand : 0);
}

Rect characterCell(int32_t column, int32_t row) {
    return Rect(column * 64 + 1, row * 16 + 2, column * 64 + 62, row * 16 + 15);
}

void drawTextAtCell(const Brakka::Graphics& drawer, UIA::Picture& picture, int32_t column, int32_t row,
                    std::string_view text) {
    const Rect cell = characterCell(column, row);
    if (text.empty())
        drawFrame(picture, cell, kFrameDotted, true);
    else
        drawScreenTextInRect(picture, drawer.font(0), cell, text, kTextCentred, 0, 2, kFramePlain);
}

} // namespace OV::QHL2
