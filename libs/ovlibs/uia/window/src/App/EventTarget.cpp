#include "OV/UIA/EventTarget.h"

namespace OV::UIA {

bool EventTarget::onEvent(uint32_t, void*) {
    return false;
}

void EventTarget::onNotification(uint32_t, void*) {}

} // namespace OV::UIA
