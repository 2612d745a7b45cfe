#pragma once

// Tells double clicks from presses for backends whose system reports only presses: a second press of the same
// button within 500 ms and within a 4 x 4 pixel box around the first is a double click; the press after a double
// click starts over.

#include "platform/window/WindowSystem.h"

#include <cstdint>

namespace OV::Platform {

class DoubleClickDetector {
public:
    static constexpr int64_t kIntervalMs = 500;
    static constexpr int32_t kBoxWidth = 4;
    static constexpr int32_t kBoxHeight = 4;

    // A press at the screen point at the time in milliseconds: Press or DoubleClick.
    ClickKind press(PointerButton button, ScreenPoint point, int64_t timeMs);

private:
    bool m_armed = false;
    PointerButton m_button = PointerButton::Left;
    ScreenPoint m_point;
    int64_t m_timeMs = 0;
};

} // namespace OV::Platform
