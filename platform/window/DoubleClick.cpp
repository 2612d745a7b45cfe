/*
 * Pairs a press with the remembered one; a press that fails to match takes its place, so a slow
 * third press is measured against the second.
 */
#include "platform/window/DoubleClick.h"

#include <cstdlib>

namespace OV::Platform {

ClickKind DoubleClickDetector::press(PointerButton button, ScreenPoint point, int64_t timeMs) {
    const int64_t elapsed = timeMs - m_timeMs;
    // A timestamp earlier than the remembered one never pairs.
    const bool second = m_armed && button == m_button && elapsed >= 0 && elapsed <= kIntervalMs &&
                        std::abs(point.x - m_point.x) <= kBoxWidth / 2 &&
                        std::abs(point.y - m_point.y) <= kBoxHeight / 2;
    if (second) {
        m_armed = false;
        return ClickKind::DoubleClick;
    }
    m_armed = true;
    m_button = button;
    m_point = point;
    m_timeMs = timeMs;
    return ClickKind::Press;
}

} // namespace OV::Platform
