#include "OV/QHL2/MonoScreen.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/UIA/PictureCombiner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace OV::QHL2 {

int32_t roundToEven(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

int32_t valueToColorIndex(int32_t value, bool bipolar) {
    if (!bipolar)
        return value == 0 ? 0 : value / 3;
    if (value == 63 || value == 64)
        return 0;
    return value < 63 ? value / 3 - 22 : (value - 65) / 3;
}

namespace {

// Moves the first visible row so that the cursor is inside the window of rows, and stores it in the list.
uint32_t adjustFirstRow(DisplayList& list, uint32_t rows) {
    uint32_t first = list.top;
    if (list.cursor >= first + rows)
        first = list.cursor - (rows - 1);
    if (list.cursor < first)
        first = list.cursor;
    list.top = first;
    return first;
}

std::string entryNumber(uint32_t index) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(index + 1));
    return text;
}

// The rows of a five-row list; the geometry differs between the mono and the Quill screens.
struct ListGeometry {
    int32_t firstTop;     // top of row 0
    int32_t right;        // right edge of a row
    Rect number;          // number column of row 0 (right, bottom relative to the row)
    int32_t numberOffset; // left offset of the number
    int32_t nameLeft;     // left edge of the name column
    int32_t textTopInset; // the texts start this far below the row's top
    size_t fontSlot;
};

void drawListRows(const Brakka::Graphics& drawer, UIA::Picture& picture, DisplayList& list,
                  const ListGeometry& geometry, uint32_t first) {
    const UIA::Font& font = drawer.font(geometry.fontSlot);
    const uint32_t end = std::min(list.count, first + 5);
    for (uint32_t i = first; i < end; ++i) {
        const int32_t top = geometry.firstTop + 10 * static_cast<int32_t>(i - first);
        const Rect row(0, top, geometry.right, top + 9);
        const uint32_t style = i == list.selected ? kFrameBand : 0;
        if (style != 0)
            drawFrame(picture, row, kFrameBand, true);
        const int32_t textTop = top + geometry.textTopInset;
        drawScreenTextInRect(picture, font, Rect(0, textTop, geometry.number.x1, row.y1), entryNumber(i), kTextLeft,
                             geometry.numberOffset, 0, style);
        drawScreenTextInRect(picture, font, Rect(geometry.nameLeft, textTop, geometry.right, row.y1),
                             " - " + std::string(list.text(i)), kTextLeft, 0, 0, style);
        if (i == list.cursor)
            drawFrame(picture, row, kFrameDotted, true);
    }
}

// The thumb rows of a scroll bar of the given track height for a window of five rows from first.
void drawThumb(UIA::Picture& picture, const DisplayList& list, uint32_t first, int32_t x, int32_t top, int32_t track) {
    const uint32_t end = std::min(list.count, first + 5);
    const double count = static_cast<double>(list.count);
    const int32_t from = top + roundToEven(first * static_cast<double>(track) / count);
    const int32_t to = top + roundToEven(end * static_cast<double>(track) / count);
    if (to > from)
        picture.fillRect(x, from, 3, to - from, kScreenBlack);
}

} // namespace

namespace MonoScreen {

void drawCell(const Brakka::Graphics& drawer, UIA::Picture& picture, int32_t column, int32_t kind,
              std::string_view name, float value, std::string_view valueText) {
    const int32_t x = 66 * column;
    if (kind <= CellUnassigned) {
        const uint32_t style = kind == CellLit || kind == CellLitValue ? kFrameFilled
                               : kind == CellUnassigned                ? kFrameDotted
                                                                       : 0;
        drawFrame(picture, Rect(x, 2, x + 57, 13), style, true);
        if (kind == CellValue || kind == CellLitValue) {
            const bool lit = kind == CellLitValue;
            drawTextClipped(picture, drawer.font(0), Rect(x + 1, 3, x + 34, 13), name,
                            lit ? kScreenWhite : kScreenBlack, kTextCentred);
            picture.fillRect(x + 34, 3, 22, 9, lit ? kScreenWhite : kScreenBlack);
            drawTextClipped(picture, drawer.font(2), Rect(x + 34, 3, x + 56, 13), valueText,
                            lit ? kScreenBlack : kScreenWhite, kTextCentred);
        } else {
            drawTextClipped(picture, drawer.font(0), Rect(x + 1, 3, x + 56, 13), name,
                            kind == CellLit ? kScreenWhite : kScreenBlack, kTextCentred);
        }
        return;
    }

    drawTextClipped(picture, drawer.font(2), Rect(x + 1, 44, x + 56, 54), name, kScreenBlack, kTextCentred);
    if (kind == CellKnobText) {
        drawTextClipped(picture, drawer.font(0), Rect(x + 1, 52, x + 56, 64), valueText, kScreenBlack, kTextCentred);
        return;
    }
    drawFrame(picture, Rect(x + 4, 54, x + 53, 61), 0, true);
    const int32_t n = roundToEven(value * 127.0);
    if (kind == CellKnobUnipolar) {
        const int32_t length = valueToColorIndex(n, false);
        picture.fillRect(x + 6, 56, length, 3, kScreenBlack);
        drawCursorMarker(picture, x + length + 7, 56, false);
        return;
    }
    picture.drawVerticalLine(x + 28, 53, 9, kScreenBlack);
    const int32_t length = valueToColorIndex(n, true);
    if (length > 0)
        picture.fillRect(x + 29, 56, length, 3, kScreenBlack);
    else if (length < 0)
        picture.fillRect(x + 29 + length, 56, -length, 3, kScreenBlack);
    if (length != 0)
        drawCursorMarker(picture, x + length + 29, 56, false);
}

void drawList(const Brakka::Graphics& drawer, UIA::Picture& picture, DisplayList& list) {
    const uint32_t first = adjustFirstRow(list, 5);
    const ListGeometry geometry{14, 247, Rect(0, 0, 22, 0), 8, 22, 0, 1};
    drawListRows(drawer, picture, list, geometry, first);
    if (list.count > 5) {
        drawFrame(picture, Rect(248, 16, 255, 63), 0, true);
        drawThumb(picture, list, first, 250, 18, 43);
    }
}

void drawLoadButton(const MapHandlerUpdateThread& thread, const Brakka::Graphics& drawer, UIA::Picture& picture) {
    drawLoadButton(drawer, picture, thread.screenButtonDown[4] != 0, thread.screenButtonDown[5] != 0,
                   thread.screenButtonDown[7] != 0);
}

void drawLoadButton(const Brakka::Graphics& drawer, UIA::Picture& picture, bool up, bool down, bool load) {
    drawCell(drawer, picture, 0, up ? CellLit : CellPlain, {}, 0.0f, {});
    for (int32_t i = 0; i < 4; ++i)
        picture.drawHorizontalLine(28 - i, 5 + i, 2 * i + 1, up ? kScreenWhite : kScreenBlack);
    drawCell(drawer, picture, 1, down ? CellLit : CellPlain, {}, 0.0f, {});
    for (int32_t i = 0; i < 4; ++i)
        picture.drawHorizontalLine(91 + i, 5 + i, 7 - 2 * i, down ? kScreenWhite : kScreenBlack);
    drawCell(drawer, picture, 3, load ? CellLit : CellPlain, "Load", 0.0f, {});
}

void drawControlLine(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, int32_t labelWidth,
                     std::string_view name) {
    picture.fillRect(rect.x0, rect.y0, rect.width(), rect.height(), kScreenWhite);
    if (!name.empty())
        drawTextLine(picture, font, rect, "CONTROL:", name, labelWidth, kTextLeft, kTextLeft, 0, 0, 0);
}

void drawMonitorValues(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, int32_t labelWidth,
                       std::string_view label, const std::array<std::string_view, 4>& values) {
    picture.fillRect(rect.x0, rect.y0, rect.width(), rect.height(), kScreenWhite);
    const int32_t a = rect.x0 + labelWidth;
    const auto text = [&](int32_t left, int32_t right, std::string_view what, int32_t flags) {
        drawTextClipped(picture, font, Rect(left, rect.y0, right, rect.y1), what, kScreenBlack, flags);
    };
    if (!values[0].empty()) {
        text(rect.x0, a, label, kTextLeft);
        text(a, a + 30, values[0], kTextLeft);
    }
    // Dash and value columns of the second to fourth value.
    constexpr std::array<std::array<int32_t, 3>, 3> kColumns = {{{30, 38, 90}, {90, 98, 119}, {119, 127, 148}}};
    for (size_t i = 1; i < 4; ++i) {
        if (values[i].empty())
            continue;
        const auto& column = kColumns[i - 1];
        text(a + column[0], a + column[1], "-", kTextCentred);
        text(a + column[1], a + column[2], values[i], kTextCentred);
    }
}

} // namespace MonoScreen

namespace QuillScreen {

void drawList(const Brakka::Graphics& drawer, UIA::Picture& picture, DisplayList& list) {
    const uint32_t first = adjustFirstRow(list, 5);
    const int32_t width = picture.width(), height = picture.height();
    const int32_t right = list.count < 6 ? width : width - 8;
    const ListGeometry geometry{13, right, Rect(0, 0, 16, 0), 3, 16, 1, 3};
    drawListRows(drawer, picture, list, geometry, first);
    if (list.count > 5) {
        drawFrame(picture, Rect(width - 7, 13, width, height - 2), 0, true);
        drawThumb(picture, list, first, width - 5, 15, height - 19);
    }
}

void roundCorners(UIA::Picture& picture, const Rect& rect, uint32_t colour, bool allFour) {
    picture.blendPixel(rect.x0, rect.y0, colour);
    picture.blendPixel(rect.x1 - 1, rect.y0, colour);
    if (allFour) {
        picture.blendPixel(rect.x1 - 1, rect.y1 - 1, colour);
        picture.blendPixel(rect.x0, rect.y1 - 1, colour);
    }
}

void sendChanges(Brakka::Graphics& drawer, Interfaces::LCDDisplay* display, bool full) {
    UIA::Picture& screen = drawer.screen();
    UIA::Picture& lastSent = drawer.lastSent();
    if (full) {
        UIA::copyPicture(lastSent, 0, 0, screen, 0);
        if (display != nullptr)
            display->sendPicture(0, screen, 0, nullptr);
        return;
    }
    Rect changed;
    if (changedRegion(lastSent, screen, changed, true) && display != nullptr)
        display->sendPicture(0, screen, 0, &changed);
}

} // namespace QuillScreen

} // namespace OV::QHL2
