#pragma once

// The asynchronous event window: a process-wide table of event targets by 32-bit id, to which an event code can be
// delivered by id. Nothing in this system adds targets, so every delivery finds none.

#include <cstdint>

namespace OV::UIA {

class EventTarget;

namespace AsyncEventWindow {
// Makes a new empty table (replacing a previous one); answers true.
bool create(bool withoutWindow);
void destroy();
bool exists();
// Sends the target of the id the event (code, an empty record) under the table's lock; false when there is none.
bool deliver(uint32_t code, uint32_t targetId);
} // namespace AsyncEventWindow

} // namespace OV::UIA
