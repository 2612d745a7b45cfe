#pragma once

#include <cstdint>

namespace OV::Platform {

// The calling process's id.
uint32_t currentProcessId();
// The calling process's parent; it changes when the parent ends (the process is handed to another one).
uint32_t parentProcessId();
// The user the calling process acts as (its effective user id).
uint32_t effectiveUserId();

// Whether a live process has the id: it exists (also when it belongs to another user) and has not ended. A process
// that has ended but not yet been collected by its parent counts as ended; ids that no process can have (0, or
// beyond the system's id range) answer false.
bool isProcessRunning(uint64_t processId);

} // namespace OV::Platform
