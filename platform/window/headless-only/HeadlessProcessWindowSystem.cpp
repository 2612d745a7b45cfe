// The process's window system in a program that never shows a window (the agent): always the headless backend, so
// that the program links and maps no display library.

#include "platform/window/WindowSystemChoice.h"

namespace OV::Platform {

WindowSystem& windowSystem() {
    static const std::unique_ptr<WindowSystem> system = makeWindowSystem(nullptr);
    return *system;
}

} // namespace OV::Platform
