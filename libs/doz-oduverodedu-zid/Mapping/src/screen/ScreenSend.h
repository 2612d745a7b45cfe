#pragma once

// The send step of the screen drawers: after a page is drawn, each screen picture goes to the device either whole
// (a forced refresh) or as the bounding rectangle of what differs from its last-sent picture, with the last-sent
// picture as the previous frame; the sent part is then copied into the last-sent picture. An unchanged screen sends
// nothing.

#include "OV/QHL2/DisplayPacking.h"

#include <cstddef>

namespace OV::QHL2 {

namespace Interfaces {
class LCDDisplay;
}

// Screens 0 .. count - 1 in order. With fullRefresh every screen is copied whole and uploaded without a rectangle or
// previous frame. display may be null (nothing is uploaded, the last-sent pictures still follow).
void sendScreenChanges(Interfaces::LCDDisplay* display, UIA::Picture* const* screens, UIA::Picture* const* lastSent,
                       size_t count, bool fullRefresh);

} // namespace OV::QHL2
