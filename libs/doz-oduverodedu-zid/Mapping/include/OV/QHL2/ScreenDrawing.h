#pragma once

// The drawing vocabulary of the 1-bit device screens: display fonts, a bitmap written as text rows, a cursor
// marker, dotted lines, frames in several styles, and texts placed in rectangles, in two- and three-column rows and
// in a grid of character cells. Everything draws black (0xFF000000) and white (0xFFFFFFFF) only.
//
// Rectangles are Rect values (left, top, right, bottom; right and bottom exclusive). An operation given `unclipped`
// ignores the picture's clip rectangle (it still never writes outside the picture); every other pixel write stays
// inside the clip. Every text is first fitted to the width of its rectangle: a wider text is cut at its end and "."
// is appended (without the "." when the rectangle is narrower than it).

#include "OV/QHL2/DisplayPacking.h"
#include "OV/UIA/Font.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace OV::QHL2 {

namespace Brakka {
class Graphics;
}

inline constexpr uint32_t kScreenBlack = 0xFF000000u;
inline constexpr uint32_t kScreenWhite = 0xFFFFFFFFu;

// Frame style bits of drawFrame and the text operations.
inline constexpr uint32_t kFrameDotted = 0x001;     // dotted outline instead of a solid one
inline constexpr uint32_t kFrameFilled = 0x002;     // filled black, text white
inline constexpr uint32_t kFramePlain = 0x004;      // no meaning of its own: a non-zero style, so the text operations
                                                    // draw the solid frame
inline constexpr uint32_t kFrameOpenTop = 0x040;    // no top edge; the top corners stay as they are
inline constexpr uint32_t kFrameOpenBottom = 0x080; // no bottom edge; the bottom corners stay as they are
inline constexpr uint32_t kFrameBand = 0x100;       // filled black, text white, square corners; a band across the
                                                    // screen in the rows

// Style bits of drawFormattedRow and drawFormattedRow2: which of the two lines is highlighted.
inline constexpr uint32_t kHighlightTopLine = 0x100;
inline constexpr uint32_t kHighlightBottomLine = 0x200;

// Text alignment flags of the font's drawing, as the screen code names them.
inline constexpr int32_t kTextCentred = 0;
inline constexpr int32_t kTextRight = UIA::kAlignRight;
inline constexpr int32_t kTextLeft = UIA::kAlignLeft;

namespace DisplayFont {
// A font with no face and scale 1.0.
UIA::Font empty();
// Returns the font to the empty state and releases its face.
void reset(UIA::Font& font);
} // namespace DisplayFont

// The six fonts of the 1-bit drawers: slot 0 normal bold 8, 1 normal 8, 2 small bold 6, 3 small 8, 4 the Quill face
// 8, 5 mono 8.
inline constexpr size_t kDisplayFontCount = 6;
using DisplayFontSet = std::array<UIA::Font, kDisplayFontCount>;
DisplayFontSet emptyDisplayFonts();

// Builds the six fonts from their compiled-in faces through the render cache. The caller holds the mutex that goes
// with the cache. A face that cannot be loaded leaves its slot without one.
void loadDisplayFonts(DisplayFontSet& fonts, UIA::FontFaceCache& renderCache);
// Resets the six fonts; the caller holds the cache's mutex.
void releaseDisplayFonts(DisplayFontSet& fonts);

// The screen's text fitting: the text unchanged when it fits width, else cut at its end with "." appended. A text
// with a malformed UTF-8 sequence is first cut before it.
std::string fitScreenText(const UIA::Font& font, std::string_view text, int32_t width);
// The length of the longest beginning of the text made of whole, well-formed UTF-8 code points.
size_t wellFormedUtf8Length(std::string_view text);
// The label of a touch control's level on the DJ screens: twice the level rounded to the nearest integer (halves to
// the even one), limited to 0..2, selects "LOW", "MED" or "HIGH".
const char* touchLevelLabel(float level);

// Pixel (x, y) becomes black where rows[y][x] is key and white elsewhere, for 0 <= x < width, 0 <= y < height.
// Every row holds at least width characters.
void blitMono(UIA::Picture& picture, const char* const* rows, char key, int32_t width, int32_t height);

// A black 3 x 3 block at (x - 1 .. x + 1, y .. y + 2) between white vertical lines of 3 pixels at x - 2 and x + 2.
void drawCursorMarker(UIA::Picture& picture, int32_t x, int32_t y, bool unclipped);
// length pixels from (x, y) rightwards (H) or downwards (V), black at even steps and white at odd ones.
void drawDottedLineH(UIA::Picture& picture, int32_t x, int32_t y, int32_t length, bool unclipped);
void drawDottedLineV(UIA::Picture& picture, int32_t x, int32_t y, int32_t length, bool unclipped);

// The frame of the rectangle in the style. Every style but kFrameBand cuts its drawn corners to white.
void drawFrame(UIA::Picture& picture, const Rect& rect, uint32_t style, bool unclipped);

// The style's frame (for a non-zero style), then the fitted text in rect moved by (dx, dy) (right and bottom stay),
// white for kFrameFilled and kFrameBand, else black.
void drawScreenTextInRect(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view text,
                          int32_t textFlags, int32_t dx, int32_t dy, uint32_t style);
// The fitted text in the colour; nothing for an empty text.
void drawTextClipped(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view text,
                     uint32_t colour, int32_t textFlags);

// A row of two columns split at left + split: a band (kFrameBand) across the screen or the style's frame around
// rect, then each text in its column one row inside at the top and bottom.
void drawTextLine(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view leftText,
                  std::string_view rightText, int32_t split, int32_t leftFlags, int32_t rightFlags, int32_t dx,
                  int32_t dy, uint32_t style);
// The same with three columns of the first and second widths; the third takes the rest.
void drawTextRowFramed(UIA::Picture& picture, const UIA::Font& font, const Rect& rect,
                       const std::array<std::string_view, 3>& texts, int32_t firstWidth, int32_t secondWidth,
                       const std::array<int32_t, 3>& flags, int32_t dx, int32_t dy, uint32_t style);
// Two left-aligned drawTextLine rows in the halves of rect; kHighlightTopLine and kHighlightBottomLine make a line
// a band.
void drawFormattedRow(UIA::Picture& picture, const UIA::Font& font, int32_t split, const Rect& rect,
                      std::string_view topLeft, std::string_view bottomLeft, std::string_view topRight,
                      std::string_view bottomRight, uint32_t styleBits);
// Two drawTextRowFramed rows (first width, 15, the rest; left, right and left aligned). Texts in the order top 1,
// bottom 1, top 2, bottom 2, top 3, bottom 3.
void drawFormattedRow2(UIA::Picture& picture, const UIA::Font& font, int32_t firstWidth, const Rect& rect,
                       const std::array<std::string_view, 6>& texts, uint32_t styleBits);

// The rectangle of character cell (column, row) of the 64 x 16 grid.
Rect characterCell(int32_t column, int32_t row);
// The text in the cell with a solid frame in the drawer's slot-0 font; an empty text draws the cell's dotted frame.
void drawTextAtCell(const Brakka::Graphics& drawer, UIA::Picture& picture, int32_t column, int32_t row,
                    std::string_view text);

} // namespace OV::QHL2
