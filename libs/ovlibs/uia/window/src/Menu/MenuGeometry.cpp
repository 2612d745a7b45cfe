/*
 * Tells where menu items sit without drawing them. Each call lays the menu out afresh with the
 * scale 1 painter and copies out the items and rectangles. Separators in a bar get no place,
 * because layoutBar skips them.
 */
#include "OV/UIA/MenuGeometry.h"

#include "MenuPainter.h"

namespace OV::UIA {

namespace {

std::vector<MenuItemPlace> placesOf(const DETAIL::MenuLayout& layout) {
    std::vector<MenuItemPlace> places;
    places.reserve(layout.rows.size());
    for (const DETAIL::MenuRow& row : layout.rows)
        places.push_back({row.item, row.rect});
    return places;
}

} // namespace

int32_t menuBarHeight() {
    return DETAIL::MenuPainter::instance().barHeight();
}

std::vector<MenuItemPlace> menuBarPlaces(MenuHandle bar, int32_t width) {
    return placesOf(DETAIL::MenuPainter::instance().layoutBar(bar, width));
}

std::vector<MenuItemPlace> menuPopupPlaces(MenuHandle popup) {
    return placesOf(DETAIL::MenuPainter::instance().layoutPopup(popup));
}

} // namespace OV::UIA
