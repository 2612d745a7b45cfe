#pragma once

// What the controls share: the pane's derived codes for the first and second pointer buttons they react to, and
// the indexes of the pane's timing settings they read.

#include "OV/QWL/Pane.h"

namespace OV::QWL::PointerCodes {

inline constexpr unsigned kFirstPressed = kWidgetPressCode + 1;
inline constexpr unsigned kFirstReleased = kWidgetReleaseCode + 1;
inline constexpr unsigned kFirstClicked = kWidgetClickCode + 1;
inline constexpr unsigned kSecondClicked = kWidgetClickCode + 2;
inline constexpr unsigned kFirstDoubleClicked = kWidgetDoubleClickCode + 1;
inline constexpr unsigned kFirstDragged = kWidgetDragMoveCode + 1;

} // namespace OV::QWL::PointerCodes

namespace OV::QWL::TimingSettings {

// Ticks from a press to the first auto-repeat.
inline constexpr int kRepeatDelay = 0;
// Ticks between auto-repeats.
inline constexpr int kRepeatInterval = 1;
// Ticks a dragged row waits near an end of a list before it scrolls.
inline constexpr int kDragScrollDelay = 2;

} // namespace OV::QWL::TimingSettings
