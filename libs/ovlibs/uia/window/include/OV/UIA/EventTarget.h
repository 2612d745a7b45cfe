#pragma once

// The receiver of events: the application, the windows and the timer jobs. An event is a 32-bit code and a pointer
// to a record whose layout the code defines; onEvent answers whether it handled the event.

#include <cstdint>

namespace OV::UIA {

class EventTarget {
public:
    virtual ~EventTarget() = default;

    // Calls onEvent with the same arguments and answers its result.
    virtual bool sendEvent(uint32_t code, void* data) { return onEvent(code, data); }
    // Calls onNotification.
    virtual void sendNotification(uint32_t code, void* data) { onNotification(code, data); }
    // Not handled in the base.
    virtual bool onEvent(uint32_t code, void* data);
    virtual void onNotification(uint32_t code, void* data);
};

} // namespace OV::UIA
