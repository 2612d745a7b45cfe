#include "platform/window/WindowSystem.h"

#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/x11/X11WindowSystem.h"

#include <cstdlib>
#include <cstring>

namespace OV::Platform {

namespace {

std::unique_ptr<WindowSystem> makeWindowSystem() {
    const char* choice = std::getenv("OV_WINDOW_SYSTEM");
    if (choice == nullptr || std::strcmp(choice, "headless") != 0) {
        if (auto x11 = X11WindowSystem::open(nullptr)) {
            return x11;
        }
    }
    return std::make_unique<HeadlessWindowSystem>();
}

} // namespace

WindowSystem& windowSystem() {
    static const std::unique_ptr<WindowSystem> system = makeWindowSystem();
    return *system;
}

} // namespace OV::Platform
