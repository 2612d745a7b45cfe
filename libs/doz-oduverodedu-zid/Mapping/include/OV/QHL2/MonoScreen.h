#pragma once

// The elements of the 1-bit groove-box screens: soft-button and knob cells, the five-row list with its scroll bar,
// the load buttons and the monitor rows (two screens of 255 or 256 x 64), and the Quill's list, corner rounding and
// upload (one 128 x 64 screen). They draw into the picture the caller passes and take their fonts from the drawer;
// only the lists write back their first visible row.

#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/DisplayList.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace OV::QHL2 {

class MapHandlerUpdateThread;

namespace Interfaces {
class LCDDisplay;
}

// The bar length in pixels of a mono knob cell for a value 0-127: bipolar 0 for 63 and 64, value / 3 - 22 below 63,
// (value - 65) / 3 from 65; unipolar 0 for 0, else value / 3.
int32_t valueToColorIndex(int32_t value, bool bipolar);

// Round half to even, the rounding of the screens' numbers.
int32_t roundToEven(double value);

namespace MonoScreen {

// Kinds of drawCell: 0-4 upper soft-button cells, 5-7 lower knob cells.
enum CellKind : int32_t {
    CellPlain = 0,        // outlined, black name
    CellValue = 1,        // outlined, black name, white value on a black box
    CellLit = 2,          // filled, white name
    CellLitValue = 3,     // filled, white name, black value on a white box
    CellUnassigned = 4,   // dotted outline, black name
    CellKnobText = 5,     // name and value text
    CellKnobUnipolar = 6, // name and a bar from the left
    CellKnobBipolar = 7,  // name and a bar from the middle
};

// Cell x = 66 * column.
void drawCell(const Brakka::Graphics& drawer, UIA::Picture& picture, int32_t column, int32_t kind,
              std::string_view name, float value, std::string_view valueText);
// The list on the right screen: five rows, the current entry white on black, the cursor entry dotted, a scroll bar
// beyond five entries.
void drawList(const Brakka::Graphics& drawer, UIA::Picture& picture, DisplayList& list);
// Up, down and "Load" cells lit while soft buttons 4, 5 and 7 are held.
void drawLoadButton(const MapHandlerUpdateThread& thread, const Brakka::Graphics& drawer, UIA::Picture& picture);
// The same navigation cells from the three held states (the -1 button, the +1 button, the load button), for pages
// that keep their own button states.
void drawLoadButton(const Brakka::Graphics& drawer, UIA::Picture& picture, bool upHeld, bool downHeld, bool loadHeld);
// "CONTROL:" and the name, on white.
void drawControlLine(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, int32_t labelWidth,
                     std::string_view name);
// The label and up to four values joined by dashes, on white.
void drawMonitorValues(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, int32_t labelWidth,
                       std::string_view label, const std::array<std::string_view, 4>& values);

} // namespace MonoScreen

namespace QuillScreen {

// The list below the Quill's header: five rows, a scroll bar beyond five entries.
void drawList(const Brakka::Graphics& drawer, UIA::Picture& picture, DisplayList& list);
// Sets the top corner pixels of the rectangle (all four with allFour) to the colour.
void roundCorners(UIA::Picture& picture, const Rect& rect, uint32_t colour, bool allFour);
// Uploads the screen through the display's direct upload: whole with full (the last-sent picture becomes a copy),
// else only the bounding rectangle of what differs from the last-sent picture, which takes the changes. Nothing
// when nothing changed or there is no display.
void sendChanges(Brakka::Graphics& drawer, Interfaces::LCDDisplay* display, bool full);

} // namespace QuillScreen

} // namespace OV::QHL2
