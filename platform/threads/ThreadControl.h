#pragma once

#include "OV/GP/Expected.h"

#include <pthread.h>
#include <string>

namespace OV::Platform {

// The longest thread name the system keeps, in bytes.
inline constexpr size_t MaxThreadNameLength = 15;

pthread_t currentThread();

// Names the calling thread with at most the first 15 bytes of name. Fails when the system refused; a thread
// keeps running unnamed then.
GP::Status setCurrentThreadName(const std::string& name);

// Moves the thread to the idle scheduling class, below every normal thread.
GP::Status setThreadIdlePriority(pthread_t thread);

// Raises the calling thread's scheduling priority a few steps above normal. A process without the right keeps
// the normal priority and gets the error.
GP::Status raiseCurrentThreadPriority();

} // namespace OV::Platform
