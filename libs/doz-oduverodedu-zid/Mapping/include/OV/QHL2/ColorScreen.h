#pragma once

// The elements of the groove boxes' 480 x 272 colour screens (BrakkaMK3, BrakkaPlus, BrakkaStudio): header and
// footer bands, soft buttons, value cells and bars, knob cells, title rows and blocks, eight-row lists and the
// monitor rows. They draw into the picture the caller passes and take fonts and the box-skin and navigation
// pictures from the drawer; only the list writes back its first visible row.

#include "OV/QHL2/DisplayDrawers.h"
#include "OV/QHL2/DisplayList.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace OV::QHL2 {

class MapHandlerUpdateThread;

namespace ColorScreen {

inline constexpr uint32_t kBackground = 0xff131313u;
inline constexpr uint32_t kBlack = 0xff000000u;
inline constexpr uint32_t kWhite = 0xffffffffu;
inline constexpr uint32_t kGrey = 0xff776f6fu;
inline constexpr uint32_t kUnassignedGrey = 0xff808080u;
inline constexpr uint32_t kTemplateBand = 0xff363232u;
inline constexpr uint32_t kCornerBlend = 0x50131313u;
inline constexpr uint32_t kBlue = 0xff3a88ffu;
inline constexpr uint32_t kYellow = 0xffffd900u;

// Left edges of the four cell columns; cells are 110 pixels wide.
inline constexpr std::array<int32_t, 4> ColorColumns = {8, 126, 244, 362};

// Box-skin frames.
enum SkinFrame : int32_t { SkinNeutral = 0, SkinGrey = 1, SkinWhite = 2, SkinBlue = 3, SkinYellow = 4, SkinBlack = 5 };

// What the title blocks show besides the thread's template and page name texts; the family threads hold it.
struct TitleState {
    bool hasKnobPages = false;
    bool hasPadPages = false;
    bool hasIoPages = false;  // Studio
    bool hasJogPages = false; // Studio
    std::string_view knobPageNumber;
    std::string_view padPageNumber;
    std::string_view ioPageNumber;
    std::string_view ioPageName;
    std::string_view jogPageNumber;
    std::string_view jogPageName;
};

// Both screens: rows 0 .. height - 1 black, the rest the background.
void drawHeader(BrakkaStudio::DisplayDrawer& drawer, int32_t height);
// Both screens: rows 212-271 black.
void clearFooter(BrakkaStudio::DisplayDrawer& drawer);
// The page's own name on the first soft-button place.
void drawSoftButton(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, std::string_view text);
// A cell background: the box-skin frame of an exact colour, else a rounded bar of the colour.
void drawValueBar(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, const Rect& rect, uint32_t colour);
// The filled rectangle with its corner pixels set to the background and their neighbours blended.
void drawBar(UIA::Picture& picture, const Rect& rect, uint32_t colour);
void drawButtonLabel(UIA::Picture& picture, const UIA::Font& font, const Rect& rect, std::string_view text,
                     uint32_t colour, int32_t alignment);
// Upper button cell; kind 2 is lit.
void drawValueCell(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t column, int32_t kind,
                   std::string_view name, uint32_t textColour, uint32_t cellColour);
// Lower knob cell: 0 numeric, 1 vertical bar, 2 unipolar bar, 3 bipolar bar, 4 text only.
void drawKnobCell(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t column, int32_t kind,
                  uint32_t colour, std::string_view label, float value, std::string_view text);
// One title row at 63 + 30 row; highlighted rows get the neutral bar with arrows.
void drawTitleText(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t row,
                   std::string_view label, std::string_view value, uint32_t colour, bool highlighted);
// Title block of kind 1 (values, settings), 2 (monitor, templates) or 3 (mode menu).
void drawPageTitle(const MapHandlerUpdateThread& thread, const TitleState& title,
                   const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t kind);
void drawPageTitleStudio(const MapHandlerUpdateThread& thread, const TitleState& title,
                         const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t kind);
// Eight rows of the list in area 0 (whole screen), 1 (left half) or 2 (right half).
void drawListItems(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t area,
                   std::string_view title, DisplayList& list, uint32_t accent, bool letters);
void drawControlLine(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, std::string_view name);
void drawControlInfo(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& picture, int32_t row,
                     std::string_view label, const std::array<std::string_view, 4>& values);

} // namespace ColorScreen

} // namespace OV::QHL2
