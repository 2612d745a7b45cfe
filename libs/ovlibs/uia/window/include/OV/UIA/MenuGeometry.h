#pragma once

// Where the layer draws the items of a menu bar and of a drop-down, in physical pixels at 96 DPI: for whatever has
// to point at an item from outside the window (an end-to-end test's clicks). The same layout as the windows draw.
// UI thread.

#include "OV/UIA/HMenu.h"
#include "OV/UIA/Picture.h"

#include <cstdint>
#include <vector>

namespace OV::UIA {

struct MenuItemPlace {
    MenuItemInfo item;
    PictureRect rect; // in the bar's picture (the bar's top-left corner is the window's) or the drop-down's
};

int32_t menuBarHeight();
// The bar's items in a row from the left, over the width of the window's client area.
std::vector<MenuItemPlace> menuBarPlaces(MenuHandle bar, int32_t width);
// A drop-down's items, from its top-left corner.
std::vector<MenuItemPlace> menuPopupPlaces(MenuHandle popup);

} // namespace OV::UIA
