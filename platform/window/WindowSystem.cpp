#include "window/WindowSystem.h"

#include "window/HeadlessWindowSystem.h"

namespace OV::Platform {

WindowSystem& windowSystem() {
    static HeadlessWindowSystem system;
    return system;
}

} // namespace OV::Platform
