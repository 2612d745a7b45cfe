#pragma once

// How the process's window system (windowSystem(), WindowSystem.h) is made. The accessor is defined by the backend
// library the program links, so that a program that never shows a window maps no display library: the X11 backend's
// (x11/) opens the display, the headless-only one (headless-only/) never does.

#include "platform/window/WindowSystem.h"

#include <memory>

namespace OV::Platform {

// Opens the display's window system; null when no display opens.
using DisplayOpener = std::unique_ptr<WindowSystem> (*)();

// The window system the opener gives, or the headless one when there is no opener, when it opens nothing, or when
// OV_WINDOW_SYSTEM=headless asks for it.
std::unique_ptr<WindowSystem> makeWindowSystem(DisplayOpener openDisplay);

} // namespace OV::Platform
