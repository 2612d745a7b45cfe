// The process's window system in a program that shows windows: the X11 backend when the display opens.

#include "platform/window/WindowSystemChoice.h"
#include "platform/window/x11/X11WindowSystem.h"

namespace OV::Platform {

namespace {

std::unique_ptr<WindowSystem> openX11Display() {
    return X11WindowSystem::open(nullptr);
}

} // namespace

WindowSystem& windowSystem() {
    static const std::unique_ptr<WindowSystem> system = makeWindowSystem(&openX11Display);
    return *system;
}

} // namespace OV::Platform
