#pragma once

// The widget codes the controls react to: the pane's derived codes for the first and second pointer buttons.

#include "OV/QWL/Pane.h"

namespace OV::QWL::PointerCodes {

inline constexpr unsigned kFirstPressed = kWidgetPressCode + 1;
inline constexpr unsigned kFirstReleased = kWidgetReleaseCode + 1;
inline constexpr unsigned kFirstClicked = kWidgetClickCode + 1;
inline constexpr unsigned kSecondClicked = kWidgetClickCode + 2;
inline constexpr unsigned kFirstDoubleClicked = kWidgetDoubleClickCode + 1;
inline constexpr unsigned kFirstDragged = kWidgetDragMoveCode + 1;

} // namespace OV::QWL::PointerCodes
