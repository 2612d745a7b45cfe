#pragma once

// The window side of drag and drop: drop targets registered for native windows, the drag inputs of the window
// system turned into the dispatch of OV/UIA/DragDrop.h, and the end of a drag started here.

#include "platform/window/WindowSystem.h"

#include <cstdint>

namespace OV::UIA {
class WindowBase;
}

namespace OV::UIA::DETAIL {

class WindowImplBase;

// Registers the native window as a drop target (the drop-target style); revoked when the window goes.
void registerDropTarget(uint64_t native);
void revokeDropTarget(uint64_t native);
bool isDropTarget(uint64_t native);

// DragEnter, DragOver, DragLeave and Drop for a window; the answer goes back to the window system. Inputs for a
// window that is no drop target are answered with 0 and go no further.
void handleDropTargetInput(WindowImplBase& impl, const Platform::WindowInput& input);

// The window system's DragFinished: the drag started here ended with the effect.
void dragFinished(uint32_t effect);

// A logical point of the window from a physical one: each coordinate times 96 / the window's DPI, rounded.
Platform::ScreenPoint physicalToLogicalPoint(const WindowImplBase& impl, Platform::ScreenPoint point);

} // namespace OV::UIA::DETAIL
