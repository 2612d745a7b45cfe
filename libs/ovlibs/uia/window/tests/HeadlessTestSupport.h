#pragma once

// The headless window system that the window layer's tests script: monitors, input and what reached the windows.

#include "platform/window/HeadlessWindowSystem.h"

namespace OV::UIA::Testing {

inline Platform::HeadlessWindowSystem& headless() {
    return Platform::headlessWindowSystem();
}

} // namespace OV::UIA::Testing
