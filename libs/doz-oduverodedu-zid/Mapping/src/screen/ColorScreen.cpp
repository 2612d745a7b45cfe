/*
 * Draws the building blocks that the pages of the two colour screens are put together from: bands,
 * soft buttons, value and knob cells, title rows, scrolling lists and info lines. The functions
 * paint straight into the pictures and send nothing, so whatever is drawn later covers what was
 * drawn before, and the band functions have to come first on a page. Cells take a box-skin frame
 * when their colour has one and a plain rounded bar otherwise. Text ends up in drawTextClipped
 * through one short path. Apart from pictures, the one thing changed for the caller is the scroll
 * position that drawListItems stores in its list.
 */
#include "OV/QHL2/ColorScreen.h"

#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/QHL2/MonoScreen.h"
#include "OV/UIA/PictureCombiner.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace OV::QHL2::ColorScreen {

namespace {

// A box-skin frame fitted into a cell rectangle; the copy covers the rectangle widened by one pixel to the right and
// to the bottom.
void drawSkinFrame(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, const Rect& rect, int32_t frame) {
    UIA::copyPictureStretched(picture, UIA::PictureRect{rect.x0, rect.y0, rect.x1 + 1, rect.y1 + 1}, drawer.boxSkin(),
                              frame);
}

// The right and bottom edges of the clip are excluded: with a clip of 0 to 480, x = 479 passes and
// x = 480 does not.
bool insideClip(const UIA::Picture& picture, int32_t x, int32_t y) {
    const UIA::PictureRect clip = picture.effectiveClip();
    return x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
}

// Points outside the clip are dropped here, so drawBar can pass the corners of a partly visible
// rectangle unchecked.
void putPixel(UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour) {
    if (insideClip(picture, x, y))
        picture.blendPixel(x, y, colour);
}

// The box-skin frame of a colour that has one, or -1.
int32_t skinFrameOf(uint32_t colour) {
    // The whole 32-bit value is compared, so a colour that differs only in alpha has no frame.
    // Zero means "no colour" and maps to the neutral frame.
    switch (colour) {
    case 0:
        return SkinNeutral;
    case kGrey:
        return SkinGrey;
    case kWhite:
        return SkinWhite;
    case kBlue:
        return SkinBlue;
    case kYellow:
        return SkinYellow;
    case kBlack:
        return SkinBlack;
    default:
        return -1;
    }
}

void text(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view what, uint32_t colour,
          int32_t alignment) {
    drawButtonLabel(picture, font, rect, what, colour, alignment);
}

// The pattern must hold exactly one %s. The number is copied into a std::string because a
// string_view need not be zero-terminated, and snprintf cuts a result that does not fit the
// buffer. "Template %s:" with "12" gives "Template 12:".
std::string withNumber(const char* pattern, std::string_view number) {
    char buffer[kScreenTextSize];
    std::snprintf(buffer, sizeof buffer, pattern, std::string(number).c_str());
    return buffer;
}

} // namespace

// Repaints both screens from top to bottom, black above height and background below it, so
// anything drawn earlier is lost.
void drawHeader(BrakkaStudio::DisplayDrawer& drawer, int32_t height) {
    for (size_t i = 0; i < 2; ++i) {
        UIA::Picture& screen = drawer.screen(i);
        screen.fillRect(0, 0, screen.width(), height, kBlack);
        screen.fillRect(0, height, screen.width(), screen.height() - height, kBackground);
    }
}

// Blackens rows 212 to 271. This has to follow drawHeader, whose background fill would otherwise
// cover the footer again.
void clearFooter(BrakkaStudio::DisplayDrawer& drawer) {
    for (size_t i = 0; i < 2; ++i)
        drawer.screen(i).fillRect(0, 212, drawer.screen(i).width(), 60, kBlack);
}

void drawSoftButton(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, std::string_view label) {
    drawSkinFrame(drawer, picture, Rect(8, 4, 118, 28), SkinGrey);
    text(picture, drawer.font(0), Rect(12, 7, 114, 27), label, kBlack, kTextCentred);
}

// A colour of 0 gives the neutral frame, not an empty area; a caller that wants no cell must skip
// the call.
void drawValueBar(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, const Rect& rect, uint32_t colour) {
    const int32_t frame = skinFrameOf(colour);
    if (frame >= 0)
        drawSkinFrame(drawer, picture, rect, frame);
    else
        drawBar(picture, rect, colour);
}

void drawBar(UIA::Picture& picture, const Rect& rect, uint32_t colour) {
    picture.fillRect(rect.x0, rect.y0, rect.width(), rect.height(), colour);
    const int32_t l = rect.x0, t = rect.y0, r = rect.x1, b = rect.y1;
    // x1 and y1 are exclusive, hence the -1: for Rect(8, 4, 118, 28) the corners are (8, 4), (117,
    // 4), (8, 27) and (117, 27).
    for (const auto& [x, y] : {std::pair{l, t}, {r - 1, t}, {l, b - 1}, {r - 1, b - 1}})
        putPixel(picture, x, y, kBackground);
    // The two neighbours of each corner are blended over the fill to soften the rounding, so the
    // fill must already be there.
    for (const auto& [x, y] : {std::pair{l + 1, t},
                               {l, t + 1},
                               {r - 2, t},
                               {r - 1, t + 1},
                               {l + 1, b - 1},
                               {l, b - 2},
                               {r - 2, b - 1},
                               {r - 1, b - 2}})
        putPixel(picture, x, y, kCornerBlend);
}

void drawButtonLabel(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view label,
                     uint32_t colour, int32_t alignment) {
    drawTextClipped(picture, font, rect, label, colour, alignment);
}

// Kind 2 is a filled cell with a black name, where textColour has no effect; other kinds get the
// neutral frame and a coloured name. The column must be a valid index of ColorColumns.
void drawValueCell(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t column, int32_t kind,
                   std::string_view name, uint32_t textColour, uint32_t cellColour) {
    const int32_t x = ColorColumns[static_cast<size_t>(column)];
    const Rect cell(x, 4, x + 110, 28);
    uint32_t nameColour = textColour != 0 ? textColour : kGrey;
    if (kind == 2) {
        // White stands in for a missing colour, since 0 would select the neutral frame and the
        // filled cell would look like an unfilled one.
        drawValueBar(drawer, picture, cell, cellColour != 0 ? cellColour : kWhite);
        nameColour = kBlack;
    } else {
        drawSkinFrame(drawer, picture, cell, SkinNeutral);
    }
    text(picture, drawer.font(0), Rect(x + 4, 7, x + 106, 27), name, nameColour, kTextCentred);
}

// The kind picks the layout: 0 label and number, 1 upright bar, 2 bar from the left, 3 bar from
// the centre, 4 value text alone; other kinds draw nothing. The value is expected within 0 to 1,
// as the bar lengths are scaled from it without a clamp.
void drawKnobCell(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t column, int32_t kind,
                  uint32_t colour, std::string_view label, float value, std::string_view valueText) {
    const int32_t x = ColorColumns[static_cast<size_t>(column)];
    const uint32_t labelColour = colour != 0 ? colour : kGrey;
    const auto standardLabel = [&] {
        text(picture, drawer.font(0), Rect(x + 13, 221, x + 102, 237), label, labelColour, kTextCentred);
    };
    switch (kind) {
    case 0:
        standardLabel();
        text(picture, drawer.font(1), Rect(x + 13, 244, x + 102, 272), valueText, kWhite, kTextCentred);
        break;
    case 1: {
        text(picture, drawer.font(0), Rect(x, 232, x + 80, 252), label, colour, kTextRight);
        picture.drawRect(x + 96, 217, 14, 50, kGrey);
        // The 50-row outline leaves 46 rows inside a one-pixel gap. The bar grows upwards from row
        // 264: a value of 0.5 gives 23 rows, 242 to 264.
        const int32_t height = roundToEven(value * 46.0);
        picture.fillRect(x + 98, 265 - height, 10, height, colour);
        break;
    }
    case 2:
        standardLabel();
        picture.drawRect(x + 20, 254, 70, 14, kGrey);
        picture.fillRect(x + 22, 256, roundToEven(value * 66.0), 10, colour);
        break;
    case 3: {
        standardLabel();
        picture.drawRect(x + 20, 254, 70, 14, kGrey);
        // The bar runs between the centre and this end point. A value of 0 fills x + 22 to x + 55,
        // and a value of 1 fills x + 55 to x + 87.
        const int32_t end = x + 22 + roundToEven(66.0 * value);
        int32_t from = x + 55, to = x + 57;
        // Between 0.49 and 0.51 the preset two-pixel mark stays, so the centre position is still
        // visible.
        if (value < 0.49f) {
            from = end;
            to = x + 56;
        } else if (value > 0.51f) {
            to = end;
        }
        picture.fillRect(from, 256, to - from, 10, colour);
        break;
    }
    case 4:
        text(picture, drawer.font(2), Rect(x + 8, 242, x + 102, 270), valueText, kWhite, kTextCentred);
        break;
    default:
        break;
    }
}

void drawTitleText(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t row,
                   std::string_view label, std::string_view value, uint32_t colour, bool highlighted) {
    const int32_t top = 63 + 30 * row;
    const uint32_t textColour = colour != 0 ? colour : highlighted ? kWhite : kGrey;
    // Highlighted rows pull in the right edge of both texts by 16 pixels, which keeps the value
    // clear of the right arrow: it ends at 450 and not at 466.
    const int32_t inset = highlighted ? 16 : 0;
    if (highlighted) {
        drawSkinFrame(drawer, picture, Rect(8, top + 3, 472, top + 27), SkinNeutral);
        UIA::copyPicture(picture, 8, top + 3, drawer.navigation(), 0);
        // The skin frame is copied one pixel wider than its rectangle and so ends before 473,
        // which is where the right arrow has to end too.
        UIA::copyPicture(picture, 473 - drawer.navigation().frameWidth(), top + 3, drawer.navigation(), 1);
    }
    text(picture, drawer.font(0), Rect(16, top, 226 - inset, top + 30), label, textColour, kTextRight);
    text(picture, drawer.font(0), Rect(256, top, 466 - inset, top + 30), value, textColour, kTextLeft);
}

namespace {

// Kind 1 shows the template name in a band at the top in place of row 0, and kind 3 highlights row
// 0. Kinds 1 and 2 highlight the knob page row. Row numbers are fixed, so a page type that is
// absent leaves its row empty and the others do not move up.
void drawTitleBlock(const MapHandlerUpdateThread& thread, const TitleState& title,
                    const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t kind, bool studio) {
    if (kind == 1) {
        picture.fillRect(0, 40, 480, 24, kTemplateBand);
        text(picture, drawer.font(0), Rect(18, 40, 458, 64), screenText(thread.templateNameText), kWhite, kTextLeft);
    } else {
        drawTitleText(drawer, picture, 0, withNumber("Template %s:", screenText(thread.templateNumberText)),
                      screenText(thread.templateNameText), 0, kind == 3);
    }
    if (studio || title.hasKnobPages)
        drawTitleText(drawer, picture, 1, withNumber("Knob Page %s:", title.knobPageNumber),
                      screenText(thread.pageNameText), 0, kind == 1 || kind == 2);
    if (title.hasPadPages)
        drawTitleText(drawer, picture, 2, withNumber("Pad Page %s:", title.padPageNumber),
                      screenText(thread.secondPageNameText), 0, false);
    if (!studio)
        return;
    if (title.hasIoPages)
        drawTitleText(drawer, picture, 3, withNumber("I/O and Level Page %s:", title.ioPageNumber), title.ioPageName, 0,
                      false);
    if (title.hasJogPages)
        drawTitleText(drawer, picture, 4, withNumber("Jog Wheel Page %s:", title.jogPageNumber), title.jogPageName, 0,
                      false);
}

} // namespace

void drawPageTitle(const MapHandlerUpdateThread& thread, const TitleState& title,
                   const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t kind) {
    drawTitleBlock(thread, title, drawer, picture, kind, false);
}

void drawPageTitleStudio(const MapHandlerUpdateThread& thread, const TitleState& title,
                         const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t kind) {
    drawTitleBlock(thread, title, drawer, picture, kind, true);
}

// Shows up to eight entries and scrolls just far enough to keep the cursor visible. Area 0 is the
// whole screen, 1 the left half and 2 the right half; other numbers are clamped to these.
void drawListItems(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t area,
                   std::string_view title, DisplayList& list, uint32_t accent, bool letters) {
    struct Area {
        int32_t barX, barWidth, footWidth, left, right;
    };
    constexpr Area kAreas[3] = {{0, 480, 238, 8, 476}, {0, 240, 118, 8, 236}, {240, 240, 118, 244, 472}};
    const Area& geometry = kAreas[std::clamp(area, 0, 2)];
    picture.fillRect(geometry.barX, 36, geometry.barWidth, 4, accent);
    picture.fillRect(geometry.barX, 268, geometry.footWidth, 4, accent);

    const int32_t left = geometry.left;
    const int32_t right = list.count > 8 ? geometry.right - 16 : geometry.right;
    uint32_t first = list.top;
    // A cursor below the window becomes its last row: cursor 10 with top 0 gives first = 3,
    // showing entries 3 to 10.
    if (list.cursor >= first + 8)
        first = list.cursor - 7;
    if (list.cursor < first)
        first = list.cursor;
    // Stored so that the next draw starts from this window. After the step above, moving the
    // cursor from 10 to 9 leaves the list still instead of scrolling it again.
    list.top = first;

    const uint32_t end = std::min(list.count, first + 8);
    for (uint32_t i = first; i < end; ++i) {
        const int32_t top = 41 + 29 * static_cast<int32_t>(i - first);
        const Rect row(left, top, right, top + 21);
        if (i == list.cursor)
            drawSkinFrame(drawer, picture, row, SkinBlack);
        char number[16];
        if (letters)
            std::snprintf(number, sizeof number, "%c", static_cast<char>('A' + i));
        else
            std::snprintf(number, sizeof number, "%02d", static_cast<int>(i + 1));
        const std::string line = std::string(title) + " " + number + " - " + std::string(list.text(i));
        text(picture, drawer.font(0), Rect(left + 6, top + 2, right - 6, top + 19), line,
             i == list.selected ? kWhite : kGrey, kTextLeft);
    }
    if (list.count > 8) {
        drawSkinFrame(drawer, picture, Rect(right + 5, 41, right + 15, 233), SkinBlack);
        // The thumb maps entries onto 188 rows starting at 43. With 16 entries, first = 4 and end
        // = 12, it runs from 47 + 43 = 90 to 141 + 43 = 184.
        const double count = static_cast<double>(list.count);
        const int32_t from = roundToEven(first * 188.0 / count) + 43;
        const int32_t to = roundToEven(end * 188.0 / count) + 43;
        // In a very long list both ends can round to the same row, and then no thumb is drawn.
        if (to > from)
            picture.fillRect(right + 7, from, 6, to - from, kGrey);
    }
}

void drawControlLine(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, std::string_view name) {
    text(picture, drawer.font(0), Rect(16, 93, 226, 123), "Control:", kGrey, kTextRight);
    text(picture, drawer.font(0), Rect(256, 93, 466, 123), name, kGrey, kTextLeft);
}

// Joins the values into one line. Empty values after the first are left out together with their
// dash, so a missing last value leaves no trailing separator.
void drawControlInfo(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t row,
                     std::string_view label, const std::array<std::string_view, 4>& values) {
    std::string line(values[0]);
    if (!values[1].empty())
        (line += " - ") += values[1];
    for (size_t i = 2; i < 4; ++i)
        if (!values[i].empty())
            (line += " -") += values[i];
    const int32_t top = 123 + 30 * row;
    text(picture, drawer.font(0), Rect(16, top, 226, top + 30), label, kGrey, kTextRight);
    text(picture, drawer.font(0), Rect(256, top, 466, top + 30), line, kGrey, kTextLeft);
}

} // namespace OV::QHL2::ColorScreen
