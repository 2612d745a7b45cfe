#include "platform/window/WindowSystem.h"

#include "platform/window/HeadlessWindowSystem.h"

namespace OV::Platform {

WindowSystem& windowSystem() {
    static HeadlessWindowSystem system;
    return system;
}

} // namespace OV::Platform
