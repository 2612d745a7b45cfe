#pragma once

// The colours the layer draws a window's menu bar and its drop-downs in (0xAARRGGBB). A program gives its own
// look to the application with its bar; the defaults are the layer's light menus.

#include <cstdint>

namespace OV::UIA {

struct MenuColours {
    uint32_t face = 0xFFF0F0F0;       // the bar and the drop-downs
    uint32_t frame = 0xFF808080;      // a drop-down's outline
    uint32_t separator = 0xFFC0C0C0;  // the line under the bar, separators, the line between columns
    uint32_t text = 0xFF000000;       // item texts, marks and arrows
    uint32_t greyedText = 0xFFA0A0A0; // items that cannot be chosen
    uint32_t hotFace = 0xFF3070C0;    // the item under the pointer or the keyboard, an open title
    uint32_t hotText = 0xFFFFFFFF;
    bool operator==(const MenuColours&) const = default;
};

} // namespace OV::UIA
